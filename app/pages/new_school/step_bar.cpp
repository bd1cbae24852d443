/*
 * Draws the three-step progress bar by hand in paintEvent, from the step index given at
 * construction. The connectors come first, then each circle with its number or check mark, then
 * the titles below. Everything is placed from the current width, so resizing needs no other code.
 * The step index is fixed for the life of the widget; showing another step takes a new bar.
 */
#include "pages/new_school/step_bar.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

// Same titles in the same order as NouvelleEcoleStepInfo::all(). The length of this list sets how
// many circles are drawn.
const QStringList kTitres{QStringLiteral("Informations"), QStringLiteral("Sections"), QStringLiteral("Salles")};
constexpr int kRadius = 14;
constexpr int kSide = 16;
constexpr int kTop = 12;

} // namespace

NouvelleEcoleStepBar::NouvelleEcoleStepBar(int etape, QWidget* parent)
    : QWidget(parent)
    , m_etape(etape)
{
    setObjectName(QStringLiteral("nouvelleEcoleStepBar"));
    setFixedHeight(68);
}

void NouvelleEcoleStepBar::paintEvent(QPaintEvent*)
{
    const ColorScheme& colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = kTitres.size();
    const qreal usable = width() - 2 * kSide - 2 * kRadius;
    const qreal cy = kTop + kRadius;
    // Spreads the centres evenly between the two side margins: at width 400, usable is 340 and the
    // centres fall at 30, 200 and 370. Dividing by count - 1 requires at least two titles.
    auto centerX = [&](int i) { return kSide + kRadius + usable * i / (count - 1); };

    for (int i = 0; i + 1 < count; ++i) {
        painter.setPen(Qt::NoPen);
        // A connector is coloured once the step on its left is done, so at step 1 only the first
        // one is.
        painter.setBrush(i < m_etape ? colors.primary : colors.outlineVariant);
        painter.drawRect(QRectF(centerX(i) + kRadius, cy - 1, centerX(i + 1) - centerX(i) - 2 * kRadius, 2));
    }
    for (int i = 0; i < count; ++i) {
        const bool reached = i <= m_etape;
        const QRectF circle(centerX(i) - kRadius, cy - kRadius, 2 * kRadius, 2 * kRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(reached ? colors.primary : colors.outlineVariant);
        painter.drawEllipse(circle);
        QFont font = Theme::labelLarge();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(reached ? QColor(Qt::white) : colors.outline);
        if (i < m_etape)
            painter.drawPixmap(circle.center() - QPointF(7, 7), MaterialIcon::pixmap(MaterialIcon::Kind::check, Qt::white, 14));
        else
            painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        QFont label = Theme::bodySmall();
        painter.setFont(label);
        painter.setPen(reached ? colors.primary : colors.outline);
        // The outer titles stay inside the bar rather than centred past its edges.
        const qreal labelX = std::clamp(centerX(i) - 60, 0.0, std::max(0.0, width() - 120.0));
        const Qt::Alignment align = i == 0 ? Qt::AlignLeft : i + 1 == count ? Qt::AlignRight : Qt::AlignHCenter;
        // At width 400 the first title starts at x 12, the middle one spans 140 to 260, and the
        // last ends at 388.
        painter.drawText(QRectF(i == 0 ? kSide - 4.0 : labelX, cy + kRadius + 4, i + 1 == count ? width() - kSide + 4.0 - labelX : 120, 18),
                         align | Qt::AlignTop, kTitres[i]);
    }
}
