#include "pages/student/reduction_dialog.h"

#include "pages/student/frais_dialog_body.h"
#include "pages/student/record_format.h"
#include "pages/student/record_message.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ReductionDialog::ReductionDialog(Config config, QWidget* parent)
    : SavingDialog(parent), m_config(std::move(config)), m_choix(m_config.raisons)
{
    setObjectName(QStringLiteral("reductionDialog"));
    const QString titre =
        m_config.nouvelle ? QStringLiteral("Ajouter une réduction") : QStringLiteral("Modifier la réduction");
    setWindowTitle(titre);
    const ColorScheme& colors = Theme::colors();
    m_choisie = m_config.raisonChoisie;
    if ((!m_choisie || m_choisie->isEmpty()) && !m_choix.isEmpty())
        m_choisie = m_choix.first().text(QStringLiteral("uuid"));

    FraisDialogBody body(this, titre, m_config.nomFrais, 8);
    body.title()->setObjectName(QStringLiteral("dialogTitle"));
    QWidget* content = body.content();
    QVBoxLayout* fields = body.fields();
    auto* raisonLabel = new PlainLabel(QStringLiteral("Raison"), content);
    raisonLabel->setFont(Theme::bodySmall());
    fields->addWidget(raisonLabel);
    m_raison = new QComboBox(content);
    m_raison->setObjectName(QStringLiteral("raisonCombo"));
    m_raison->setAccessibleName(QStringLiteral("Raison"));
    m_raison->setMinimumHeight(40);
    fields->addWidget(m_raison);
    m_raisonErrorLabel = new PlainLabel(QString(), content);
    m_raisonErrorLabel->setFont(Theme::bodySmall());
    QPalette errorPalette = m_raisonErrorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, colors.error);
    m_raisonErrorLabel->setPalette(errorPalette);
    m_raisonErrorLabel->hide();
    fields->addWidget(m_raisonErrorLabel);
    remplirRaisons();
    connect(m_raison, &QComboBox::activated, this, [this](int index) {
        m_choisie = m_raison->itemData(index).toString();
        setRaisonError(std::nullopt);
    });

    auto* addReason = new QPushButton(MaterialIcon::icon(MaterialIcon::Kind::add, colors.primary, 18),
                                      QStringLiteral("Ajouter une raison"), content);
    addReason->setObjectName(QStringLiteral("ajouterRaisonButton"));
    addReason->setProperty("flat", true);
    connect(addReason, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_ajouterRaison()); });
    fields->addWidget(addReason, 0, Qt::AlignLeft);

    TextFormField::Options montant;
    montant.label = QStringLiteral("Montant (") + m_config.devise + QLatin1Char(')');
    m_montant = new TextFormField(montant, content);
    m_montant->setObjectName(QStringLiteral("montantField"));
    m_montant->setLeadingIcon(MaterialIcon::icon(MaterialIcon::Kind::removeCircle, colors.onSurfaceVariant, 20));
    m_montant->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_montant->input()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_montant->input()));
    m_montant->setText(m_config.montant);
    connect(m_montant->input(), &QLineEdit::textChanged, this, [this] {
        if (m_montant->errorText())
            m_montant->setErrorText(std::nullopt);
    });
    fields->addWidget(m_montant);
    body.terminer(420, [this] { _enregistrer(); });
    setSaveButtons(findChild<QPushButton*>(QStringLiteral("enregistrerButton")),
                   findChild<QPushButton*>(QStringLiteral("cancelButton")));
    if (m_config.nouvelle)
        m_montant->input()->setFocus();
}

void ReductionDialog::remplirRaisons()
{
    m_raison->clear();
    for (const SqlRow& row : m_choix)
        m_raison->addItem(row.textOr(QStringLiteral("nom")), row.textOr(QStringLiteral("uuid")));
    const int index = m_choisie ? m_raison->findData(*m_choisie) : -1;
    m_raison->setCurrentIndex(index);
}

void ReductionDialog::setRaisonError(std::optional<QString> error)
{
    m_raisonError = std::move(error);
    m_raisonErrorLabel->setText(m_raisonError.value_or(QString()));
    m_raisonErrorLabel->setVisible(m_raisonError.has_value());
}

QCoro::Task<void> ReductionDialog::_ajouterRaison()
{
    if (!m_config.ajouterRaison)
        co_return;
    StillShown alive(this);
    const auto ajouter = m_config.ajouterRaison;
    const std::optional<QString> uuid = co_await ajouter();
    if (!alive || !uuid)
        co_return;
    if (m_config.raisonsActuelles)
        m_choix = m_config.raisonsActuelles();
    m_choisie = uuid;
    remplirRaisons();
    setRaisonError(std::nullopt);
}

void ReductionDialog::_enregistrer()
{
    if (isSaving())
        return;
    if (!m_choisie || m_choisie->isEmpty()) {
        setRaisonError(QStringLiteral("Veuillez sélectionner une raison."));
        return;
    }
    const std::optional<double> montant = RecordFormat::parseMontant(m_montant->text());
    if (!montant || *montant <= 0) {
        m_montant->setErrorText(QStringLiteral("Veuillez saisir un montant valide."));
        return;
    }
    const auto enregistrer = m_config.enregistrer;
    const QString raison = *m_choisie;
    save([enregistrer, raison, montant = *montant]() -> QCoro::Task<bool> {
        try {
            co_await enregistrer(raison, montant);
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Échec de l'enregistrement : "));
            co_return false;
        }
        co_return true;
    });
}

QCoro::Task<bool> ReductionDialog::demander(QWidget* parent, Config config)
{
    QPointer<ReductionDialog> dialog = new ReductionDialog(std::move(config), parent);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return false;
    dialog->deleteLater();
    co_return *result == QDialog::Accepted;
}
