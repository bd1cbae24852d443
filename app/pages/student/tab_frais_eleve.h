#pragma once

#include "models/eleve_item.h"
#include "pages/student/frais_calcul.h"
#include "pages/student/recu_paiement_pdf.h"
#include "sqlite/sql_row.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class FraisEleveCard;
class QScrollArea;
class QVBoxLayout;
class ReductionsDialog;
class ResumeDeviseRow;

// The record's payments section: the fees of the student's class for the year with what was
// paid and reduced, summed by currency; payments, reductions and the receipts start here. A
// role that does not receive the school's payments (nor its reductions) sees the costs alone,
// with a line saying who keeps the payments, and no entry: it would take a payment or grant a
// reduction blind to those already made.
class TabFraisEleve : public QWidget {
    Q_OBJECT

public:
    using OuvreurApercu = std::function<QCoro::Task<void>(QWidget* parent, RecuPaiementPdf::Entree recu)>;

    explicit TabFraisEleve(EleveItem eleve, bool paiementsConnus = true, QWidget* parent = nullptr);

    static const QString kPaiementsAilleursText;

    void setEleve(const EleveItem& eleve) { m_eleve = eleve; }

    QCoro::Task<void> _charger();
    QCoro::Task<void> _ajouterPaiement(SqlRow frais, std::optional<qint64> resteCents, QString devise);
    QCoro::Task<void> _ouvrirReductions(SqlRow frais, QString devise);
    QCoro::Task<bool> _saisirReduction(SqlRow frais, QString devise, std::optional<SqlRow> reduction = {});
    QCoro::Task<std::optional<QString>> _ajouterRaisonReduction();
    QCoro::Task<void> _ouvrirApercuRecu(SqlRow frais, SqlRow paiement, QString devise);
    // Pull-to-refresh: the whole section shows its progress indicator until the rows are back.
    QCoro::Task<void> _rafraichir();

    // Who shows the receipt preview (the ticket's print preview unless replaced); tests watch it.
    static void setOuvreurApercu(OuvreurApercu ouvreur);

    bool isLoading() const { return m_chargement; }
    bool paiementsConnus() const { return m_paiementsConnus; }
    const SqlRows& frais() const { return m_frais; }
    const SqlRows& raisons() const { return m_raisons; }
    const FraisCalcul::Groupes& paiementsParFrais() const { return m_paiementsParFrais; }
    const FraisCalcul::Groupes& reductionsParFrais() const { return m_reductionsParFrais; }
    QList<FraisEleveCard*> cards() const;
    QList<ResumeDeviseRow*> resume() const;
    // The centred text shown in place of the list, if any.
    QString messageText() const;
    // The line saying who keeps the payments, when they are not known here.
    QString paiementsAilleursText() const;

Q_SIGNALS:
    // A load has put the store's rows in place: the open reduction dialogs follow them.
    void lignesLues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void setLoading();
    QWidget* buildContent();
    QCoro::Task<void> _supprimerDepuisListe(QPointer<ReductionsDialog> dialog, SqlRow reduction);
    // The reduction of this uuid among those last read; none when it is gone.
    std::optional<SqlRow> reductionLue(const QString& uuid) const;
    QCoro::Task<void> _afficherApercuRecu(RecuPaiementPdf::Entree recu);
    bool hasKeys() const;

    EleveItem m_eleve;
    bool m_paiementsConnus;
    bool m_chargement = true;
    SqlRows m_frais;
    FraisCalcul::Groupes m_paiementsParFrais;
    FraisCalcul::Groupes m_reductionsParFrais;
    SqlRows m_raisons;
    quint64 m_ticket = 0;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    int m_pullStart = -1;
};
