#pragma once

#include "pages/school/nouveau_frais_result.h"
#include "platform/ui/saving_dialog.h"

#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class TextFormField;

// The content both fee dialogs share: the name, the cost and the currency code, "Annuler" and
// "Enregistrer" (Enter in the last field does the same). A cost that is not a whole number is
// refused with a message, keeping what was typed, rather than being dropped. Given a write, the
// dialog closes only once it is written, and keeps what was typed when it could not be.
class FraisDialog : public SavingDialog {
    Q_OBJECT

public:
    static const QString kCoutInvalide;

    // Writes the answer (and says why when it cannot); whether it was written.
    using Enregistrement = std::function<QCoro::Task<bool>(NouveauFraisResult)>;

    TextFormField* nomField() const { return m_nomController; }
    TextFormField* coutField() const { return m_coutController; }
    TextFormField* sigleField() const { return m_sigleController; }
    const std::optional<NouveauFraisResult>& answer() const { return m_answer; }

    // An optional sign and digits; nothing for any other text.
    static std::optional<qint64> coutEntier(const QString& texte);

    void _enregistrer();

    // Opens the dialog and answers what it closed with: with a write, only what was written.
    static QCoro::Task<std::optional<NouveauFraisResult>> ask(FraisDialog* dialog, Enregistrement enregistrement = {});

protected:
    FraisDialog(const QString& titre, const QString& nom, const QString& cout, const QString& sigle, QWidget* parent);

private:
    TextFormField* m_nomController;
    TextFormField* m_coutController;
    TextFormField* m_sigleController;
    // The texts the fields opened with.
    QStringList m_textesInitiaux;
    std::optional<NouveauFraisResult> m_answer;
    Enregistrement m_enregistrement;
};
