#pragma once

#include <QWidget>

// The frame shared by the statistics entry pages. A page that saved something says so with
// enregistre() just before it closes; the opener then reloads its list.
class StatistiquesEtapesPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

Q_SIGNALS:
    void enregistre();
};
