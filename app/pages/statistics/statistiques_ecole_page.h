#pragma once

#include <QWidget>

// The statistics exchanged with the server for the user's schools.
class StatistiquesEcolePage : public QWidget {
    Q_OBJECT

public:
    explicit StatistiquesEcolePage(QWidget* parent = nullptr);
};
