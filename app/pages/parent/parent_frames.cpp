#include "pages/parent/parent_frames.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

void ParentFrames::replace(QVBoxLayout* host, QPointer<QWidget>& current, QWidget* frame)
{
    // The pointer is null on the first call or once the old frame is destroyed. Hiding comes first
    // because deleteLater() waits for the event loop and removeWidget() alone leaves the widget
    // visible.
    if (current) {
        current->hide();
        host->removeWidget(current);
        current->deleteLater();
    }
    current = frame;
    host->addWidget(frame);
}

QWidget* ParentFrames::centered(QWidget* child)
{
    auto* holder = new QWidget;
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto* label = qobject_cast<QLabel*>(child);
    if (label && label->wordWrap())
        column->addWidget(child);
    else
        column->addWidget(child, 0, Qt::AlignCenter);
    column->addStretch(1);
    return holder;
}

QWidget* ParentFrames::loading()
{
    QWidget* page = centered(new ProgressRing(40, 4, Theme::colors().primary));
    page->setObjectName(QStringLiteral("loadingView"));
    return page;
}

QWidget* ParentFrames::erreur(const QString& text)
{
    auto* label = new PlainLabel(text);
    label->setObjectName(QStringLiteral("erreurTexte"));
    label->setFont(Theme::bodyLarge());
    // Must be set before centered(), which reads wordWrap() to choose the layout.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return centered(label);
}
