#pragma once

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ElidedLabel;

// One media tile of the lesson view: the picture with its file name along the bottom, or a
// PDF pictogram above the name. A double click opens the file with the system's default
// application.
class MediaPreview : public QWidget {
public:
    explicit MediaPreview(const QString& path, QWidget* parent = nullptr);

    static bool _isImage(const QString& path);
    static QString _fileName(const QString& path);

    QString path() const { return m_path; }
    bool showsPicture() const { return !m_picture.isNull(); }
    bool showsBrokenPicture() const { return m_isImage && m_picture.isNull(); }

    QCoro::Task<void> _open();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void placeLabel();

    QString m_path;
    bool m_isImage;
    QImage m_picture;
    ElidedLabel* m_label = nullptr;
};
