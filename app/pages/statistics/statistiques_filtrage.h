#pragma once

#include "pages/statistics/resume_ecole.h"
#include "pages/statistics/statistiques_selection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The statistics list's rules in memory: summaries, the period key,
// the search normalisation and the filtering. Nothing here reads the store.
class StatistiquesFiltrage {
public:
    static ResumeEcole _composerResumeEcole(const SqlRow& fiche, const SqlRows& statistiques,
                                            const SqlRows& statistiquesPersonnel);
    static QList<ResumeEcole> _filtrerStatistiques(const QList<ResumeEcole>& resumes,
                                                   const StatistiquesSelection& selection);
    static SqlRows _filtrerParPeriode(const SqlRows& rows, const StatistiquesSelection& selection);
    static bool _correspondPeriode(const SqlRow& row, const StatistiquesSelection& selection);
    // Lower case, and only the listed French accents taken off.
    static QString _normaliserRecherche(const QString& text);
    // Year, U+0000, trimester.
    static QString _clePeriodeStatistique(const SqlRow& row);
    static std::optional<SqlRow> _trouverStatistiquePersonnel(const SqlRow& statistique, const SqlRows& personnel);

    // Sorted by character code.
    static QStringList provincesTriees();
    static QStringList provincesEducationnellesTriees(const std::optional<QString>& province);
    static QStringList sousProvincesTriees(const std::optional<QString>& province,
                                           const std::optional<QString>& provinceEducationnelle);

    // A value's text form: "" when missing; a real number always keeps its decimal part.
    static QString texteValeur(const QVariant& value);
    // The whole part of a number, else the text read as a whole number; 0 otherwise.
    static qint64 nombreValeur(const QVariant& value);
};
