/*
 * Keeps import rows as packed UTF-8 values, one per key in sorted key order, and rebuilds maps or
 * byte views from them on demand. Both ways of filling it first go through startWith, which fixes
 * the key order that every later write and read follows. Values carry no name of their own, so a
 * row must be written and walked in exactly that order.
 */
#include "store/import_lignes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <stdexcept>

ImportLignes::ImportLignes(const QList<Ligne>& lignes)
{
    // Rows may have different keys, so the columns are the union of them all.
    QSet<QString> names;
    for (const Ligne& ligne : lignes)
        for (auto it = ligne.cbegin(); it != ligne.cend(); ++it)
            names.insert(it.key());
    startWith(QStringList(names.cbegin(), names.cend()));
    for (const Ligne& ligne : lignes)
        appendMap(ligne);
}

ImportLignes::ImportLignes(std::initializer_list<Ligne> lignes) : ImportLignes(QList<Ligne>(lignes)) {}

ImportLignes::ImportLignes(const QStringList& colonnes)
{
    startWith(colonnes);
}

void ImportLignes::startWith(const QStringList& names)
{
    // Positions are sorted rather than names, to remember where each key's value sits in an
    // incoming row: columns "nom", "classe" give the keys "classe", "nom" and the positions 1, 0.
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return names.at(a) < names.at(b); });
    for (const qsizetype position : order)
        m_keys.append(names.at(position));
    m_valueOfKey = order;
}

void ImportLignes::append(const QList<QByteArray>& utf8Values)
{
    // Another holder of m_rows would see its rows change under it.
    if (m_rows.use_count() > 1)
        throw std::logic_error("rows are appended before they are shared");
    m_rows->startRow();
    // The values come in the order of the given columns, and there must be one for each column.
    for (const qsizetype position : m_valueOfKey) {
        const QByteArray& value = utf8Values.at(position);
        m_rows->appendText(std::string_view(value.constData(), static_cast<std::size_t>(value.size())));
    }
}

void ImportLignes::appendMap(const Ligne& ligne)
{
    m_rows->startRow();
    for (const QString& key : m_keys) {
        const auto it = ligne.constFind(key);
        // Null marks a key the row lacks, so that it stays absent when read back, unlike an empty
        // text.
        if (it == ligne.cend()) {
            m_rows->appendNull();
            continue;
        }
        const QByteArray value = it->toUtf8();
        m_rows->appendText(std::string_view(value.constData(), static_cast<std::size_t>(value.size())));
    }
}

ImportLignes::Ligne ImportLignes::at(qsizetype index) const
{
    // An index at or past the end gives an empty map.
    return mid(index, 1).value(0);
}

QList<ImportLignes::Ligne> ImportLignes::mid(qsizetype start, qsizetype count) const
{
    return rows(start, count, QList<bool>(m_keys.size(), true));
}

QList<ImportLignes::Ligne> ImportLignes::mid(qsizetype start, qsizetype count, const QStringList& only) const
{
    QList<bool> wanted(m_keys.size());
    for (qsizetype k = 0; k < m_keys.size(); ++k)
        wanted[k] = only.contains(m_keys.at(k));
    return rows(start, count, wanted);
}

QList<ImportLignes::Ligne> ImportLignes::rows(qsizetype start, qsizetype count, const QList<bool>& wanted) const
{
    // A negative count reads to the end; with 10 rows, start 8 and count 5 stop at 10 and give two
    // rows.
    const qsizetype end = count < 0 ? size() : std::min(size(), start + count);
    QList<Ligne> lignes;
    lignes.reserve(std::max<qsizetype>(0, end - start));
    for (qsizetype i = start; i < end; ++i) {
        Ligne ligne;
        PackedRows::Cursor cursor = m_rows->row(i);
        for (qsizetype k = 0; k < m_keys.size(); ++k) {
            // Read even for an unwanted key, since the cursor must move on to stay level with
            // m_keys.
            const PackedRows::Value value = cursor.next();
            if (wanted.at(k) && value.type == PackedRows::Type::text)
                ligne.insert(ligne.cend(), m_keys.at(k),
                             QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size())));
        }
        lignes.append(std::move(ligne));
    }
    return lignes;
}

QList<QByteArrayView> ImportLignes::utf8Values(qsizetype index, const QStringList& names) const
{
    // A name the header holds twice shows the row's one value in both columns, as the row's map does.
    QHash<QString, QByteArrayView> valueOf;
    valueOf.reserve(m_keys.size());
    PackedRows::Cursor cursor = m_rows->row(index);
    for (const QString& key : m_keys) {
        const PackedRows::Value value = cursor.next();
        if (value.type == PackedRows::Type::text)
            valueOf.insert(key, QByteArrayView(value.text.data(), static_cast<qsizetype>(value.text.size())));
    }
    // The views borrow the bytes the cursor gave, without copying them; an unknown name or a null
    // value yields a null view.
    QList<QByteArrayView> values;
    values.reserve(names.size());
    for (const QString& name : names)
        values.append(valueOf.value(name));
    return values;
}
