#pragma once

#include "platform/ui/loaded_form.h"
#include "platform/ui/saving_dialog.h"
#include "sqlite/sql_row.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PlainLabel;
class QComboBox;
class TextFormField;

// The entry of one reduction: its reason, picked from the school's list (which "Ajouter une
// raison" can extend on the way), and its amount. Changing one writes only what the user
// changed; while open, what the user left alone follows the store.
class ReductionDialog : public SavingDialog {
    Q_OBJECT

public:
    struct Config {
        QString nomFrais;
        QString devise;
        SqlRows raisons;
        std::optional<QString> raisonChoisie;
        QString montant;
        bool nouvelle = true;
        // Asks for a new reason; answers its uuid, or nothing.
        std::function<QCoro::Task<std::optional<QString>>()> ajouterRaison;
        // The school's reasons as last loaded.
        std::function<SqlRows()> raisonsActuelles;
        // Writes the reduction: a new one with both, a change with what the user changed
        // (nothing given writes nothing). False when the reduction is gone; a failure keeps the
        // dialog open.
        std::function<QCoro::Task<bool>(std::optional<QString> raisonUuid, std::optional<double> montant)> enregistrer;
    };

    static const QString kSupprimee;

    explicit ReductionDialog(Config config, QWidget* parent = nullptr);

    // True when a reduction was written (or a change with nothing changed was saved).
    static QCoro::Task<bool> demander(QWidget* parent, Config config);
    static QCoro::Task<bool> demander(ReductionDialog* created);

    QComboBox* raisonCombo() const { return m_raison; }
    TextFormField* montantField() const { return m_montant; }
    std::optional<QString> raisonError() const { return m_raisonError; }
    std::optional<QString> raisonChoisie() const { return m_choisie; }

    // The notice shown once the reduction is gone, if it is.
    std::optional<QString> supprimeeText() const;

    QCoro::Task<void> _ajouterRaison();
    void _enregistrer();

    // The school's reasons as the store holds them now; the choice stays.
    void suivreRaisons(SqlRows raisons);
    // The reduction as the store holds it now: the reason and the amount the user left alone
    // show it. None: it was deleted, and nothing can be saved any more.
    void suivreReduction(const std::optional<SqlRow>& reduction);

private:
    enum Champ { champRaison, champMontant };

    void remplirRaisons();
    void choisir(std::optional<QString> uuid);
    void setRaisonError(std::optional<QString> error);
    void signalerSupprimee();

    Config m_config;
    SqlRows m_choix;
    std::optional<QString> m_choisie;
    std::optional<QString> m_raisonError;
    QComboBox* m_raison;
    PlainLabel* m_raisonErrorLabel;
    TextFormField* m_montant;
    PlainLabel* m_supprimeeLabel;
    // What the reduction held, field by field, or the store's since then.
    LoadedForm m_charge;
};
