#include "main/splash_page.h"

#include "platform/ui/curves.h"
#include "platform/ui/theme.h"

#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QTimer>
#include <QVariantAnimation>

#include <cstring>

namespace {
constexpr int gapUnderLogo = 32;
constexpr int ringSize = 16;
constexpr int ringGap = 12;
constexpr int lineHeight = 20;

// The format is named and never guessed: guessing asks every image plug-in, and loading them
// all (the SVG one with its library) would hold up the first frame.
QPixmap readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// The prescaled logo's raw pixels (made from its PNG at build time): a size, then premultiplied
// ARGB rows. Copied, never decoded.
QPixmap rawPixels(const QString& path)
{
    const QByteArray bytes = QResource(path).uncompressedData();
    quint32 size[2] = {0, 0};
    if (bytes.size() < qsizetype(sizeof size))
        return {};
    std::memcpy(size, bytes.constData(), sizeof size);
    const qsizetype rowBytes = qsizetype(size[0]) * 4;
    if (size[0] == 0 || size[0] > 4096 || size[1] == 0 || size[1] > 4096
        || bytes.size() != qsizetype(sizeof size) + rowBytes * size[1])
        return {};
    const QImage image(reinterpret_cast<const uchar*>(bytes.constData()) + sizeof size, int(size[0]), int(size[1]),
                       rowBytes, QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image.copy());
}

// The logo at the splash's width for this pixel ratio. At ratio 1 it ships already scaled (the
// full-size picture scaled smoothly to logoWidth, pixel for pixel what scaling it here gives), so
// the start neither decodes the large picture nor scales it.
QPixmap splashLogo(qreal ratio)
{
    if (ratio == 1.0) {
        QPixmap prescaled = rawPixels(QStringLiteral(":/assets/logo_dorvel_splash.argb"));
        if (prescaled.width() == SplashPage::logoWidth)
            return prescaled;
    }
    QPixmap logo = readPng(QStringLiteral(":/assets/logo_dorvel.png"));
    // Scaled once: painting the full-size picture at every frame would hold up the start.
    if (!logo.isNull()) {
        logo = logo.scaledToWidth(qRound(SplashPage::logoWidth * ratio), Qt::SmoothTransformation);
        logo.setDevicePixelRatio(ratio);
    }
    return logo;
}

} // namespace

SplashPage::SplashPage(const QString& message, QWidget* parent)
    : QWidget(parent), m_message(message), m_logo(splashLogo(devicePixelRatioF())),
      _controller(new QVariantAnimation(this)), m_switch(new QVariantAnimation(this)), m_ringTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("splashPage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    _controller->setDuration(entranceMs);
    connect(_controller, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_switch->setStartValue(0.0);
    m_switch->setEndValue(1.0);
    m_switch->setDuration(messageSwitchMs);
    m_switch->setCurrentTime(messageSwitchMs);
    connect(m_switch, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_ringTimer->setInterval(16);
    connect(m_ringTimer, &QTimer::timeout, this, [this] {
        m_ringAngle = (m_ringAngle + 6) % 360;
        if (!m_message.isEmpty() && _controller->state() != QAbstractAnimation::Running
            && m_switch->state() != QAbstractAnimation::Running)
            update(m_ringArea);
        else if (!m_message.isEmpty())
            update();
    });
}

void SplashPage::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_previousMessage = m_message;
    m_message = message;
    m_switch->stop();
    m_switch->start();
    update();
}

qreal SplashPage::controllerValue() const
{
    return m_started ? _controller->currentValue().toReal() : 0.0;
}

qreal SplashPage::fade() const
{
    return Curves::interval(controllerValue(), 0.0, 0.7, Curves::easeIn());
}

qreal SplashPage::scale() const
{
    return 0.4 + 0.6 * Curves::interval(controllerValue(), 0.0, 0.85, Curves::elasticOut(0.4));
}

qreal SplashPage::slide() const
{
    return 0.15 * (1.0 - Curves::interval(controllerValue(), 0.0, 0.7, Curves::easeOut()));
}

void SplashPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        _controller->start();
    }
    m_ringTimer->start();
}

void SplashPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().surface);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const qreal logoHeight = m_logo.isNull() ? logoWidth * 0.625 : logoWidth * qreal(m_logo.height()) / m_logo.width();
    if (scale() == 1.0)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const bool anyLine = !m_message.isEmpty() || (!m_previousMessage.isEmpty() && m_switch->state() == QAbstractAnimation::Running);
    const qreal contentHeight = logoHeight + (anyLine ? gapUnderLogo + lineHeight : 0);

    // Below half a step of 8-bit alpha the content leaves no trace: the first frame, at the very
    // start of the fade, paints only the background.
    if (fade() * 256 < 0.5)
        return;
    painter.setOpacity(fade());
    painter.translate(width() / 2.0, height() / 2.0 + slide() * contentHeight);
    painter.scale(scale(), scale());
    painter.translate(-logoWidth / 2.0, -contentHeight / 2.0);
    if (!m_logo.isNull())
        painter.drawPixmap(QRectF(0, 0, logoWidth, logoHeight), m_logo, QRectF(m_logo.rect()));

    const qreal switchProgress = m_switch->currentValue().toReal();
    const qreal lineTop = logoHeight + gapUnderLogo;
    if (switchProgress < 1.0 && !m_previousMessage.isEmpty())
        paintMessageLine(painter, m_previousMessage, 1.0 - switchProgress, lineTop);
    if (!m_message.isEmpty())
        paintMessageLine(painter, m_message, switchProgress, lineTop);
}

void SplashPage::paintMessageLine(QPainter& painter, const QString& text, qreal opacity, qreal top) const
{
    const qreal base = painter.opacity();
    painter.save();
    painter.setOpacity(base * opacity);
    const QFont font = Theme::bodySmall();
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const qreal rowWidth = ringSize + ringGap + textWidth;
    const qreal left = (logoWidth - rowWidth) / 2.0;
    QColor ring = Theme::colors().primary;
    ring.setAlpha(180);
    painter.setPen(QPen(ring, 2, Qt::SolidLine, Qt::FlatCap));
    const QRectF ringBox(left + 1, top + (lineHeight - ringSize) / 2.0 + 1, ringSize - 2, ringSize - 2);
    painter.drawArc(ringBox, -m_ringAngle * 16, 270 * 16);
    m_ringArea = painter.transform().mapRect(ringBox).toAlignedRect().adjusted(-2, -2, 2, 2);
    QColor textColor = Theme::colors().onSurface;
    textColor.setAlpha(160);
    painter.setPen(textColor);
    painter.drawText(QRectF(left + ringSize + ringGap, top, textWidth + 2, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.restore();
}
