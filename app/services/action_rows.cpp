/*
 * Reads the action code of each received row and adds the matching insert, update or deletion to a
 * batch. Both forms of apply gather the row's other members in m_members and pass the code to
 * applyMembers, which ignores the row, counts it as refused, throws, or adds it. The checks come
 * before a row is started in the batch, because its values are then packed straight into it. The
 * highest stamp moves only for rows that pass those checks, so refused and ignored rows do not
 * advance it.
 */
#include "services/action_rows.h"

#include "received/absolute_value.h"
#include "received/json_sql_value.h"
#include "received/received_number.h"
#include "received/unsent_change.h"
#include "services/push_payload.h"
#include "services/sync_batch.h"
#include "services/sync_json.h"
#include "store/app_database.h"
#include "store/evaluation_marks.h"
#include "store/format_error.h"

#include <algorithm>
#include <string_view>

namespace {

// Callers check the number of parts first, since at() needs an index within the list.
ReceivedNumber codePart(const QStringList& parts, qsizetype index)
{
    return ReceivedNumber::ofText(parts.at(index).toStdString());
}

// The value as the store's own protection of credentials leaves it, kept as packed bytes.
void packProtected(PackedRows& rows, const QString& table, const QString& column, const Json& value)
{
    // The store's rule works on whole rows, so the value goes through it as a row of one column
    // and is taken back out.
    const QVariant stored = AppDatabase::protectCredentials(table, SqlRow{{column, SyncJson::toVariant(value)}}).value(column);
    switch (stored.typeId()) {
    case QMetaType::UnknownType:
        rows.appendNull();
        return;
    case QMetaType::LongLong:
        rows.appendInteger(stored.toLongLong());
        return;
    case QMetaType::Double:
        rows.appendReal(stored.toDouble());
        return;
    default:
        rows.appendText(stored.toString().toStdString());
        return;
    }
}

// The member read as every received number is; absent when the row has none.
ReceivedNumber memberNumber(const std::vector<RowColumns::Member>& members, std::string_view key)
{
    for (const RowColumns::Member& member : members)
        if (*member.key == key)
            return ReceivedNumber::of(*member.value);
    // A null value stands in for the missing member, so a member left out and one sent as null
    // read the same.
    return ReceivedNumber::of(Json());
}

} // namespace

void ActionRows::pack(PackedRows& rows, const Json& value)
{
    struct Sink {
        PackedRows& rows;
        void null() { rows.appendNull(); }
        void integer(qint64 v) { rows.appendInteger(v); }
        void real(double v) { rows.appendReal(v); }
        void text(std::string_view utf8) { rows.appendText(utf8); }
        void spelled(const std::string& json) { rows.appendText(json); }
    };
    writeSqlValue(value, Sink{rows});
}

std::optional<qint64> ActionRows::stampOf(const std::vector<Member>& members)
{
    for (const Member& member : members)
        if (*member.key == "sync")
            return AbsoluteValue::of(*member.value);
    return std::nullopt;
}

void ActionRows::reachStamp(std::optional<qint64> stamp)
{
    // Rows may come in any order: stamps 5, 9 and 7 leave 9. A row without a stamp changes
    // nothing.
    if (stamp)
        m_highestStamp = std::max(m_highestStamp, *stamp);
}

// The two flags are worked out once for the table instead of for each row. They read m_table, not
// the parameter already moved from, which works because m_table is declared before them.
ActionRows::ActionRows(QString table)
    : m_table(std::move(table)),
      m_protectsCredentials(AppDatabase::isCredentialColumn(m_table, QStringLiteral("code_validation"))
                            || AppDatabase::isCredentialColumn(m_table, QStringLiteral("mot_de_passe"))),
      m_sentByPush(PushPayload::sendsRows(m_table))
{
}

void ActionRows::apply(SyncBatch& batch, const Json& element)
{
    if (!element.is_object())
        return;
    const auto action = element.find("action");
    if (action == element.end())
        return;
    // The members are pointers into the row being applied: they must not be used once apply
    // returns. The vector is shared by successive rows, so it has to be emptied first.
    m_members.clear();
    for (auto it = element.begin(); it != element.end(); ++it)
        if (it != action)
            m_members.push_back({&it.key(), &it.value()});
    applyMembers(batch, *action);
}

void ActionRows::apply(SyncBatch& batch, const JsonMembers& row)
{
    const Json* action = nullptr;
    m_members.clear();
    // Bounded by row.size and not by the vectors, which can still hold entries of a wider earlier
    // row.
    for (std::size_t i = 0; i < row.size; ++i) {
        if (i == row.skipped)
            continue;
        if (!action && row.keys[i] == "action")
            action = &row.values[i];
        else
            m_members.push_back({&row.keys[i], &row.values[i]});
    }
    if (action)
        applyMembers(batch, *action);
}

