/*
 * Fills the demo box's memory with its MIB objects and keeps the line-dependent ones moving.
 * loadDemoMib writes every object of the DemoMibHeader layout into X space, on the four near-end
 * ports and on their far-end copies. For each object it chooses per-tone data from DemoPerTone, a
 * fixed value, or repeatable filler, then hooks the segment selector and calls advanceDemoMib
 * once. advanceDemoMib, called again with a growing step, rewrites line status, rates and counters
 * from each port's showtime. demoMibPlace turns a group, table, index and parameter into an
 * address, and demoMibValue reads an object back by place for TCP command 3.
 */
#include "sim/box/DemoMib.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "sim/box/DemoImage.h"
#include "sim/box/DemoMibHeader.h"
#include "sim/box/DemoPerTone.h"

namespace qsim {
namespace {

constexpr int kNearPorts = 4;
// Indices from 128 up in demoMibValue select the far end's copy: 128 + n is its entry n.
constexpr std::int32_t kFarIndex = 128;
// Value of the ModemStatus firmware variable that demoShowtime takes as showtime.
constexpr std::uint32_t kShowtimeStatus = 0xF;
// Number of bits-and-gains segments: 4096 tones / 512 per segment = 8, the highest value onWrite
// accepts from the selector.
constexpr int kSegments = kDemoTones / kDemoGroupEntries;

// Objects the workbench reads by place (group 0 unless said otherwise).
constexpr int kLineTable = 1;
constexpr int kChannelStatusTable = 3;
constexpr int kScStatusTable = 4;
constexpr int kSegmentTable = 6;
constexpr int kLineConfTable = 9;
constexpr int kModeSpecTable = 10;
constexpr int kPmLineTable = 16;
constexpr int kStatusGroup = 2;
constexpr int kStatusTable = 2;  // group 2: line status, rates, uptime
// Same number as kStatusTable but in group 0; demoMibValue also answers its parameter
// kPlotRateParam, which demoMibPlace rejects.
constexpr int kLineBandTable = 2;
constexpr int kPlotRateParam = 10;  // past the layout: answered by place only
constexpr int kStatusRateDs = 2;    // group 2, table 2: the line's rates
constexpr int kStatusRateUs = 3;
// Values advanceDemoMib writes to the line status (group 2, table 2, parameter 1).
constexpr int kLineStatusShowtime = 5;
constexpr int kLineStatusTraining = 3;

// Every far-end memory port maps to a remote side of 300 m; near port n gets 200 + 100 n metres,
// so port 1 is 300 m and port 4 is 600 m.
DemoSide sideOf(int port) {
    if (port > kDemoFarEnd) {
        return {300, true};
    }
    return {200 + 100 * port, false};
}

// A small repeatable number for an object nothing else gives a meaning.
std::uint32_t filler(int group, int table, int index, int param, int word) {
    // Each coordinate is shifted into its own bit range and mixed, so the same five inputs always
    // give the same result; the final modulo keeps it in 0 to 99.
    std::uint64_t x = (static_cast<std::uint64_t>(group) << 40) ^ (static_cast<std::uint64_t>(table) << 32) ^
                      (static_cast<std::uint64_t>(index) << 24) ^ (static_cast<std::uint64_t>(param) << 12) ^
                      static_cast<std::uint64_t>(word);
    x ^= x >> 31;
    x *= 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    return static_cast<std::uint32_t>(x % 100);
}

// Line rates in kbit/s in showtime, downstream and upstream.
std::uint32_t rateKbps(int port, bool downstream, std::uint64_t step) {
    // Downstream base falls with port % 4: port 1 gives 96000, port 3 88000, port 4 100000;
    // upstream is 50000 on every port.
    const std::uint32_t base = downstream ? 100000 - 4000 * static_cast<std::uint32_t>(port % 4) : 50000;
    // A triangle over a 40-step period adds 0 to 160: step 25 gives 40 - 25 = 15, so port 2
    // downstream reads 92000 + 15 × 8 = 92120.
    return base + static_cast<std::uint32_t>(step % 40 < 20 ? step % 40 : 40 - step % 40) * 8;
}

// Values of the single-word objects the MIB-2 listing and the tools show by
// name; nothing for the others.
std::optional<std::uint32_t> namedValue(int port, int group, int table, int index, int param) {
    const bool remote = port > kDemoFarEnd;
    if (group == kStatusGroup && table == kStatusTable) {
        return std::nullopt;  // follows the line (advanceDemoMib)
    }
    if (group != 0) {
        return std::nullopt;
    }
    switch (table) {
        case kLineTable: {
            static const std::map<int, std::uint32_t> line = {
                {14, 4},    {15, 0},   {16, 0},   {17, 0},   {18, 0},   {19, 0},   {20, 121000}, {21, 62000},
                {22, 550},  {23, 560}, {24, 142}, {25, 120}, {26, 6},   {29, 1},   {30, 1},      {31, 120},
                {36, 1},    {37, 1},   {38, 5},
            };
            // Parameters missing from the map, such as 27 or 28, get filler from objectWords.
            const auto it = line.find(param);
            return it == line.end() ? std::nullopt : std::optional(it->second);
        }
        case kLineBandTable: {  // LineBandT: band id, attenuations and margin per band
            // The index is the band number, and params 1 to 4, the table's only ones, pick the
            // four values: band 3 gives 3, 165, 163 and 60.
            const std::uint32_t band = static_cast<std::uint32_t>(index);
            const std::uint32_t values[] = {band, 30 + 45 * band, 28 + 45 * band, 60 + (band % 3) * 10};
            return values[param - 1];
        }
        case kChannelStatusTable: {
            // Odd entries report unit 1, even ones 2; entry 1 carries the downstream rate, entry 2
            // the upstream rate.
            const std::uint32_t unit = index % 2 == 1 ? 1 : 2;
            switch (param) {
                case 1: return unit;
                case 2:
                case 3: return index <= 2 ? rateKbps(port, index == 1, 0) : 0;  // moved by advanceDemoMib
                case 4: return 8;
                case 5: return 20;
                case 6: return 1;
                case 13:
                case 14: return 0;
                default: return std::nullopt;
            }
        }
        case kScStatusTable: {
            // Entry 1 upstream, entry 2 downstream; groups of 8 tones.
            const std::uint32_t values[] = {static_cast<std::uint32_t>(index == 1 ? 1 : 2), kDemoLinearScale, 8, 256,
                                            8, 256, 8, 256, 8, 1};
            // The table has ten one-word params, one per value above; param 1 is 1 for entry 1 and
            // 2 for entry 2.
            return values[param - 1];
        }
        case kSegmentTable:
            // Starts the selector at segment 1, matching the bits and gains objectWords puts in
            // param 7 at load.
            return param == 1 ? std::optional<std::uint32_t>(1) : std::nullopt;
        case kLineConfTable: {
            static const std::map<int, std::uint32_t> conf = {{6, 2},    {7, 2},   {18, 60}, {19, 60},
                                                              {20, 300}, {21, 300}, {22, 0}, {23, 0}, {24, 1}};
            const auto it = conf.find(param);
            return it == conf.end() ? std::nullopt : std::optional(it->second);
        }
        case kPmLineTable:
            // The near end reports 1, the far end 2.
            return param == 1 ? std::optional<std::uint32_t>(remote ? 2 : 1) : std::nullopt;
        default:
            return std::nullopt;
    }
}

// The line's rate in kbit/s for the rate dump: entry 1 downstream, entry 0
// upstream, as the line status holds them (0 out of showtime).
std::optional<std::int32_t> lineRate(const BoxModel& model, int memoryPort, int entry) {
    if (entry != 0 && entry != 1) {
        return std::nullopt;
    }
    // Entry 1 reads param 2 (downstream) and entry 0 reads param 3 (upstream) of the status
    // table's entry 1, which advanceDemoMib writes; both places lie inside the layout.
    const auto place = demoMibPlace(kStatusGroup, kStatusTable, 1, entry == 1 ? kStatusRateDs : kStatusRateUs);
    return static_cast<std::int32_t>(model.read(memoryPort, kSpaceX, place->address));
}

// The words of one object as the demo image holds it.
std::vector<std::uint32_t> objectWords(int port, int group, int table, int index, int param, int size) {
    // Per-tone, band-plan and PSD vectors come back at their own lengths, which the layout's sizes
    // for those params match (512, 171, 64 and 40 words).
    if (group == 0 && table == kSegmentTable && index == 1) {
        const DemoSide side = sideOf(port);
        switch (param) {
            case 2: return demoLinReal(side);
            case 3: return demoLinImag(side);
            case 4: return demoLog(side);
            case 5: return demoQln(side);
            case 6: return demoSnr(side);
            case 7: return demoBitsGains(side, 1);
            default: break;
        }
    }
    if (group == 0 && table == kLineConfTable && param == 4) {
        return demoBandPlan();
    }
    if (group == 0 && table == kModeSpecTable && (param == 7 || param == 8)) {
        return demoPsdBreakpoints(param == 8);
    }
    // Only one-word objects can take a named value; a larger object, or a one-word one namedValue
    // does not know, gets one filler word per word of its size.
    if (size == 1) {
        if (const auto v = namedValue(port, group, table, index, param)) {
            return {*v};
        }
    }
    std::vector<std::uint32_t> words;
    for (int w = 0; w < size; ++w) {
        words.push_back(filler(group, table, index, param, w));
    }
    return words;
}

void writeObject(BoxModel& model, int port, int group, int table, int index, int param,
                 const std::vector<std::uint32_t>& words) {
    // Places outside the layout are dropped without a write.
    if (const auto place = demoMibPlace(group, table, index, param)) {
        model.writeBlock(port, kSpaceX, place->address, words);
    }
}

// Puts a segment's bits and gains where the host reads them, once it wrote
// the segment's number to the selector.
void onWrite(BoxModel& model, int port, int space, std::uint32_t address, std::uint32_t value) {
    // The selector's place is looked up once, on the first write; a value outside 1 to kSegments
    // leaves param 7 as it was.
    static const auto selector = demoMibPlace(0, kSegmentTable, 1, 1);
    if (space != kSpaceX || !selector || address != selector->address || value < 1 || value > kSegments) {
        return;
    }
    // Writing 3 to the selector puts the bits and gains of tones 1024 to 1535 in param 7, for the
    // side of the port written to.
    writeObject(model, port, 0, kSegmentTable, 1, 7, demoBitsGains(sideOf(port), static_cast<int>(value)));
}

}  // namespace

// Every coordinate is checked first: group inside the layout, and table, index and parameter
// counted from 1. Any of them out of range gives nothing.
std::optional<DemoMibPlace> demoMibPlace(int group, int table, int index, int param) {
    const auto& groups = demoMibTables();
    if (group < 0 || group >= static_cast<int>(groups.size()) || table < 1 ||
        table > static_cast<int>(groups[static_cast<std::size_t>(group)].size())) {
        return std::nullopt;
    }
    const auto& tables = groups[static_cast<std::size_t>(group)];
    const DemoMibTable& shape = tables[static_cast<std::size_t>(table - 1)];
    if (index < 1 || index > shape.entries || param < 1 || param > shape.params()) {
        return std::nullopt;
    }
    // The address is the group base, plus all of each earlier table, plus the earlier entries of
    // this table, plus the earlier params of this entry. Group 0, table 2, index 3, param 2: table
    // 1 is one entry of 329 words, so base + 329 + 2 × 4 + 1 = base + 338, size 1.
    std::uint32_t at = kDemoMibGroupBases[static_cast<std::size_t>(group)];
    for (int t = 0; t < table - 1; ++t) {
        const DemoMibTable& before = tables[static_cast<std::size_t>(t)];
        at += static_cast<std::uint32_t>(before.entries * before.wordsPerEntry());
    }
    at += static_cast<std::uint32_t>((index - 1) * shape.wordsPerEntry());
    for (int p = 0; p < param - 1; ++p) {
        at += static_cast<std::uint32_t>(shape.sizes[static_cast<std::size_t>(p)]);
    }
    return DemoMibPlace{at, shape.sizes[static_cast<std::size_t>(param - 1)]};
}

void loadDemoMib(BoxModel& model) {
    const auto& groups = demoMibTables();
    // Ports come in pairs: near port n, then its far-end memory port kDemoFarEnd + n.
    std::vector<int> ports;
    for (int port = 1; port <= kNearPorts; ++port) {
        ports.push_back(port);
        ports.push_back(kDemoFarEnd + port);
    }
    for (int port : ports) {
        for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
            const auto& tables = groups[static_cast<std::size_t>(g)];
            for (int t = 1; t <= static_cast<int>(tables.size()); ++t) {
                const DemoMibTable& shape = tables[static_cast<std::size_t>(t - 1)];
                for (int i = 1; i <= shape.entries; ++i) {
                    for (int p = 1; p <= shape.params(); ++p) {
                        // The firmware information blocks, near and far, belong to the image.
                        const bool info = g == kStatusGroup && t == 1 && p <= 6;
                        if (!info) {
                            writeObject(model, port, g, t, i, p,
                                        objectWords(port, g, t, i, p, shape.sizes[static_cast<std::size_t>(p - 1)]));
                        }
                    }
                }
            }
        }
    }
    // The watcher is registered after the bulk load. advanceDemoMib(0) then replaces the status
    // table's filler in params 1 to 6 with values that follow showtime; its param 7 keeps its
    // filler.
    model.addWriteWatcher(onWrite);
    advanceDemoMib(model, 0);
}

