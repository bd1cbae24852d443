#include "pages/school/lazy_card_grid.h"

#include <QScrollBar>

namespace {
// Rows kept built beyond the visible ones, above and below, so that a short scroll shows no gap.
constexpr int kBufferRows = 2;
}

LazyCardGrid::LazyCardGrid(int count, int cardHeight, ColumnsFor columnsFor, Builder builder, QWidget* parent)
    : QScrollArea(parent), m_count(count), m_cardHeight(cardHeight), m_columnsFor(std::move(columnsFor)),
      m_builder(std::move(builder)), m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("lazyCardGrid"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas->setObjectName(QStringLiteral("gridCanvas"));
    setWidget(m_canvas);
    // The grid shows the tab area's colour behind its cards (setWidget turns the filling on).
    m_canvas->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardGrid::refresh);
}

int LazyCardGrid::rowCount() const
{
    return (m_count + m_columns - 1) / m_columns;
}

int LazyCardGrid::rowTop(int row) const
{
    return margin + row * (m_cardHeight + spacing);
}

void LazyCardGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    refresh();
}

void LazyCardGrid::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    refresh();
}

void LazyCardGrid::refresh()
{
    const int width = viewport()->width();
    if (width <= 0)
        return;
    const int columns = qMax(1, m_columnsFor ? m_columnsFor(width) : 1);
    const bool relayout = width != m_laidOutWidth || columns != m_columns;
    m_columns = columns;
    m_laidOutWidth = width;
    const int rows = rowCount();
    const int height = rows == 0 ? 2 * margin : rowTop(rows) - spacing + margin;
    if (m_canvas->size() != QSize(width, height))
        m_canvas->resize(width, height);

    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int stride = m_cardHeight + spacing;
    const int firstRow = qMax(0, (top - margin) / stride - kBufferRows);
    const int lastRow = qMin(rows - 1, (bottom - margin) / stride + kBufferRows);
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
            card->setParent(m_canvas);
            m_cards.insert(index, card);
        }
        if (fresh || relayout) {
            const int row = index / columns;
            const int column = index % columns;
            card->setGeometry(margin + column * (cardWidth + spacing), rowTop(row), cardWidth, m_cardHeight);
        }
        if (fresh)
            card->show();
    }
}
