/* The traffic tester's API: C interface of libFerroxAPI.so.
 *
 * Every function returns a 16-bit flag, 1 done and 0 failed or refused;
 * callers use only its low 16 bits. On Linux the exports carry their plain C
 * names (there is no calling-convention decoration).
 *
 * The calls block their caller for up to about one second per tester command
 * while they keep the caller's host messages and window-less timers running.
 * The frame callback runs on the library's receive thread; the frame bytes
 * are valid only during the call. */
#ifndef FERROXAPI_FERROXAPI_H
#define FERROXAPI_FERROXAPI_H

#include "FerroxAPI/FerroxRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FERROXAPI_BUILDING)
#define FERROXAPI_EXPORT __attribute__((visibility("default")))
#else
#define FERROXAPI_EXPORT
#endif

/* frame bytes, length, capture time in seconds and microseconds */
typedef void (*FerroxFrameCallback)(const unsigned char* frame, int length, int seconds, int microseconds);

FERROXAPI_EXPORT unsigned short Ferrox_SYS_Init(FerroxFrameCallback callback);
/* out: at least 1024 bytes; receives the chosen adapter's description */
FERROXAPI_EXPORT unsigned short Ferrox_SYS_DetectFerroxDevice(char* out);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_ConnectToFerroxDevice(void);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_ChangeToTAPMode(void);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_ChangeToPGMode(void);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_ChangeToPLMode(void);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_SetLocalDeviceAsMaster(void);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_SetLocalDeviceAsSlave(void);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_ConnectToSlave(int id);
FERROXAPI_EXPORT unsigned short Ferrox_SYS_DisconnectFromSlave(void);
/* out: at least 6 bytes */
FERROXAPI_EXPORT unsigned short Ferrox_SYS_GetAPIVerNum(char* out);
/* Stops the receive thread, closes the adapter and ends the host process. */
FERROXAPI_EXPORT unsigned short Ferrox_SYS_TerminateProcess(void);
/* Loads the FPGA image file at path into the tester; about 8 s plus one
 * reply wait per frame. Any mode. */
FERROXAPI_EXPORT unsigned short Ferrox_SYS_DownloadFPGA(const char* path);

/* Line-card functions. Ports are 1 and 2; any other port gives 0 and sends
 * nothing. Those marked PG work only in PG mode and otherwise give 0 and send
 * nothing. A tester that does not answer is no failure: 1 means the frames
 * went out. */

/* Transmit stream (PG). */
FERROXAPI_EXPORT unsigned short Ferrox_LC_FillTxPkt(FerroxTxPkt packet);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StartTxPkt(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StopTxPkt(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_PauseTxPkt(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_ResumeTxPkt(int port);

/* Receive capture and UDF counter (any mode). */
FERROXAPI_EXPORT unsigned short Ferrox_LC_SetRxCaptureConfiguration(FerroxRxCaptureConfiguration config);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StartRxCapture(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StopRxCapture(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StartRxUDFCounter(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StopRxUDFCounter(int port);

/* PHY, media and flow control (PG); flow control takes about 2 s more. */
FERROXAPI_EXPORT unsigned short Ferrox_LC_ReadPHY(FerroxPhyRead request);
FERROXAPI_EXPORT unsigned short Ferrox_LC_WritePHY(FerroxPhyWrite request);
FERROXAPI_EXPORT unsigned short Ferrox_LC_SetMediaType(FerroxMediaType media);
FERROXAPI_EXPORT unsigned short Ferrox_LC_SetFlowControl(FerroxFlowControl flowControl);
/* Any mode; the status reaches the frame callback on the calling thread, after about 1 s. */
FERROXAPI_EXPORT unsigned short Ferrox_LC_GetLinkStatus(int port);
/* Any mode; about 1.5 s; the reply reaches the frame callback. */
FERROXAPI_EXPORT unsigned short Ferrox_LC_GetBoardStatus(void);
/* Any mode; mode 0 to 2. */
FERROXAPI_EXPORT unsigned short Ferrox_LC_SetTimeStamp(FerroxTimeStamp timeStamp);
/* PG; length up to 0x7FF. */
FERROXAPI_EXPORT unsigned short Ferrox_LC_SetRxDTrailer(FerroxRxDTrailer trailer);
FERROXAPI_EXPORT unsigned short Ferrox_LC_SetTxDTrailer(FerroxTxDTrailer trailer);

/* Counter reports (any mode). */
FERROXAPI_EXPORT unsigned short Ferrox_LC_StartCounterStatistics(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_StopCounterStatistics(int port);
FERROXAPI_EXPORT unsigned short Ferrox_LC_ClearCounterStatistics(int port);

#ifdef __cplusplus
}
#endif

#endif
