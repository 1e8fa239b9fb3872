// MIB objects looked up in the layout a box reports: ReadMIB, WriteMIB and
// DescMIB over a connected link whose box answers from the input (layout
// header, group base table, end mark and object words), with the group,
// table, index and parameter numbers and the value text a caller gives.
//
// Input: bytes 0-3 group, table, index, param (signed), byte 4 switches,
// bytes 5-40 the header word and the eight group base words (32 bits each,
// as a transport may hand them over), the rest the value text.

#include "Dll/LinkModule.h"
#include "Dll/LinkTransport.h"
#include "Dll/MibAccess.h"
#include "Dll/MibLayout.h"
#include "platform/MessageSink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct BoxImage {
    std::uint32_t header = qlink::kMibHeaderWord;
    std::array<std::uint32_t, qlink::kMibGroupTableWords> bases{};
    bool endMark = true;
};

BoxImage g_box;

// A box that answers every read from the image and takes every write.
class ImageTransport final : public qlink::LinkTransport {
public:
    bool open() override { return true; }
    bool start() override { return true; }
    void stop() override {}
    bool close() override { return true; }
    bool readMemory(int, std::uint32_t address, int, std::uint32_t& value) override {
        if (address == qlink::kMibBase) {
            value = g_box.header;
        } else if (address > qlink::kMibBase && address <= qlink::kMibBase + qlink::kMibGroupTableWords) {
            value = g_box.bases[address - qlink::kMibBase - 1];
        } else if (address == qlink::kMibEndMarkAddress) {
            value = g_box.endMark ? qlink::kMibEndMarkWord : 0;
        } else {
            value = (address * 2654435761u) & 0xFFFFFF;
        }
        return true;
    }
    bool writeMemory(int, std::uint32_t, std::uint32_t, int) override { return true; }
};

std::uint32_t word32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qplat::setMessageHandler([](const qplat::MessageBoxRequest&) {});
    auto& m = qlink::LinkModule::instance();
    m.timing().connectSettleMs = 0;
    m.timing().disconnectSettleMs = 0;
    m.setTransportFactory([](const qlink::LinkContext&, int) { return std::make_unique<ImageTransport>(); });
    if (m.qbAction(1, qlink::kTransportUsb) != 1) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 5 + 4 * (1 + qlink::kMibGroupTableWords);
    if (size < kHead) {
        return 0;
    }
    const int group = static_cast<std::int8_t>(data[0]);
    const int table = static_cast<std::int8_t>(data[1]);
    const int index = static_cast<std::int8_t>(data[2]);
    const int param = static_cast<std::int8_t>(data[3]);
    const std::uint8_t switches = data[4];
    g_box.header = (switches & 1) != 0 ? word32(data + 5) : qlink::kMibHeaderWord;
    for (std::size_t i = 0; i < g_box.bases.size(); ++i) {
        g_box.bases[i] = word32(data + 9 + 4 * i);
    }
    g_box.endMark = (switches & 2) == 0;
    const std::string value(reinterpret_cast<const char*>(data + kHead), size - kHead);

    auto& m = qlink::LinkModule::instance();
    m.mibLayout() = qlink::MibLayoutCache{};  // every input brings its own box
    m.qbAction(35, 1);

    // Exactly the room the exports promise, on the heap so that one byte
    // more is a finding.
    constexpr std::size_t kReadRoom = 3073;
    auto out = std::make_unique<char[]>(kReadRoom);
    const int read = m.call([&](const qlink::LinkCall& call) {
        return qlink::readMib(call, 1, group, table, index, param, 1, out.get());
    });
    const auto loc = qlink::locateMibObject(group, table, index, param);
    if (read == 1) {
        if (!loc || std::strlen(out.get()) != static_cast<std::size_t>(loc->size) * 6) {
            std::abort();
        }
    }
    auto desc = std::make_unique<char[]>(100);
    const int written = m.call([&](const qlink::LinkCall& call) {
        (void)qlink::descMib(call, 1, group, table, index, param, desc.get());
        return qlink::writeMib(call, 1, group, table, index, param, value.c_str());
    });
    if (written == 1 && !loc) {
        std::abort();
    }
    return 0;
}
