#pragma once
// The collection of firmware variables of the variable set: keyed by name
// as it reads, without regard to case (UI/core/base/NameText.h), in
// insertion order (every list of all
// variables follows it). Elements never move, so a pointer to one stays
// valid until the collection is cleared or replaced. Nothing removes single
// entries. User-interface thread only.
//
// A map holds up to some hundred thousand variables and is reloaded whole,
// so the storage is built for that: variables live in chunks of 128, and
// the name index is an open-addressing table of hashes and positions.

#include "UI/core/vars/clsVar.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace qdesk {

class VarCollection {
public:
    VarCollection() = default;
    // Moving leaves the source empty; both sides get a new generation.
    VarCollection(VarCollection&& other) noexcept;
    VarCollection& operator=(VarCollection&& other) noexcept;

    // Unique among all collections and moves on whenever the elements may
    // be gone (the collection was replaced or moved from), so a pointer to
    // an element kept with the generation it was found in is still good
    // while the generation is the same.
    std::uint64_t generation() const { return m_generation; }

    clsVar* find(std::string_view name);
    const clsVar* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Adds the variable under its name; nullptr (and nothing added) when a
    // variable of that name is there already.
    clsVar* add(clsVar&& v);
    // Adds a new variable with these fields (the others as a new clsVar
    // has them), built in place; nullptr when the name is taken.
    clsVar* emplace(std::string_view name, std::string_view memtype, std::string_view addr,
                    std::int32_t memsize, std::string_view memo);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    template <class Owner, class Value>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = clsVar;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        Iter() = default;
        Iter(Owner* c, std::size_t i) : m_c(c), m_i(i) {}
        reference operator*() const { return m_c->at(m_i); }
        pointer operator->() const { return &m_c->at(m_i); }
        Iter& operator++() {
            ++m_i;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const Iter& o) const { return m_i == o.m_i; }

    private:
        Owner* m_c = nullptr;
        std::size_t m_i = 0;
    };
    using iterator = Iter<VarCollection, clsVar>;
    using const_iterator = Iter<const VarCollection, const clsVar>;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    clsVar& at(std::size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const clsVar& at(std::size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

private:
    static constexpr std::size_t kChunk = 128;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;  // index + 1; 0 for an empty slot
    };

    static std::uint32_t hashName(std::string_view name);
    // The slot holding the name, or the empty slot where it would go.
    std::size_t probe(std::string_view name, std::uint32_t hash) const;
    clsVar& appendSlot();
    void indexLast(std::uint32_t hash, std::size_t slot);
    void grow();

    std::vector<std::unique_ptr<clsVar[]>> m_chunks;
    std::size_t m_size = 0;
    std::vector<Slot> m_slots;  // size a power of two, at most half full
    std::uint64_t m_generation = nextGeneration();

    static std::uint64_t nextGeneration();
};

}  // namespace qdesk
