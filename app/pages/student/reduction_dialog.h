#pragma once

#include "database/sql_row.h"
#include "platform/ui/saving_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PlainLabel;
class QComboBox;
class TextFormField;

// The entry of one reduction: its reason, picked from the school's list (which "Ajouter une
// raison" can extend on the way), and its amount.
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
        // Writes the reduction; a failure keeps the dialog open.
        std::function<QCoro::Task<void>(QString raisonUuid, double montant)> enregistrer;
    };

    explicit ReductionDialog(Config config, QWidget* parent = nullptr);

    // True when a reduction was written.
    static QCoro::Task<bool> demander(QWidget* parent, Config config);

    QComboBox* raisonCombo() const { return m_raison; }
    TextFormField* montantField() const { return m_montant; }
    std::optional<QString> raisonError() const { return m_raisonError; }
    std::optional<QString> raisonChoisie() const { return m_choisie; }

    QCoro::Task<void> _ajouterRaison();
    void _enregistrer();

private:
    void remplirRaisons();
    void setRaisonError(std::optional<QString> error);

    Config m_config;
    SqlRows m_choix;
    std::optional<QString> m_choisie;
    std::optional<QString> m_raisonError;
    QComboBox* m_raison;
    PlainLabel* m_raisonErrorLabel;
    TextFormField* m_montant;
};
