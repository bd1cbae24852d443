#include "platform/ui/openable_card.h"

#include "platform/ui/focus_ring.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool opens(const QKeyEvent* key)
{
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && !key->isAutoRepeat()
           && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

} // namespace

OpenableCard::OpenableCard(QWidget* card, std::function<void()> open)
    : QObject(card), m_card(card), m_open(std::move(open))
{
    card->installEventFilter(this);
}

void OpenableCard::enable(QWidget* card, int radius, std::function<void()> open)
{
    // Reached by Tab, not by a click: a click opens the card at once, and the ring is no use to a
    // pointer.
    card->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(card, radius);
    new OpenableCard(card, std::move(open));
}

bool OpenableCard::eventFilter(QObject* watched, QEvent* event)
{
    // A key a button of the card left unused comes up here too: only the card's own opens it.
    if (watched != m_card || event->type() != QEvent::KeyPress || !m_card->hasFocus())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!opens(key) || !m_open)
        return false;
    key->accept();
    // The card may be drawn anew (and so deleted) by what it opens.
    const std::function<void()> open = m_open;
    open();
    return true;
}
