/*
 * Grabs a picture of the leaving view while it is still on screen, then lays it over the host and
 * fades it out as the entering view fades in. The constructor has to run before the old view is
 * hidden or deleted, and into() once the new one is in place. A single animation owned by the host
 * drives both opacities and cleans up at its end.
 */
#include "platform/ui/cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVariantAnimation>

CrossFade::CrossFade(QWidget* leaving, QWidget* host)
    : m_host(host)
{
    // In these cases the picture stays null, and into() then only fades the entering view in.
    if (!leaving || !host || !leaving->isVisible() || leaving->size().isEmpty())
        return;
    m_picture = leaving->grab();
    m_rect = QRect(leaving->mapTo(host, QPoint(0, 0)), leaving->size());
}

void CrossFade::into(QWidget* entering, int ms) const
{
    if (!m_host)
        return;
    QPointer<QLabel> picture;
    if (!m_picture.isNull()) {
        picture = new QLabel(m_host);
        picture->setObjectName(QStringLiteral("crossFadePicture"));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setPixmap(m_picture);
        picture->setGeometry(m_rect);
        picture->setGraphicsEffect(new QGraphicsOpacityEffect(picture));
        picture->raise();
        picture->show();
    }
    // Weak pointers, because either widget can be deleted while the animation still runs; the
    // handlers below test them on each call.
    QPointer<QWidget> view = entering;
    if (view) {
        auto* effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(0);
        view->setGraphicsEffect(effect);
    }
    auto* animation = new QVariantAnimation(m_host);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The view's effect is looked up anew at each step, since setting another effect on the view
    // deletes this one. At a value of 0.25 the view has opacity 0.25 and the picture 0.75.
    QObject::connect(animation, &QVariantAnimation::valueChanged, m_host, [picture, view](const QVariant& value) {
        const qreal shown = value.toReal();
        if (view)
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()))
                effect->setOpacity(shown);
        if (picture)
            static_cast<QGraphicsOpacityEffect*>(picture->graphicsEffect())->setOpacity(1 - shown);
    });
    // The effect is dropped at the end: it would otherwise redraw the view off screen forever.
    QObject::connect(animation, &QVariantAnimation::finished, m_host, [picture, view] {
        if (view)
            view->setGraphicsEffect(nullptr);
        if (picture)
            picture->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
