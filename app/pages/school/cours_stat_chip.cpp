/*
 * Paints a pill holding an icon and a bold text, at a fixed size worked out from that text.
 * sizeHint() and paintEvent() share chipFont() and the constants below, so the width reserved fits
 * what is drawn.
 */
#include "pages/school/cours_stat_chip.h"

#include "platform/ui/theme.h"

#include <QPainter>

namespace {
constexpr int kIcon = 14;
constexpr int kPadX = 10;
constexpr int kGap = 4;
constexpr int kHeight = 24;
}

CoursStatChip::CoursStatChip(const QIcon& icon, QString text, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(std::move(text))
{
    setObjectName(QStringLiteral("coursStatChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the card underneath, which handles the opening.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont CoursStatChip::chipFont() const
{
    QFont font = Theme::bodySmall();
    font.setWeight(QFont::Bold);
    return font;
}

QSize CoursStatChip::sizeHint() const
{
    // A text 40 wide gives 20 + 14 + 4 + 40 = 78, by 24 high.
    return {kPadX * 2 + kIcon + kGap + QFontMetrics(chipFont()).horizontalAdvance(m_text), kHeight};
}

void CoursStatChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor back = Theme::colors().secondaryContainer;
    back.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    m_icon.paint(&painter, QRect(kPadX, (height() - kIcon) / 2, kIcon, kIcon));
    painter.setFont(chipFont());
    painter.setPen(Theme::colors().onSecondaryContainer);
    // The rectangle runs 2 into the right padding, a margin against clipping the last letter: a
    // chip 78 wide leaves 42 for a text of 40.
    painter.drawText(QRect(kPadX + kIcon + kGap, 0, width() - kPadX * 2 - kIcon - kGap + 2, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
