#pragma once
// Whether the reply words of one USB exchange answer its requests and nothing
// else. Pure: no I/O, no clock, no state.
//
// The box's answers carry no request numbers, only the wire port in each
// tag. An exchange is whole when every read got exactly one read-high word
// followed by its read-low word and every write one acknowledgement, all in
// slots after the first request went out and on the ports the requests went
// to. Any other answer word (a second result, a half result, an answer before
// the request could have been seen, a port no request used, a tag the
// protocol does not know) belongs to some other request or to none: a stray.
// An exchange without requests (an idle one) has only strays.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Dll/LinkProtocol.h"

namespace qlink {

struct ExchangeCheck {
    std::size_t results = 0;  // complete read results on a requested port
    std::size_t acks = 0;     // write acknowledgements on a requested port
    std::size_t strays = 0;   // answer words no request of the exchange explains
    std::size_t lastAnswerSlot = 0;  // slot of the last answer word, stray or not
    bool anyAnswer = false;          // an answer word (read, acknowledgement, unknown tag) came at all

    // Every request was answered, once, and nothing else came.
    bool whole(const OutBuffer& sent) const {
        return strays == 0 && results == sent.reads && acks == sent.writes;
    }
};

// `reply` holds the words clocked in for `sent`, in slot order.
ExchangeCheck checkExchange(std::span<const std::uint8_t> reply, const OutBuffer& sent);

}  // namespace qlink
