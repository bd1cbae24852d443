#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Replaces one view by another as an animated switcher does: the leaving view's last picture
// fades out above while the entering view fades in, both over the same time.
class CrossFade {
public:
    static constexpr int durationMs = 220;

    // Takes the picture of the leaving view, placed in the host's coordinates; it must be
    // taken before the view goes. A hidden or missing view gives no picture.
    CrossFade(QWidget* leaving, QWidget* host);

    // Starts both fades; the picture and the entering view's effect go when they end.
    void into(QWidget* entering, int ms = durationMs) const;

private:
    QPointer<QWidget> m_host;
    QPixmap m_picture;
    QRect m_rect;
};
