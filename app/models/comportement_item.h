#pragma once

#include <QString>

// A conduct report of the parent view.
struct ComportementItem {
    QString date;
    QString description;
    QString gravite;
    QString auteur = QStringLiteral("École");
};
