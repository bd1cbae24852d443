#include "pages/course/modifier_heures_dialog.h"

#include "pages/course/course_dialog_frame.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/text_form_field.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

std::optional<int> ModifierHeuresDialog::wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QCoro::Task<std::optional<ModifierHeuresDialog::Heures>> ModifierHeuresDialog::ask(QWidget* parent, int heuresParSemaine,
                                                                                   std::optional<int> heuresTotal)
{
    CourseDialogFrame frame(parent, QStringLiteral("modifierHeuresDialog"), QStringLiteral("Modifier les heures"));
    auto* semaine = new TextFormField({.label = QStringLiteral("Heures par semaine")}, frame.dialog());
    semaine->setObjectName(QStringLiteral("heuresSemaine"));
    semaine->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    if (heuresParSemaine >= 1)
        semaine->setText(QString::number(heuresParSemaine));
    auto* total = new TextFormField({.label = QStringLiteral("Heures total (optionnel)")}, frame.dialog());
    total->setObjectName(QStringLiteral("heuresTotal"));
    total->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    if (heuresTotal)
        total->setText(QString::number(*heuresTotal));
    frame.addContent(semaine);
    frame.addContent(total);
    frame.addButtons();
    QPointer<QDialog> dialog = frame.dialog();
    dialog->open();
    semaine->input()->setFocus();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return std::nullopt;
    const Heures heures{wholeNumber(semaine->text()).value_or(0), wholeNumber(total->text())};
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return heures;
}
