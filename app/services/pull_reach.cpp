#include "services/pull_reach.h"

#include <algorithm>

void PullReach::add(Item item, std::optional<qint64> stamp)
{
    if (item == Item::stored)
        stored(stamp);
    else if (item == Item::failed)
        failed(stamp);
}

void PullReach::stored(std::optional<qint64> stamp)
{
    m_highestStored = std::max(m_highestStored, stamp.value_or(0));
}

void PullReach::failed(std::optional<qint64> stamp)
{
    const qint64 value = stamp.value_or(0);
    m_lowestFailed = m_lowestFailed ? std::min(*m_lowestFailed, value) : value;
}

qint64 PullReach::stamp() const
{
    // The server answers the items beyond the stamp asked: one below the failed item brings it.
    const qint64 reach = m_lowestFailed ? std::min(m_highestStored, *m_lowestFailed - 1) : m_highestStored;
    return std::max<qint64>(reach, 0);
}
