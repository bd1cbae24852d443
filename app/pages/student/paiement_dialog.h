#pragma once

#include "platform/ui/saving_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPlainTextEdit;
class TextFormField;

// "Ajouter un paiement": the amount (at most what remains, when the fee has a cost), the date
// and an optional observation. Only a valid entry that was saved closes it with "Enregistrer":
// when the save fails the dialog stays, with what was typed.
class PaiementDialog : public SavingDialog {
    Q_OBJECT

public:
    struct Saisie {
        double montant = 0;
        std::optional<QString> date;  // dd/MM/yyyy, none when left blank
        std::optional<QString> observation;
    };

    // Saves an entry (and says why when it cannot); whether it was saved.
    using Enregistrement = std::function<QCoro::Task<bool>(Saisie)>;

    PaiementDialog(const QString& nomFrais, std::optional<qint64> resteCents, const QString& devise,
                   Enregistrement enregistrement, QWidget* parent = nullptr);

    // The entry saved; none when the dialog was cancelled.
    static QCoro::Task<std::optional<Saisie>> demander(QWidget* parent, QString nomFrais,
                                                       std::optional<qint64> resteCents, QString devise,
                                                       Enregistrement enregistrement);

    TextFormField* montantField() const { return m_montant; }
    TextFormField* dateField() const { return m_date; }
    QPlainTextEdit* observationEdit() const { return m_observation; }
    QString resteText() const { return m_resteText; }

    // The typed day as dd/MM/yyyy; none when blank or not a real day.
    static std::optional<QString> dateSaisie(const QString& typed);

private:
    void enregistrer();
    void choisirDate();

    std::optional<qint64> m_resteCents;
    QString m_devise;
    QString m_resteText;
    TextFormField* m_montant;
    TextFormField* m_date;
    QPlainTextEdit* m_observation;
    Enregistrement m_enregistrement;
    Saisie m_saisie;
};
