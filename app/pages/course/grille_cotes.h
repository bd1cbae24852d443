#pragma once

#include "models/eleve_item.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class ColumnGridLayout;
class CoteField;

// The marks of the listed students, one field each in list order: 3 columns from 760 logical
// pixels, 2 from 520, else 1, with 12 between tiles.
class GrilleCotes : public QWidget {
public:
    GrilleCotes(const QList<EleveItem>& eleves, const QStringList& textes, QWidget* parent = nullptr);

    static int columnsFor(int width) { return width >= 760 ? 3 : width >= 520 ? 2 : 1; }

    const QList<CoteField*>& fields() const { return m_fields; }
    ColumnGridLayout* grid() const { return m_grid; }

private:
    ColumnGridLayout* m_grid;
    QList<CoteField*> m_fields;
};
