#pragma once

#include "models/point_retranche_item.h"

#include <QList>
#include <QWidget>

class PlainLabel;
class TabList;

// The points deducted from the child: their total, then one line each.
class TabPointsRetranche : public QWidget {
    Q_OBJECT

public:
    explicit TabPointsRetranche(QList<PointRetrancheItem> points, QWidget* parent = nullptr);

    // "-" and the points, " pt", and "s" above one point.
    static QString _pointsTexte(double points);

    const QList<PointRetrancheItem>& points() const { return m_points; }
    PlainLabel* total() const { return m_total; }
    TabList* list() const { return m_list; }

private:
    QWidget* _buildTotal();

    QList<PointRetrancheItem> m_points;
    PlainLabel* m_total = nullptr;
    TabList* m_list = nullptr;
};
