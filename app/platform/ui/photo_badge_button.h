#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

// A round photo (or a person pictogram while there is none) with a small camera badge at its
// lower right; a click asks for a new photo.
class PhotoBadgeButton : public QWidget {
    Q_OBJECT

public:
    explicit PhotoBadgeButton(int radius, QWidget* parent = nullptr);

    void setPhoto(const QByteArray& bytes);
    bool hasPhoto() const { return !m_photo.isNull(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_radius;
    QPixmap m_photo;
};
