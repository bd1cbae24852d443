/*
 * Asks for the teacher's name in a dialog and returns the answer from a coroutine. The field is
 * filled before a LoadedForm takes it, so the answer can tell typed text from loaded text. While
 * the dialog is open, suivre() passes newer stored names to the same form.
 */
#include "pages/course/modifier_enseignant_dialog.h"

#include "pages/course/course_dialog_frame.h"
#include "platform/ui/loaded_form.h"
#include "platform/ui/text_form_field.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

QCoro::Task<std::optional<ModifierEnseignantDialog::Reponse>> ModifierEnseignantDialog::ask(QWidget* parent,
                                                                                            QString enseignant,
                                                                                            CourseDialogFrame::Ouvert ouvert)
{
    CourseDialogFrame frame(parent, QStringLiteral("modifierEnseignantDialog"), QStringLiteral("Modifier l'enseignant"));
    auto* field = new TextFormField({.label = QStringLiteral("Nom de l'enseignant")}, frame.dialog());
    field->setObjectName(QStringLiteral("nomEnseignant"));
    field->setText(enseignant);
    frame.addContent(field);
    frame.addButtons();
    frame.saveOnReturn(field->input());
    QPointer<QDialog> dialog = frame.dialog();
    LoadedForm charge;
    charge.add(LoadedForm::of(field));
    const std::optional<int> result = co_await frame.openFollowed(field->input(), charge, ouvert);
    // Without a result the function leaves before it touches the field or the dialog.
    if (!result)
        co_return std::nullopt;
    // Read before deleteLater(), because the field belongs to the dialog.
    const Reponse reponse{charge.typed(0)};
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return reponse;
}

void ModifierEnseignantDialog::suivre(LoadedForm& charge, const QString& enseignant)
{
    // Index 0 is the field's place in the add() call of ask().
    charge.follow(0, enseignant);
}
