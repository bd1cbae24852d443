#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Marks by student key, in the order they were given; a missing mark is std::nullopt.
using Cotes = QList<QPair<QString, std::optional<double>>>;

// An evaluation with its marks.
struct EvaluationItem {
    QString typeNom;
    QString date;
    double maximum = 20;
    QString matiere;
    Cotes cotes;
    std::optional<QString> periodeUuid;
    std::optional<QString> uuid;
};
