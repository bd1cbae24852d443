#pragma once

#include "platform/ui/saving_dialog.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;

// "Nouvelle salle": asks for a room number and writes it trimmed; closes without writing when it
// is blank or the dialog is cancelled. It closes only once the room is written, and keeps the
// number typed when it could not be.
class AjoutSalleDialog : public SavingDialog {
    Q_OBJECT

public:
    // Writes the room of that number and answers its uuid; none when it could not (it says why).
    using Enregistrement = std::function<QCoro::Task<std::optional<QString>>(QString numero)>;

    explicit AjoutSalleDialog(Enregistrement enregistrement, QWidget* parent = nullptr);

    // The uuid of the room written, or nothing.
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, Enregistrement enregistrement);

    QLineEdit* numeroField() const { return m_numeroController; }
    std::optional<QString> answer() const { return m_answer; }
    void _valider();

private:
    QLineEdit* m_numeroController;
    std::optional<QString> m_answer;
    Enregistrement m_enregistrement;
};
