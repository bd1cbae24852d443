/*
 * Builds a modal question from its options and suspends the calling coroutine until the user
 * answers. Both buttons lead to the dialog's finished signal, whose result code becomes the
 * returned bool. The options are taken by value, so they live in the coroutine's own frame.
 */
#include "pages/statistics/confirmation_dialog.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

QCoro::Task<bool> ConfirmationDialog::demander(QWidget* parent, Options options)
{
    // The dialog belongs to the parent's window and goes with it; the QPointer then turns null,
    // which the test after the wait relies on.
    QPointer<QDialog> dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    dialog->setWindowTitle(options.titre);
    dialog->setMaximumWidth(560);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    if (!options.icone.isNull()) {
        auto* icone = new QLabel(dialog);
        icone->setPixmap(options.icone.pixmap(24, 24));
        column->addWidget(icone, 0, Qt::AlignHCenter);
    }
    auto* titre = new PlainLabel(options.titre, dialog);
    titre->setObjectName(QStringLiteral("titre"));
    titre->setFont(Theme::headlineSmall());
    titre->setAlignment(Qt::AlignHCenter);
    column->addWidget(titre);
    auto* message = new PlainLabel(options.message, dialog);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    auto* annuler = new QPushButton(options.annuler, dialog);
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setProperty("flat", true);
    auto* confirmer = new QPushButton(options.confirmer, dialog);
    confirmer->setObjectName(QStringLiteral("confirmer"));
    buttons->addStretch(1);
    buttons->addWidget(annuler);
    buttons->addWidget(confirmer);
    column->addLayout(buttons);
    QObject::connect(annuler, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirmer, &QPushButton::clicked, dialog, &QDialog::accept);
    // open() makes the dialog window-modal and returns at once, where exec() would hold this call
    // in a nested event loop.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The coroutine can resume from within the dialog's own finished signal, so the deletion is
    // left to the event loop.
    if (dialog)
        dialog->deleteLater();
    // Escape and the title bar's close button end in a rejection, so they give false just as the
    // cancelling button does.
    co_return result == QDialog::Accepted;
}
