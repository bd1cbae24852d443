#include "pages/school/lazy_card_grid.h"

#include <QScrollBar>

#include <limits>

namespace {
// Rows kept built beyond the visible ones, above and below, so that a short scroll shows no gap.
constexpr int kBufferRows = 2;
// What one step of the wheel or of the arrows scrolls.
constexpr int kScrollStep = 20;
}

LazyCardGrid::LazyCardGrid(int count, int cardHeight, ColumnsFor columnsFor, Builder builder, QWidget* parent)
    : QAbstractScrollArea(parent), m_count(count), m_cardHeight(cardHeight), m_columnsFor(std::move(columnsFor)),
      m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("lazyCardGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kScrollStep);
    // The grid shows the tab area's colour behind its cards.
    viewport()->setAutoFillBackground(false);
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
            // and a long scroll does not pile up hidden cards.
            delete it.value();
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
            m_cards.insert(index, card);
        }
        const int row = index / columns;
        const int column = index % columns;
        card->setGeometry(margin + column * (cardWidth + spacing), static_cast<int>(rowTop(row) - top), cardWidth,
                          m_cardHeight);
        if (fresh)
            card->show();
    }
}
