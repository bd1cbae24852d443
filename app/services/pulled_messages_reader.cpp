/*
 * Turns each message of the answer into a delete or a row write held in m_batch. take and
 * takeMembers both reduce an element to its action and its other members, then apply decides what
 * becomes of the row. m_members points into the element being read, so it holds good only during
 * that call and is refilled for the next one. After a first error the elements are only counted.
 */
#include "services/pulled_messages_reader.h"

#include "received/absolute_value.h"
#include "services/action_rows.h"
#include "services/sync_json.h"
#include "store/format_error.h"

#include <algorithm>

namespace {

const QString kMessage = QStringLiteral("dorvel_message");

} // namespace

PulledMessagesReader::PulledMessagesReader()
{
    m_reader.takesData = true;
    m_reader.take = [this](const std::string&, Json element) { take(element); };
    m_reader.takeMembers = [this](const std::string&, const JsonMembers& element) { takeMembers(element); };
    m_reader.restart = [this] {
        m_batch = SyncBatch();
        m_received = 0;
        m_refused = 0;
        m_refusedAsUnsent = 0;
        m_failure = nullptr;
    };
}

void PulledMessagesReader::take(const Json& element)
{
    // Counted before the type test, so a null or a number in the list is received without being
    // applied.
    ++m_received;
    if (!element.is_object())
        return;
    const Json* action = nullptr;
    m_members.clear();
    for (auto it = element.begin(); it != element.end(); ++it) {
        if (it.key() == "action")
            action = &it.value();
        else
            m_members.push_back({&it.key(), &it.value()});
    }
    apply(action);
}

void PulledMessagesReader::takeMembers(const JsonMembers& element)
{
    ++m_received;
    const Json* action = nullptr;
    m_members.clear();
    for (std::size_t i = 0; i < element.size; ++i) {
        if (i == element.skipped)
            continue;
        if (element.keys[i] == "action")
            action = &element.values[i];
        else
            m_members.push_back({&element.keys[i], &element.values[i]});
    }
    apply(action);
}

void PulledMessagesReader::apply(const Json* action)
{
    if (m_failure)
        return;
    try {
        // A missing or null action keeps this insert code; a text is trimmed and upper-cased, so "
        // d " deletes as "D" does.
        QString code = QStringLiteral("I");
        if (action && !action->is_null()) {
            if (!action->is_string())
                throw FormatError(QStringLiteral("Action de synchronisation invalide."));
            code = SyncJson::text(action->get_ref<const std::string&>()).trimmed().toUpper();
        }
        std::optional<QString> uuid;
        for (const Member& member : m_members) {
            if (*member.key != "uuid" || member.value->is_null())
                continue;
            if (!member.value->is_string())
                throw FormatError(QStringLiteral("Identifiant de ligne invalide."));
            uuid = SyncJson::text(member.value->get_ref<const std::string&>());
        }
        // Tested before the deletion is handled, so a refused row deletes nothing either.
        if (AbsoluteValue::refusesMembers(m_members)) {
            ++m_refused;
            return;
        }
        const bool deletes = code.contains(QLatin1Char('D'));
        // Deletions and rows without a usable uuid skip this test, as neither stores the row's
        // numbers.
        if (!deletes && uuid && !uuid->isEmpty() && ActionRows::insertHeldAsUnsent(m_members)) {
            ++m_refusedAsUnsent;
            return;
        }
        if (const auto stamp = ActionRows::stampOf(m_members); stamp && uuid)
            m_highestStamp = std::max(m_highestStamp, *stamp);
        if (deletes) {
            if (uuid)
                m_batch.deleteByUuid(kMessage, *uuid);
            return;
        }
        if (!uuid || uuid->isEmpty())
            return;
        // Columns and values both come from m_members in its order, since pack is given a value
        // without its column name.
        PackedRows& rows = m_batch.insertOrReplaceRow(kMessage, m_columns.of(m_members));
        for (const Member& member : m_members)
            ActionRows::pack(rows, *member.value);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void PulledMessagesReader::moveTo(SyncBatch& batch)
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    batch.append(std::move(m_batch));
    // A fresh batch keeps a second call from appending the same statements again.
    m_batch = SyncBatch();
}
