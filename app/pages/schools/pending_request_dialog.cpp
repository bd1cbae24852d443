/*
 * Builds and shows a modal notice saying that the request to join a school has not been approved
 * yet. show() puts the widgets together, takes its text from message() and then suspends until the
 * dialog finishes. The dialog belongs to the parent, so show() holds it through a guarded pointer
 * while it waits.
 */
#include "pages/schools/pending_request_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/material_icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


QString PendingRequestDialog::message(const EcoleAvecRole& ecole)
{
    return QStringLiteral("Votre demande de rejoindre l'école \"") + ecole.nom + QStringLiteral("\" comme ")
           + roleLabel(ecole.role) + QStringLiteral(" n'a pas encore été approuvée. Veuillez contacter l'école svp.");
}

QCoro::Task<void> PendingRequestDialog::show(QWidget* parent, EcoleAvecRole ecole)
{
    // QPointer turns null if the dialog is destroyed while the coroutine is suspended, for example
    // along with its parent.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("pendingRequestDialog"));
    dialog->setWindowTitle(QStringLiteral("Demande en attente"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* icon = new QLabel(dialog);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::hourglassEmpty, QColor(0xF5, 0x7C, 0x00), 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = new PlainLabel(QStringLiteral("Demande en attente"), dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::headlineSmall());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = new PlainLabel(message(ecole), dialog);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    column->addWidget(text);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setProperty("flat", true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // open() returns at once, unlike exec(), so the waiting is done by the co_await below and no
    // nested event loop runs.
    dialog->open();
    // The first test asks whether a result exists, not what it is: a rejected dialog gives 0 and
    // is still deleted here. Without a result, or with a null pointer, nothing is touched.
    if (co_await dialogFinished(dialog.data()) && dialog)
        dialog->deleteLater();
}
