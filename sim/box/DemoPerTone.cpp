#include "sim/box/DemoPerTone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qsim {
namespace {

constexpr double kToneMHz = 0.0043125;

struct Band {
    int first;
    int last;
};
// Band plan 998ADE17.
constexpr std::array<Band, 3> kDownstream = {{{33, 859}, {1206, 1971}, {2783, 4095}}};
constexpr std::array<Band, 4> kUpstream = {{{6, 32}, {860, 1205}, {1972, 2782}, {0, 0}}};

bool inBands(const auto& bands, int tone) {
    return std::any_of(bands.begin(), bands.end(),
                       [tone](const Band& b) { return b.last > 0 && tone >= b.first && tone <= b.last; });
}

bool receives(const DemoSide& side, int tone) {
    return side.remote ? demoDownstreamTone(tone) : demoUpstreamTone(tone);
}

double km(const DemoSide& side) {
    return side.lengthMetres / 1000.0;
}

// The middle tone of entry j of the group-wise data.
int groupTone(int j) {
    return j * kDemoToneGroup + kDemoToneGroup / 2;
}

// Three bytes a word, first byte highest; the last word padded with FF.
std::vector<std::uint32_t> packBytes(const std::vector<int>& bytes) {
    std::vector<std::uint32_t> words((bytes.size() + 2) / 3, 0);
    for (std::size_t i = 0; i < words.size() * 3; ++i) {
        const int b = i < bytes.size() ? bytes[i] : 0xFF;
        words[i / 3] |= static_cast<std::uint32_t>(b & 0xFF) << (8 * (2 - i % 3));
    }
    return words;
}

std::vector<std::uint32_t> linear(const DemoSide& side, bool imaginary) {
    // Delay of the pair: about 5 us a kilometre.
    const double delayUs = 5.0 * km(side);
    std::vector<std::uint32_t> words;
    for (int j = 0; j < kDemoGroupEntries; ++j) {
        const int tone = groupTone(j);
        const double amplitude = std::pow(10.0, demoHlogDb(side, tone) / 20.0);
        const double phase = -2.0 * std::numbers::pi * tone * kToneMHz * delayUs;
        const double part = imaginary ? std::sin(phase) : std::cos(phase);
        const auto h = static_cast<std::int32_t>(std::lround(32767.0 * amplitude * part));
        words.push_back(static_cast<std::uint32_t>(h) & 0xFFFF);
    }
    return words;
}

}  // namespace

bool demoDownstreamTone(int tone) {
    return inBands(kDownstream, tone);
}

bool demoUpstreamTone(int tone) {
    return inBands(kUpstream, tone);
}

double demoHlogDb(const DemoSide& side, int tone) {
    const double f = tone * kToneMHz;
    return -1.0 - km(side) * (3.0 + 40.0 * std::sqrt(f));
}

double demoQlnDbmHz(const DemoSide& side, int tone) {
    // A floor with crosstalk from neighbouring lines that fades with
    // frequency, a slow ripple and a little tone-to-tone scatter.
    const double f = tone * kToneMHz;
    const double floor = side.remote ? -138.0 : -140.0;
    const double scatter = static_cast<double>((static_cast<unsigned>(tone) * 2654435761u >> 24) % 16) / 10.0;
    return floor + 20.0 * std::exp(-f / 3.0) + 1.5 * std::sin(f * 1.7) + scatter;
}

double demoSnrDb(const DemoSide& side, int tone) {
    const double transmitDbmHz = side.remote ? -60.0 : -65.0;
    return std::clamp(transmitDbmHz + demoHlogDb(side, tone) - demoQlnDbmHz(side, tone), 0.0, 95.0);
}

int demoBits(const DemoSide& side, int tone) {
    if (!receives(side, tone)) {
        return -1;
    }
    // Gap of 9.75 dB and a target margin of 6 dB.
    const double bits = std::floor((demoSnrDb(side, tone) - 15.75) / 3.01);
    return static_cast<int>(std::clamp(bits, 0.0, 15.0));
}

std::vector<std::uint32_t> demoLinReal(const DemoSide& side) {
    return linear(side, false);
}

