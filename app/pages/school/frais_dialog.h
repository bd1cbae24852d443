#pragma once

#include "pages/school/nouveau_frais_result.h"
#include "platform/ui/loaded_form.h"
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
    static const QString kDeviseDUnNiveauSuperieur;

    // What became of a write. A failure is said by the write itself; a currency the fee takes
    // from a level above cannot be cleared at this one, and the dialog says so.
    enum class Issue { ecrit, echoue, deviseDUnNiveauSuperieur };
    // Writes the answer.
    using Enregistrement = std::function<QCoro::Task<Issue>(NouveauFraisResult)>;

    TextFormField* nomField() const { return m_nomController; }
    TextFormField* coutField() const { return m_coutController; }
    TextFormField* sigleField() const { return m_sigleController; }
    const std::optional<NouveauFraisResult>& answer() const { return m_answer; }

    // An optional sign and digits; nothing for any other text.
    static std::optional<qint64> coutEntier(const QString& texte);

    void _enregistrer();

    // The fee as the store holds it now: a field the user left alone shows it, and a save then
    // keeps it; a field typed over keeps its text.
    void suivre(const QString& nom, std::optional<qint64> cout, const std::optional<QString>& sigle);
    // The cost as the dialog writes it, none shown empty.
    static QString texteCout(std::optional<qint64> cout);

    // Opens the dialog and answers what it closed with: with a write, only what was written.
    static QCoro::Task<std::optional<NouveauFraisResult>> ask(FraisDialog* dialog, Enregistrement enregistrement = {});

protected:
    FraisDialog(const QString& titre, const QString& nom, const QString& cout, const QString& sigle, QWidget* parent);

private:
    void refuserDeviseDUnNiveauSuperieur();

    TextFormField* m_nomController;
    TextFormField* m_coutController;
    TextFormField* m_sigleController;
    enum Champ { champNom, champCout, champSigle };
    // What the fields opened with, or the store's since then.
    LoadedForm m_charge;
    std::optional<NouveauFraisResult> m_answer;
    Enregistrement m_enregistrement;
};
