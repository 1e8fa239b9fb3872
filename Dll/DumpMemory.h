#pragma once
// Bulk reads: DumpMemory and DumpMemoryWithCount.
//
// dumpMemory reads `count` consecutive words from `start` (hex text), never
// past 0xFFFFFF, into a file at `path`, replaced: format 0 the three bytes
// of each word as the transport carries them (USB least significant first,
// TCP most significant first), 1 "%08d" of the word, 2 the word as a signed
// 24-bit number ("-%08d" when negative), lines ended CR LF; any other
// format reads the words and writes nothing. The file holds only words the
// link vouched for as their address's own: where the link finds it fell
// behind (over TCP), the words since it was last known in step are read
// again, a few times at most. 1 when every word was read and vouched for;
// 0 when not connected, the address is not hex, the file cannot be created
// (a box says so), or a read failed or the link kept falling behind, in
// which case the vouched words before it stay.
//
// dumpMemoryWithCount reads one address, or two alternately ("NULL" for
// none), `count` times over the USB worker on wire port 0, in batches of 32
// repetitions, and writes the results to the repeated-read log in the
// current folder. 1 done; 0 when the first address is absent or not hex,
// when no USB worker runs, when a batch went unanswered (the log then holds
// what came) or when the log cannot be written. Recorded samples are kept.
// Caller's thread only.

namespace qlink {

class LinkCall;

int dumpMemory(const LinkCall& call, int port, int space, const char* start, int count, const char* path, int format);
int dumpMemoryWithCount(const LinkCall& call, int count, const char* first, int firstSpace, const char* second,
                        int secondSpace);

}  // namespace qlink
