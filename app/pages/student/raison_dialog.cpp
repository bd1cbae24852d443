#include "pages/student/raison_dialog.h"

#include "pages/student/record_message.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/typing_rewrite.h"
#include "platform/ui/unawaited_task.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

RaisonDialog::RaisonDialog(Creer creer, QWidget* parent) : QDialog(parent), m_creer(std::move(creer))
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
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_ajouter()); });
    m_nom->input()->setFocus();
}

QCoro::Task<void> RaisonDialog::_ajouter()
{
    if (m_ecriture)
        co_return;
    const QString nom = m_nom->text().trimmed();
    if (nom.isEmpty()) {
        m_nom->setErrorText(QStringLiteral("Veuillez saisir une raison."));
        co_return;
    }
    StillShown alive(this);
    m_ecriture = true;
    const Creer creer = m_creer;
    try {
        const QString uuid = co_await creer(nom);
        if (!alive)
            co_return;
        m_uuid = uuid;
        m_ecriture = false;
        accept();
    } catch (...) {
        if (!alive)
            co_return;
        m_ecriture = false;
        RecordMessage::showFailure(QStringLiteral("Échec de l'enregistrement : "));
    }
}

QCoro::Task<std::optional<QString>> RaisonDialog::demander(QWidget* parent, Creer creer)
{
    QPointer<RaisonDialog> dialog = new RaisonDialog(std::move(creer), parent);
    dialog->open();
    const int result = co_await qCoro(static_cast<QDialog*>(dialog.data()), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QString> uuid = dialog->m_uuid;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return uuid;
}
