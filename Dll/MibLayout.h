#pragma once
// Where the modem firmware keeps its MIB objects in X memory.
//
// The box carries, at kMibBase, a header word (the layout version), eight
// words of group bases and, further up, an end mark. Inside a group the
// tables follow one another from the group base, the entries of a table one
// another, and the parameters of an entry one another; the sizes are fixed
// here, as the firmware that this library speaks lays them out.
//
// Pure data and arithmetic: no I/O, no state.

#include <cstdint>
#include <optional>

namespace qlink {

constexpr std::uint32_t kMibBase = 0x6C00;
constexpr std::uint32_t kMibHeaderWord = 0x000600;  // also the MIB version DescDriver reports
constexpr std::uint32_t kMibEndMarkOffset = 0x1292;
constexpr std::uint32_t kMibEndMarkWord = 0xEAEAEA;
constexpr std::uint32_t kMibEndMarkAddress = kMibBase + kMibEndMarkOffset;
constexpr int kMibGroupTableWords = 8;  // read from kMibBase + 1 on
constexpr int kMibGroups = 6;

// One object: its first word, counted from its group's base, and its size.
struct MibLocation {
    std::uint32_t offset = 0;
    int size = 0;
};

// Shape of one table, for callers that list objects.
struct MibTableShape {
    int entries = 0;
    int wordsPerEntry = 0;
    int params = 0;
};

// Empty when group (0-5), table, index or param (all from 1) lies outside
// the layout: such an address would land in another object's words.
std::optional<MibLocation> locateMibObject(int group, int table, int index, int param);
std::optional<MibTableShape> mibTableShape(int group, int table);

}  // namespace qlink