std::vector<std::uint32_t> demoLinImag(const DemoSide& side) {
    return linear(side, true);
}

std::vector<std::uint32_t> demoLog(const DemoSide& side) {
    std::vector<std::uint32_t> words;
    for (int j = 0; j < kDemoGroupEntries; ++j) {
        // The plot shows 6 - m / 10 dB; 0 marks a tone group not measured.
        const int tone = groupTone(j);
        const long m = tone < 6 ? 0 : std::lround((6.0 - demoHlogDb(side, tone)) * 10.0);
        words.push_back(static_cast<std::uint32_t>(std::clamp(m, 0L, 0xFFFL)));
    }
    return words;
}

std::vector<std::uint32_t> demoQln(const DemoSide& side) {
    std::vector<int> bytes;
    for (int j = 0; j < kDemoGroupEntries; ++j) {
        // The plot shows -23 - n / 2 dBm/Hz.
        const long n = std::lround(2.0 * (-23.0 - demoQlnDbmHz(side, groupTone(j))));
        bytes.push_back(static_cast<int>(std::clamp(n, 0L, 0xFEL)));
    }
    return packBytes(bytes);
}

std::vector<std::uint32_t> demoSnr(const DemoSide& side) {
    std::vector<int> bytes;
    for (int j = 0; j < kDemoGroupEntries; ++j) {
        // Half-dB steps from -32 dB; FF where the side receives nothing.
        const int tone = groupTone(j);
        const long n = std::lround(2.0 * (demoSnrDb(side, tone) + 32.0));
        bytes.push_back(receives(side, tone) ? static_cast<int>(std::clamp(n, 0L, 0xFEL)) : 0xFF);
    }
    return packBytes(bytes);
}

std::vector<std::uint32_t> demoBitsGains(const DemoSide& side, int segment) {
    std::vector<std::uint32_t> words;
    const int first = kDemoGroupEntries * (std::clamp(segment, 1, kDemoTones / kDemoGroupEntries) - 1);
    for (int tone = first; tone < first + kDemoGroupEntries; ++tone) {
        const int bits = demoBits(side, tone);
        if (bits < 0) {
            words.push_back(0xFFFFFF);  // not loaded: no bits, no gain
            continue;
        }
        // Gains near 1 (512 in steps of 1/512), finely tuned tone by tone.
        const auto gain = static_cast<std::uint32_t>(512 + (tone * 37 % 41) - 20);
        words.push_back(static_cast<std::uint32_t>(bits) << 16 | gain);
    }
    return words;
}

std::vector<std::uint32_t> demoBandPlan() {
    std::vector<std::uint32_t> words(64, 0);
    for (std::size_t b = 0; b < kDownstream.size(); ++b) {
        words[2 * b] = static_cast<std::uint32_t>(kDownstream[b].first);
        words[2 * b + 1] = static_cast<std::uint32_t>(kDownstream[b].last);
    }
    for (std::size_t b = 0; b < kUpstream.size(); ++b) {
        words[32 + 2 * b] = static_cast<std::uint32_t>(kUpstream[b].first);
        words[32 + 2 * b + 1] = static_cast<std::uint32_t>(kUpstream[b].last);
    }
    return words;
}

std::vector<std::uint32_t> demoPsdBreakpoints(bool downstream) {
    // Levels in -0.5 dBm/Hz steps: a flat mask over each band, lower in the higher bands.
    std::vector<std::uint32_t> words;
    std::uint32_t level = downstream ? 0x50 : 0x54;
    const auto add = [&](const Band& b) {
        if (b.last == 0) {
            return;
        }
        words.push_back(level << 16 | static_cast<std::uint32_t>(b.first));
        words.push_back(level << 16 | static_cast<std::uint32_t>(b.last));
        level += 6;
    };
    if (downstream) {
        std::for_each(kDownstream.begin(), kDownstream.end(), add);
    } else {
        std::for_each(kUpstream.begin(), kUpstream.end(), add);
    }
    words.resize(40, 0);
    return words;
}

}  // namespace qsim
