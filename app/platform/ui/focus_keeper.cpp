#include "platform/ui/focus_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

constexpr qsizetype kRecentFocus = 16;

bool within(const QWidget* widget, const QWidget* area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

bool canHold(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled();
}

} // namespace

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::noteFocus);
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Hide && type != QEvent::Show && type != QEvent::EnabledChange)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow())
        return false;
    if (type == QEvent::Hide) {
        // A window brought down by the window system hides nothing of its content.
        if (!event->spontaneous())
            hidden(widget);
    } else if (type == QEvent::EnabledChange && !widget->isEnabled()) {
        disabled(widget);
    } else {
        mayTakeBack(widget);
    }
    return false;
}

void FocusKeeper::noteFocus(QWidget* old, QWidget* now)
{
    if (old && !old->isEnabled() && (!now || now->window() == old->window()))
        m_disabledWithFocus = old;
    if (!now)
        return;
    for (auto entry = m_windowFocus.begin(); entry != m_windowFocus.end();)
        entry = entry.value().isNull() ? m_windowFocus.erase(entry) : std::next(entry);
    m_windowFocus.insert(now->window(), now);
    m_recent.removeIf([now](const QPointer<QWidget>& widget) { return widget.isNull() || widget == now; });
    m_recent.prepend(now);
    if (m_recent.size() > kRecentFocus)
        m_recent.resize(kRecentFocus);
    if (now != m_holder)
        m_left = nullptr;
}

// Hiding is caught before the toolkit hands the focus on: the widget hears of it first.
void FocusKeeper::hidden(QWidget* gone)
{
    QWidget* window = gone->window();
    // A closing window takes its focus with it.
    if (!window->isVisible())
        return;
    QWidget* focused = window->focusWidget();
    if (within(focused, gone))
        keepNearby(gone, focused);
}

// Disabling is heard of only once the toolkit has handed the focus on: it is taken back.
void FocusKeeper::disabled(QWidget* gone)
{
    QWidget* window = gone->window();
    QWidget* focused = m_windowFocus.value(window);
    // The children of a widget hear of it first.
    if (within(m_disabledWithFocus, gone)) {
        focused = m_disabledWithFocus;
        m_disabledWithFocus = nullptr;
    }
    if (!within(focused, gone) || window->focusWidget() == focused)
        return;
    keepNearby(gone, focused);
}

void FocusKeeper::keepNearby(QWidget* gone, QWidget* focused)
{
    QWidget* holder = gone->parentWidget();
    while (holder && !holder->isWindow() && !canHold(holder))
        holder = holder->parentWidget();
    if (!holder)
        return;
    if (holder->isWindow())
        if (QWidget* before = lastFocusOutside(holder, gone))
            holder = before;
    m_left = focused;
    m_holder = holder;
    holder->setFocus(Qt::OtherFocusReason);
    // A window that is not active takes it without a signal.
    m_windowFocus.insert(holder->window(), holder);
}

QWidget* FocusKeeper::lastFocusOutside(const QWidget* window, const QWidget* gone) const
{
    for (const QPointer<QWidget>& widget : m_recent)
        if (widget && widget->window() == window && !within(widget, gone) && canHold(widget))
            return widget;
    return nullptr;
}

void FocusKeeper::mayTakeBack(QWidget* widget)
{
    if (!m_left || !within(m_left, widget) || !canHold(m_left))
        return;
    QWidget* left = m_left;
    m_left = nullptr;
    if (m_holder && left->window()->focusWidget() == m_holder)
        left->setFocus(Qt::OtherFocusReason);
}
