#pragma once

#include "platform/ui/bottom_sheet.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class BusyButton;
class PlainLabel;
class QPlainTextEdit;
class QPushButton;
class TextFormField;

// The form of a parent's message to the school, rising from the bottom of the window over a
// scrim; "Annuler" closes it, and so do a tap outside and Escape once the user agrees to drop
// what is typed.
class MessageEcoleSheet : public BottomSheet {
    Q_OBJECT

public:
    MessageEcoleSheet(const QString& nomComplet, QWidget* window);

    void open();
    // Closes and goes; the typed texts go with it.
    void fermer();
    // What closing would lose, as it follows "Les modifications "; none while nothing is typed.
    std::optional<QString> saisieEnCours() const;

    // Shows each field's message; answers whether both hold text.
    bool validate();
    QString objet() const;
    QString message() const;
    // While a message is being written the send button is disabled, so one press writes one
    // message.
    void setEnvoiEnCours(bool enCours);
    bool isEnvoiEnCours() const { return m_envoiEnCours; }
    void setErreur(const std::optional<QString>& erreur);

    TextFormField* objetField() const { return m_objet; }
    QPlainTextEdit* messageEdit() const { return m_message; }
    PlainLabel* messageErreur() const { return m_messageErreur; }
    PlainLabel* erreurEnvoi() const { return m_erreurEnvoi; }
    BusyButton* envoyerButton() const { return m_envoyer; }
    QPushButton* annulerButton() const { return m_annuler; }

Q_SIGNALS:
    void envoyer();
    void closed();

protected:
    int wantedHeight(int width) const override;
    void dismiss() override;

private:
    QCoro::Task<void> fermerApresAccord();
    void setMessageErreur(const std::optional<QString>& erreur);

    TextFormField* m_objet;
    QPlainTextEdit* m_message;
    PlainLabel* m_messageErreur;
    PlainLabel* m_erreurEnvoi;
    QPushButton* m_annuler;
    BusyButton* m_envoyer;
    bool m_envoiEnCours = false;
    bool m_ferme = false;
    bool m_questionPosee = false;
};
