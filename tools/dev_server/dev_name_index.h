#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The places of a wide object's members by their names, in one table of slots: each keeps its
// name's hash, so that the table grows without hashing a name again, and no member costs an
// allocation of its own (an object may have thousands). Names are hashed under a key: names
// chosen to share their hashes, so that an index of them costs the square of their number,
// cannot be chosen without it.
class DevNameIndex {
public:
    using Members = std::vector<std::pair<std::string, nlohmann::ordered_json>>;
    using Key = std::array<unsigned char, 16>;
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Under the key drawn once a process.
    DevNameIndex();
    explicit DevNameIndex(const Key& key);

    // The hash a name is placed by: SipHash-2-4 of the name under the index's key.
    std::size_t hashOf(std::string_view name) const;
    // The place of the member named as the one at place, which is taken in when none is.
    std::size_t placeOf(const Members& members, std::size_t place);

    // Room for this many names in one table, laid out once rather than grown as they come.
    void reserve(std::size_t names);

    // The same over names held anywhere, nameAt(place) giving the name of a place taken in:
    // the place taken in under the name, or kNone; and a place taken in, whose name none holds.
    template <class NameAt>
    std::size_t find(std::string_view name, const NameAt& nameAt) const
    {
        if (m_slots.empty())
            return kNone;
        return m_slots[slotOf(hashOf(name), name, nameAt)].place;
    }
    template <class NameAt>
    void take(std::size_t place, const NameAt& nameAt)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        const std::string_view name = nameAt(place);
        const std::size_t hash = hashOf(name);
        m_slots[slotOf(hash, name, nameAt)] = Slot{hash, place};
        ++m_count;
    }

private:
    static constexpr std::size_t kFirstSlots = 128;
    struct Slot {
        std::size_t hash = 0;
        std::size_t place = kNone;
    };

    static const Key& processKey();
    std::size_t mask() const { return m_slots.size() - 1; }
    void grow();
    void relayOut(std::size_t slots);
    // The slot of the name: the one that holds it, else the empty one it would take.
    template <class NameAt>
    std::size_t slotOf(std::size_t hash, std::string_view name, const NameAt& nameAt) const
    {
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot& slot = m_slots[at];
            if (slot.place == kNone || (slot.hash == hash && nameAt(slot.place) == name))
                return at;
        }
    }

    Key m_key;
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};
