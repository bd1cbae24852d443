#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QTimer;
class QVariantAnimation;

// The start-up splash: the logo, and under it the current loading message with a small
// progress ring. The content enters once with a fade, an elastic growth and a short slide;
// a new message cross-fades with the old one.
class SplashPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int entranceMs = 1200;
    static constexpr int messageSwitchMs = 300;
    static constexpr int logoWidth = 320;

    explicit SplashPage(const QString& message = QString(), QWidget* parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString& message);

    // Entrance progress and the values derived from it, for the paint step.
    qreal controllerValue() const;
    qreal fade() const;
    qreal scale() const;
    qreal slide() const;  // fraction of the content's height below its place
    bool hasLogo() const { return !m_logo.isNull(); }
    QPixmap logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void paintMessageLine(QPainter& painter, const QString& text, qreal opacity, qreal top) const;

    QString m_message;
    QString m_previousMessage;
    QPixmap m_logo;
    QVariantAnimation* _controller;
    QVariantAnimation* m_switch;
    QTimer* m_ringTimer;
    int m_ringAngle = 0;
    mutable QRect m_ringArea;
    bool m_started = false;
};
