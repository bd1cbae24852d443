/*
 * Paints a school's picture band, from its photo or from a gradient bearing its sigle. Each paint
 * calls rendered, which fits the picture to the current size and turns it grey for a school not
 * yet approved; paintEvent then clips the result to rounded top corners and darkens its lower
 * part.
 */
#include "pages/schools/ecole_image.h"

#include "platform/ui/theme.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

EcoleImage::EcoleImage(std::optional<QString> cheminPhoto, QString sigle, bool approuve, QWidget* parent)
    : QWidget(parent), m_sigle(std::move(sigle)), m_approuve(approuve)
{
    setObjectName(QStringLiteral("ecoleImage"));
    // A missing path, a missing file or an unreadable image leaves m_photo null, which makes
    // rendered use the placeholder.
    if (cheminPhoto && !cheminPhoto->isEmpty() && QFileInfo(*cheminPhoto).isFile())
        m_photo = QImage(*cheminPhoto);
}

QImage EcoleImage::_placeholder(const QSize& size, const QString& sigle)
{
    // At least 1 by 1, because an empty QImage cannot be painted on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(QPointF(0, 0), QPointF(image.width(), image.height()));
    gradient.setColorAt(0, Theme::colors().primary);
    gradient.setColorAt(1, Theme::colors().primaryContainer);
    painter.fillRect(image.rect(), gradient);
    QFont font = Theme::headlineSmall();
    // Enlarges by 1.6 in whole numbers, so 24 becomes 38. The theme font must be sized in pixels:
    // pixelSize() is -1 for one sized in points.
    font.setPixelSize(font.pixelSize() * 8 / 5);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, sigle.isEmpty() ? QStringLiteral("É") : sigle);
    return image;
}

QImage EcoleImage::greyscale(const QImage& source)
{
    // This format is not premultiplied, so the weights below apply to the true colours and alpha
    // is kept apart.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Pure red gives 0.2126 * 255 = 54.2, so a grey of 54.
            const int luminance = static_cast<int>(
                std::lround(0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel)));
            const int value = qBound(0, luminance, 255);
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return image;
}

QImage EcoleImage::rendered() const
{
    QImage band;
    if (m_photo.isNull()) {
        band = _placeholder(size(), m_sigle);
    } else {
        // Covers the band, cropped at the centre.
        const QImage scaled =
            m_photo.scaled(size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 400 by 400 photo in a 300 by 178 band is scaled to 300 by 300, then cut from y = 61.
        band = scaled.copy((scaled.width() - width()) / 2, (scaled.height() - height()) / 2, width(), height());
    }
    return m_approuve ? band : greyscale(band);
}

void EcoleImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The band follows the card's rounded top corners (the card's 1-pixel border sits outside it).
    QPainterPath band;
    const qreal radius = 11;
    band.moveTo(0, height());
    band.lineTo(0, radius);
    // Starts at the left (180°) and turns clockwise to the top.
    band.arcTo(QRectF(0, 0, 2 * radius, 2 * radius), 180, -90);
    band.lineTo(width() - radius, 0);
    band.arcTo(QRectF(width() - 2 * radius, 0, 2 * radius, 2 * radius), 90, -90);
    band.lineTo(width(), height());
    band.closeSubpath();
    painter.setClipPath(band);
    painter.drawImage(0, 0, rendered());
    // Keeps the white name readable over any picture.
    QLinearGradient shade(QPointF(0, height() * 0.45), QPointF(0, height()));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, static_cast<int>(255 * 0.55)));
    painter.fillRect(rect(), shade);
}
