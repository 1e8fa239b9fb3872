#pragma once
// The C interface of libQuelbrinLink.so.
//
// Integers are 32-bit; texts are zero-terminated 8-bit strings. An output text
// is a buffer the caller owns and fills with blanks; the library writes a
// zero-terminated text at its start without being told the size, so the
// caller gives room for the longest result (3073 bytes for a 512-word MIB
// parameter). Results: 1 done, 0 failed or refused; the MIB functions also
// return negative codes. Every function runs on the caller's thread.

#ifdef __cplusplus
extern "C" {
#endif

int QBGetLastError(int unused, int* error);
int QBAction(int code, int value);
int ReadMemory(int port, const char* address, char* value, int space);
int WriteMemory(int port, const char* address, const char* value, int space);
int ReadMIB(int port, int group, int table, int index, int param, int interval, char* value);
int WriteMIB(int port, int group, int table, int index, int param, const char* value);
int ReadRemoteFile(const char* localPath, const char* remoteName);
int WriteRemoteFile(const char* localPath, const char* remoteName);
int DumpMemory(int port, int space, const char* start, int count, const char* path, int format);
int DumpMemoryWithCount(int count, const char* address, int space, const char* second, int secondSpace);
int SetIPPort(const char* address, int port);
int RawCommand(const char* text);
int SetUSBSerialNumber(const char* serial);
int DescMIB(int port, int group, int table, int index, int param, int interval, char* text);
int DescDriver(char* text);

#ifdef __cplusplus
}
#endif
