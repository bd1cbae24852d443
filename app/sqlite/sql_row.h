#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

// One row of a query: column name to value, in the query's column order.
// Values are null, qint64, double, QString or QByteArray.
class SqlRow {
public:
    using Entry = std::pair<QString, QVariant>;

    SqlRow() = default;
    SqlRow(std::initializer_list<Entry> entries);

    void insert(const QString& column, const QVariant& value);
    // For a column known not to be in the row yet: no search, for rows read in bulk.
    void append(const QString& column, QVariant value) { m_entries.append({column, std::move(value)}); }
    void reserve(qsizetype columns) { m_entries.reserve(columns); }
    void remove(const QString& column);
    bool contains(const QString& column) const;
    QVariant value(const QString& column) const;
    QVariant operator[](const QString& column) const { return value(column); }

    bool isNull(const QString& column) const;
    std::optional<QString> text(const QString& column) const;
    QString textOr(const QString& column, const QString& fallback = {}) const;
    std::optional<qint64> integer(const QString& column) const;
    // A value read as integer() reads it.
    static std::optional<qint64> integerOf(const QVariant& value);
    std::optional<double> real(const QString& column) const;

    QStringList columns() const;
    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const SqlRow& other) const = default;

private:
    QList<Entry> m_entries;
};

using SqlRows = QList<SqlRow>;
