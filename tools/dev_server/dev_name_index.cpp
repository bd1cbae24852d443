#include "dev_name_index.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

static_assert(std::tuple_size_v<DevNameIndex::Key> == crypto_shorthash_KEYBYTES);

DevNameIndex::DevNameIndex() : DevNameIndex(processKey()) {}

DevNameIndex::DevNameIndex(const Key& key) : m_key(key) {}

const DevNameIndex::Key& DevNameIndex::processKey()
{
    static const Key key = [] {
        Key drawn{};
        if (sodium_init() < 0)
            std::abort();
        randombytes_buf(drawn.data(), drawn.size());
        return drawn;
    }();
    return key;
}

std::size_t DevNameIndex::hashOf(const std::string& name) const
{
    unsigned char hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, reinterpret_cast<const unsigned char*>(name.data()), name.size(), m_key.data());
    std::size_t value = 0;
    std::memcpy(&value, hash, std::min(sizeof value, sizeof hash));
    return value;
}

std::size_t DevNameIndex::placeOf(const Members& members, std::size_t place)
{
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    const std::size_t hash = hashOf(members[place].first);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
        Slot& slot = m_slots[at];
        if (slot.place == kEmpty) {
            slot = Slot{hash, place};
            ++m_count;
            return place;
        }
        if (slot.hash == hash && members[slot.place].first == members[place].first)
            return slot.place;
    }
}

void DevNameIndex::grow()
{
    std::vector<Slot> held = std::move(m_slots);
    m_slots.assign(held.empty() ? kFirstSlots : 2 * held.size(), Slot{});
    for (const Slot& slot : held)
        if (slot.place != kEmpty) {
            std::size_t at = slot.hash & mask();
            while (m_slots[at].place != kEmpty)
                at = (at + 1) & mask();
            m_slots[at] = slot;
        }
}
