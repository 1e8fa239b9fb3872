/*
 * Turns the three exported calls into tester API steps. setup edits the cached transmit and media
 * records field by field and sends them with the media, upload or flow-control ids. action
 * switches the tester on or off and runs stream and counter commands per port, and monitor reads a
 * counter from that port's store. onFrame, on the receive thread, fills those stores from counter
 * reports. Action 1 hands the tester API the frame callback and resets both records, so fields set
 * before it are lost.
 */
#include "Dll/QuelbrinFx/FxBridge.h"

#include "platform/MessageSink.h"
#include "platform/TraceSink.h"

#include <array>
#include <string>

namespace qfx {
namespace {

// Captions match the export names, so a warning box names the call that raised it.
constexpr char kSetupCaption[] = "FxSetup";
constexpr char kActionCaption[] = "FxAction";
constexpr char kPgModeFailed[] = "FxSetup: Fall to invoke Ferrox_SYS_ChangeToPGMode\n";
constexpr char kTapModeFailed[] = "FxSetup: Fall to invoke Ferrox_SYS_ChangeToTAPMode\n";
constexpr char kInvalidSetup[] = "FxSetup: Invalid SetupID\n";
constexpr char kDetectFailed[] = "FxAction: Fall to invoke Ferrox_SYS_DetectFerroxDevice\n";
constexpr char kConnectFailed[] = "FxAction: Fall to invoke Ferrox_SYS_ConnectToFerroxDevice\n";
constexpr char kInvalidAction[] = "FxAction: Invalid ActionID\n";

// Only shows the box; the caller still picks the result, so an unknown id returns 1 while a failed
// mode change returns 0.
void warn(const char* caption, const char* text) {
    qplat::showMessage(caption, text, qplat::MessageIcon::Warning);
}

// The tester API takes ports and record fields a byte wide; callers pass Longs.
std::uint8_t lowByte(std::int32_t v) {
    // Keeps bits 0 to 7: 258 becomes 2, -1 becomes 255.
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

FxBridge::FxBridge(FerroxApi& api, FerroxFrameCallback onFrame) : m_api(api), m_onFrame(onFrame) {}

// a is the port for media, advertise, upload and flow control and is unused by the plain field
// ids. Those only change the cached record; nothing reaches the tester until upload (18) sends the
// whole record with port a.
std::int32_t FxBridge::setup(std::int32_t a, std::int32_t id, std::int32_t value) {
    // Reinterprets the bits: value -1 stores 0xFFFFFFFF in the unsigned fields.
    const auto field = static_cast<std::uint32_t>(value);
    switch (id) {
        case setup::kLowNibble: m_txPacket.lowNibble = field; break;
        case setup::kLength: m_txPacket.length = field; break;
        case setup::kCount: m_txPacket.count = field; break;
        // gap is assigned from value itself, not from the unsigned copy.
        case setup::kGap: m_txPacket.gap = value; break;
        case setup::kFlags: m_txPacket.flags = field; break;
        // Media and advertise both resend the whole media record, so each also carries the other's
        // last value and the port given here.
        case setup::kMedia:
            m_media.port = lowByte(a);
            m_media.media = lowByte(value);
            m_api.setMediaType(m_media);
            break;
        case setup::kAdvertise:
            m_media.port = lowByte(a);
            m_media.advertise = lowByte(value);
            m_api.setMediaType(m_media);
            break;
        case setup::kUpload:
            m_txPacket.port = static_cast<std::uint32_t>(a);
            m_api.fillTxPkt(m_txPacket);
            break;
        // Only the mode changes are checked; the tester results of media, upload and flow control
        // are ignored and 1 is returned.
        case setup::kPgMode:
            if (m_api.changeToPgMode() == 0) {
                warn(kSetupCaption, kPgModeFailed);
                return 0;
            }
            break;
        case setup::kTapMode:
            if (m_api.changeToTapMode() == 0) {
                warn(kSetupCaption, kTapModeFailed);
                return 0;
            }
            break;
        case setup::kFlowControl:
            // value 0x12345 sends 0x2345 as the 16-bit setting.
            m_api.setFlowControl(FerroxFlowControl{lowByte(a), static_cast<std::uint16_t>(value & 0xFFFF)});
            break;
        // An unknown id warns but still returns 1.
        default:
            warn(kSetupCaption, kInvalidSetup);
            break;
    }
    return 1;
}

// init's result is not checked; detect and connect are, and each failure warns and returns 0
// before the records are touched, so they keep their earlier contents.
std::int32_t FxBridge::switchOn() {
    m_api.init(m_onFrame);
    // Zeroed buffer of the size detect requires; its text is not used afterwards.
    std::array<char, kDescriptionBytes> description{};
    if (m_api.detect(description.data()) == 0) {
        warn(kActionCaption, kDetectFailed);
        return 0;
    }
    if (m_api.connect() == 0) {
        warn(kActionCaption, kConnectFailed);
        return 0;
    }
    // Only a successful connect resets both records to their defaults.
    m_txPacket = defaultTxPacket();
    m_media = defaultMediaType();
    return 1;
}

std::int32_t FxBridge::action(std::int32_t port, std::int32_t id) {
    // Taken once for every per-port command; port 257 addresses tester port 1.
    const int testerPort = lowByte(port);
    switch (id) {
        case action::kOn: return switchOn();
        case action::kOff:
            // Ends the process; comes back only where the exit was replaced.
            m_api.terminateProcess();
            break;
        case action::kStartTx: m_api.startTxPkt(testerPort); break;
        case action::kStopTx: m_api.stopTxPkt(testerPort); break;
        case action::kPauseTx: m_api.pauseTxPkt(testerPort); break;
        case action::kResumeTx: m_api.resumeTxPkt(testerPort); break;
        case action::kStartCounters: m_api.startCounterStatistics(testerPort); break;
        case action::kStopCounters: m_api.stopCounterStatistics(testerPort); break;
        // The tester's counters are cleared first, then the bridge's store, so monitor reads 0
        // until the next report.
        case action::kClearCounters:
            m_api.clearCounterStatistics(testerPort);
            clearStore(testerPort);
            break;
        // An unknown id warns and still returns 1.
        default: warn(kActionCaption, kInvalidAction); break;
    }
    return 1;
}

void FxBridge::clearStore(int testerPort) {
    // Counters read after a clear come from reports sent since. The clear
    // has waited for the tester's acknowledgement, and frames arrive in
    // order, so a report still on its way from before it is already in.
    // A tester that no longer answers then reads 0, not the counts of the
    // test before, which would pass a test nobody ran.
    if (testerPort == 1 || testerPort == 2) {
        // Tester ports 1 and 2 map to stores 0 and 1; any other port leaves both stores as they
        // are.
        m_stores[static_cast<std::size_t>(testerPort - 1)].clear();
    }
}

const CounterStore& FxBridge::store(std::int32_t port) const {
    // Port 1 reads store 0; every other value, 0 and negatives included, reads store 1.
    return m_stores[port == 1 ? 0 : 1];
}

// Returns 1 in every case, even for an unknown item or a null out.
std::int32_t FxBridge::monitor(std::int32_t port, std::int32_t itemId, std::int32_t* out) const {
    const auto offset = counterOffset(itemId);
    if (offset && out != nullptr) {
        // The caller sees the low 32 bits only: a counter past 2^32 wraps.
        *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(store(port).counter(*offset)));
    }
    return 1;
}

// Touches only the frame and the stores, which take their own locks, so it may run beside setup,
// action and monitor.
void FxBridge::onFrame(const unsigned char* frame, int length) {
    if (frame == nullptr || length <= 0) {
        return;
    }
    const std::span<const std::uint8_t> bytes(frame, static_cast<std::size_t>(length));
    // Frames that are not counter reports, short ones included, yield nothing and are dropped
    // without a trace.
    const auto port = counterReportPort(bytes);
    if (!port) {
        return;
    }
    // port is 1 or 2, so the index is 0 or 1; update refuses reports under 392 bytes, which are
    // traced instead of stored.
    if (!m_stores[static_cast<std::size_t>(*port - 1)].update(bytes)) {
        qplat::trace(qplat::TraceLevel::Warn, "QuelbrinFx: counter report of port " + std::to_string(*port) +
                                                  " with " + std::to_string(length) + " bytes ignored");
    }
}

}  // namespace qfx
