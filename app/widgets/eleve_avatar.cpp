/*
 * Paints a round avatar from one source chosen once, in the constructor: photo bytes, then an
 * address, then initials. Local pictures are ready at once, while web addresses go through the
 * injected fetch in a coroutine that repaints when it ends. Painting reads only m_usesPicture and
 * m_picture, so a picture still loading and one that failed look the same.
 */
#include "widgets/eleve_avatar.h"

#include "platform/ui/still_shown.h"
#include "platform/ui/unawaited_task.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <cmath>

EleveAvatar::EleveAvatar(std::optional<QString> photoUrl, Fetch fetch, std::optional<QByteArray> photo,
                         QString initiales, QString sexe, double rayon, QWidget* parent)
    : QWidget(parent), m_fetch(std::move(fetch)), m_initiales(std::move(initiales)),
      m_colors(SexeLook::of(sexe).avatarColors()), m_rayon(rayon)
{
    setObjectName(QStringLiteral("eleveAvatar"));
    // Rounded up so that the circle is not cut: a radius of 20.3 gives a side of 41.
    const int side = static_cast<int>(std::ceil(2 * m_rayon));
    setFixedSize(side, side);
    // Empty bytes count as no photo and let the address have its turn. Bytes that cannot be
    // decoded still count as the source, so neither address nor initials replace them.
    if (photo && !photo->isEmpty()) {
        m_usesPicture = true;
        m_picture = QImage::fromData(*photo);
    } else if (photoUrl) {
        m_usesPicture = true;
        _chargerAdresse(*photoUrl);
    }
}

void EleveAvatar::_chargerAdresse(const QString& adresse)
{
    const QUrl url(adresse);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // A local file, a resource (":/…") or a file address.
        m_picture = QImage(url.isLocalFile() ? url.toLocalFile() : adresse);
        return;
    }
    UnawaitedTask::start(_telecharger(url));
}

QCoro::Task<void> EleveAvatar::_telecharger(QUrl url)
{
    m_loading = true;
    StillShown alive(this);
    // The fetching is copied before the wait: the avatar may be gone when it ends.
    const Fetch fetch = m_fetch;
    QImage picture = co_await fetch(std::move(url), this);
    // Nothing of the object may be touched after the wait before this check.
    if (!alive)
        co_return;
    m_loading = false;
    // A failure is no error here: the circle simply stays plain.
    m_picture = std::move(picture);
    update();
}

QSize EleveAvatar::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(2 * m_rayon));
    return {side, side};
}

void EleveAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, 2 * m_rayon, 2 * m_rayon);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.fillPath(clip, m_colors.background);
    if (m_usesPicture) {
        if (m_picture.isNull())
            return;
        // The picture covers the circle, cropped at its centre.
        const QSize side = circle.size().toSize().expandedTo(QSize(1, 1));
        // The shorter side fills the circle: with a radius of 20, a 300 by 600 picture becomes 40
        // by 80 and is drawn from y = -20.
        const QImage scaled = m_picture.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.setClipPath(clip);
        painter.drawImage(QPointF((side.width() - scaled.width()) / 2.0, (side.height() - scaled.height()) / 2.0),
                          scaled);
        return;
    }
    if (m_initiales.isEmpty())
        return;
    QFont font = painter.font();
    // A radius of 20 gives 11 pixels; the floor of 1 is there because Qt refuses a pixel size of
    // 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.55 * m_rayon))));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(m_colors.initials);
    painter.drawText(circle, Qt::AlignCenter, m_initiales);
}
