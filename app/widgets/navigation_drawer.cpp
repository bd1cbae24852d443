/*
 * Lays a navigation panel over the parent widget, with a dimmed area beside it. The drawer starts
 * hidden; open fits it to the parent, raises it and takes the focus, and a click on an entry, a
 * press beside the panel or the back key hides it again. An event filter on the parent keeps the
 * size in step while the drawer is visible.
 */
#include "widgets/navigation_drawer.h"

#include "platform/ui/theme.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int panelWidth = 304;
constexpr int headerHeight = 64;
}

NavigationDrawer::NavigationDrawer(const QList<NavigationDestination>& destinations, int selectedIndex,
                                   std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), m_panel(new QWidget(this)), m_list(new QListWidget(m_panel)),
      m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("navigationDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(12, 0, 12, 12);
    column->addSpacing(headerHeight);
    column->addWidget(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setIconSize(QSize(24, 24));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         "QListWidget::item { min-height: 56px; padding-left: 16px; border-radius: 28px; }"
                                         "QListWidget::item:selected { background: %1; color: %2; }")
                              .arg(Theme::css(Theme::colors().secondaryContainer),
                                   Theme::css(Theme::colors().onSecondaryContainer)));
    for (int position = 0; position < destinations.size(); ++position) {
        const QString label = labelFor(destinations[position], position);
        auto* item = new QListWidgetItem(destinations[position].icon, label, m_list);
        item->setToolTip(label);
    }
    // An index outside the list leaves no entry selected.
    if (selectedIndex >= 0 && selectedIndex < m_list->count())
        m_list->setCurrentRow(selectedIndex);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int position = m_list->row(item);
        // The drawer is hidden before the callback runs, and the position is read before either.
        close();
        if (m_onSelected)
            m_onSelected(position);
    });
    // A child is not told when its parent changes size, so the parent's events are watched.
    if (parent)
        parent->installEventFilter(this);
    // A child hidden explicitly stays hidden when its parent is shown.
    hide();
}

QString NavigationDrawer::labelFor(const NavigationDestination& destination, int position)
{
    if (!destination.label.isEmpty())
        return destination.label;
    // Counts from one: an unnamed entry at position 2 reads "Menu 3".
    return QStringLiteral("Menu %1").arg(position + 1);
}

void NavigationDrawer::open()
{
    // Needed at each opening, since eventFilter ignores resizes while the drawer is hidden.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    // Without the focus, keyPressEvent would not receive Escape or Back.
    setFocus();
}

void NavigationDrawer::close()
{
    // Only hides; unlike QWidget::close, it sends no close event.
    hide();
}

void NavigationDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at 82 of 255, about a third opaque, so the page shows through.
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
    painter.fillRect(m_panel->geometry(), Theme::colors().surfaceContainerLow);
}

void NavigationDrawer::mousePressEvent(QMouseEvent* event)
{
    // Qt also passes on presses that the panel itself ignores, hence the test of the position.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void NavigationDrawer::keyPressEvent(QKeyEvent* event)
{
    // The back action closes an open drawer.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NavigationDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // In a window 280 wide the panel takes all 280 instead of 304.
    m_panel->setGeometry(0, 0, qMin(panelWidth, width()), height());
}

bool NavigationDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
