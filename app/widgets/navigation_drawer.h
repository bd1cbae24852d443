#pragma once

#include "widgets/navigation_destination.h"

#include <QList>
#include <QWidget>

#include <functional>

class QListWidget;

// The narrow layout's side drawer over a scrim: an empty header, then one entry per
// destination. Picking an entry closes the drawer first, then reports the position.
class NavigationDrawer : public QWidget {
    Q_OBJECT

public:
    NavigationDrawer(const QList<NavigationDestination>& destinations, int selectedIndex,
                     std::function<void(int)> onSelected, QWidget* parent);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    QListWidget* list() const { return m_list; }

    // The entry's title: the label, or "Menu " and its position counted from 1.
    static QString labelFor(const NavigationDestination& destination, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel;
    QListWidget* m_list;
    std::function<void(int)> m_onSelected;
};
