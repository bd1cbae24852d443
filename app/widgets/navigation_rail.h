/*
 * Declares a column of destination buttons whose selection is given once, at construction, with no
 * setter to change it.
 */
#pragma once

#include "widgets/navigation_destination.h"

#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

// The wide layout's column of destinations, each label shown under its icon.
class NavigationRail : public QWidget {
    Q_OBJECT

public:
    NavigationRail(const QList<NavigationDestination>& destinations, int selectedIndex,
                   std::function<void(int)> onSelected, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    QList<QToolButton*> entries() const { return m_entries; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitWidestLabel();

    // Child widgets of the rail in destination order, so an index here is the position the
    // callback receives.
    QList<QToolButton*> m_entries;
    int m_selected;
};
