#pragma once

#include <QWidget>

class QLabel;

// The title of the schools home with its demonstration badge; the whole area takes taps.
class TappableTitle : public QWidget {
    Q_OBJECT

public:
    explicit TappableTitle(const QString& title, QWidget* parent = nullptr);

    void setBadgeVisible(bool visible);
    bool isBadgeVisible() const;

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_badge;
};
