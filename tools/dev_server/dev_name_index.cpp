/*
 * Hashes names with libsodium's keyed short hash and keeps their places in an open-addressed table
 * probed slot by slot. A default-built index shares one random key per process, drawn at first
 * use. placeOf looks a name up and takes it in when absent, growing the table first, while reserve
 * sizes it ahead. Both ways of resizing go through relayOut, which reuses the stored hashes.
 */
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

std::size_t DevNameIndex::hashOf(std::string_view name) const
{
    unsigned char hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, reinterpret_cast<const unsigned char*>(name.data()), name.size(), m_key.data());
    std::size_t value = 0;
    std::memcpy(&value, hash, std::min(sizeof value, sizeof hash));
    return value;
}

std::size_t DevNameIndex::placeOf(const Members& members, std::size_t place)
{
    // Kept at most half full, so that slotOf's probing always meets an empty slot and ends: 64
    // names fit in 128 slots, and the next call finds 2 * 65 > 128 and doubles them.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    const std::string_view name = members[place].first;
    const std::size_t hash = hashOf(name);
    Slot& slot = m_slots[slotOf(hash, name, [&members](std::size_t at) -> std::string_view { return members[at].first; })];
    if (slot.place != kNone)
        return slot.place;
    slot = Slot{hash, place};
    ++m_count;
    return place;
}

void DevNameIndex::reserve(std::size_t names)
{
    // Doubling from 128 keeps the size a power of two, which mask() needs: 100 names get 256
    // slots.
    std::size_t slots = kFirstSlots;
    while (slots < 2 * names)
        slots *= 2;
    if (slots > m_slots.size())
        relayOut(slots);
}

void DevNameIndex::grow()
{
    relayOut(m_slots.empty() ? kFirstSlots : 2 * m_slots.size());
}

void DevNameIndex::relayOut(std::size_t slots)
{
    std::vector<Slot> held = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    for (const Slot& slot : held)
        if (slot.place != kNone) {
            // mask() is already that of the new size. The names held are distinct, so the first
            // empty slot will do and none is compared.
            std::size_t at = slot.hash & mask();
            while (m_slots[at].place != kNone)
                at = (at + 1) & mask();
            m_slots[at] = slot;
        }
}
