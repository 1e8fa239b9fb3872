// The TCP box's replies as the transport hands them to the wire parsers:
// read word, MIB read, status answers and remote-file blocks, and the text
// frames built from an outside text (command lines and file names).

#include "Dll/TcpWire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const int space : {0, 1, 2}) {
        const std::size_t want = qlink::readWordReplyBytes(space);
        const auto word = qlink::parseReadWordReply(bytes.first(std::min(want, size)));
        if (word && *word > 0xFFFFFFu) {
            std::abort();  // box words are 24 bits
        }
    }
    (void)qlink::parseReadWordReply(bytes);
    (void)qlink::parseMibReadReply(bytes);
    (void)qlink::parseMibReadReply(bytes.first(std::min(qlink::kMibReplyBytes, size)));
    (void)qlink::statusAccepted(bytes);
    (void)qlink::statusAccepted(bytes.first(std::min(qlink::kTcpShortReplyBytes, size)));

    // A received file is a run of blocks; each gives its data or nothing.
    for (std::size_t at = 0; at < size; at += qlink::kTcpFrameBytes) {
        const auto block = bytes.subspan(at, std::min(qlink::kTcpFrameBytes, size - at));
        const auto payload = qlink::parseFileBlock(block);
        if (payload) {
            if (payload->size() > qlink::kFileBlockMaxData || payload->data() < block.data() ||
                payload->data() + payload->size() > block.data() + block.size()) {
                std::abort();
            }
            const auto rebuilt = qlink::buildFileBlock(*payload);
            if (!rebuilt) {
                std::abort();
            }
        }
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto command : {qlink::TcpCommand::Raw, qlink::TcpCommand::ReadFile, qlink::TcpCommand::WriteFile}) {
        const auto frame = qlink::buildTextFrame(command, text);
        if (frame.has_value() != (size <= qlink::kTcpMaxTextBytes)) {
            std::abort();
        }
    }
    (void)qlink::buildFileBlock(bytes);
    return 0;
}
