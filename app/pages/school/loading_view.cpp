/*
 * Centres a progress ring between two equal stretches, so it stays in the middle at any height;
 * the view owns it.
 */
#include "pages/school/loading_view.h"

#include "platform/ui/progress_ring.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>

LoadingView::LoadingView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingView"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ProgressRing(40, 4, Theme::colors().primary, this), 0, Qt::AlignCenter);
    column->addStretch(1);
}
