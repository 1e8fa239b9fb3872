// A stand-in libQuelbrinLink.so with only a few of the exports, for the
// binding's tests: a function it lacks must show as missing, and output
// texts must get room beyond the caller's fill.

#include <cstring>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT int QBAction(int code, int value) {
    return code * 1000 + value;
}

// Address "long": writes a 3072-digit text; "none": writes nothing; else
// writes "00002A".
STUB_EXPORT int ReadMemory(int /*port*/, const char* address, char* value, int /*space*/) {
    if (std::strcmp(address, "none") == 0) {
        return 0;
    }
    if (std::strcmp(address, "long") == 0) {
        std::memset(value, 'A', 3072);
        value[3072] = 0;
        return 1;
    }
    std::strcpy(value, "00002A");
    return 1;
}
