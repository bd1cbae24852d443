/*
 * Keeps a row as a list of column and value pairs that lookups scan from the front, comparing
 * names case-sensitively. insert() overwrites an existing column in place, so the column keeps its
 * position. text(), integer() and real() go through value() and answer nullopt for a missing
 * column, a null or, for the numbers, a value that does not convert.
 */
#include "sqlite/sql_row.h"

SqlRow::SqlRow(std::initializer_list<Entry> entries)
{
    for (const auto& [column, value] : entries)
        insert(column, value);
}

void SqlRow::insert(const QString& column, const QVariant& value)
{
    for (auto& entry : m_entries) {
        if (entry.first == column) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({column, value});
}

void SqlRow::remove(const QString& column)
{
    m_entries.removeIf([&](const Entry& entry) { return entry.first == column; });
}

bool SqlRow::contains(const QString& column) const
{
    for (const auto& entry : m_entries)
        if (entry.first == column)
            return true;
    return false;
}

QVariant SqlRow::value(const QString& column) const
{
    for (const auto& entry : m_entries)
        if (entry.first == column)
            return entry.second;
    // An invalid QVariant also counts as null, so isNull() cannot tell a missing column from a
    // stored null; contains() can.
    return {};
}

bool SqlRow::isNull(const QString& column) const
{
    return value(column).isNull();
}

std::optional<QString> SqlRow::text(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

QString SqlRow::textOr(const QString& column, const QString& fallback) const
{
    return text(column).value_or(fallback);
}

std::optional<qint64> SqlRow::integer(const QString& column) const
{
    return integerOf(value(column));
}

std::optional<qint64> SqlRow::integerOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // Text "2.7" is no whole number, so it is read as the double 2.7 and cut to 2; "abc" fails
    // both ways.
    const double d = v.toDouble(&ok);
    if (ok)
        return static_cast<qint64>(d);
    return std::nullopt;
}

std::optional<double> SqlRow::real(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

QStringList SqlRow::columns() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        names.append(entry.first);
    return names;
}
