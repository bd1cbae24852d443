/*
 * Builds a modal question from the options, opens it without blocking and suspends until it is
 * answered. Both buttons finish the dialog through accept or reject, so the answer is read from
 * its result code alone.
 */
#include "platform/ui/confirm_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The options are taken by value: the coroutine may outlive the caller's own copy while it waits.
QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, Options options)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(options.title);
    dialog->setMaximumWidth(560);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    // The presence of an icon also decides the title's alignment; the message keeps its own.
    const bool centred = !options.icon.isNull();
    if (centred) {
        auto* icon = new QLabel(dialog);
        icon->setPixmap(options.icon.pixmap(24, 24));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    auto* title = new PlainLabel(options.title, dialog);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Theme::headlineSmall());
    if (centred)
        title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* message = new PlainLabel(options.message, dialog);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(options.cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    auto* confirm = new QPushButton(options.confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // The place of the stretch sets the arrangement: before both buttons it pushes them to the
    // right together, between them it sends them to opposite ends. One of the two is added in
    // either case.
    if (options.buttonsTogether)
        buttons->addStretch(1);
    buttons->addWidget(cancel);
    if (!options.buttonsTogether)
        buttons->addStretch(1);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // open returns at once, unlike exec, so no nested event loop runs and the wait happens in the
    // co_await.
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    // No result counts as a refusal, and the dialog pointer is not used after it.
    if (!result)
        co_return false;
    // Deletion is deferred to the event loop, since the dialog may still be emitting the signal
    // that resumed this coroutine.
    dialog->deleteLater();
    // Escape and the window's close button reject the dialog, so they answer false like the
    // cancelling button.
    co_return *result == QDialog::Accepted;
}
