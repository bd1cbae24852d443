/*
 * Shows one page of a row by shifting all of them by m_decalage, a position counted in pages. A
 * change of page updates m_index and emits indexChange at once, while the animation moves decalage
 * through its property and setDecalage calls placer for each step.
 */
#include "pages/statistics/statistiques_pager.h"

#include <QMouseEvent>
#include <QPropertyAnimation>

StatistiquesPager::StatistiquesPager(QWidget* parent)
    : QWidget(parent), m_animation(new QPropertyAnimation(this, "decalage", this))
{
    m_animation->setDuration(dureeMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
}

void StatistiquesPager::setPages(const QList<QWidget*>& pages)
{
    // The pager owns its pages: those absent from the new list are deleted.
    for (QWidget* old : m_pages)
        if (!pages.contains(old))
            old->deleteLater();
    m_pages = pages;
    for (QWidget* page : m_pages) {
        page->setParent(this);
        page->show();
    }
    if (m_index >= m_pages.size())
        m_index = m_pages.isEmpty() ? 0 : static_cast<int>(m_pages.size()) - 1;
    // A slide still running would overwrite the position set next.
    m_animation->stop();
    m_decalage = m_index;
    placer();
}

void StatistiquesPager::animerVers(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    changerIndex(index);
    m_animation->stop();
    // Starting from the current position lets a new slide take over an unfinished one without a
    // jump.
    m_animation->setStartValue(m_decalage);
    m_animation->setEndValue(qreal(index));
    m_animation->start();
}

void StatistiquesPager::sauterVers(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_animation->stop();
    changerIndex(index);
    setDecalage(index);
}

void StatistiquesPager::setDecalage(qreal decalage)
{
    m_decalage = decalage;
    placer();
}

void StatistiquesPager::changerIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChange(index);
}

void StatistiquesPager::placer()
{
    const int w = width();
    // With a width of 400 and a position of 0.25, page 1 sits at x = 300.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(qRound((i - m_decalage) * w), 0, w, height());
}

void StatistiquesPager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placer();
}

void StatistiquesPager::mousePressEvent(QMouseEvent* event)
{
    m_pressX = qRound(event->position().x());
    QWidget::mousePressEvent(event);
}

void StatistiquesPager::mouseReleaseEvent(QMouseEvent* event)
{
    const int dx = qRound(event->position().x()) - m_pressX;
    // A drag to the left goes forward. Past either end, animerVers ignores the index.
    if (dx <= -48)
        animerVers(m_index + 1);
    else if (dx >= 48)
        animerVers(m_index - 1);
    QWidget::mouseReleaseEvent(event);
}
