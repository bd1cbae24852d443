/*
 * Paints the wizard's row of steps from a list of labels and a current index. setPosition replaces
 * both and requests a repaint; paintEvent works out all positions from them and the present width,
 * so the circles spread out again whenever the widget is resized.
 */
#include "pages/join_school/stepper.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = 15;
constexpr qreal kCircleTop = 10;
}

JoinWizardStepper::JoinWizardStepper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepper"));
    setFixedHeight(76);
    // Fills the labels straight away, so paintEvent has a count other than zero to divide by.
    setPosition(0, false);
}

// The position is a zero-based index into the labels built here and is not range-checked. The
// pupil step moves "Récap" from index 2 to 3, so both arguments must describe the same set of
// steps.
void JoinWizardStepper::setPosition(int position, bool showsPupilStep)
{
    m_labels = {QStringLiteral("École"), QStringLiteral("Rôle")};
    if (showsPupilStep)
        m_labels << QStringLiteral("Élève");
    m_labels << QStringLiteral("Récap");
    m_position = position;
    update();
}

void JoinWizardStepper::paintEvent(QPaintEvent*)
{
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = m_labels.size();
    const qreal margin = 24;
    // Each step gets an equal slot with its circle in the middle. At width 400 with four labels, a
    // slot is (400 - 48) / 4 = 88 wide and the first centres are at 68 and 156.
    const qreal slot = (width() - 2 * margin) / count;
    auto centreX = [&](int index) { return margin + slot * (index + 0.5); };
    const qreal centreY = kCircleTop + kRadius;
    const QColor muted = colors.outlineVariant;

    for (int i = 0; i + 1 < count; ++i) {
        painter.setPen(QPen(i < m_position ? colors.primary : muted, 2));
        painter.drawLine(QPointF(centreX(i) + kRadius + 6, centreY), QPointF(centreX(i + 1) - kRadius - 6, centreY));
    }
    for (int i = 0; i < count; ++i) {
        const QRectF circle(centreX(i) - kRadius, centreY - kRadius, 2 * kRadius, 2 * kRadius);
        const bool done = i < m_position;
        const bool current = i == m_position;
        painter.setPen(Qt::NoPen);
        painter.setBrush(done || current ? colors.primary : muted);
        painter.drawEllipse(circle);
        if (done) {
            const QPixmap check = MaterialIcon::pixmap(MaterialIcon::Kind::check, colors.onPrimary, 18);
            painter.drawPixmap(QPointF(circle.center().x() - 9, circle.center().y() - 9), check);
        } else {
            QFont number = Theme::labelLarge();
            number.setBold(true);
            painter.setFont(number);
            painter.setPen(current ? colors.onPrimary : colors.onSurfaceVariant);
            painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }
        QFont labelFont = Theme::bodySmall();
        labelFont.setBold(current);
        painter.setFont(labelFont);
        painter.setPen(current || done ? colors.onSurface : colors.onSurfaceVariant);
        painter.drawText(QRectF(centreX(i) - slot / 2, centreY + kRadius + 4, slot, 20), Qt::AlignHCenter | Qt::AlignTop,
                         m_labels.at(i));
    }
}
