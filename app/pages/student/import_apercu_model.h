#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// The first rows of a student list file as the preview table shows them: one column per name of
// the header, in file order, and the columns the import leaves out marked (crossed out, muted,
// with a tooltip). It holds only the texts shown: a file of thousands of columns costs a few
// words a cell, and the table draws only the cells in view.
class ImportApercuModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ImportApercuModel(QObject* parent = nullptr);

    // cells: one list a row, aligned with names; ignored: aligned with names.
    void reset(QStringList names, QList<bool> ignored, QList<QStringList> cells);
    // The header's own font, which a left-out column's name shows crossed out.
    void setHeaderFont(const QFont& font);

    const QStringList& names() const { return m_names; }
    const QList<QStringList>& cells() const { return m_cells; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool isIgnored(int column) const { return column >= 0 && column < m_ignored.size() && m_ignored.at(column); }

    QStringList m_names;
    QList<bool> m_ignored;
    QList<QStringList> m_cells;
    QFont m_crossedFont;
    QIcon m_cross;
};
