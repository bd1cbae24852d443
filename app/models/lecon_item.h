#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A lesson of a course; at most five media paths.
struct LeconItem {
    QString titre;
    QString resume;
    QString contennu;
    QString date;  // as shown, dd/MM/yyyy
    int numero = 1;
    QStringList medias;
    std::optional<QString> periodeUuid;
    std::optional<QString> uuid;
};
