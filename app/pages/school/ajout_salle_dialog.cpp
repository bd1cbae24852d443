/*
 * Asks for a room number and runs a coroutine given by the caller to write it. The Return key and
 * the save button both lead to _valider, which rejects a blank entry or passes a task to save.
 * That task stores the uuid in m_answer and reports whether the write succeeded. ask waits for the
 * dialog to finish and returns m_answer.
 */
#include "pages/school/ajout_salle_dialog.h"

#include "pages/school/dialog_button_row.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each word starts with a capital letter as it is typed.
QString capitaliserMots(const QString& text)
{
    // Letters after the first of a word stay as typed: "salle bleue" becomes "Salle Bleue".
    // Characters are replaced one for one, so the length doesn't change.
    QString out = text;
    bool debut = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            debut = true;
            continue;
        }
        if (debut)
            c = c.toUpper();
        // Any character that isn't a space uses up the start of the word, so "2b" stays "2b".
        debut = false;
    }
    return out;
}

} // namespace

AjoutSalleDialog::AjoutSalleDialog(Enregistrement enregistrement, QWidget* parent)
    : SavingDialog(parent), m_enregistrement(std::move(enregistrement))
{
    setObjectName(QStringLiteral("ajoutSalleDialog"));
    setWindowTitle(QStringLiteral("Nouvelle salle"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new PlainLabel(QStringLiteral("Nouvelle salle"), this);
    title->setFont(Theme::headlineSmall());
    column->addWidget(title);
    auto* caption = new PlainLabel(QStringLiteral("Numéro de salle"), this);
    caption->setFont(Theme::bodySmall());
    column->addWidget(caption);
    m_numeroController = new QLineEdit(this);
    m_numeroController->setObjectName(QStringLiteral("numeroSalleField"));
    m_numeroController->setPlaceholderText(QStringLiteral("Numéro de salle"));
    m_numeroController->setMinimumWidth(280);
    // textEdited isn't emitted by setText, so the correction below doesn't call this handler
    // again.
    connect(m_numeroController, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capitalised = capitaliserMots(text);
        if (capitalised != text) {
            // setText moves the cursor to the end. Restoring the position lets the user go on
            // typing in the middle, and it remains valid because the length is unchanged.
            const int cursor = m_numeroController->cursorPosition();
            m_numeroController->setText(capitalised);
            m_numeroController->setCursorPosition(cursor);
        }
    });
    connect(m_numeroController, &QLineEdit::returnPressed, this, &AjoutSalleDialog::_valider);
    column->addWidget(m_numeroController);
    QPushButton* save = DialogButtonRow::add(column, this, QStringLiteral("Enregistrer"), QStringLiteral("saveButton"));
    // The cancel button is looked up by object name, so the button row has to be added first.
    setSaveButtons(save, findChild<QPushButton*>(QStringLiteral("cancelButton")));
    connect(save, &QPushButton::clicked, this, &AjoutSalleDialog::_valider);
    m_numeroController->setFocus();
}

void AjoutSalleDialog::_valider()
{
    // Return can be pressed again during a write; this keeps a second one from starting.
    if (isSaving())
        return;
    const QString numero = m_numeroController->text().trimmed();
    if (numero.isEmpty()) {
        reject();
        return;
    }
    const Enregistrement enregistrement = m_enregistrement;
    // The dialog may be destroyed while the write is suspended, so the task checks this pointer
    // before setting m_answer.
    QPointer<AjoutSalleDialog> alive(this);
    save([enregistrement, numero, alive]() -> QCoro::Task<bool> {
        const std::optional<QString> salle = co_await enregistrement(numero);
        if (salle && alive)
            alive->m_answer = salle;
        // Reports the outcome of the write itself, whether or not the dialog still exists.
        co_return salle.has_value();
    });
}

QCoro::Task<std::optional<QString>> AjoutSalleDialog::ask(QWidget* parent, Enregistrement enregistrement)
{
    QPointer<AjoutSalleDialog> dialog = new AjoutSalleDialog(std::move(enregistrement), parent);
    dialog->open();
    dialog->m_numeroController->setFocus();
    if (!co_await dialogFinished(dialog.data()))
        co_return std::nullopt;
    // Only a successful write sets m_answer, so it is empty after a cancel or a blank entry and
    // the result code needn't be examined.
    const std::optional<QString> answer = dialog->m_answer;
    dialog->deleteLater();
    co_return answer;
}
