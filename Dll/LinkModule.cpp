/*
 * Holds one link module's state and its entry points. Link calls enter through call(), which holds
 * the gate, then run their Held body. connect builds the link, store, context, display port and
 * transport in that order, and disconnect frees them in reverse, after stopping every thread that
 * could still use them. Settings text (USB serial, IP address, display rectangle) sits under
 * m_textLock, apart from the link's m_lock, so it can be read and set without the gate. The
 * LinkCall accessors forward to the module.
 */
#include "Dll/LinkModule.h"

#include <algorithm>
#include <cstdio>

#include "Dll/HexText.h"
#include "Dll/TransportFactory.h"
#include "platform/Tick.h"

namespace qlink {

const LinkContext* LinkCall::context() const {
    return m_module.context();
}

LinkTransport* LinkCall::transport() const {
    return m_module.transport();
}

LinkModule::LinkModule() : m_factory(makeDefaultTransport) {}

LinkModule::~LinkModule() {
    // Disconnects through the gate, so it waits for any call in flight.
    call([this](const LinkCall&) { return disconnect(); });
}

LinkModule& LinkModule::instance() {
    // Built on first use; C++ makes that first construction thread-safe, and the object is
    // destroyed at program exit.
    static LinkModule module;
    return module;
}

void LinkModule::showBox(const std::string& text) const {
    // Goes through DeferredNotes, so a box raised under the gate appears only after the gate is
    // released.
    DeferredNotes::showBox(caption(), text);
}

std::string LinkModule::usbSerial() const {
    std::lock_guard g(m_textLock);
    return m_usbSerial;
}

void LinkModule::setUsbSerial(const std::string& serial) {
    std::lock_guard g(m_textLock);
    m_usbSerial = serial;
}

std::string LinkModule::ipAddress() const {
    std::lock_guard g(m_textLock);
    return m_ipAddress;
}

DisplayRect LinkModule::displayRect() const {
    std::lock_guard g(m_textLock);
    return m_rect;
}

void LinkModule::setDisplayRect(const DisplayRect& r) {
    std::lock_guard g(m_textLock);
    m_rect = r;
}

int LinkModule::setIPPort(const char* address, int port) {
    std::string text = address != nullptr ? address : "";
    // Keeps at most 20 characters.
    text.resize(std::min<std::size_t>(text.size(), 20));
    {
        std::lock_guard g(m_textLock);
        m_ipAddress = text;
    }
    // Only the low 16 bits are kept: 70000 becomes 4464.
    m_tcpPort.store(static_cast<std::uint16_t>(port & 0xFFFF));
    return 0;
}

int LinkModule::setUSBSerialNumber(const char* serial) {
    std::string text = serial != nullptr ? serial : "";
    // At most 8 characters are kept before the "A" is appended: "123456789" is stored as
    // "12345678A".
    text.resize(std::min<std::size_t>(text.size(), 8));
    setUsbSerial(text + "A");
    return 0;
}

int LinkModule::readMemory(int port, const char* address, char* valueOut, int space) {
    return call([&](const LinkCall&) { return readMemoryHeld(port, address, valueOut, space); });
}

int LinkModule::readMemoryHeld(int port, const char* address, char* valueOut, int space) {
    std::uint32_t addr = 0;
    if (!m_connected.load() || m_transport == nullptr || valueOut == nullptr || !parseHex24(address, addr)) {
        return 0;
    }
    // When the stall watch does not admit the call, the read fails without sending anything.
    const LinkStall::Admission admitted(m_stall);
    std::uint32_t value = 0;
    if (!admitted || !m_transport->readMemory(port, addr, space, value)) {
        return 0;
    }
    // Writes six uppercase hex digits and a terminator, so valueOut needs 7 bytes: 0x0A1B2C gives
    // "0A1B2C".
    std::snprintf(valueOut, 7, "%02X%02X%02X", (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return 1;
}

int LinkModule::writeMemory(int port, const char* address, const char* value, int space) {
    return call([&](const LinkCall&) { return writeMemoryHeld(port, address, value, space); });
}

int LinkModule::writeMemoryHeld(int port, const char* address, const char* value, int space) {
    std::uint32_t addr = 0;
    std::uint32_t word = 0;
    if (!m_connected.load() || m_transport == nullptr || !parseHex24(address, addr) || !parseHex24(value, word)) {
        return 0;
    }
    const LinkStall::Admission admitted(m_stall);
    return admitted && m_transport->writeMemory(port, addr, word, space) ? 1 : 0;
}

int LinkModule::connect(int transportCode) {
    if (m_link != nullptr) {
        // A second connect without a disconnect would leak the first link.
        disconnect();
    }
    // Every connect starts from these defaults, whatever the previous connection changed.
    m_zoom.store(1);
    m_connected.store(false);
    m_captionSet.store(true);
    m_run.store(true);
    m_fadeStep.store(24);
    m_displayMax.store(400);
    m_fadeStart.store(200);
    m_fsDelay.store(0);
    m_slice.store(0);
    m_mibLayout = MibLayoutCache{};  // a new box may carry other firmware
    {
        // Other threads reach the link and store under m_lock, so both are replaced under it.
        std::lock_guard g(m_lock);
        m_parser.samePortRun = 100;
        m_link = std::make_unique<BoxLink>(transportCode);
        m_store = std::make_unique<RecordStore>();
    }
    // The context holds references to the link and store, so it can only be made once they exist.
    m_context = std::make_unique<LinkContext>(
        LinkContext{*m_link, *m_store, m_lock, m_parser, m_pollCounter, m_stall, *this, m_timing});
    // The display port is made once and kept across connections.
    if (m_display == nullptr) {
        m_display = makeDisplayPort(*this);
    }
    m_transport = m_factory(*m_context, transportCode);
    // On failure the link, store and context stay built; the next connect or disconnect frees
    // them.
    if (m_transport == nullptr || !m_transport->open()) {
        m_run.store(false);
        return 0;
    }
    m_connected.store(true);
    // The probe holds a raw transport pointer and its own copy of the timing; disconnect disarms
    // it before the transport is freed.
    m_stall.arm([t = m_transport.get(), timing = m_timing](const std::atomic<bool>& stop) {
        return t->probe(stop, timing);
    },
                m_timing.stallProbeMs, m_timing.stallHoldMs);
    qplat::sleepMs(m_timing.connectSettleMs);
    return 1;
}

int LinkModule::disconnect() {
    if (m_link == nullptr) {
        return 1;
    }
    m_run.store(false);
    m_stall.disarm();  // its probe may be using the transport
    bool closed = true;
    if (m_transport != nullptr) {
        // The transport is stopped and allowed to settle before the display timer stops, and it is
        // closed only after both.
        m_transport->stop();
        qplat::sleepMs(m_timing.disconnectSettleMs);
    }
    if (m_display != nullptr) {
        m_display->stopTimer();
    }
    if (m_transport != nullptr) {
        closed = m_transport->close();
        m_transport.reset();
    }
    // The context goes after the transport, which holds references into it.
    m_context.reset();
    {
        std::lock_guard g(m_lock);
        m_store->clear();
        m_store.reset();
        m_link.reset();
    }
    m_connected.store(false);
    // Returns 1 when close succeeded or there was no transport.
    return closed ? 1 : 0;
}

int LinkModule::start() {
    if (!m_connected.load() || m_transport == nullptr) {
        return 0;
    }
    m_run.store(true);
    {
        std::lock_guard g(m_lock);
        // The ring is emptied before the transport starts, so a new run begins with no old
        // samples.
        m_link->ring.reset();
    }
    return m_transport->start() ? 1 : 0;
}

int LinkModule::setRecordMode(int value) {
    if (m_store == nullptr) {
        return 0;
    }
    std::lock_guard g(m_lock);
    // 1 selects Record, 2 Playback, and any other value Live.
    const StoreMode mode = value == 1 ? StoreMode::Record : value == 2 ? StoreMode::Playback : StoreMode::Live;
    m_store->setMode(mode);
    return 1;
}

int LinkModule::tickAtCursor() {
    if (m_store == nullptr) {
        return 0;
    }
    std::lock_guard g(m_lock);
    // Returns the tick at the store's current cursor, converted to int.
    return static_cast<int>(m_store->tickAt(m_store->cursor.load()));
}

}  // namespace qlink
