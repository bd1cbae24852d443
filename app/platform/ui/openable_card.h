#pragma once

#include <QObject>

#include <functional>

class QWidget;

// A card that a click opens, opened from the keyboard too: a Tab stop of its own, marked by a
// focus ring while it holds the keyboard, opened by Enter or Space.
class OpenableCard : public QObject {
    Q_OBJECT

public:
    // Opened by the left button released over it, and by the keyboard.
    static void enable(QWidget* card, int radius, std::function<void()> open);
    // Opened by the keyboard only: the card answers the pointer in a way of its own (a double
    // click, any button).
    static void enableKeys(QWidget* card, int radius, std::function<void()> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpenableCard(QWidget* card, std::function<void()> open, bool byClick);
    static void install(QWidget* card, int radius, std::function<void()> open, bool byClick);
    bool opensOnKey(const QEvent* event) const;
    bool opensOnClick(const QEvent* event) const;

    QWidget* m_card;
    std::function<void()> m_open;
    bool m_byClick;
};
