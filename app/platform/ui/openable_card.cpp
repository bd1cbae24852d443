#include "platform/ui/openable_card.h"

#include "platform/ui/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

bool opens(const QKeyEvent* key)
{
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && !key->isAutoRepeat()
           && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

} // namespace

OpenableCard::OpenableCard(QWidget* card, std::function<void()> open, bool byClick)
    : QObject(card), m_card(card), m_open(std::move(open)), m_byClick(byClick)
{
    card->installEventFilter(this);
}

void OpenableCard::enable(QWidget* card, int radius, std::function<void()> open)
{
    install(card, radius, std::move(open), true);
}

void OpenableCard::enableKeys(QWidget* card, int radius, std::function<void()> open)
{
    install(card, radius, std::move(open), false);
}

void OpenableCard::install(QWidget* card, int radius, std::function<void()> open, bool byClick)
{
    // Reached by Tab, not by a click: a click opens the card at once, and the ring is no use to a
    // pointer.
    card->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(card, radius);
    new OpenableCard(card, std::move(open), byClick);
}

bool OpenableCard::opensOnKey(const QEvent* event) const
{
    // A key a button of the card left unused comes up here too: only the card's own opens it.
    return event->type() == QEvent::KeyPress && m_card->hasFocus() && opens(static_cast<const QKeyEvent*>(event));
}

bool OpenableCard::opensOnClick(const QEvent* event) const
{
    // A release that a label of the card left unused comes up here too; one that a button of
    // the card took does not.
    if (!m_byClick || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && m_card->rect().contains(mouse->position().toPoint());
}

bool OpenableCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_card || !m_open || !(opensOnKey(event) || opensOnClick(event)))
        return false;
    event->accept();
    // The card may be drawn anew (and so deleted) by what it opens.
    const std::function<void()> open = m_open;
    open();
    return true;
}
