#pragma once
// Per-tone data of the demo line, as its two modems measure it: a VDSL2
// line in band plan 998ADE17 (profile 17a, 4096 tones of 4.3125 kHz) over
// a few hundred metres of twisted pair. The office-side modem (the box)
// receives the upstream bands, the remote-terminal modem the downstream
// ones; each side reports SNR and bits on the tones it receives, and the
// channel (Hlog, Hlin) and quiet line noise over the whole band.
//
// Pure functions giving the words of the MIB objects, in the firmware's
// packing: six hex digits a word, one byte per tone for QLN and SNR (three
// tones a word), one group of 8 tones per entry for the channel, QLN and
// SNR, one tone per entry for bits and gains.

#include <cstdint>
#include <vector>

namespace qsim {

constexpr int kDemoTones = 4096;
constexpr int kDemoToneGroup = 8;                  // tones per entry of the group-wise data
constexpr int kDemoGroupEntries = 512;             // entries of the group-wise data
constexpr std::uint32_t kDemoLinearScale = 0x400;  // SCStatusT's scale of the H(f) linear values

struct DemoSide {
    int lengthMetres;  // the line's length
    bool remote;       // the remote-terminal modem: receives downstream
};

// Whether a tone carries data downstream or upstream in the band plan.
bool demoDownstreamTone(int tone);
bool demoUpstreamTone(int tone);

// Hlog in dB, quiet line noise in dBm/Hz and SNR in dB of one tone.
double demoHlogDb(const DemoSide& side, int tone);
double demoQlnDbmHz(const DemoSide& side, int tone);
double demoSnrDb(const DemoSide& side, int tone);
// Bits loaded on a tone the side receives (0 to 15); -1 where it loads none.
int demoBits(const DemoSide& side, int tone);

// The words of the per-tone objects (SCStatusSegmentT parameters 2 to 7).
std::vector<std::uint32_t> demoLinReal(const DemoSide& side);   // 512 words, low 16 bits signed
std::vector<std::uint32_t> demoLinImag(const DemoSide& side);   // 512 words
std::vector<std::uint32_t> demoLog(const DemoSide& side);       // 512 words, low 12 bits
std::vector<std::uint32_t> demoQln(const DemoSide& side);       // 171 words of 3 bytes
std::vector<std::uint32_t> demoSnr(const DemoSide& side);       // 171 words of 3 bytes
// Bits (high byte) and gain (low 16 bits) of tones 512 (segment - 1) on.
std::vector<std::uint32_t> demoBitsGains(const DemoSide& side, int segment);

// Line profile words: the band plan (64 words: DS bands in words 0-5, US
// bands in words 32-39) and PSD breakpoints (40 words of level << 16 | tone,
// ended by a word of level 0), downstream or upstream.
std::vector<std::uint32_t> demoBandPlan();
std::vector<std::uint32_t> demoPsdBreakpoints(bool downstream);

}  // namespace qsim
