#pragma once

#include "models/eleve_item.h"
#include "platform/core/page_format.h"
#include "platform/core/pdf_document.h"
#include "platform/ui/print_preview.h"
#include "sqlite/sql_row.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// The receipt of one payment: a one-page ticket for an 80 mm receipt printer, with the school,
// the receipt's number and date, the student, the fee and what remains to pay on it.
class RecuPaiementPdf {
public:
    // Every input of a ticket: the school may be unknown; the reductions and payments are all
    // those of the fee, as the fees section last loaded them.
    struct Entree {
        QString anneeLabel;
        std::optional<SqlRow> ecole;
        EleveItem eleve;
        SqlRow frais;
        SqlRow paiement;
        QString monnaie;
        SqlRows reductions;
        SqlRows paiements;
    };

    // 80 x 210 mm with 4 mm margins.
    static PageFormat formatRecu();

    static QCoro::Task<QByteArray> generer(QString anneeLabel, std::optional<SqlRow> ecole, EleveItem eleve,
                                           SqlRow frais, SqlRow paiement, QString monnaie, SqlRows reductions,
                                           SqlRows paiements);
    static PdfDocument document(const Entree& entree);

    // "recu-" + the payment's uuid + ".pdf", "paiement" standing for a missing uuid.
    static QString nomFichier(const SqlRow& paiement);
    // The label of the student's school year among every year (newest first); empty when none
    // matches or the matching one has no label.
    static QString libelleAnnee(const SqlRows& annees, const std::optional<QString>& anneeUuid);

    // What the preview calls for the document: always the ticket, whatever format it asks for.
    static PrintPreview::DocumentBuilder constructeur(Entree entree);
    // The preview dialog of the ticket ("Aperçu du reçu"), until the user closes it.
    static QCoro::Task<> ouvrirApercu(QWidget* parent, Entree entree);
};
