// ReadMemory over the emulated USB box, the device's time on the SPI clock
// modelled: a box that answers every request 150 word slots late (in order,
// dropping nothing) against a prompt box. The late box's answers come in the
// idle exchanges after each read's own, so it is slower, not unusable; the
// figure is its read rate over the prompt box's, median of rounds taken side
// by side. Every value read is checked.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/TransportFactory.h"
#include "Dll/UsbLinkTransport.h"
#include "bench/dll_usb/UsbBenchBox.h"
#include "bench/BenchFigures.h"
#include "platform/MessageSink.h"
#include "sim/box/MpsseUsbBackend.h"

extern "C" {
int QBAction(int code, int value);
int ReadMemory(int port, const char* address, char* value, int space);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLateSlots = 150;
constexpr int kRounds = 5;
constexpr auto kRoundTime = std::chrono::milliseconds(600);
constexpr double kMinRatio = 0.15;
constexpr std::uint32_t kAddresses = 64;

std::uint32_t valueAt(std::uint32_t address) { return (0x3C0000 + address * 4099) & 0xFFFFFF; }

struct Rate {
    double perSecond = 0;
    long wrong = 0;
    long failed = 0;
};

// Reads for one round against a box late by `late` slots.
Rate readRate(qsim::MpsseUsbBackend& backend, int late) {
    qsim::MpsseBoxKnobs box;
    box.lateSlots = late;
    backend.setBoxKnobs(box);
    Rate r;
    long reads = 0;
    const auto t0 = Clock::now();
    auto now = t0;
    for (std::uint32_t i = 0; now - t0 < kRoundTime; ++i, now = Clock::now()) {
        const std::uint32_t address = i % kAddresses;
        char text[8];
        char buf[8];
        char expected[8];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(address));
        std::snprintf(expected, sizeof expected, "%06X", static_cast<unsigned>(valueAt(address)));
        std::memset(buf, 0, sizeof buf);
        if (ReadMemory(1, text, buf, 0x40) != 1) {
            ++r.failed;
        } else if (std::strcmp(buf, expected) != 0) {
            ++r.wrong;
        }
        ++reads;
    }
    r.perSecond = static_cast<double>(reads) / std::chrono::duration<double>(now - t0).count();
    return r;
}

}  // namespace

int main() {
    qplat::setMessageHandler([](const qplat::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s: %s\n", r.caption.c_str(), r.text.c_str());
    });
    qsim::BoxModel model;
    auto backend = std::make_shared<qsim::MpsseUsbBackend>(model);
    auto& m = qbench::useEmulatedUsbBox(backend);
    for (std::uint32_t a = 0; a < kAddresses; ++a) {
        model.write(1, 0x40, a, valueAt(a));
    }
    if (QBAction(1, 10) != 1 || QBAction(4, 0) != 1) {
        std::printf("connect failed\n");
        return 1;
    }
    std::vector<double> ratios;
    double promptSum = 0;
    double lateSum = 0;
    long wrong = 0;
    long failed = 0;
    std::printf("round  prompt reads/s  %d slots late reads/s  ratio\n", kLateSlots);
    for (int round = 1; round <= kRounds; ++round) {
        // Each goes first in every other round, so both see the same load.
        Rate prompt;
        Rate late;
        if (round % 2 == 0) {
            prompt = readRate(*backend, 0);
            late = readRate(*backend, kLateSlots);
        } else {
            late = readRate(*backend, kLateSlots);
            prompt = readRate(*backend, 0);
        }
        wrong += prompt.wrong + late.wrong;
        failed += prompt.failed + late.failed;
        promptSum += prompt.perSecond;
        lateSum += late.perSecond;
        ratios.push_back(late.perSecond / prompt.perSecond);
        std::printf("%5d  %14.0f  %20.0f  %5.2f\n", round, prompt.perSecond, late.perSecond, ratios.back());
    }
    QBAction(2, 0);
    m.setTransportFactory(qlink::makeDefaultTransport);
    std::sort(ratios.begin(), ratios.end());
    benchfig::figure("USB ReadMemory rate, prompt box, mean of rounds", promptSum / kRounds, "reads/s",
                     benchfig::Limit::None, 0, 0);
    benchfig::figure("USB ReadMemory rate, box 150 slots late, mean of rounds", lateSum / kRounds, "reads/s",
                     benchfig::Limit::None, 0, 0);
    const bool ratioMet = benchfig::figure("USB ReadMemory rate, box 150 slots late over a prompt box, median of rounds",
                                           ratios[ratios.size() / 2], "", benchfig::Limit::AtLeast, kMinRatio);
    const bool rightMet = benchfig::figure("USB reads of the late and prompt boxes that failed or were wrong",
                                           static_cast<double>(wrong + failed), "", benchfig::Limit::AtMost, 0, 0);
    return ratioMet && rightMet ? 0 : 1;
}
