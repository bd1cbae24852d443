/*
 * Asks for confirmation before the switch to production mode and reports the answer as a bool.
 * ask() opens the dialog and suspends, and the two buttons end the wait through accept() or
 * reject(). Both set m_answered first, the flag that closeEvent() checks before it lets the window
 * close. The Escape key is held back separately in keyPressEvent().
 */
#include "pages/schools/production_switch_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/material_icon.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


const QString ProductionSwitchDialog::kTitle = QStringLiteral("Attention — action irréversible");
const QString ProductionSwitchDialog::kMessage = QStringLiteral(
    "Vous êtes sur le point de basculer l'application en mode production.\n\n"
    "Cette opération est définitive : il ne sera plus possible de revenir en mode démonstration.\n\n"
    "L'application va se fermer. Veuillez la redémarrer pour continuer en mode production.");

ProductionSwitchDialog::ProductionSwitchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("productionSwitchDialog"));
    setWindowTitle(kTitle);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::warning, QColor(0xF5, 0x7C, 0x00), 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = new PlainLabel(kTitle, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::headlineSmall());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = new PlainLabel(kMessage, this);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    column->addWidget(text);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    auto* confirm = new QPushButton(QStringLiteral("Confirmer"), this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #F57C00; color: white; }"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The flag goes up before reject(), so that a close event raised while the dialog finishes
        // is not refused by closeEvent().
        m_answered = true;
        reject();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_answered = true;
        accept();
    });
}

QCoro::Task<bool> ProductionSwitchDialog::ask(QWidget* parent)
{
    // Guards against the parent destroying the dialog during the wait.
    QPointer<ProductionSwitchDialog> dialog = new ProductionSwitchDialog(parent);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (result && dialog)
        dialog->deleteLater();
    // An empty optional never equals an int, so a wait that ends without a result counts as a
    // refusal, just like Rejected (0). Only Accepted (1) gives true.
    co_return result == QDialog::Accepted;
}

// QDialog answers Escape by calling reject() directly, which would end the dialog without a
// button. Other keys keep the QDialog handling.
void ProductionSwitchDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Ignoring the event keeps the window open, so closing it from the title bar has no effect until a
// button has set m_answered.
void ProductionSwitchDialog::closeEvent(QCloseEvent* event)
{
    if (!m_answered) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
