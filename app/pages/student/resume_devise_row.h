#pragma once

#include "pages/student/frais_calcul.h"

#include <QWidget>

// One currency's line of the payments summary: the currency tag, then the total of the costs,
// the reductions, what was paid and what is left, wrapping when the line is narrow. Where the
// payments are not known (the role does not receive them), the total of the costs alone.
class ResumeDeviseRow : public QWidget {
    Q_OBJECT

public:
    ResumeDeviseRow(const QString& devise, const FraisCalcul::Totaux& totaux, bool paiementsConnus = true,
                    QWidget* parent = nullptr);

    // The shown value of a figure ("Total frais", "Réduction", "Payé", "Reste").
    QString valeur(const QString& label) const;
    QColor couleur(const QString& label) const;
};
