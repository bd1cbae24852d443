/*
 * Builds a horizontally scrolling row of checkable tool buttons, one for each given entry, and
 * marks the current one. A click moves the mark through setCurrentIndex and then emits tabChosen,
 * so a listener already reads the new index from currentIndex. Calling setCurrentIndex from code
 * moves the mark in the same way but emits nothing, so an owner can bring the bar in line without
 * getting a signal back.
 */
#include "pages/parent/enfant_tab_bar.h"

#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

EnfantTabBar::EnfantTabBar(const QList<Onglet>& onglets, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("enfantTabBar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by the wheel or by choosing a tab; a bar would only crowd the tabs.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(72);
    const ColorScheme& colors = Theme::colors();
    setStyleSheet(QStringLiteral("QScrollArea#enfantTabBar { background: %1; border-top: 1px solid %2; }")
                      .arg(Theme::css(colors.surfaceContainer), Theme::css(colors.outlineVariant)));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("enfantTabRow"));
    row->setStyleSheet(QStringLiteral("QWidget#enfantTabRow { background: %1; }").arg(Theme::css(colors.surfaceContainer)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    for (int index = 0; index < onglets.size(); ++index) {
        auto* tab = new QToolButton(row);
        tab->setObjectName(QStringLiteral("enfantTab"));
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tab->setAutoRaise(true);
        tab->setCheckable(true);
        tab->setIcon(onglets[index].icone);
        tab->setIconSize(QSize(24, 24));
        tab->setText(onglets[index].texte);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumWidth(72);
        tab->setMinimumHeight(64);
        tab->setStyleSheet(QStringLiteral("QToolButton { border: none; border-bottom: 3px solid transparent;"
                                          " padding: 6px 10px; color: %1; font-size: 13px; }"
                                          "QToolButton:checked { color: %2;"
                                          " border-bottom: 3px solid %2; }"
                                          "QToolButton:hover { background: %3; }")
                               .arg(Theme::css(colors.onSurfaceVariant), Theme::css(colors.primary),
                                    Theme::css(colors.surfaceContainerHighest)));
        // A click toggles a checkable button, so pressing the current tab would clear its mark;
        // setCurrentIndex checks it again.
        connect(tab, &QToolButton::clicked, this, [this, index] {
            setCurrentIndex(index);
            Q_EMIT tabChosen(index);
        });
        layout->addWidget(tab);
        m_tabs << tab;
    }
    layout->addStretch(1);
    // The tabs keep their full labels: the row scrolls rather than squeezing them.
    row->setMinimumWidth(layout->sizeHint().width());
    setWidget(row);
    setCurrentIndex(0);
}

void EnfantTabBar::setCurrentIndex(int index)
{
    // The index is stored as given, even out of range: -1 leaves every tab unchecked and scrolls
    // to none.
    m_current = index;
    for (int position = 0; position < m_tabs.size(); ++position)
        m_tabs[position]->setChecked(position == index);
    if (index >= 0 && index < m_tabs.size())
        ensureWidgetVisible(m_tabs[index], 0, 0);
}

void EnfantTabBar::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    QScrollBar* bar = horizontalScrollBar();
    // The axis with the larger movement wins, the vertical one on a tie, so an ordinary wheel
    // moves the row sideways. A notch of 120 shifts it by 60 pixels, towards the start when
    // positive; the scroll bar clamps the value at both ends.
    bar->setValue(bar->value() - (qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y()) / 2);
    event->accept();
}
