/*
 * Stacks the given blocks in a column inside a resizable, frameless scroll area.
 */
#include "pages/new_school/step_scroll.h"

#include <QVBoxLayout>

NouvelleEcoleStepScroll::NouvelleEcoleStepScroll(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

void NouvelleEcoleStepScroll::setSurfaces(const QList<QWidget*>& surfaces, int spacing)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    if (spacing >= 0)
        column->setSpacing(spacing);
    for (QWidget* surface : surfaces)
        column->addWidget(surface);
    column->addStretch();
    // The scroll area owns the new content and deletes what an earlier call had set.
    setWidget(inner);
}
