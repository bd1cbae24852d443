#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <limits>
#include <string>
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

    // Under the key drawn once a process.
    DevNameIndex();
    explicit DevNameIndex(const Key& key);

    // The hash a name is placed by: SipHash-2-4 of the name under the index's key.
    std::size_t hashOf(const std::string& name) const;
    // The place of the member named as the one at place, which is taken in when none is.
    std::size_t placeOf(const Members& members, std::size_t place);

private:
    static constexpr std::size_t kEmpty = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t kFirstSlots = 128;
    struct Slot {
        std::size_t hash = 0;
        std::size_t place = kEmpty;
    };

    static const Key& processKey();
    std::size_t mask() const { return m_slots.size() - 1; }
    void grow();

    Key m_key;
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};
