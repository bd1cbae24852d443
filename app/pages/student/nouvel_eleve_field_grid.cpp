/*
 * Moves a fixed list of fields between one and two columns as the width changes. Both the
 * constructor and resizeEvent go through arrange, which does nothing while the count stays the
 * same.
 */
#include "pages/student/nouvel_eleve_field_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

NouvelEleveFieldGrid::NouvelEleveFieldGrid(QList<QWidget*> fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
    for (QWidget* field : m_fields)
        field->setParent(this);
    arrange(1);
}

void NouvelEleveFieldGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= twoColumnsFrom ? 2 : 1);
}

void NouvelEleveFieldGrid::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* field : m_fields)
        m_grid->removeWidget(field);
    // With two columns, field 3 lands in row 1, column 1.
    for (int i = 0; i < m_fields.size(); ++i)
        m_grid->addWidget(m_fields.at(i), i / columns, i % columns, Qt::AlignTop);
    // An unused second column gets no stretch, or it would keep half the width empty.
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    m_grid->invalidate();
}
