/*
 * Asks for the weekly and total hours in a dialog and returns just the figures that were changed.
 * Texts made from the hours fill the fields, and a LoadedForm then tells typed text from loaded
 * text. suivre() feeds newer hours to the open form through the same text functions.
 */
#include "pages/course/modifier_heures_dialog.h"

#include "pages/course/course_dialog_frame.h"
#include "platform/ui/loaded_form.h"
#include "platform/ui/text_form_field.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

std::optional<int> ModifierHeuresDialog::wholeNumber(const QString& text)
{
    bool ok = false;
    // " 12 " gives 12; an empty text, "3.5" or a number too large for an int gives none.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString ModifierHeuresDialog::texteSemaine(int heuresParSemaine)
{
    // Weekly hours below 1 show as an empty field, and an emptied field is read back as 0 in
    // ask().
    return heuresParSemaine >= 1 ? QString::number(heuresParSemaine) : QString();
}

QString ModifierHeuresDialog::texteTotal(std::optional<int> heuresTotal)
{
    // Unlike the weekly hours, a total of 0 is shown as "0"; an absent total gives the empty
    // field.
    return heuresTotal ? QString::number(*heuresTotal) : QString();
}

QCoro::Task<std::optional<ModifierHeuresDialog::Heures>> ModifierHeuresDialog::ask(QWidget* parent, int heuresParSemaine,
                                                                                   std::optional<int> heuresTotal,
                                                                                   CourseDialogFrame::Ouvert ouvert)
{
    CourseDialogFrame frame(parent, QStringLiteral("modifierHeuresDialog"), QStringLiteral("Modifier les heures"));
    auto* semaine = new TextFormField({.label = QStringLiteral("Heures par semaine")}, frame.dialog());
    semaine->setObjectName(QStringLiteral("heuresSemaine"));
    // A hint for on-screen keyboards: other text can still be typed, hence the check in
    // wholeNumber().
    semaine->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    semaine->setText(texteSemaine(heuresParSemaine));
    auto* total = new TextFormField({.label = QStringLiteral("Heures total (optionnel)")}, frame.dialog());
    total->setObjectName(QStringLiteral("heuresTotal"));
    total->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    total->setText(texteTotal(heuresTotal));
    frame.addContent(semaine);
    frame.addContent(total);
    frame.addButtons();
    frame.saveOnReturn(total->input());
    QPointer<QDialog> dialog = frame.dialog();
    LoadedForm charge;
    // Added in the order of Champ, whose values serve as the indexes into the form.
    charge.add(LoadedForm::of(semaine));
    charge.add(LoadedForm::of(total));
    const std::optional<int> result = co_await frame.openFollowed(semaine->input(), charge, ouvert);
    if (!result)
        co_return std::nullopt;
    Heures heures;
    if (const std::optional<QString> tape = charge.typed(champSemaine))
        heures.parSemaine = wholeNumber(*tape).value_or(0);
    // Two levels of optional: the outer one stays empty when the field was left alone, and is set
    // with nothing inside when the text was cleared or is not a whole number. Typing "40" gives 40
    // inside.
    if (const std::optional<std::optional<QString>> tape = charge.typedOrCleared(champTotal))
        heures.total = *tape ? wholeNumber(**tape) : std::nullopt;
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return heures;
}

void ModifierHeuresDialog::suivre(LoadedForm& charge, int heuresParSemaine, std::optional<int> heuresTotal)
{
    charge.follow(champSemaine, texteSemaine(heuresParSemaine));
    charge.follow(champTotal, texteTotal(heuresTotal));
}
