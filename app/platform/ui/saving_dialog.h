#pragma once

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;

// A dialog that writes what was typed before it closes. While the write runs it stays open
// with its buttons off, and neither "Annuler", Esc nor its window's close button ends it: the
// caller then learns the outcome of a write that did land. A write that fails leaves it open
// with everything typed, for another try. Esc and the window's close button, easily pressed by
// mistake, drop what it names as typed only once the user agrees; its own cancel button, when
// tied to cancel(), closes at once.
class SavingDialog : public QDialog {
    Q_OBJECT

public:
    // Answers whether it was written; says why itself when not.
    using Write = std::function<QCoro::Task<bool>()>;

    bool isSaving() const { return m_saving; }

    void reject() override;

protected:
    explicit SavingDialog(QWidget* parent = nullptr);

    // What would be lost, as it follows "Les modifications " ("du signalement de …"); none
    // while nothing is typed.
    virtual std::optional<QString> saisieEnCours() const { return std::nullopt; }
    // Closes unless a write runs, whatever was typed.
    void cancel();

    // The buttons that are off while a write runs.
    void setSaveButtons(QPushButton* save, QPushButton* cancel);

    // Runs the write unless one runs already, and accepts the dialog once it is written. A write
    // that throws keeps the dialog too; its error goes on to the caller's handling.
    void save(Write write);
    // What it writes is gone: "Enregistrer" stays off from now on, and no write starts.
    void refuseSaving();
    bool isSavingRefused() const { return m_refused; }

private:
    QCoro::Task<void> run(Write write);
    QCoro::Task<void> rejectOnceAgreed(QString saisie);
    void setSaving(bool saving);

    bool m_saving = false;
    bool m_refused = false;
    bool m_asking = false;
    QPointer<QPushButton> m_save;
    QPointer<QPushButton> m_cancel;
};
