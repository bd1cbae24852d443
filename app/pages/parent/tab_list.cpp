/*
 * Builds a vertically scrolling column whose last layout item is a stretch, so that rows stay
 * packed at the top when they don't fill the viewport. Rows go in before that stretch, each one
 * after the first preceded by an indented divider, and m_rows records them in display order.
 */
#include "pages/parent/tab_list.h"

#include "pages/parent/tab_row.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

TabList::TabList(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("tabList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, endSpace);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

void TabList::addRow(TabRow* row)
{
    // Index of the closing stretch. With one row present the count is 2, so the divider goes in at
    // 1 and the new row at 2, still ahead of the stretch.
    const int end = m_column->count() - 1;
    int at = end;
    if (!m_rows.isEmpty()) {
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
        auto* indented = new QHBoxLayout;
        indented->setContentsMargins(dividerIndent, 0, 0, 0);
        indented->addWidget(divider);
        m_column->insertLayout(at++, indented);
    }
    m_column->insertWidget(at, row);
    m_rows << row;
}
