/*
 * Asks for the name of a new reduction reason and has the caller's coroutine create it. demander
 * opens the dialog and waits for it to finish; _ajouter checks the name and passes the creation to
 * the base class's save. The identifier obtained travels back through m_uuid, which demander reads
 * before the dialog is deleted.
 */
#include "pages/student/raison_dialog.h"

#include "pages/student/record_message.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/typing_rewrite.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

RaisonDialog::RaisonDialog(Creer creer, QWidget* parent) : SavingDialog(parent), m_creer(std::move(creer))
{
    setObjectName(QStringLiteral("raisonDialog"));
    setWindowTitle(QStringLiteral("Nouvelle raison"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title = new PlainLabel(QStringLiteral("Nouvelle raison"), this);
    title->setFont(Theme::headlineSmall());
    column->addWidget(title);
    TextFormField::Options options;
    options.label = QStringLiteral("Raison de la réduction");
    m_nom = new TextFormField(options, this);
    m_nom->setObjectName(QStringLiteral("raisonField"));
    m_nom->setMinimumWidth(320);
    m_nom->setLeadingIcon(MaterialIcon::icon(MaterialIcon::Kind::label, Theme::colors().onSurfaceVariant, 20));
    m_nom->input()->setInputMethodHints(Qt::ImhNone);
    TypingRewrite::capitaliseSentences(m_nom->input());
    // Typing clears the message about the empty name, which no longer applies.
    connect(m_nom->input(), &QLineEdit::textChanged, this, [this] {
        if (m_nom->errorText())
            m_nom->setErrorText(std::nullopt);
    });
    column->addWidget(m_nom);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    auto* add = new QPushButton(QStringLiteral("Ajouter"), this);
    add->setObjectName(QStringLiteral("ajouterButton"));
    // Enter in the field adds the reason: it must never press "Annuler" and lose what was typed.
    cancel->setAutoDefault(false);
    add->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    // Cancelling ends the dialog as rejected, which demander turns into no value.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &RaisonDialog::_ajouter);
    setSaveButtons(add, cancel);
    m_nom->input()->setFocus();
}

void RaisonDialog::_ajouter()
{
    // A second click or Enter during a save must not create the same reason twice.
    if (isSaving())
        return;
    // Spaces alone count as empty, and those around a name are not sent.
    const QString nom = m_nom->text().trimmed();
    if (nom.isEmpty()) {
        m_nom->setErrorText(QStringLiteral("Veuillez saisir une raison."));
        return;
    }
    // The creation may outlast the dialog, so it works on copies, and the guarded pointer tells
    // whether the dialog is still there to receive the result.
    const Creer creer = m_creer;
    QPointer<RaisonDialog> alive(this);
    save([creer, nom, alive]() -> QCoro::Task<bool> {
        // Any exception from creer, whatever its type, is reported to the user here and becomes
        // false, the answer for "not saved", so none reaches save.
        try {
            const QString uuid = co_await creer(nom);
            // If the dialog has gone meanwhile, the identifier is dropped but the creation still
            // counts as done.
            if (alive)
                alive->m_uuid = uuid;
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Échec de l'enregistrement : "));
            co_return false;
        }
        co_return true;
    });
}

QCoro::Task<std::optional<QString>> RaisonDialog::demander(QWidget* parent, Creer creer)
{
    QPointer<RaisonDialog> dialog = new RaisonDialog(std::move(creer), parent);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    // No result means the dialog is not touched again, not even to delete it.
    if (!result)
        co_return std::nullopt;
    // Read before the deletion is scheduled. A value goes back only on acceptance, so an
    // identifier left by any other ending is ignored.
    const std::optional<QString> uuid = dialog->m_uuid;
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return uuid;
}
