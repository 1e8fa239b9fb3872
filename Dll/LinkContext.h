#pragma once
// What one connection's transport, USB worker, captures and dumps work with,
// handed to them at construction instead of the whole module: the link
// object, the record store with the lock that guards it and the parser's
// state, the poll counter, the stall watch, the timing table and the box
// service (flags, settings, message box).
//
// Made by connect once the link and the store exist, and dropped by
// disconnect after the transport is gone, so every reference outlives the
// transport. The record store, the ring and the parser state are touched
// under `lock` only. `timing` is the module's table, read on the caller's
// thread; a thread of the link's own copies what it needs when it starts.

#include <mutex>

#include "Dll/BoxLink.h"
#include "Dll/BoxService.h"
#include "Dll/LinkProtocol.h"
#include "Dll/LinkStall.h"
#include "Dll/LinkTiming.h"
#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"

namespace qlink {

struct LinkContext {
    BoxLink& link;
    RecordStore& store;
    std::mutex& lock;  // the link's one lock: store, ring, lamps, parser
    ParserState& parser;
    PollCounter& pollCounter;
    // Every exchange with the box ends by telling it whether the box answered.
    LinkStall& stall;
    BoxService& box;
    const LinkTiming& timing;
};

}  // namespace qlink
