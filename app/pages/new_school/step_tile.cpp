/*
 * Builds one tile of the progress panel: a round badge on the left, then an icon and title above a
 * subtitle. The whole look is settled in the constructor from the current and done flags, and
 * nothing updates it later, so a change of step needs new tiles. The two flags act separately:
 * current colours the frame and texts, done colours the badge.
 */
#include "pages/new_school/step_tile.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

NouvelleEcoleStepTile::NouvelleEcoleStepTile(const NouvelleEcoleStepInfo& step, int index, bool current, bool done,
                                             QWidget* parent)
    : QFrame(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(QStringLiteral("stepTile"));
    // The flags stay readable as dynamic properties, but the style sheets here do not select on
    // them; the colours are chosen in code.
    setProperty("current", current);
    setProperty("done", done);
    const QColor ink = current ? colors.onSecondaryContainer : colors.onSurfaceVariant;
    // The frame rule is bound to the object name so that it does not reach the labels, which are
    // QFrames too.
    setStyleSheet(QStringLiteral("QFrame#stepTile { border-radius: 12px; background: %1; border: 1px solid %2; }"
                                 "QLabel { background: transparent; border: none; }")
                      .arg(current ? Theme::css(colors.secondaryContainer) : QStringLiteral("transparent"),
                           Theme::css(current ? colors.secondaryContainer : colors.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The index counts from zero, so index 0 shows "1". A done step starts without text because
    // the check pixmap takes its place.
    auto* badge = new QLabel(done ? QString() : QString::number(index + 1), this);
    if (done)
        badge->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::check, colors.onPrimary, 18));
    badge->setObjectName(QStringLiteral("stepBadge"));
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of 18, half the fixed 36 pixel side, makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("QLabel#stepBadge { border-radius: 18px; background: %1; color: %2; font-weight: bold; }")
                             .arg(Theme::css(done ? colors.primary : colors.surfaceContainerHighest),
                                  Theme::css(done ? colors.onPrimary : colors.onSurface)));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("stepIcon"));
    icon->setPixmap(MaterialIcon::pixmap(step.icone, ink, 18));
    icon->setFixedSize(18, 18);
    titleRow->addWidget(icon);
    auto* title = new QLabel(step.titre, this);
    QFont titleFont = Theme::bodyMedium();
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(ink)));
    auto* subtitle = new QLabel(step.sousTitre, this);
    subtitle->setFont(Theme::bodySmall());
    QColor faded = ink;
    // The subtitle uses the title's ink at 78% opacity, so it follows the current state without a
    // colour of its own.
    faded.setAlphaF(0.78);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(faded)));
    titleRow->addWidget(title, 1);
    texts->addLayout(titleRow);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
}
