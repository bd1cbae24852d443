/*
 * Watches focus arriving by Tab or Shift+Tab and, when it lands on a frame not worth stopping on,
 * hands it to the next widget in the same direction. The choice is made afresh at each arrival,
 * from what the frame holds and can scroll at that moment. Focus given by the mouse, a shortcut or
 * code with another reason is left alone.
 */
#include "platform/ui/tab_passes_frames.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr const char* markName = "tabPassesOver";

bool isFrame(const QWidget* widget)
{
    return qobject_cast<const QScrollArea*>(widget) || widget->property(markName).toBool();
}

// What Tab itself would stop on in that window.
bool takesTab(const QWidget* widget, const QWidget* window)
{
    return widget->window() == window && !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus)
        && widget->isEnabled() && widget->isVisibleTo(window);
}

bool holdsTabStop(const QWidget* frame)
{
    const QWidget* window = frame->window();
    const auto inside = frame->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(), [window](const QWidget* w) { return takesTab(w, window); });
}

// A marked widget that is no scroll area has nothing to scroll here, so it is passed over even
// when nothing inside takes Tab.
bool hasSomethingToScroll(const QWidget* frame)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(frame);
    return area && (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0);
}

// The focus chain is a ring: coming back to the frame means that no other widget in the window
// takes Tab, and the focus then stays on the frame.
QWidget* nextStop(QWidget* frame, bool forward)
{
    const QWidget* window = frame->window();
    for (QWidget* w = forward ? frame->nextInFocusChain() : frame->previousInFocusChain(); w && w != frame;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (takesTab(w, window))
            return w;
    }
    return nullptr;
}

// Moving the focus with setFocus() does not scroll, so each enclosing scroll area, from the
// innermost outwards, is asked to bring the widget into view.
void showInItsScrollAreas(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(widget);
    }
}

} // namespace

void TabPassesFrames::mark(QWidget* frame)
{
    frame->setProperty(markName, true);
}

bool TabPassesFrames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return false;
    auto* frame = qobject_cast<QWidget*>(watched);
    if (!frame || !frame->isWidgetType() || !frame->hasFocus() || !isFrame(frame))
        return false;
    if (!holdsTabStop(frame) && hasSomethingToScroll(frame))
        return false;
    QWidget* next = nextStop(frame, reason == Qt::TabFocusReason);
    if (!next)
        return false;
    // The same reason is passed on, so a frame reached this way goes through this filter again and
    // can be passed over in turn.
    next->setFocus(reason);
    showInItsScrollAreas(next);
    return true;
}
