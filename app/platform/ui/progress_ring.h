/*
 * Declares a spinner whose size and stroke are fixed at construction, while its colour may change
 * as it turns.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A small indeterminate circular progress indicator.
class ProgressRing : public QWidget {
    Q_OBJECT

public:
    explicit ProgressRing(int diameter, qreal stroke, const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    // In degrees, from 0 to 354 in steps of 6; it is kept while the ring is hidden.
    int m_angle = 0;
    QTimer* m_timer;
};
