#pragma once

#include "sqlite/packed_rows.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

// The rows of a student list file, held compactly: each value once, as UTF-8, one after the
// other. A file of many thousand rows costs about its own size instead of a map a row; the
// rows are given back as maps (column name to text) one at a time or a batch at a time.
// Copies share the rows: they are appended while the file is read, and only read after.
class ImportLignes {
public:
    using Ligne = QMap<QString, QString>;

    ImportLignes() = default;
    // Rows of any names; a name a row lacks stays absent from that row.
    ImportLignes(const QList<Ligne>& lignes);  // NOLINT: rows given as maps read as rows
    ImportLignes(std::initializer_list<Ligne> lignes);
    // Rows that each hold one value for every one of these names (each once).
    explicit ImportLignes(const QStringList& colonnes);

    // One row of the names given to the constructor, its values in that order.
    void append(const QList<QByteArray>& utf8Values);

    qsizetype size() const { return m_rows ? m_rows->rowCount() : 0; }
    bool isEmpty() const { return size() == 0; }
    Ligne at(qsizetype index) const;
    Ligne operator[](qsizetype index) const { return at(index); }
    // count -1: up to the last row.
    QList<Ligne> mid(qsizetype start, qsizetype count = -1) const;
    // The same rows holding only these names: a file of thousands of columns makes small maps.
    QList<Ligne> mid(qsizetype start, qsizetype count, const QStringList& only) const;
    // One row's values for these names, in their order, as UTF-8 views into the rows (valid
    // while they live); an empty view for a name the row lacks. Nothing is decoded: a preview
    // takes only the start of a long value.
    QList<QByteArrayView> utf8Values(qsizetype index, const QStringList& names) const;

private:
    QList<Ligne> rows(qsizetype start, qsizetype count, const QList<bool>& wanted) const;
    void startWith(const QStringList& names);
    void appendMap(const Ligne& ligne);

    QStringList m_keys;              // sorted, so that a row's map is filled from its end
    QList<qsizetype> m_valueOfKey;   // for append: which given value each key takes
    std::shared_ptr<PackedRows> m_rows = std::make_shared<PackedRows>();
};
