/*
 * Paints a check box as a full tile whose colours all derive from m_progress. The constructor
 * starts that value at the former look and animates it when the new tick differs; a later toggle
 * changes the check mark but does not start the animation. Measuring and painting both go through
 * shownName(), so the height reserved for a width fits the lines drawn at that width.
 */
#include "pages/new_school/section_tile.h"

#include "platform/ui/focus_ring.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kPadding = 12;
constexpr int kGap = 8;
constexpr int kRadius = 12;

} // namespace

NouvelleEcoleSectionTile::NouvelleEcoleSectionTile(const QString& nom, bool coche, bool etaitCoche, QWidget* parent)
    : QCheckBox(parent), m_nom(nom), m_progress(etaitCoche ? 1.0 : 0.0), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sectionTile"));
    setAccessibleName(nom);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Done before the caller can connect to toggled, so setting the initial tick is not taken for
    // a user's action.
    setChecked(coche);
    FocusRing::attach(this, kRadius);
    m_animation->setDuration(lookChangeMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    // When both flags agree, m_progress already has its final value and nothing needs to run.
    if (coche != etaitCoche) {
        m_animation->setStartValue(m_progress);
        m_animation->setEndValue(coche ? 1.0 : 0.0);
        m_animation->start();
    }
}

QColor NouvelleEcoleSectionTile::backgroundColor() const
{
    const ColorScheme& colors = Theme::colors();
    return Theme::blend(colors.surface, colors.secondaryContainer, m_progress);
}

QFont NouvelleEcoleSectionTile::nameFont() const
{
    QFont font = Theme::bodyLarge();
    font.setBold(true);
    return font;
}

// Centred vertically at the left padding: a 16-pixel box in a tile 48 high sits at x 12, y 16.
QRect NouvelleEcoleSectionTile::indicatorRect() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    return QRect(kPadding, (height() - side) / 2, side, side);
}

QString NouvelleEcoleSectionTile::shownName(int width) const
{
    QStyleOptionButton option;
    option.initFrom(this);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    // The text gets what the paddings, box and gap leave: 240 - 24 - 16 - 8 = 192. The minimum of
    // 1 keeps the width positive in a very narrow tile.
    return TwoLineElider::elide(m_nom, nameFont(), std::max(1, width - 2 * kPadding - indicator - kGap), 2);
}

int NouvelleEcoleSectionTile::heightForWidth(int width) const
{
    const QFontMetrics metrics(nameFont());
    // The elider marks line breaks with newlines, so one newline means two lines.
    const int lines = std::max<qsizetype>(1, shownName(width).count(QLatin1Char('\n')) + 1);
    QStyleOptionButton option;
    option.initFrom(this);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // The taller of box and text counts: two lines of 20 beside a 16-pixel box give 40 + 24 = 64.
    return std::max(indicator, lines * metrics.lineSpacing()) + 2 * kPadding;
}

QSize NouvelleEcoleSectionTile::sizeHint() const
{
    // Just a preferred width; a layout that assigns another one gets the matching height from
    // heightForWidth().
    const int width = 240;
    return QSize(width, heightForWidth(width));
}

// By default a check box reacts only over its indicator and label as the style places them; this
// accepts the whole tile.
bool NouvelleEcoleSectionTile::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void NouvelleEcoleSectionTile::paintEvent(QPaintEvent*)
{
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::blend(colors.outlineVariant, colors.secondary, m_progress), 1));
    painter.setBrush(backgroundColor());
    // The 1-pixel pen is centred on the path, so the half-pixel inset keeps the outline inside the
    // widget and sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    QStyleOptionButton option;
    option.initFrom(this);
    // initFrom() sets the rectangle to the whole widget and leaves out the tick, so both are
    // filled in here.
    option.rect = indicatorRect();
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);

    // QRect::right() is the last pixel inside the box, hence the 1. A box from 12 to 27 puts the
    // text at 36, leaving 240 - 36 - 12 = 192, the width shownName() measured with.
    const int textLeft = option.rect.right() + 1 + kGap;
    painter.setFont(nameFont());
    painter.setPen(Theme::blend(colors.onSurface, colors.onSecondaryContainer, m_progress));
    painter.drawText(QRect(textLeft, 0, width() - textLeft - kPadding, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     shownName(width()));
}
