#include "platform/ui/lazy_card_grid.h"

#include "platform/ui/tab_passes_frames.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>

#include <limits>
#include <utility>

namespace {
// Rows kept built beyond the visible ones, above and below, so that a short scroll shows no gap.
constexpr int kBufferRows = 2;
// What one step of the wheel or of the arrows scrolls.
constexpr int kScrollStep = 20;
// How far Tab looks past the built cards for the next one it stops at, in rows, before it
// leaves the grid: cards with nothing to press may stand between.
constexpr int kTabSearchRows = 60;

bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}
}

LazyCardGrid::LazyCardGrid(int count, int cardHeight, ColumnsFor columnsFor, Builder builder, QWidget* parent)
    : QAbstractScrollArea(parent), m_count(count), m_cardHeight(cardHeight), m_columnsFor(std::move(columnsFor)),
      m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("lazyCardGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kScrollStep);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_startAt = -1; });
    // The grid shows the tab area's colour behind its cards.
    viewport()->setAutoFillBackground(false);
    // The cards take the keyboard: Tab goes past the grid to them.
    TabPassesFrames::mark(this);
}

int LazyCardGrid::rowCount() const
{
    return (m_count + m_columns - 1) / m_columns;
}

qint64 LazyCardGrid::rowTop(int row) const
{
    return margin + static_cast<qint64>(row) * (m_cardHeight + spacing);
}

qint64 LazyCardGrid::contentHeight() const
{
    const int rows = rowCount();
    return rows == 0 ? 2 * margin : rowTop(rows) - spacing + margin;
}

int LazyCardGrid::cardIndexOf(const QWidget* widget) const
{
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    if (!widget)
        return -1;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        if (it.value() == widget)
            return it.key();
    return -1;
}

QList<QWidget*> LazyCardGrid::tabStops(QWidget* card)
{
    QList<QWidget*> stops;
    QList<QWidget*> candidates{card};
    candidates += card->findChildren<QWidget*>();
    for (QWidget* widget : candidates)
        // The card itself counts before it is first shown, when the grid watches its stops.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && (widget == card || widget->isVisibleTo(card)))
            stops.append(widget);
    return stops;
}

void LazyCardGrid::scrollToCard(int index)
{
    m_startAt = -1;
    const int viewHeight = viewport()->height();
    const qint64 top = rowTop(index / qMax(1, m_columns));
    const qint64 bottom = top + m_cardHeight;
    QScrollBar* bar = verticalScrollBar();
    qint64 value = bar->value();
    if (top - margin < value)
        value = top - margin;
    else if (bottom + margin > value + viewHeight)
        value = bottom + margin - viewHeight;
    bar->setValue(static_cast<int>(qBound(qint64(bar->minimum()), value, qint64(bar->maximum()))));
}

// The next widget Tab stops at after `from` in the card at `index`, in this card or the
// following ones in their order (the focus chain follows the order in which cards were built,
// which scrolling mixes). Cards not built yet are brought near, a bounded number of rows.
QWidget* LazyCardGrid::nextTabStop(int index, QWidget* from, bool next)
{
    const QList<QWidget*> own = tabStops(m_cards.value(index));
    const qsizetype at = own.indexOf(from);
    if (at >= 0 && (next ? at + 1 < own.size() : at > 0))
        return own.at(next ? at + 1 : at - 1);
    const int step = next ? 1 : -1;
    const int scrolledFrom = verticalScrollBar()->value();
    const int farthest = index + step * kTabSearchRows * qMax(1, m_columns);
    for (int candidate = index + step; candidate >= 0 && candidate < m_count && candidate != farthest;
         candidate += step) {
        if (!m_cards.contains(candidate)) {
            // Scrolling to the card before it builds the rows beyond.
            scrollToCard(candidate - step);
            if (!m_cards.contains(candidate))
                break;
        }
        const QList<QWidget*> stops = tabStops(m_cards.value(candidate));
        if (!stops.isEmpty())
            return next ? stops.first() : stops.last();
    }
    verticalScrollBar()->setValue(scrolledFrom);
    return nullptr;
}