// Linear search: the first variable whose name matches exactly wins.
std::optional<DemoVariable> demoVariableNamed(const char* name) {
    for (const DemoVariable& v : demoVariables()) {
        if (std::strcmp(v.name, name) == 0) {
            return v;
        }
    }
    return std::nullopt;
}

bool demoShowtime(const BoxModel& model, int port) {
    // Looked up once per process; without that variable every port counts as in showtime.
    static const std::optional<DemoVariable> status = demoVariableNamed("ModemStatus");
    if (!status) {
        return true;
    }
    // Variables of memory type Y are read from Y space, any other type from X space.
    const int space = status->memType == 'Y' ? kSpaceY : kSpaceX;
    return model.read(port, space, status->address) == kShowtimeStatus;
}

void advanceDemoMib(BoxModel& model, std::uint64_t step) {
    for (int port = 1; port <= kNearPorts; ++port) {
        const bool showtime = demoShowtime(model, port);
        // Out of showtime, both rates, params 4 and 5 and the showtime seconds are 0, and the
        // status reads 3 instead of 5.
        const std::uint32_t ds = showtime ? rateKbps(port, true, step) : 0;
        const std::uint32_t us = showtime ? rateKbps(port, false, step) : 0;
        // Both ends of the line are in showtime or neither is: the far end's
        // copy follows its near end.
        for (const int side : {port, kDemoFarEnd + port}) {
            // Group 2's line status: 5 in showtime; rates; seconds in showtime.
            writeObject(model, side, kStatusGroup, kStatusTable, 1, 1,
                        {static_cast<std::uint32_t>(showtime ? kLineStatusShowtime : kLineStatusTraining)});
            writeObject(model, side, kStatusGroup, kStatusTable, 1, 2, {ds});
            writeObject(model, side, kStatusGroup, kStatusTable, 1, 3, {us});
            writeObject(model, side, kStatusGroup, kStatusTable, 1, 4, {showtime ? 121000u : 0u});
            writeObject(model, side, kStatusGroup, kStatusTable, 1, 5, {showtime ? 62000u : 0u});
            // Seconds in showtime are step / 10, wrapped at 0x1000000: step 12345 gives 1234.
            writeObject(model, side, kStatusGroup, kStatusTable, 1, 6,
                        {showtime ? static_cast<std::uint32_t>(step / 10 % 0x1000000) : 0u});
            // The channels' actual rates, and the 15-minute counter's elapsed seconds.
            writeObject(model, side, 0, kChannelStatusTable, 1, 2, {ds});
            writeObject(model, side, 0, kChannelStatusTable, 2, 2, {us});
            // Written whether or not the line is in showtime, wrapping every 900: step 12345 gives
            // 1234 % 900 = 334.
            writeObject(model, side, 0, kPmLineTable, 1, 4, {static_cast<std::uint32_t>(step / 10 % 900)});
        }
    }
}

