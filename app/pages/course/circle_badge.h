#pragma once

#include <QColor>
#include <QWidget>

// A filled circle holding a short text: a lesson's number, a course's code, initials.
class CircleBadge : public QWidget {
public:
    CircleBadge(const QString& text, int radius, const QColor& background, const QColor& foreground,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override { return QSize(2 * m_radius, 2 * m_radius); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_radius;
    QColor m_background;
    QColor m_foreground;
};
