#pragma once

#include "pages/school/onglet_config.h"

#include <QList>
#include <QTabBar>

// The school page's bottom tab bar: each tab, stretched to its share of the width, shows its
// icon right beside its label, the pair centred; the current tab is marked by a line along its
// top, and wears the focus ring while the bar holds the keyboard.
class OngletsBar : public QTabBar {
    Q_OBJECT

public:
    explicit OngletsBar(const QList<OngletConfig>& onglets, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
