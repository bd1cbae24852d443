/*
 * Creates one mark field per student and adds it to a grid whose column count follows the width.
 */
#include "pages/course/grille_cotes.h"

#include "pages/course/cote_field.h"
#include "platform/ui/column_grid_layout.h"

GrilleCotes::GrilleCotes(const QList<EleveItem>& eleves, const QStringList& textes, QWidget* parent)
    : QWidget(parent), m_grid(new ColumnGridLayout(&GrilleCotes::columnsFor, 12, this))
{
    setObjectName(QStringLiteral("grilleCotes"));
    for (int i = 0; i < eleves.size(); ++i) {
        // A missing text gives an empty string, so textes may be shorter than eleves.
        auto* field = new CoteField(eleves.at(i), textes.value(i), this);
        m_fields << field;
        m_grid->addWidget(field);
    }
}
