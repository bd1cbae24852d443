#pragma once

#include "widgets/navigation_destination.h"
#include "widgets/navigation_drawer.h"
#include "widgets/navigation_rail.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class CappedTopCenter;
class QFrame;
class QShortcut;
class QVBoxLayout;

// The frame of the application's full pages: app bar, a capped body at the top centre, and
// either a navigation rail (wide windows, with destinations and a callback) or a side drawer
// and the bottom element. A save action, when given, answers Ctrl+S and Meta+S.
class ResponsiveScaffold : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideLayoutWidth = 900;

    struct Config {
        QWidget* appBar = nullptr;
        QWidget* body = nullptr;
        QWidget* bottomBar = nullptr;
        QWidget* floatingActionButton = nullptr;
        qreal maxContentWidth = 0;
        QList<NavigationDestination> destinations;
        int selectedIndex = 0;
        std::function<void(int)> onDestinationSelected;
        std::function<void()> onSave;
    };

    explicit ResponsiveScaffold(Config config, QWidget* parent = nullptr);

    // A page rebuilds these as its state changes.
    void setBottomBar(QWidget* bottomBar);
    void setSelectedIndex(int index);
    void setDestinations(QList<NavigationDestination> destinations, std::function<void(int)> onSelected);
    void setOnSave(std::function<void()> onSave);

    bool isRailMode() const { return m_railMode; }
    NavigationRail* rail() const { return m_rail; }
    NavigationDrawer* drawer() const { return m_drawer; }
    QWidget* bottomBar() const { return m_config.bottomBar; }
    CappedTopCenter* content() const { return m_content; }
    void openDrawer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool railModeFor(int width) const;
    void relayout();
    void rebuildNavigation();
    NavigationDrawer* _buildDrawer();
    void installShortcuts();
    void placeFloatingButton();

    Config m_config;
    bool m_railMode = false;
    bool m_focusTaken = false;
    QVBoxLayout* m_column;
    QWidget* m_area;
    QFrame* m_divider;
    CappedTopCenter* m_content;
    QPointer<NavigationRail> m_rail;
    QPointer<NavigationDrawer> m_drawer;
    QList<QShortcut*> m_shortcuts;
};
