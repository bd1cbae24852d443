#include "platform/ui/confirm_dialog.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, Options options)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(options.title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new PlainLabel(options.title, dialog);
    title->setFont(Theme::headlineSmall());
    column->addWidget(title);
    auto* message = new PlainLabel(options.message, dialog);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(options.cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    auto* confirm = new QPushButton(options.confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}
