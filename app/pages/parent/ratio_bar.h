#pragma once

#include <QColor>
#include <QWidget>

// A short rounded bar filled to a share (0 to 1) in a colour, on a light wash of it.
class RatioBar : public QWidget {
    Q_OBJECT

public:
    RatioBar(double part, QColor color, QWidget* parent = nullptr);

    double part() const { return m_part; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_part;
    QColor m_color;
};
