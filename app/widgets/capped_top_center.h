#pragma once

#include <QPointer>
#include <QWidget>

// Places one child at the top centre, at most maxWidth wide: a child that expands takes the
// width available up to the cap, any other keeps its own width; the height is the child's
// choice in the same way.
class CappedTopCenter : public QWidget {
    Q_OBJECT

public:
    CappedTopCenter(QWidget* child, qreal maxWidth, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    qreal maxWidth() const { return m_maxWidth; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeChild();

    QPointer<QWidget> m_child;
    qreal m_maxWidth;
};
