/*
 * Centres one child in the free room by putting stretches above and below it, and builds the usual
 * children: a progress ring and styled texts. The text helpers return bare labels, which a caller
 * can wrap in a frame or place directly, while loading returns a complete frame. The message and
 * failure variants differ in name and colour. Replacing one state by the next goes through a
 * pointer the caller keeps.
 */
#include "widgets/state_frame.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>

StateFrame::StateFrame(QWidget* child, QWidget* parent) : StateFrame(child, Placement(), parent) {}

StateFrame::StateFrame(QWidget* child, Placement placement, QWidget* parent) : QWidget(parent), m_child(child)
{
    if (placement.expanding)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    if (placement.margins)
        column->setContentsMargins(*placement.margins);
    column->addStretch(1);
    auto* label = qobject_cast<QLabel*>(child);
    // An alignment would hold the label to its own preferred width. Added without one, a wrapping
    // text gets the full width and breaks its lines there.
    if (placement.wrappingTextFullWidth && label && label->wordWrap())
        column->addWidget(child);
    else
        column->addWidget(child, 0, Qt::AlignCenter);
    // The spare height is shared in the ratio 1 to stretchBelow: with 300 pixels left and a value
    // of 2, 100 go above and 200 below.
    column->addStretch(placement.stretchBelow);
}

StateFrame* StateFrame::loading()
{
    return loading(40, 4, Placement());
}

StateFrame* StateFrame::loading(int size, qreal thickness, Placement placement, QWidget* parent)
{
    auto* frame = new StateFrame(new ProgressRing(size, thickness, Theme::colors().primary), placement, parent);
    frame->setObjectName(QStringLiteral("loadingView"));
    return frame;
}

PlainLabel* StateFrame::text(const QString& text, const TextLook& look, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(look.objectName);
    label->setAlignment(look.alignment);
    label->setWordWrap(look.wrap);
    if (look.margin > 0)
        label->setMargin(look.margin);
    if (look.font)
        label->setFont(*look.font);
    // Without a colour no style sheet is set, and the label keeps the one it inherits.
    if (look.color)
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(*look.color)));
    return label;
}

PlainLabel* StateFrame::message(const QString& text, QWidget* parent)
{
    return StateFrame::text(text, {.objectName = QStringLiteral("centeredMessage"),
                                   .font = Theme::bodyLarge(),
                                   .color = Theme::colors().onSurfaceVariant,
                                   .margin = 24},
                            parent);
}

PlainLabel* StateFrame::failure(const QString& text, QWidget* parent)
{
    return StateFrame::text(text, {.objectName = QStringLiteral("failureMessage"),
                                   .font = Theme::bodyLarge(),
                                   .color = MeaningColors::failure(),
                                   .margin = 24},
                            parent);
}

// A null current, as on the first call or after its widget was destroyed, skips the removal. The
// new frame is appended at the end of the host, not at the old one's index, so widgets that must
// stay below it need care.
void StateFrame::replace(QVBoxLayout* host, QPointer<QWidget>& current, QWidget* frame, int stretch)
{
    if (current) {
        current->hide();
        host->removeWidget(current);
        current->deleteLater();
    }
    current = frame;
    host->addWidget(frame, stretch);
}
