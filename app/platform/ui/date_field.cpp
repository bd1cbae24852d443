/*
 * Paints a push button as a date input in one of three looks, with the shown date kept as the
 * button's own text. labelBand() and boxHeight() feed boxRect(), and the size hints, the painting
 * and the boxed look's pointer tests take the box from there, so a change of geometry belongs in
 * those methods. The constructor chooses the style sheet, if the look has one. paintEvent() then
 * draws the label and the box itself, going through the style only for the boxed look.
 */
#include "platform/ui/date_field.h"

#include "platform/ui/focus_ring.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

constexpr int kIcon = 20;
constexpr int kInner = 12;
constexpr int kLabelGap = 4;
constexpr int kBandHeight = 18;
constexpr int kBandedBox = 44;
constexpr int kBoxedIconMargin = 10;

// The height of a text field's input, so that the floating look lines up with its neighbours.
int inputHeight()
{
    // A temporary line edit is measured at each call, so the height follows the style in force at
    // that moment.
    return QLineEdit().sizeHint().height();
}

// The text fields' font, not the buttons' heavier one.
QFont fieldFont()
{
    QFont font = QLineEdit().font();
    font.setWeight(QFont::Normal);  // unset properties would come from the button's font
    return font;
}

QString boxedStyle()
{
    const ColorScheme& colors = Theme::colors();
    // The right padding of 40 keeps the text off the calendar: 10 of margin and 20 of icon leave
    // 10 between them.
    return QStringLiteral("DateField { background: %1; border: 1px solid %2; border-radius: 4px;"
                          " padding: 10px 40px 10px 12px; color: %3; text-align: left; font-weight: normal;"
                          " min-height: 18px; }"
                          "DateField:hover { border-color: %4; }")
        .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outline), Theme::css(colors.onSurface),
             Theme::css(colors.onSurface));
}

// The theme gives every button a small minimum height; the banded look keeps its band and box.
QString bandedStyle()
{
    return QStringLiteral("QPushButton { background: transparent; border: none; padding: 0;"
                          " min-height: %1px; max-height: %1px; }")
        .arg(kBandHeight + kBandedBox);
}

} // namespace

