/*
 * Lays out a lead widget and buttons on one centred line, moving the lead to an upper line when
 * the watched space is too narrow. Resizes of that space, and direct calls to fit(), compare its
 * width with the width the single line needs.
 */
#include "pages/course/cours_bar_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 10;

} // namespace

CoursBarRow::CoursBarRow(QWidget* lead, QWidget* parent)
    : QWidget(parent), m_lead(lead), m_top(new QHBoxLayout), m_line(new QHBoxLayout)
{
    setObjectName(QStringLiteral("coursBarContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(kSpacing);
    for (QHBoxLayout* row : {m_top, m_line}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kSpacing);
        // The two stretches centre whatever stands between them, and index 1 is the place just
        // after the first.
        row->addStretch(1);
        row->addStretch(1);
        column->addLayout(row);
    }
    m_line->insertWidget(1, lead);
}

void CoursBarRow::addButton(QPushButton* button)
{
    m_buttons << button;
    // Before the closing stretch.
    m_line->insertWidget(m_line->count() - 1, button);
}

void CoursBarRow::followWidthOf(QWidget* space)
{
    m_space = space;
    space->installEventFilter(this);
    fit();
}

bool CoursBarRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_space && event->type() == QEvent::Resize)
        fit();
    // The resize is only observed: the event still reaches the space.
    return QWidget::eventFilter(watched, event);
}

int CoursBarRow::oneLineWidth() const
{
    int width = 0;
    int items = 0;
    if (!m_lead->isHidden()) {
        width += qMax(m_lead->minimumWidth(), m_lead->sizeHint().width());
        ++items;
    }
    for (const QPushButton* button : m_buttons) {
        width += qMax(button->minimumWidth(), button->sizeHint().width());
        ++items;
    }
    // Gaps count between items only: a lead of 200 and two buttons of 120 need 440 + 2 * 10 = 460.
    return width + kSpacing * qMax(0, items - 1);
}

void CoursBarRow::fit()
{
    if (!m_space)
        return;
    // A hidden lead needs no line of its own, so it goes back among the buttons.
    placeLead(!m_lead->isHidden() && m_space->width() < oneLineWidth());
}

void CoursBarRow::placeLead(bool above)
{
    // Repeated resizes on the same side of the limit leave the layouts untouched.
    if (above == m_leadAbove)
        return;
    m_leadAbove = above;
    (above ? m_line : m_top)->removeWidget(m_lead);
    (above ? m_top : m_line)->insertWidget(1, m_lead);
}
