/*
 * Sets up a progress bar as a thin textless strip in the theme's colours, with nothing to update
 * afterwards.
 */
#include "pages/school/linear_progress.h"

#include "platform/ui/theme.h"

LinearProgress::LinearProgress(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("chargementFiltres"));
    // Equal minimum and maximum of 0 put QProgressBar in its busy state, with no percentage.
    setRange(0, 0);
    setTextVisible(false);
    setFixedHeight(4);
    setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                 "QProgressBar::chunk { background: %2; }")
                      .arg(Theme::css(Theme::colors().primaryContainer), Theme::css(Theme::colors().primary)));
}
