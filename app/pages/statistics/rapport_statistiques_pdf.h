#pragma once

#include "platform/core/page_format.h"
#include "platform/core/pdf_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// The statistics report: A3 landscape pages tabulating the finished pupil statistics (one
// section a school year, trimester and level) and then the finished staff statistics (one
// section a school year and trimester) of the schools the list shows.
//
// A school summary is the sheet's columns with "_statistiques" and "_statistiques_personnel",
// each a list of rows (a QVariantList of maps, or SqlRows).
class RapportStatistiquesPdf {
public:
    // The list page's current choice, named in every page header.
    struct Filtres {
        QString recherche;
        std::optional<QString> province;
        std::optional<QString> provinceEducationnelle;
        std::optional<QString> sousProvince;
        std::optional<QString> typeEcole;
        std::optional<QString> annee;
        std::optional<QString> trimestre;
    };

    static PageFormat formatRapport();
    static QString nomFichier() { return QStringLiteral("rapport-statistiques-ecole.pdf"); }

    // "École : " and the search, then the chosen zones, type, year and trimester, " > " between.
    static QString descriptionFiltres(const Filtres& filtres);
    // A class label without its "année" word: "3 ans (1 ère année)" becomes "3 ans (1 ère)".
    static QString libelleCourt(const QString& libelle);

    static PdfDocument document(const QList<QVariantMap>& resumes, const Filtres& filtres);
    static QCoro::Task<QByteArray> generer(QList<QVariantMap> resumes, Filtres filtres);

    // The report's dialog over 95 % of the window, until the user closes it.
    static QCoro::Task<> ouvrirApercu(QWidget* parent, QList<QVariantMap> resumes, Filtres filtres);
};
