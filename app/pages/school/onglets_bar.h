#pragma once

#include <QTabBar>

// The school page's bottom tab bar: each tab, stretched to its share of the width, shows its
// icon right beside its label, the pair centred.
class OngletsBar : public QTabBar {
    Q_OBJECT

public:
    explicit OngletsBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
