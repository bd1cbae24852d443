#include "platform/ui/navigator.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

void Navigator::setRoot(QWidget* page)
{
    while (count() > 0) {
        QWidget* old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
    addWidget(page);
    setCurrentWidget(page);
}

QCoro::Task<void> Navigator::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    QPointer<Navigator> self(this);
    while (self) {
        QWidget* closed = co_await qCoro(this, &Navigator::popped);
        if (closed == page)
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
