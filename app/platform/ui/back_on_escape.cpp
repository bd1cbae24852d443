#include "platform/ui/back_on_escape.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool leaves(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat();
}

int depthOf(const QWidget* widget)
{
    int depth = 0;
    for (const QWidget* at = widget; at; at = at->parentWidget())
        ++depth;
    return depth;
}

} // namespace

BackOnEscape::BackOnEscape(QWidget* holder, QAbstractButton* back) : QObject(holder), m_holder(holder), m_back(back)
{
    holder->installEventFilter(this);
}

void BackOnEscape::bind(QWidget* screen, QAbstractButton* back)
{
    new BackOnEscape(screen, back);
}

void BackOnEscape::forward(QWidget* frame)
{
    new BackOnEscape(frame, nullptr);
}

bool BackOnEscape::isScreenShown() const
{
    // A frame forwards only: it is no screen to leave.
    return !m_back.isNull() && m_holder->isVisible();
}

BackOnEscape* BackOnEscape::innermostShown(QWidget* holder)
{
    BackOnEscape* innermost = nullptr;
    int deepest = -1;
    for (BackOnEscape* screen : holder->findChildren<BackOnEscape*>()) {
        if (!screen->isScreenShown())
            continue;
        if (const int depth = depthOf(screen->m_holder); depth > deepest) {
            innermost = screen;
            deepest = depth;
        }
    }
    return innermost;
}

void BackOnEscape::leave()
{
    if (!m_back || !m_back->isVisible() || !m_back->isEnabled())
        return;
    // The keyboard goes to the button first, as a click's would: the screen is left from the
    // keyboard wherever the key was pressed, and hands it back as it then does.
    m_back->setFocus(Qt::ShortcutFocusReason);
    m_back->click();
}

bool BackOnEscape::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_holder || !leaves(event))
        return false;
    BackOnEscape* screen = innermostShown(m_holder);
    if (!screen)
        return false;
    event->accept();
    // The click may take the screen away, this frame with it: nothing is read after it.
    screen->leave();
    return true;
}
