#include "pages/course/date_field_button.h"

#include "pages/course/cours_dates.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QPainter>

namespace {

constexpr int kLabelHeight = 18;
constexpr int kBoxHeight = 44;

DateFieldButton::Chooser& chooserOverride()
{
    static DateFieldButton::Chooser chooser;
    return chooser;
}

} // namespace

DateFieldButton::DateFieldButton(const QString& label, QWidget* parent) : QPushButton(parent), m_label(label)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The theme gives every button a small minimum height; this one keeps its label and box.
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0;"
                                 " min-height: %1px; max-height: %1px; }")
                      .arg(kLabelHeight + kBoxHeight));
    connect(this, &QPushButton::clicked, this, &DateFieldButton::choose);
}

void DateFieldButton::setChooser(Chooser chooser)
{
    chooserOverride() = std::move(chooser);
}

void DateFieldButton::setDate(std::optional<QDate> date)
{
    m_date = date;
    update();
}

QString DateFieldButton::shownText() const
{
    return CoursDates::display(m_date);
}

QSize DateFieldButton::sizeHint() const
{
    return QSize(200, kLabelHeight + kBoxHeight);
}

QSize DateFieldButton::minimumSizeHint() const
{
    return QSize(120, kLabelHeight + kBoxHeight);
}

void DateFieldButton::choose()
{
    const QDate first(2000, 1, 1);
    const QDate last(2100, 1, 1);
    const QDate initial = m_date.value_or(QDate::currentDate());
    const Chooser chooser = chooserOverride();
    const std::optional<QDate> picked = chooser ? chooser(this, first, last, initial)
                                                : DatePickerDialog::choose(this, first, last, initial);
    if (!picked || !picked->isValid())
        return;
    setDate(*picked);
    Q_EMIT dateChosen(*picked);
}

void DateFieldButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Theme::bodySmall());
    painter.setPen(c.onSurfaceVariant);
    painter.drawText(QRect(0, 0, width(), kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    const QRectF box = QRectF(0, kLabelHeight, width(), kBoxHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? c.primary : c.outline, hasFocus() ? 2 : 1));
    painter.setBrush(c.surfaceContainerLowest);
    painter.drawRoundedRect(box, 4, 4);
    const int iconTop = kLabelHeight + (kBoxHeight - 20) / 2;
    painter.drawPixmap(12, iconTop, MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, c.onSurfaceVariant, 20));
    painter.setFont(Theme::bodyLarge());
    painter.setPen(m_date ? c.onSurface : c.onSurfaceVariant.lighter(150));
    painter.drawText(QRect(44, kLabelHeight, width() - 56, kBoxHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     shownText());
}
