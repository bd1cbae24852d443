#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QPlainTextEdit;
class TextFormField;

// "Ajouter un paiement": the amount (at most what remains, when the fee has a cost), the date
// and an optional observation. Only a valid entry closes it with "Enregistrer".
class PaiementDialog : public QDialog {
    Q_OBJECT

public:
    struct Saisie {
        double montant = 0;
        std::optional<QString> date;  // dd/MM/yyyy, none when left blank
        std::optional<QString> observation;
    };

    PaiementDialog(const QString& nomFrais, std::optional<qint64> resteCents, const QString& devise,
                   QWidget* parent = nullptr);

    static QCoro::Task<std::optional<Saisie>> demander(QWidget* parent, QString nomFrais,
                                                       std::optional<qint64> resteCents, QString devise);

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
    Saisie m_saisie;
};
