#pragma once

#include <functional>

#include "pages/statistics/resume_ecole.h"
#include "pages/statistics/statistiques_selection.h"
#include "platform/core/page_format.h"
#include "platform/core/pdf_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// The statistics report: A3 landscape pages tabulating the finished pupil statistics (one
// section a school year, trimester and level) and then the finished staff statistics (one
// section a school year and trimester) of the schools the list shows, under the list's current
// choice, which every page header names.
class RapportStatistiquesPdf {
public:
    static PageFormat formatRapport();
    static QString nomFichier() { return QStringLiteral("rapport-statistiques-ecole.pdf"); }

    // "École : " and the search, then the chosen zones, type, year and trimester, " > " between.
    static QString descriptionFiltres(const StatistiquesSelection& selection);
    // A class label without its "année" word: "3 ans (1 ère année)" becomes "3 ans (1 ère)".
    static QString libelleCourt(const QString& libelle);

    static PdfDocument document(const QList<ResumeEcole>& resumes, const StatistiquesSelection& selection);
    static QCoro::Task<QByteArray> generer(QList<ResumeEcole> resumes, StatistiquesSelection selection);

    // The report's dialog over 95 % of the window, until the user closes it. Throws when the
    // print preview's library cannot be loaded.
    static QCoro::Task<> ouvrirApercu(QWidget* parent, QList<ResumeEcole> resumes, StatistiquesSelection selection);

    // Tests stand in for the preview dialog; an empty one restores it.
    using Apercu = std::function<QCoro::Task<>(QWidget* parent)>;
    static void setApercu(Apercu apercu);
};