bool LazyCardGrid::focusNextPrevChild(bool next)
{
    QWidget* focused = QApplication::focusWidget();
    const int index = cardIndexOf(focused);
    if (index < 0)
        return QAbstractScrollArea::focusNextPrevChild(next);
    if (QWidget* target = nextTabStop(index, focused, next)) {
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past the last card (or before the first): on to what follows the grid.
    QWidget* outside = focused;
    do
        outside = next ? outside->nextInFocusChain() : outside->previousInFocusChain();
    while (outside != focused && (viewport()->isAncestorOf(outside) || !(outside->focusPolicy() & Qt::TabFocus)
                                  || !outside->isEnabled() || !outside->isVisible()));
    if (outside == focused)
        return false;
    outside->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// A card that the keyboard lands on, from inside the grid or from outside, comes into view;
// a click leaves the scroll as it is, so that the card does not move under the pointer.
bool LazyCardGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && byKeyboard(static_cast<QFocusEvent*>(event)->reason())) {
        const int index = cardIndexOf(qobject_cast<QWidget*>(watched));
        if (index >= 0)
            scrollToCard(index);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void LazyCardGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void LazyCardGrid::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    refresh();
}

void LazyCardGrid::scrollContentsBy(int, int)
{
    refresh();
}

void LazyCardGrid::startAt(int scrollValue)
{
    m_startAt = scrollValue > 0 ? scrollValue : -1;
    refresh();
}

void LazyCardGrid::focusCard(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_focusPending = index;
    refresh();
}

void LazyCardGrid::refresh()
{
    const int width = viewport()->width();
    if (width <= 0)
        return;
    const int columns = qMax(1, m_columnsFor ? m_columnsFor(width) : 1);
    m_columns = columns;
    const int rows = rowCount();
    const int viewHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    const qint64 maximum = qMax<qint64>(0, contentHeight() - viewHeight);
    bar->setPageStep(viewHeight);
    // Setting the range may move the value, which comes back here: the rest reads it afresh.
    bar->setRange(0, static_cast<int>(qMin<qint64>(maximum, std::numeric_limits<int>::max())));
    if (m_startAt >= 0) {
        // Taken before the move, which comes back here.
        const int wanted = std::exchange(m_startAt, -1);
        bar->setValue(qMin(wanted, bar->maximum()));
        if (bar->maximum() < wanted)
            m_startAt = wanted;
    }

    const qint64 top = bar->value();
    const qint64 bottom = top + viewHeight;
    const qint64 stride = m_cardHeight + spacing;
    const int firstRow = static_cast<int>(qMax<qint64>(0, (top - margin) / stride - kBufferRows));
    const int lastRow = static_cast<int>(qMin<qint64>(rows - 1, (bottom - margin) / stride + kBufferRows));
    const int first = firstRow * columns;
    const int last = qMin(m_count - 1, (lastRow + 1) * columns - 1);

    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it.key() < first || it.key() > last) {
            // Far out of view, so never the card whose own handler is running: it goes now,
            // and a long scroll does not pile up hidden cards. Only Tab, looking for the next
            // card, scrolls away from the card it was pressed in: that one goes once its
            // handler is done, out of sight meanwhile.
            QWidget* card = it.value();
            if (card->isAncestorOf(QApplication::focusWidget())) {
                card->move(-card->width() - margin, -card->height() - margin);
                card->deleteLater();
            } else {
                delete card;
            }
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    const int cardWidth = (width - 2 * margin - (columns - 1) * spacing) / columns;
    for (int index = first; index <= last; ++index) {
        QWidget* card = m_cards.value(index);
        const bool fresh = card == nullptr;
        if (fresh) {
            card = m_builder(index);
            card->setParent(viewport());
            for (QWidget* stop : tabStops(card))
                stop->installEventFilter(this);
            m_cards.insert(index, card);
        }
        const int row = index / columns;
        const int column = index % columns;
        card->setGeometry(margin + column * (cardWidth + spacing), static_cast<int>(rowTop(row) - top), cardWidth,
                          m_cardHeight);
        if (fresh)
            card->show();
    }
    if (m_focusPending >= 0) {
        const int index = std::exchange(m_focusPending, -1);
        // Scrolling there builds its row, and comes back here.
        scrollToCard(index);
        if (QWidget* card = m_cards.value(index); card && !tabStops(card).isEmpty())
            tabStops(card).first()->setFocus(Qt::OtherFocusReason);
    }
}
