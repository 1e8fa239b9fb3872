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

#ifdef __cplusplus
}
#endif

#endif
