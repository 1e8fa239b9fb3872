/*
 * Variables live in chunks of kChunk, allocated as needed and addressed by insertion index.
 * m_slots is a linear-probing table whose slots hold a name's hash and its index plus one. add and
 * emplace grow the table when the next entry would take it past half full. They probe for the
 * name, and only when its slot is empty do they append the variable and record that slot. find
 * probes the same way. Moves hand the chunks and the table over and give both sides a fresh
 * generation from one process-wide counter.
 */
#include "UI/core/vars/VarCollection.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/NameText.h"

#include <atomic>
#include <utility>

namespace qdesk {
std::uint64_t VarCollection::nextGeneration() {
    // One counter serves every collection, so no two generations taken in a run are equal; the
    // first is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

VarCollection::VarCollection(VarCollection&& other) noexcept
    : m_chunks(std::exchange(other.m_chunks, {})),
      m_size(std::exchange(other.m_size, 0)),
      m_slots(std::exchange(other.m_slots, {})) {
    // The new object's generation is not in the list above, so its member initialiser draws a
    // fresh one.
    other.m_generation = nextGeneration();
}

VarCollection& VarCollection::operator=(VarCollection&& other) noexcept {
    if (this != &other) {
        m_chunks = std::exchange(other.m_chunks, {});
        m_size = std::exchange(other.m_size, 0);
        m_slots = std::exchange(other.m_slots, {});
        m_generation = nextGeneration();
        other.m_generation = nextGeneration();
    }
    return *this;
}

std::uint32_t VarCollection::hashName(std::string_view name) {
    // FNV-1a with its 32-bit offset basis and prime, applied to each lower-cased ASCII character.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            // A name beyond ASCII is hashed by how it reads, so its Latin-1
            // and UTF-8 forms, in any case, land on one slot. An ASCII
            // name's key is its lower case, hashed here without building it.
            h = 2166136261u;
            // The hash restarts over the whole name's key, dropping what the ASCII prefix added.
            for (char k : nameKey(name)) {
                h ^= static_cast<unsigned char>(k);
                h *= 16777619u;
            }
            break;
        }
        h ^= static_cast<unsigned char>(toLowerAscii(c));
        h *= 16777619u;
    }
    // The table takes the low bits; mix the high ones down into them.
    h ^= h >> 16;
    // These steps are MurmurHash3's 32-bit finaliser.
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::size_t VarCollection::probe(std::string_view name, std::uint32_t hash) const {
    // The slot count is a power of two, so the mask picks the low bits: 1024 slots give mask 1023.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    // The loop always ends: the table is kept at most half full, so an empty slot is always
    // reached.
    for (;;) {
        const Slot& s = m_slots[i];
        if (s.position == 0) {
            return i;
        }
        // The stored hash is compared first, so most other names never reach the case-free
        // comparison.
        if (s.hash == hash && sameNameNoCase(at(s.position - 1).name, name)) {
            return i;
        }
        i = (i + 1) & mask;
    }
}

clsVar* VarCollection::find(std::string_view name) {
    return const_cast<clsVar*>(static_cast<const VarCollection*>(this)->find(name));
}

const clsVar* VarCollection::find(std::string_view name) const {
    if (m_slots.empty()) {
        return nullptr;
    }
    const Slot& s = m_slots[probe(name, hashName(name))];
    return s.position == 0 ? nullptr : &at(s.position - 1);
}

void VarCollection::grow() {
    std::vector<Slot> old = std::move(m_slots);
    // The first table has 1024 slots and each growth doubles it; entries are placed again by their
    // stored hash, without hashing names again.
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.position != 0) {
            std::size_t i = s.hash & mask;
            while (m_slots[i].position != 0) {
                i = (i + 1) & mask;
            }
            m_slots[i] = s;
        }
    }
}

clsVar& VarCollection::appendSlot() {
    // A chunk is added when m_size reaches a multiple of 128 and no chunk exists for that index
    // yet; at m_size 128 with one chunk, the second is made.
    if (m_size % kChunk == 0 && m_size / kChunk == m_chunks.size()) {
        // Default-initialised (every member has its initialiser): the
        // value-initialising form zeroes each variable before it is made.
        std::unique_ptr<clsVar[]> chunk(new clsVar[kChunk]);
        m_chunks.push_back(std::move(chunk));
    }
    return at(m_size++);
}

void VarCollection::indexLast(std::uint32_t hash, std::size_t slot) {
    // m_size has already been increased by appendSlot, so it is the new variable's index plus one.
    m_slots[slot] = Slot{hash, static_cast<std::uint32_t>(m_size)};
}

clsVar* VarCollection::emplace(std::string_view name, std::string_view memtype, std::string_view addr,
                               std::int32_t memsize, std::string_view memo) {
    // Growth comes before probing because it moves entries. With 1024 slots, the 512th variable
    // fits, and the 513th doubles the table to 2048.
    if ((m_size + 1) * 2 > m_slots.size()) {
        grow();
    }
    const std::uint32_t hash = hashName(name);
    const std::size_t slot = probe(name, hash);
    if (m_slots[slot].position != 0) {
        return nullptr;
    }
    clsVar& v = appendSlot();
    v.name = name;
    v.memtype = memtype;
    v.addr = addr;
    v.memsize = memsize;
    v.memo = memo;
    indexLast(hash, slot);
    return &v;
}

clsVar* VarCollection::add(clsVar&& v) {
    if ((m_size + 1) * 2 > m_slots.size()) {
        grow();
    }
    const std::uint32_t hash = hashName(v.name);
    const std::size_t slot = probe(v.name, hash);
    if (m_slots[slot].position != 0) {
        return nullptr;
    }
    clsVar& stored = appendSlot();
    // The variable is moved into a default-initialised chunk element.
    stored = std::move(v);
    indexLast(hash, slot);
    return &stored;
}

}  // namespace qdesk
