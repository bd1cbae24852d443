/*
 * Wraps a row in a scroll area and sets that area's height from the row. fitHeight computes it,
 * and runs again when the area is resized or when the row's layout asks for a new pass, which the
 * event filter sees.
 */
#include "pages/course/sideways_scroll.h"

#include <QEvent>
#include <QScrollBar>

SidewaysScroll::SidewaysScroll(QWidget* row, int minWidth, QWidget* parent) : QScrollArea(parent), m_minWidth(minWidth)
{
    setFrameShape(QFrame::NoFrame);
    // Tab goes from button to button of the row: the row itself would be a stop that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                 "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
                                 "QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 60); border-radius: 3px;"
                                 " min-width: 24px; }"
                                 "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                                 "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    row->setMinimumWidth(minWidth);
    setWidget(row);
    row->installEventFilter(this);
    fitHeight();
}

bool SidewaysScroll::scrolls() const
{
    return viewport()->width() < widget()->minimumSizeHint().width() || width() < m_minWidth;
}

void SidewaysScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitHeight();
}

bool SidewaysScroll::eventFilter(QObject* watched, QEvent* event)
{
    // A change inside the row may alter its height without resizing this area, so resizeEvent
    // alone would miss it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysScroll::fitHeight()
{
    QWidget* row = widget();
    if (!row)
        return;
    // With a minWidth of 600 and a row needing 640, a width of 639 adds the bar's height and 640
    // adds none. Without it the bar would take its height from the row.
    const int bar = width() < qMax(m_minWidth, row->minimumSizeHint().width()) ? horizontalScrollBar()->sizeHint().height() : 0;
    const int height = row->sizeHint().height() + bar;
    // setFixedHeight leads back here through resizeEvent; the equal height then ends the round.
    if (this->height() != height)
        setFixedHeight(height);
}