DateField::DateField(const QString& label, Look look, QWidget* parent)
    : QPushButton(parent), m_label(label), m_look(look)
{
    setAccessibleName(label);
    // Its box shows the keyboard as a text field's does.
    FocusRing::showsFocusItself(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(look == Look::banded ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (look == Look::banded)
        setStyleSheet(bandedStyle());
    if (look == Look::boxed) {
        setStyleSheet(boxedStyle());
        // Makes Qt send the hover events that event() reads to tell the box from the label.
        setAttribute(Qt::WA_Hover);
    }
    // A click also comes from the keyboard, so Space on the focused field emits tapped() too.
    connect(this, &QPushButton::clicked, this, &DateField::tapped);
}

void DateField::setShownText(const QString& text)
{
    setText(text);
    update();
}

QString DateField::shownText() const
{
    return text().isEmpty() ? m_placeholder : text();
}

void DateField::setPlaceholderText(const QString& text)
{
    m_placeholder = text;
    update();
}

int DateField::labelBand() const
{
    if (m_look == Look::banded)
        return kBandHeight;
    return m_look == Look::floating ? QFontMetrics(Theme::bodySmall()).height() : labelSize().height();
}

QSize DateField::labelSize() const
{
    // As a label of its own would measure it.
    return QFontMetrics(Theme::bodySmall()).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, m_label).size();
}

int DateField::boxHeight() const
{
    switch (m_look) {
    case Look::floating:
        // With a low input the box is still 28 high, which leaves 4 above and below the icon.
        return std::max(inputHeight(), kIcon + 8);
    case Look::banded:
        return kBandedBox;
    case Look::boxed:
        // The base class is named on purpose: the virtual sizeHint() asks boxRect(), which asks
        // this method, and would recurse without end.
        return QPushButton::sizeHint().height();
    }
    return 0;
}

QRect DateField::boxRect() const
{
    // The banded box starts right under its band, at 18; the other looks leave a gap of 4 below
    // the label.
    const int top = labelBand() + (m_look == Look::banded ? 0 : kLabelGap);
    return QRect(0, top, width(), boxHeight());
}

QSize DateField::sizeHint() const
{
    // QRect::bottom() is the last row inside the rectangle, hence the 1. The banded look has its
    // top at 18 and a height of 44, so its bottom is 61 and the widget 62 high, the same height
    // its style sheet fixes.
    const int height = boxRect().bottom() + 1;
    switch (m_look) {
    case Look::floating:
        return QSize(240, height);
    case Look::banded:
        return QSize(200, height);
    case Look::boxed:
        break;
    }
    // The boxed look has no width of its own: the wider of the label and the styled button
    // decides, so neither is cut.
    return QSize(std::max(labelSize().width(), QPushButton::sizeHint().width()), height);
}

QSize DateField::minimumSizeHint() const
{
    const int height = sizeHint().height();
    switch (m_look) {
    case Look::floating:
        // That is 2 * (12 + 20) + 40 = 104, enough for both icons and their margins when the
        // layout is tight.
        return QSize(2 * (kInner + kIcon) + 40, height);
    case Look::banded:
        return QSize(120, height);
    case Look::boxed:
        break;
    }
    return sizeHint();  // a button's minimum is its whole text
}

bool DateField::hitButton(const QPoint& pos) const
{
    // The pupil form's label is not part of the tap target.
    return m_look == Look::boxed ? boxRect().contains(pos) : QPushButton::hitButton(pos);
}

bool DateField::event(QEvent* event)
{
    // In the pupil form's look only the box answers the pointer: its hand cursor and hover border.
    if (m_look == Look::boxed && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)) {
        const bool inBox = boxRect().contains(static_cast<QHoverEvent*>(event)->position().toPoint());
        setCursor(inBox ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The border's hover colour depends on where the pointer is inside the widget, so each
        // move needs a repaint, not only entering and leaving.
        update();
    }
    return QPushButton::event(event);
}

void DateField::paintEvent(QPaintEvent*)
{
    // The base class's painting is not called: it would spread the button over the whole widget,
    // label band included.
    QPainter painter(this);
    // The pupil form's box is drawn by the style sheet, which paints without antialiasing.
    painter.setRenderHint(QPainter::Antialiasing, m_look != Look::boxed);
    // A floating field without a date skips this label because paintOutlinedBox() writes it inside
    // the box instead.
    if (m_look != Look::floating || !text().isEmpty())
        paintLabel(painter);
    if (m_look == Look::boxed)
        paintStyledBox(painter);
    else
        paintOutlinedBox(painter);
}

void DateField::paintLabel(QPainter& painter) const
{
    painter.setFont(Theme::bodySmall());
    painter.setPen(Theme::colors().onSurfaceVariant);
    const Qt::Alignment vertical = m_look == Look::floating ? Qt::AlignTop : Qt::AlignVCenter;
    painter.drawText(QRect(0, 0, width(), labelBand()), Qt::AlignLeft | vertical, m_label);
}

void DateField::paintOutlinedBox(QPainter& painter) const
{
    const ColorScheme& colors = Theme::colors();
    const QRect box = boxRect();
    const bool banded = m_look == Look::banded;
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outline, hasFocus() ? 2 : 1));
    painter.setBrush(banded ? QBrush(colors.surfaceContainerLowest) : QBrush(Qt::NoBrush));
    // The inset of half a pixel puts a stroke one pixel wide on pixel centres, so antialiasing
    // does not smear it over two rows.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const int iconTop = box.top() + (box.height() - kIcon) / 2;
    painter.drawPixmap(kInner, iconTop, MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, colors.onSurfaceVariant, kIcon));
    if (!banded)
        painter.drawPixmap(width() - kInner - kIcon, iconTop,
                           MaterialIcon::pixmap(MaterialIcon::Kind::arrowDropDown, colors.onSurfaceVariant, kIcon));
    const int textLeft = kInner + kIcon + kInner;
    // The text starts at 12 + 20 + 12 = 44. At a width of 240 the floating look keeps 44 free at
    // the right for its arrow and has 152 left; the banded look has no arrow, so at 200 it gives
    // up 12 there and has 144.
    const QRect textArea(textLeft, box.top(), width() - textLeft - (banded ? kInner : kInner + kIcon + kInner), box.height());
    const bool empty = text().isEmpty();
    painter.setFont(banded ? Theme::bodyLarge() : fieldFont());
    const QColor emptyColor = banded ? colors.onSurfaceVariant.lighter(150) : colors.onSurfaceVariant;
    painter.setPen(empty ? emptyColor : colors.onSurface);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, empty ? (banded ? m_placeholder : m_label) : text());
}

void DateField::paintStyledBox(QPainter& painter)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The option arrives with the whole widget as its rectangle; narrowing it to the box keeps the
    // style's frame and text out of the label band.
    option.rect = boxRect();
    // The style option reports the mouse as over the button even when it is on the label, so the
    // state is cleared unless the pointer is really in the box.
    if (!underMouse() || !option.rect.contains(mapFromGlobal(QCursor::pos())))
        option.state &= ~QStyle::State_MouseOver;
    const QRect box = option.rect;
    // The style's rounded border bleeds past its rect; the box alone is drawn, as a widget of its own.
    painter.save();
    painter.setClipRect(box);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.restore();
    if (hasFocus()) {
        painter.setPen(QPen(Theme::colors().primary, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 2 reaches 1 to each side of its line, so an inset of 1 keeps the focus
        // frame inside the box.
        painter.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter.drawPixmap(width() - kBoxedIconMargin - kIcon, box.top() + (box.height() - kIcon) / 2,
                       MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, Theme::colors().onSurfaceVariant, kIcon));
}
