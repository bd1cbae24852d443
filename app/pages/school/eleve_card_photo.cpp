/*
 * Picks a picture source in the constructor and paints the result cropped to the widget. Stored
 * bytes and local files are decoded at once, while web addresses go through a download that
 * finishes later. Each path that ends with a null image calls montrerInitiales, which lays a
 * fallback widget over the area. Until a download ends, neither picture nor initials are shown.
 */
#include "pages/school/eleve_card_photo.h"

#include "pages/school/eleve_photo_fallback.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/unawaited_task.h"
#include "services/picture_download.h"
#include "widgets/sexe_look.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

EleveCardPhoto::EleveCardPhoto(std::optional<QString> photoUrl, std::optional<QByteArray> photo, QString initiales,
                               QString sexe, QWidget* parent)
    : QWidget(parent), m_initiales(std::move(initiales)), m_sexe(std::move(sexe))
{
    setObjectName(QStringLiteral("eleveCardPhoto"));
    // Lets presses on the picture reach the card underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stored bytes win over the address: if they can't be decoded the initials appear and the
    // address isn't tried.
    if (photo && !photo->isEmpty()) {
        m_picture = QImage::fromData(*photo);
        if (m_picture.isNull())
            montrerInitiales();
        return;
    }
    if (photoUrl && !photoUrl->isEmpty()) {
        chargerAdresse(*photoUrl);
        return;
    }
    montrerInitiales();
}

void EleveCardPhoto::chargerAdresse(const QString& adresse)
{
    const QUrl url(adresse);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Anything but http and https is read from disk, either as a file URL turned into a path
        // or as the text itself.
        m_picture = QImage(url.isLocalFile() ? url.toLocalFile() : adresse);
        if (m_picture.isNull())
            montrerInitiales();
        return;
    }
    // A constructor can't await, so the download runs on by itself.
    UnawaitedTask::start(telecharger(url));
}

QCoro::Task<void> EleveCardPhoto::telecharger(QUrl url)
{
    StillShown alive(this);
    QImage picture = co_await PictureDownload::fetch(std::move(url), this);
    // The widget may have gone during the download, so this comes before any member is touched.
    if (!alive)
        co_return;
    m_picture = std::move(picture);
    if (m_picture.isNull())
        montrerInitiales();
    update();
}

void EleveCardPhoto::montrerInitiales()
{
    // At most one fallback is ever created.
    if (m_fallback)
        return;
    const SexeLook::AvatarColors colors = SexeLook::of(m_sexe).avatarColors();
    m_fallback = new ElevePhotoFallback(m_initiales, colors.background, colors.initials, this);
    // No layout manages the fallback, so it is sized here and again in resizeEvent. As a child
    // added to a possibly visible parent, it also needs show().
    m_fallback->setGeometry(rect());
    m_fallback->show();
}

void EleveCardPhoto::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
    // The card's rounded corners on the left: the picture must not poke out of them.
    QPainterPath shape;
    // One less than the card's 16 pixel radius, as the photo sits inside the 1 pixel border.
    const qreal r = 15;
    shape.moveTo(r, 0);
    shape.lineTo(width(), 0);
    shape.lineTo(width(), height());
    shape.lineTo(r, height());
    shape.arcTo(QRectF(0, height() - 2 * r, 2 * r, 2 * r), 270, -90);
    shape.lineTo(0, r);
    shape.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    shape.closeSubpath();
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void EleveCardPhoto::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Covers the area, cropped at its centre, never distorted.
    const QImage scaled = m_picture.scaled(size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatioByExpanding,
                                           Qt::SmoothTransformation);
    // Negative offsets centre the overflow: a square picture in a 100 by 200 area scales to 200 by
    // 200 and is drawn at x = -50.
    painter.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
}
