#include "platform/ui/navigator.h"

#include "platform/core/signal_or_destroyed.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

void Navigator::setRoot(QWidget* page)
{
    // Top first, as pops would go: whoever waits for a replaced page learns it is gone.
    while (count() > 0) {
        QWidget* old = widget(count() - 1);
        removeWidget(old);
        old->hide();
        old->deleteLater();
        Q_EMIT popped(old);
    }
    addWidget(page);
    setCurrentWidget(page);
}

QCoro::Task<void> Navigator::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    // The wait also ends when the page is deleted without a pop (the window closing, which deletes
    // the pages in the order they were stacked, callers first), so that the awaiting screen's
    // coroutine ends instead of waiting for ever.
    for (;;) {
        const auto closed = co_await SignalOrDestroyed(this, &Navigator::popped, page);
        if (!closed || std::get<0>(*closed) == page)
            break;
    }
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    QWidget* page = top();
    removeWidget(page);
    setCurrentWidget(widget(count() - 1));
    page->hide();
    page->deleteLater();
    Q_EMIT popped(page);
    return true;
}

QWidget* Navigator::top() const
{
    return count() > 0 ? widget(count() - 1) : nullptr;
}

QWidget* Navigator::pageOf(const QWidget* w) const
{
    for (const QWidget* current = w; current; current = current->parentWidget()) {
        if (current->parentWidget() == this)
            return const_cast<QWidget*>(current);
    }
    return nullptr;
}

bool Navigator::isPushed(const QWidget* w) const
{
    QWidget* page = pageOf(w);
    return page && indexOf(page) > 0;
}

Navigator* Navigator::of(const QWidget* w)
{
    for (QWidget* current = w ? w->parentWidget() : nullptr; current; current = current->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(current))
            return navigator;
    }
    return nullptr;
}
