#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One period of the list common to every school and course.
struct Periode {
    QString uuid;
    QString nom;
};
using Periodes = QList<Periode>;

// A period's name from its uuid; none for no uuid or an unknown one.
using PeriodeNom = std::function<std::optional<QString>(const std::optional<QString>&)>;