bool ActionRows::holdsMarksBeyondBound() const
{
    if (m_table != EvaluationMarks::table())
        return false;
    // The first marks member that is a text decides; marks of another type are not measured here.
    for (const Member& member : m_members)
        if (EvaluationMarks::holdsMarks(m_table, *member.key) && member.value->is_string())
            return !EvaluationMarks::pulledWithinBound(member.value->get_ref<const std::string&>());
    return false;
}

bool ActionRows::insertHeldAsUnsent(const std::vector<Member>& members)
{
    return UnsentChange::heldOnceReceived(memberNumber(members, "id"), memberNumber(members, "sync"));
}

void ActionRows::packMembers(PackedRows& rows, const QStringList& columns) const
{
    for (std::size_t n = 0; n < m_members.size(); ++n) {
        // Values and columns are matched by position alone, so columns must come from these same
        // members, in their order.
        const QString& column = columns.at(static_cast<qsizetype>(n));
        if (m_protectsCredentials && AppDatabase::isCredentialColumn(m_table, column))
            packProtected(rows, m_table, column, *m_members[n].value);
        else
            pack(rows, *m_members[n].value);
    }
}

void ActionRows::applyMembers(SyncBatch& batch, const Json& action)
{
    // A null or blank code means nothing to do and the row is passed over uncounted, whereas a
    // code of another type stops the whole reading with an exception.
    if (action.is_null())
        return;
    if (!action.is_string())
        throw FormatError(QStringLiteral("Action de synchronisation invalide pour ") + m_table + QLatin1Char('.'));
    const std::string& code = action.get_ref<const std::string&>();
    if (QByteArrayView(code.data(), static_cast<qsizetype>(code.size())).trimmed().isEmpty())
        return;
    if (AbsoluteValue::refusesMembers(m_members)) {
        ++m_refused;
        return;
    }
    if (holdsMarksBeyondBound()) {
        ++m_refusedMarks;
        return;
    }
    // Most rows are inserts: their code is read without building text.
    const std::string_view head = std::string_view(code).substr(0, code.find('|'));
    // An "i" anywhere before the first bar makes the row an insert, and this is tested ahead of
    // the other letters: a code "UI|5" inserts.
    const bool inserts = head.find_first_of("iI") != std::string_view::npos;

    const QStringList& columns = m_columns.of(m_members);
    // Called for inserts and updates only, since a deletion needs no column.
    const auto requireMembers = [&] {
        if (columns.isEmpty())
            throw FormatError(QStringLiteral("Action sans colonne pour ") + m_table + QLatin1Char('.'));
    };
    // Inserts, nearly all the rows of a large answer, keep their values as packed bytes, and so
    // do updates.
    if (inserts) {
        requireMembers();
        // Tested before insertOrReplaceRow, which starts a row in the batch. Tables the push does
        // not send skip the test, as nothing there could be sent back by mistake.
        if (m_sentByPush && insertHeldAsUnsent(m_members)) {
            ++m_refusedAsUnsent;
            return;
        }
        reachStamp(stampOf(m_members));
        packMembers(batch.insertOrReplaceRow(m_table, columns), columns);
        return;
    }
    const QStringList parts = SyncJson::text(code).trimmed().split(QLatin1Char('|'));
    const QString operation = parts.first().toUpper();
    if (operation.contains(QLatin1Char('U'))) {
        // "U|42" splits into "U" and "42". A code without a second part, or whose part gives no
        // integer, leaves the row out without counting it as refused.
        const std::optional<ReceivedNumber> received = parts.size() >= 2 ? std::optional(codePart(parts, 1)) : std::nullopt;
        if (received && received->refusedAsKey()) {
            ++m_refused;
            return;
        }
        const std::optional<qint64> stamp = received ? received->integer() : std::nullopt;
        if (!stamp)
            return;
        requireMembers();
        PackedRows& rows = batch.updateBySyncRow(m_table, columns);
        packMembers(rows, columns);
        // The stamp from the code follows the column values as one more value, the one that finds
        // the row to update, so it must be packed last. A stamp of -42 is packed as 42.
        rows.appendInteger(qAbs(*stamp));
        const std::optional<qint64> carried = stampOf(m_members);
        // The row's new stamp goes before the one it was found by: "U|42" with a sync member of 57
        // reaches 57, and without that member 42.
        reachStamp(carried ? carried : qAbs(*stamp));
    } else if (operation.contains(QLatin1Char('D'))) {
        if (parts.size() < 3)
            return;
        const ReceivedNumber receivedId = codePart(parts, 1);
        const ReceivedNumber receivedStamp = codePart(parts, 2);
        // One unusable number is enough to refuse the deletion, and the row is counted once even
        // if both are.
        if (receivedId.refusedAsKey() || receivedStamp.refusedAsKey()) {
            ++m_refused;
            return;
        }
        const std::optional<qint64> id = receivedId.integer();
        const std::optional<qint64> stamp = receivedStamp.integer();
        if (!id || !stamp)
            return;
        // "D|7|42" deletes by id 7 and stamp 42 together, both without their sign.
        batch.deleteByIdAndSync(m_table, qAbs(*id), qAbs(*stamp));
        reachStamp(qAbs(*stamp));
    }
}
