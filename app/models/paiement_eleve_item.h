#pragma once

#include <QString>

// A payment row of the parent view.
struct PaiementEleveItem {
    QString libelle;
    double montant = 0;
    QString devise = QStringLiteral("USD");
    QString date;
    QString statut;
};
