/*
 * Gives one child the top centre of this widget without using a QLayout. All geometry comes from
 * placeChild, which runs on each resize and on each layout request, so the child follows both the
 * space offered and changes in its own hints.
 */
#include "widgets/capped_top_center.h"

#include <QEvent>

CappedTopCenter::CappedTopCenter(QWidget* child, qreal maxWidth, QWidget* parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (m_child) {
        m_child->setParent(this);
    }
}

QSize CappedTopCenter::sizeHint() const
{
    if (!m_child)
        return QSize(0, 0);
    const QSize hint = m_child->sizeHint();
    return QSize(qMin(hint.width(), int(m_maxWidth)), hint.height());
}

void CappedTopCenter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

bool CappedTopCenter::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        placeChild();
    return QWidget::event(event);
}

void CappedTopCenter::placeChild()
{
    if (!m_child)
        return;
    const QSizePolicy policy = m_child->sizePolicy();
    const QSize hint = m_child->sizeHint().expandedTo(m_child->minimumSizeHint());
    int w = qMin(width(), int(m_maxWidth));
    if (!(policy.horizontalPolicy() & QSizePolicy::ExpandFlag) && hint.width() > 0)
        w = qMin(w, hint.width());
    // The child's own minimum and maximum win over the cap, so they are applied last.
    w = qMin(qMax(w, m_child->minimumWidth()), m_child->maximumWidth());
    int h = height();
    if (!(policy.verticalPolicy() & QSizePolicy::ExpandFlag) && hint.height() > 0) {
        // Asked only once w is final, since wrapped text grows taller as it narrows.
        const int wanted = m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : hint.height();
        h = qMin(h, wanted > 0 ? wanted : hint.height());
    }
    h = qMin(qMax(h, m_child->minimumHeight()), m_child->maximumHeight());
    // An expanding child in a width of 1500 with a cap of 1100 gets x = 200.
    m_child->setGeometry((width() - w) / 2, 0, w, h);
}
