/*
 * Paints a push button as an outlined text field holding a date, with the label either inside the
 * box or above it. The size hints and the painting share one label height, so the strip reserved
 * on top is the strip that paintEvent leaves free for the label. The date is kept nowhere but in
 * the button's own text, and whether that text is empty decides which of the two looks is drawn.
 */
#include "pages/new_school/date_field.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int kIcon = 20;
constexpr int kInner = 12;
constexpr int kLabelGap = 4;

// The height of a text field's input, so that the date lines up with its neighbours.
int inputHeight()
{
    return QLineEdit().sizeHint().height();
}

} // namespace

NouvelleEcoleDateField::NouvelleEcoleDateField(const QString& label, QWidget* parent)
    : QPushButton(parent), m_label(label)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NouvelleEcoleDateField::setDateText(const QString& text)
{
    setText(text);
    update();
}

int NouvelleEcoleDateField::labelHeight() const
{
    return QFontMetrics(Theme::bodySmall()).height() + kLabelGap;
}

QSize NouvelleEcoleDateField::sizeHint() const
{
    // The box is at least 28 pixels high, which leaves 4 above and below the 20-pixel icon even if
    // the input is shorter.
    return QSize(240, labelHeight() + std::max(inputHeight(), kIcon + 8));
}

QSize NouvelleEcoleDateField::minimumSizeHint() const
{
    // 2 * (12 + 20) + 40 gives 104 pixels; the text area then still has 104 - 88 = 16.
    return QSize(2 * (kInner + kIcon) + 40, sizeHint().height());
}

QRect NouvelleEcoleDateField::boxRect() const
{
    return QRect(0, labelHeight(), width(), height() - labelHeight());
}

void NouvelleEcoleDateField::paintEvent(QPaintEvent*)
{
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outline, hasFocus() ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts a one-pixel outline on whole pixels; without it antialiasing would
    // spread the line over two.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    const int iconTop = box.top() + (box.height() - kIcon) / 2;
    painter.drawPixmap(kInner, iconTop, MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, colors.onSurfaceVariant, kIcon));
    painter.drawPixmap(width() - kInner - kIcon, iconTop,
                       MaterialIcon::pixmap(MaterialIcon::Kind::arrowDropDown, colors.onSurfaceVariant, kIcon));

    // Each side gives up 12 + 20 + 12 = 44 pixels, so a width of 240 leaves 152 for the text.
    const QRect textArea(kInner + kIcon + kInner, box.top(), width() - 2 * (2 * kInner + kIcon), box.height());
    // The text fields' font, not the buttons' heavier one.
    QFont fieldFont = QLineEdit().font();
    fieldFont.setWeight(QFont::Normal);  // unset properties would come from the button's font
    if (text().isEmpty()) {
        painter.setFont(fieldFont);
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, m_label);
        return;
    }
    painter.setFont(Theme::bodySmall());
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRect(0, 0, width(), labelHeight()), Qt::AlignTop | Qt::AlignLeft, m_label);
    painter.setFont(fieldFont);
    painter.setPen(colors.onSurface);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
}