std::optional<std::int32_t> demoMibValue(const BoxModel& model, const BoxModel::MibAddress& at) {
    // A far-end request still names near port 1 to 4; its copy is read from memory port
    // kDemoFarEnd + port.
    const bool far = at.index >= kFarIndex;
    if (at.port < 1 || at.port > kNearPorts) {
        return std::nullopt;
    }
    if (at.group == 0 && at.table == kLineBandTable && at.param == kPlotRateParam) {
        // Index 129 asks for the far end's downstream rate, 128 for its upstream rate.
        return lineRate(model, far ? kDemoFarEnd + at.port : at.port, far ? at.index - kFarIndex : at.index);
    }
    // Near index 0 reads as entry 1; far index 128 becomes 0 and gets nothing below.
    const int index = far ? at.index - kFarIndex : (at.index == 0 ? 1 : at.index);
    // The place of entry 1 checks group, table and param, which also keeps the table lookup below
    // in range.
    const auto first = demoMibPlace(at.group, at.table, 1, at.param);
    if (!first || index < 1) {
        return std::nullopt;
    }
    // Like the firmware, the box does not check the index against the
    // table's entries: a larger one reads the words that follow.
    const DemoMibTable& shape =
        demoMibTables()[static_cast<std::size_t>(at.group)][static_cast<std::size_t>(at.table - 1)];
    // An index past the table's entries runs into the words that follow: group 0, table 2 has 11
    // entries of 4 words, so index 12 reads table 3's first word.
    const auto address = first->address + static_cast<std::uint32_t>((index - 1) * shape.wordsPerEntry());
    // Only the object's first word is returned, reinterpreted as signed.
    return static_cast<std::int32_t>(model.read(far ? kDemoFarEnd + at.port : at.port, kSpaceX, address));
}

}  // namespace qsim
