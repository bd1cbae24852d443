/*
 * Runs a dialog's write as a coroutine and closes the dialog once it succeeds. save starts run,
 * which keeps both buttons off during the write; reject asks first about unsaved typing, while
 * cancel closes without asking. Neither closes the dialog during a write.
 */
#include "platform/ui/saving_dialog.h"

#include "platform/ui/still_shown.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"

#include <QPushButton>

#include <exception>

SavingDialog::SavingDialog(QWidget* parent) : QDialog(parent) {}

void SavingDialog::setSaveButtons(QPushButton* save, QPushButton* cancel)
{
    m_save = save;
    m_cancel = cancel;
}

void SavingDialog::reject()
{
    // The second flag keeps a repeated Escape from asking the question twice.
    if (m_saving || m_asking)
        return;
    if (const std::optional<QString> saisie = saisieEnCours())
        UnawaitedTask::start(rejectOnceAgreed(*saisie));
    else
        QDialog::reject();
}

void SavingDialog::cancel()
{
    if (!m_saving)
        QDialog::reject();
}

QCoro::Task<void> SavingDialog::rejectOnceAgreed(QString saisie)
{
    const StillShown alive(this);
    m_asking = true;
    const bool abandonner = co_await UnsavedTyping::mayCloseForm(this, saisie);
    if (!alive)
        co_return;
    m_asking = false;
    // Not reject, which would ask again; cancel still does nothing if a write has begun meanwhile.
    if (abandonner)
        cancel();
}

void SavingDialog::save(Write write)
{
    if (m_saving || m_refused)
        return;
    UnawaitedTask::start(run(std::move(write)));
}

QCoro::Task<void> SavingDialog::run(Write write)
{
    const StillShown alive(this);
    setSaving(true);
    bool saved = false;
    std::exception_ptr failure;
    try {
        saved = co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        setSaving(false);
        if (saved && !failure)
            accept();
    }
    // Passed on only after the buttons are back, so the user can try again.
    if (failure)
        std::rethrow_exception(failure);
}

void SavingDialog::refuseSaving()
{
    m_refused = true;
    if (m_save)
        m_save->setEnabled(false);
}

void SavingDialog::setSaving(bool saving)
{
    m_saving = saving;
    // A refusal outlasts the write: the button stays off.
    if (m_save)
        m_save->setEnabled(!saving && !m_refused);
    if (m_cancel)
        m_cancel->setEnabled(!saving);
}
