/*
 * Stacks an app bar, a middle area and a bottom bar, and switches the navigation between a rail
 * inside the area and a drawer over the whole widget. The mode depends on the width, the
 * destinations and the callback, so it is computed again when one of them changes, and
 * rebuildNavigation then replaces the navigation widgets. Each rebuild ends in relayout, which
 * shows or hides the parts that depend on the mode and places the floating button. The save
 * shortcuts are handled apart, with the focus they need.
 */
#include "widgets/responsive_scaffold.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/tab_passes_frames.h"
#include "platform/ui/theme.h"
#include "widgets/capped_top_center.h"
#include "widgets/navigation_drawer.h"
#include "widgets/navigation_rail.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

// Members are initialised in declaration order, and this list relies on it: m_content reads
// m_config and m_area, and m_divider needs m_area as its parent.
ResponsiveScaffold::ResponsiveScaffold(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_column(new QVBoxLayout(this)), m_area(new QWidget(this)),
      m_divider(new QFrame(m_area)), m_content(new CappedTopCenter(m_config.body, m_config.maxContentWidth, m_area))
{
    setObjectName(QStringLiteral("responsiveScaffold"));
    setAutoFillBackground(true);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (m_config.appBar)
        m_column->addWidget(m_config.appBar);
    m_column->addWidget(m_area, 1);
    if (m_config.bottomBar)
        m_column->addWidget(m_config.bottomBar);

    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
    auto* row = new QHBoxLayout(m_area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_divider);
    row->addWidget(m_content, 1);

    // The floating button belongs to no layout; placeFloatingButton sets its geometry by hand over
    // the rest.
    if (m_config.floatingActionButton)
        m_config.floatingActionButton->setParent(this);
    m_railMode = railModeFor(width());
    rebuildNavigation();
    installShortcuts();
}

// A width of 900 gives the rail and 899 the drawer. Without destinations or a callback the rail is
// refused at any width.
bool ResponsiveScaffold::railModeFor(int width) const
{
    return width >= wideLayoutWidth && !m_config.destinations.isEmpty() && m_config.onDestinationSelected;
}

// Takes over the new bar and disposes of the old one; null leaves the page without a bar. The
// deletion is deferred so that a call coming from one of the old bar's own buttons can finish.
void ResponsiveScaffold::setBottomBar(QWidget* bottomBar)
{
    if (m_config.bottomBar == bottomBar)
        return;
    if (m_config.bottomBar) {
        m_column->removeWidget(m_config.bottomBar);
        m_config.bottomBar->deleteLater();
    }
    m_config.bottomBar = bottomBar;
    if (bottomBar)
        m_column->addWidget(bottomBar);
    relayout();
}

void ResponsiveScaffold::setSelectedIndex(int index)
{
    m_config.selectedIndex = index;
    rebuildNavigation();
}

void ResponsiveScaffold::setDestinations(QList<NavigationDestination> destinations, std::function<void(int)> onSelected)
{
    m_config.destinations = std::move(destinations);
    m_config.onDestinationSelected = std::move(onSelected);
    // The mode depends on the list and the callback too, so it can change here with no resize.
    m_railMode = railModeFor(width());
    rebuildNavigation();
}

void ResponsiveScaffold::setOnSave(std::function<void()> onSave)
{
    // Read before the move: the focus is taken when a save action appears, not when one replaces
    // another.
    const bool wasSet = static_cast<bool>(m_config.onSave);
    m_config.onSave = std::move(onSave);
    installShortcuts();
    // A save action given later takes the focus as well, unless something inside has it.
    if (m_config.onSave && !wasSet && isVisible()) {
        m_focusTaken = true;
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !isAncestorOf(focused))
            setFocus(Qt::OtherFocusReason);
    }
}

void ResponsiveScaffold::openDrawer()
{
    if (m_drawer)
        m_drawer->open();
}

void ResponsiveScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool rail = railModeFor(width());
    // Rebuilding waits for the threshold to be crossed: going from 950 to 920 keeps the rail,
    // going on to 880 swaps it for the drawer.
    if (rail != m_railMode) {
        m_railMode = rail;
        rebuildNavigation();
    }
    placeFloatingButton();
}

void ResponsiveScaffold::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shortcuts must work without a prior click: take the focus once, unless a child has it.
    if (m_config.onSave && !m_focusTaken) {
        m_focusTaken = true;
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !isAncestorOf(focused))
            setFocus(Qt::OtherFocusReason);
    }
    placeFloatingButton();
}

void ResponsiveScaffold::rebuildNavigation()
{
    // Both are QPointers, so they become null on deletion and the one that is not rebuilt below
    // reads as absent.
    delete m_rail;
    delete m_drawer;
    if (m_railMode) {
        m_rail = new NavigationRail(m_config.destinations, m_config.selectedIndex, m_config.onDestinationSelected, m_area);
        // Index 0 puts the rail before the divider. The cast holds because the constructor gives
        // the area a QHBoxLayout.
        static_cast<QHBoxLayout*>(m_area->layout())->insertWidget(0, m_rail);
    } else {
        m_drawer = _buildDrawer();
    }
    if (auto* bar = qobject_cast<AppBar*>(m_config.appBar)) {
        if (m_drawer)
            bar->setMenuAction([this] { openDrawer(); });
        else
            bar->setMenuAction({});
    }
    relayout();
}

NavigationDrawer* ResponsiveScaffold::_buildDrawer()
{
    if (m_config.destinations.isEmpty() || !m_config.onDestinationSelected)
        return nullptr;
    return new NavigationDrawer(m_config.destinations, m_config.selectedIndex, m_config.onDestinationSelected, this);
}

void ResponsiveScaffold::relayout()
{
    m_divider->setVisible(m_railMode);
    if (m_config.bottomBar)
        m_config.bottomBar->setVisible(!m_railMode);
    placeFloatingButton();
}

void ResponsiveScaffold::installShortcuts()
{
    // The old shortcuts go first: two enabled ones on the same keys would be ambiguous, and Qt
    // would activate neither.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    if (!m_config.onSave)
        return;
    // The shortcuts answer while the focus is on this widget or inside it, so the page itself must
    // be able to hold the focus.
    setFocusPolicy(Qt::StrongFocus);
    TabPassesFrames::mark(this);
    for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_S),
                                       QKeyCombination(Qt::MetaModifier, Qt::Key_S)}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_config.onSave)
                m_config.onSave();
        });
        m_shortcuts << shortcut;
    }
}

void ResponsiveScaffold::placeFloatingButton()
{
    QWidget* button = m_config.floatingActionButton;
    if (!button)
        return;
    const QSize size = button->sizeHint().expandedTo(QSize(56, 56));
    int bottom = height() - 16;
    // isVisibleTo also holds before the page is shown, when isVisible would be false. In a page of
    // 1000 by 700 with a 64-pixel bar, a 56-pixel button gets x = 928 and y = 564.
    if (m_config.bottomBar && m_config.bottomBar->isVisibleTo(this))
        bottom -= m_config.bottomBar->height();
    button->setGeometry(width() - 16 - size.width(), bottom - size.height(), size.width(), size.height());
    button->show();
    button->raise();
}
