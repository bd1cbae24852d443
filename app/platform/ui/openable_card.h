#pragma once

#include <QObject>

#include <functional>

class QWidget;

// A card that a click opens, opened from the keyboard too: a Tab stop of its own, marked by a
// focus ring while it holds the keyboard, opened by Enter or Space.
class OpenableCard : public QObject {
    Q_OBJECT

public:
    static void enable(QWidget* card, int radius, std::function<void()> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpenableCard(QWidget* card, std::function<void()> open);

    QWidget* m_card;
    std::function<void()> m_open;
};
