#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

// A picture at an http or https address, fetched without holding up the screen and within the
// client's time and size bounds: a null image when it cannot be had.
class PictureDownload {
public:
    // Abandoned as soon as owner goes away.
    static QCoro::Task<QImage> fetch(QUrl url, QObject* owner);
};
