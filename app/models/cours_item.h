#pragma once

#include <QString>

#include <optional>

// A course of a class in a school year, in a room.
struct CoursItem {
    QString nom;
    QString nomProfesseur;
    int nombreHeureSemaine = 0;
    std::optional<int> nombreHeureTotal;
    std::optional<QString> ccUuid;
    std::optional<QString> coursUuid;
    std::optional<QString> classeUuid;
    std::optional<QString> anneeUuid;
    std::optional<QString> ecoleUuid;
    std::optional<QString> salleUuid;

    // The name's first two characters upper-cased (the whole name when shorter).
    QString code() const;
};
