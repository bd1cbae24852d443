#include "platform/ui/scroll_away_header.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// One filter on the application sees every wheel before the widgets do, so that headers move
// before the body's own scrolling starts; it also brings a header back when the focus enters it.
class ScrollAwayWheel : public QObject {
public:
    explicit ScrollAwayWheel(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
            for (QWidget* widget = now; widget; widget = widget->parentWidget())
                if (auto* holder = qobject_cast<ScrollAwayHeader*>(widget);
                    holder && holder->header() && holder->header()->isAncestorOf(now))
                    holder->reveal();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        if (angle.y() == 0 || qAbs(angle.x()) > qAbs(angle.y()))
            return false;
        const int delta = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : angle.y() / 2;
        if (!ScrollAwayHeader::takeWheel(static_cast<QWidget*>(watched), delta))
            return false;
        wheel->accept();
        return true;
    }
};

// Whether every scrolling area from `target` up to `top` (excluded) stands at its start.
bool atStart(QWidget* target, QWidget* top)
{
    for (QWidget* widget = target; widget && widget != top; widget = widget->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            if (area->verticalScrollBar()->value() > area->verticalScrollBar()->minimum())
                return false;
    return true;
}

} // namespace

ScrollAwayHeader::ScrollAwayHeader(QWidget* header, QWidget* body, QWidget* parent)
    : QWidget(parent), m_header(header), m_body(body)
{
    header->setParent(this);
    body->setParent(this);
    header->show();
    body->show();
    place();
}

QObject* ScrollAwayHeader::applicationFilter(QObject* parent)
{
    return new ScrollAwayWheel(parent);
}

bool ScrollAwayHeader::takeWheel(QWidget* target, int delta)
{
    // The headers around the target, the nearest first, counting only those whose body holds it.
    QList<ScrollAwayHeader*> holders;
    // A pop-up list or a dialog scrolls on its own: only the target's own window counts.
    for (QWidget* widget = target; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        auto* holder = qobject_cast<ScrollAwayHeader*>(widget->parentWidget());
        if (holder && widget == holder->body() && holder->isVisible())
            holders.append(holder);
    }
    if (delta < 0) {
        for (auto it = holders.crbegin(); it != holders.crend(); ++it) {
            ScrollAwayHeader* holder = *it;
            if (holder->m_hidden < holder->headerHeight()) {
                holder->setHiddenHeight(holder->m_hidden - delta);
                return true;
            }
        }
        return false;
    }
    for (ScrollAwayHeader* holder : std::as_const(holders)) {
        if (holder->m_hidden > 0) {
            if (!atStart(target, holder))
                return false;
            holder->setHiddenHeight(holder->m_hidden - delta);
            return true;
        }
    }
    return false;
}

void ScrollAwayHeader::reveal()
{
    setHiddenHeight(0);
}

int ScrollAwayHeader::headerHeight() const
{
    if (!m_header || m_header->isHidden())
        return 0;
    return m_header->hasHeightForWidth() ? m_header->heightForWidth(width()) : m_header->sizeHint().height();
}

void ScrollAwayHeader::setHiddenHeight(int hidden)
{
    const int bounded = qBound(0, hidden, headerHeight());
    if (bounded == m_hidden)
        return;
    m_hidden = bounded;
    place();
}

void ScrollAwayHeader::place()
{
    const int height = headerHeight();
    m_hidden = qMin(m_hidden, height);
    if (m_header)
        m_header->setGeometry(0, -m_hidden, width(), height);
    if (m_body)
        m_body->setGeometry(0, height - m_hidden, width(), qMax(0, this->height() - height + m_hidden));
}

QSize ScrollAwayHeader::sizeHint() const
{
    const QSize header = m_header ? m_header->sizeHint() : QSize();
    const QSize body = m_body ? m_body->sizeHint() : QSize();
    return {qMax(header.width(), body.width()), header.height() + body.height()};
}

QSize ScrollAwayHeader::minimumSizeHint() const
{
    const QSize header = m_header ? m_header->minimumSizeHint() : QSize();
    const QSize body = m_body ? m_body->minimumSizeHint() : QSize();
    return {qMax(header.width(), body.width()), body.height()};
}

bool ScrollAwayHeader::event(QEvent* event)
{
    // A header or body whose size changed asks its parent, which has no layout, to lay it out.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void ScrollAwayHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}
