/*
 * Opens a window-modal dialog holding one text field and suspends the coroutine until it closes,
 * so the caller awaits the name without blocking the event loop.
 */
#include "pages/course/ajout_type_evaluation_dialog.h"

#include "pages/course/course_dialog_frame.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/text_form_field.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

QCoro::Task<std::optional<QString>> AjoutTypeEvaluationDialog::ask(QWidget* parent)
{
    CourseDialogFrame frame(parent, QStringLiteral("ajoutTypeEvaluationDialog"),
                            QStringLiteral("Nouveau type d'évaluation"));
    auto* field = new TextFormField({.label = QStringLiteral("Nom du type")}, frame.dialog());
    field->setObjectName(QStringLiteral("nomType"));
    frame.addContent(field);
    frame.addButtons(false);
    QDialog* dialog = frame.dialog();
    // The button and the Return key share this check: "   " trims to nothing and leaves the dialog
    // open, while " Examen " is accepted.
    const auto enregistrer = [dialog, field] {
        if (!field->text().trimmed().isEmpty())
            dialog->accept();
    };
    QObject::connect(frame.saveButton(), &QPushButton::clicked, dialog, enregistrer);
    QObject::connect(field->input(), &QLineEdit::returnPressed, dialog, enregistrer);
    QPointer<QDialog> guard = dialog;
    dialog->open();
    field->input()->setFocus();
    const std::optional<int> result = co_await dialogFinished(guard.data());
    // Without a result the coroutine ends here, before it touches the field or the guarded dialog.
    if (!result)
        co_return std::nullopt;
    const QString name = field->text().trimmed();
    // Accepting or rejecting a dialog only hides it, so it is released here.
    guard->deleteLater();
    if (*result != QDialog::Accepted || name.isEmpty())
        co_return std::nullopt;
    co_return name;
}
