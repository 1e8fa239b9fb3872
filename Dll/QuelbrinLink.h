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

// The action codes of QBAction. Codes not listed (0, 18, 37 and above,
// negative) are refused with 0.
enum QBActionCode {
    ACTION_INIT = 1,
    ACTION_UNINIT = 2,
    ACTION_CHANGEROOM = 3,
    ACTION_INITQUELBRIN = 4,
    ACTION_DUMPLOG = 5,
    ACTION_TESTWRITE = 6,
    ACTION_DISPLAYALL = 7,
    ACTION_SHOWDISPLAY = 8,
    ACTION_SAYHI = 9,
    ACTION_RECMODE = 10,
    ACTION_PLAY = 11,
    ACTION_PLAYSTOP = 12,
    ACTION_SEEK = 13,
    ACTION_GETTOTAL = 14,
    ACTION_DUMPREC = 15,
    ACTION_STEP = 16,
    ACTION_GETPOS = 17,
    ACTION_FADESTEP = 19,
    ACTION_DISPMAX = 20,
    ACTION_FADESTART = 21,
    ACTION_LOADREC = 22,
    ACTION_GETTICK = 23,
    ACTION_GETLEFT = 24,
    ACTION_GETTOP = 25,
    ACTION_GETWIDTH = 26,
    ACTION_GETHEIGHT = 27,
    ACTION_SETLEFT = 28,
    ACTION_SETTOP = 29,
    ACTION_SETWIDTH = 30,
    ACTION_SETHEIGHT = 31,
    ACTION_USBCLOCK = 32,
    ACTION_FSDELAY = 33,
    ACTION_SLICE = 34,
    ACTION_MIB2 = 35,
    ACTION_MOVESTEP = 36,
};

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
