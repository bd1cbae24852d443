#include "pages/course/modifier_enseignant_dialog.h"

#include "pages/course/course_dialog_frame.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/text_form_field.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

QCoro::Task<std::optional<QString>> ModifierEnseignantDialog::ask(QWidget* parent, QString enseignant)
{
    CourseDialogFrame frame(parent, QStringLiteral("modifierEnseignantDialog"), QStringLiteral("Modifier l'enseignant"));
    auto* field = new TextFormField({.label = QStringLiteral("Nom de l'enseignant")}, frame.dialog());
    field->setObjectName(QStringLiteral("nomEnseignant"));
    field->setText(enseignant);
    frame.addContent(field);
    frame.addButtons();
    QPointer<QDialog> dialog = frame.dialog();
    dialog->open();
    field->input()->setFocus();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return std::nullopt;
    const QString name = field->text().trimmed();
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return name;
}
