#pragma once

#include <QScrollArea>

#include <functional>

// The schools home when the user has no school yet: create one or join one.
class EmptySchoolsView : public QScrollArea {
    Q_OBJECT

public:
    EmptySchoolsView(std::function<void()> nouvelleEcole, std::function<void()> rejoindre, QWidget* parent = nullptr);
};
