#pragma once

#include <QString>

// The pictograms of the schools home, as characters of the interface font.
namespace DashboardGlyphs {
inline const QString sync = QStringLiteral("⟳");
inline const QString moreVertical = QStringLiteral("⋮");
inline const QString add = QStringLiteral("+");
inline const QString link = QStringLiteral("⚭");
inline const QString statistics = QStringLiteral("▥");
inline const QString school = QStringLiteral("⌂");
inline const QString building = QStringLiteral("▦");
inline const QString verified = QStringLiteral("✔");
inline const QString hourglass = QStringLiteral("◷");
inline const QString location = QStringLiteral("⚑");
inline const QString quote = QStringLiteral("❝");
inline const QString arrow = QStringLiteral("➜");
inline const QString warning = QStringLiteral("⚠");
} // namespace DashboardGlyphs

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace DashboardGlyphs {
// The glyph drawn centred in a square, for buttons that take an icon.
inline QIcon icon(const QString& glyph, const QColor& color, int size = 18)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    painter.end();
    return QIcon(pixmap);
}
} // namespace DashboardGlyphs
