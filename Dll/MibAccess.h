#pragma once
// MIB objects over the box link: ReadMIB, WriteMIB, DescMIB, DescDriver.
//
// With the MIB-enabled flag on (QBAction code 35), over USB or TCP, an object
// is read and written word by word in X memory at the address the layout
// gives (MibLayout), after the box's layout header and end mark checked out.
// Over TCP with the flag off the box resolves the object itself (commands 3
// and 4). Any other transport, or USB with the flag off, refuses with 0.
//
// Results: 1 done; 0 refused or failed (nothing written into the output);
// -1 layout header wrong or unreadable; -2 end mark wrong or unreadable;
// -3 value text longer than the parameter; -4 value text longer than one
// word and not whole words. -3 and -4 write nothing.
//
// Output texts: ReadMIB writes 6 upper-case hex digits per word and a
// terminator over memory (3073 bytes for a 512-word parameter), at least
// 6 lower-case digits over TCP commands; DescMIB about 100; DescDriver
// about 80. Caller's thread only; each word read waits as ReadMemory does.

#include <cstdint>

namespace qlink {

class LinkCall;

int readMib(const LinkCall& call, int port, int group, int table, int index, int param, int interval, char* out);
int writeMib(const LinkCall& call, int port, int group, int table, int index, int param, const char* value);
int descMib(const LinkCall& call, int port, int group, int table, int index, int param, char* out);
int descDriver(char* out);

}  // namespace qlink
