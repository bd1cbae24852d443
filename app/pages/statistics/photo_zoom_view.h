#pragma once

#include <QPixmap>
#include <QWidget>

// One picture fitted whole with a 16-pixel margin; the wheel zooms from 1x to 4x and a drag
// pans the zoomed picture. A picture that cannot be decoded shows a short text instead.
class PhotoZoomView : public QWidget {
    Q_OBJECT

public:
    explicit PhotoZoomView(const QByteArray& bytes, QWidget* parent = nullptr);

    bool decodee() const { return !m_image.isNull(); }
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_image;
    qreal m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_dragStart;
    bool m_dragging = false;
};
