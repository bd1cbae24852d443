#pragma once

#include "pages/school/nouveau_frais_result.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class TextFormField;

// The content both fee dialogs share: the name, the cost and the currency code, "Annuler" and
// "Enregistrer". A cost that is not a whole number is refused with a message, keeping what was
// typed, rather than being dropped.
class FraisDialog : public QDialog {
    Q_OBJECT

public:
    static const QString kCoutInvalide;

    TextFormField* nomField() const { return m_nomController; }
    TextFormField* coutField() const { return m_coutController; }
    TextFormField* sigleField() const { return m_sigleController; }
    const std::optional<NouveauFraisResult>& answer() const { return m_answer; }

    // An optional sign and digits; nothing for any other text.
    static std::optional<qint64> coutEntier(const QString& texte);

    void _enregistrer();

    // Opens the dialog and answers what it closed with.
    static QCoro::Task<std::optional<NouveauFraisResult>> ask(FraisDialog* dialog);

protected:
    FraisDialog(const QString& titre, const QString& nom, const QString& cout, const QString& sigle, QWidget* parent);

private:
    TextFormField* m_nomController;
    TextFormField* m_coutController;
    TextFormField* m_sigleController;
    std::optional<NouveauFraisResult> m_answer;
};
