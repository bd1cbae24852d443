/*
 * Returns a reference to the cached list, which the next row with other keys overwrites, so copy
 * it to keep it; the same keys in another order count as different.
 */
#include "services/row_columns.h"

#include "services/sync_json.h"

const QStringList& RowColumns::of(const std::vector<Member>& members)
{
    bool sameKeys = m_previousKeys.size() == members.size();
    for (std::size_t n = 0; sameKeys && n < members.size(); ++n)
        sameKeys = m_previousKeys[n] == *members[n].key;
    if (!sameKeys) {
        m_previousKeys.clear();
        m_columns.clear();
        for (const Member& member : members) {
            m_previousKeys.push_back(*member.key);
            m_columns.append(SyncJson::text(*member.key));
        }
    }
    return m_columns;
}
