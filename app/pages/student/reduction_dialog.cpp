/*
 * Asks for the reason and the amount of a fee's reduction, for a new one or an existing one. The
 * chosen reason lives in m_choisie as a uuid, and the combo box only mirrors it, so the list can
 * be rebuilt without losing the choice. m_charge holds the values the form was loaded with:
 * suivreReduction feeds it what the store now says, and _enregistrer asks it which fields changed.
 * demander opens the dialog, waits for its end and answers whether it was accepted. Once the
 * reduction is reported deleted, saving is refused.
 */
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

const QString ReductionDialog::kSupprimee =
    QStringLiteral("Cette réduction a été supprimée entre-temps : elle ne peut plus être modifiée.");

namespace {

// Starts hidden and empty, so it takes no room in the layout until there is an error to show.
PlainLabel* errorLabel(QWidget* parent)
{
    auto* label = new PlainLabel(QString(), parent);
    label->setFont(Theme::bodySmall());
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::colors().error);
    label->setPalette(palette);
    label->hide();
    return label;
}

} // namespace

// m_choix is copied from m_config, not from the parameter, which has already been moved from. This
// needs m_config to be declared before m_choix in the class.
ReductionDialog::ReductionDialog(Config config, QWidget* parent)
    : SavingDialog(parent), m_config(std::move(config)), m_choix(m_config.raisons)
{
    setObjectName(QStringLiteral("reductionDialog"));
    const QString titre =
        m_config.nouvelle ? QStringLiteral("Ajouter une réduction") : QStringLiteral("Modifier la réduction");
    setWindowTitle(titre);
    const ColorScheme& colors = Theme::colors();
    m_choisie = m_config.raisonChoisie;

    FraisDialogBody body(this, titre, m_config.nomFrais, 8);
    body.title()->setObjectName(QStringLiteral("dialogTitle"));
    QWidget* content = body.content();
    QVBoxLayout* fields = body.fields();
    m_supprimeeLabel = errorLabel(content);
    m_supprimeeLabel->setObjectName(QStringLiteral("reductionSupprimee"));
    fields->addWidget(m_supprimeeLabel);
    auto* raisonLabel = new PlainLabel(QStringLiteral("Raison"), content);
    raisonLabel->setFont(Theme::bodySmall());
    fields->addWidget(raisonLabel);
    m_raison = new QComboBox(content);
    m_raison->setObjectName(QStringLiteral("raisonCombo"));
    m_raison->setAccessibleName(QStringLiteral("Raison"));
    m_raison->setMinimumHeight(40);
    fields->addWidget(m_raison);
    m_raisonErrorLabel = errorLabel(content);
    fields->addWidget(m_raisonErrorLabel);
    remplirRaisons();
    // activated fires only when the user picks an entry. The setCurrentIndex calls in choisir and
    // remplirRaisons do not come back here, so they cannot overwrite m_choisie.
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
    // Filters keystrokes only: digits, points and commas, hence no minus sign or exponent. Text
    // such as "1,2.3" still passes and is refused by parseMontant when saving.
    m_montant->input()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_montant->input()));
    m_montant->setText(m_config.montant);
    connect(m_montant->input(), &QLineEdit::textChanged, this, [this] {
        if (m_montant->errorText())
            m_montant->setErrorText(std::nullopt);
    });
    fields->addWidget(m_montant);
    // Loaded with the reduction's own reason, so that the first reason offered in place of none
    // is written as the user's choice.
    m_charge.add({[this] { return m_choisie.value_or(QString()); },
                  [this](const QString& uuid) { choisir(uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid)); }});
    m_charge.add(LoadedForm::of(m_montant));
    // An empty uuid counts as no reason. When there is no reason to offer either, the combo stays
    // blank and saving asks for one.
    if ((!m_choisie || m_choisie->isEmpty()) && !m_choix.isEmpty())
        choisir(m_choix.first().text(QStringLiteral("uuid")));
    body.terminer(420, [this] { _enregistrer(); });
    // The buttons are found by object name, so these names must match the ones they were given;
    // findChild answers null for an unknown name.
    setSaveButtons(findChild<QPushButton*>(QStringLiteral("enregistrerButton")),
                   findChild<QPushButton*>(QStringLiteral("cancelButton")));
    if (m_config.nouvelle)
        m_montant->input()->setFocus();
}

// Clearing the combo loses its index, so the choice is looked up again by uuid. When the list does
// not hold it, index -1 leaves the combo blank and m_choisie is unchanged.
void ReductionDialog::remplirRaisons()
{
    m_raison->clear();
    for (const SqlRow& row : m_choix)
        m_raison->addItem(row.textOr(QStringLiteral("nom")), row.textOr(QStringLiteral("uuid")));
    const int index = m_choisie ? m_raison->findData(*m_choisie) : -1;
    m_raison->setCurrentIndex(index);
}

void ReductionDialog::choisir(std::optional<QString> uuid)
{
    m_choisie = std::move(uuid);
    m_raison->setCurrentIndex(m_choisie ? m_raison->findData(*m_choisie) : -1);
}

void ReductionDialog::suivreRaisons(SqlRows raisons)
{
    // An identical list leaves the combo untouched, even while the user has it open.
    if (raisons == m_choix)
        return;
    m_choix = std::move(raisons);
    // A chosen reason whose row had not arrived yet is found now, so the reasons and the reduction
    // may be followed in either order.
    remplirRaisons();
}

void ReductionDialog::suivreReduction(const std::optional<SqlRow>& reduction)
{
    if (!reduction) {
        signalerSupprimee();
        return;
    }
    m_charge.follow(champRaison, reduction->textOr(QStringLiteral("raison_reduction_uuid")));
    // The amount is given in the form the field uses, 12.5 as "12.5", because the form works on
    // text. A missing amount becomes "0".
    m_charge.follow(champMontant, RecordFormat::montantSaisie(reduction->real(QStringLiteral("montant")).value_or(0)));
}

// Reached in two ways: the followed reduction disappears, or a save learns that it is gone.
void ReductionDialog::signalerSupprimee()
{
    m_supprimeeLabel->setText(kSupprimee);
    m_supprimeeLabel->show();
    refuseSaving();
}

std::optional<QString> ReductionDialog::supprimeeText() const
{
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // dialog is not on screen.
    return m_supprimeeLabel->isHidden() ? std::nullopt : std::optional<QString>(m_supprimeeLabel->text());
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
    // Copied into the coroutine because the dialog, and m_config with it, may be destroyed while
    // the call is awaited. For the same reason no member is touched afterwards before alive has
    // been checked.
    const auto ajouter = m_config.ajouterRaison;
    const std::optional<QString> uuid = co_await ajouter();
    if (!alive || !uuid)
        co_return;
    // The list is refreshed before the combo is filled, so that the new uuid has a row to be found
    // by. Without raisonsActuelles the list stays as it was.
    if (m_config.raisonsActuelles)
        m_choix = m_config.raisonsActuelles();
    m_choisie = uuid;
    remplirRaisons();
    setRaisonError(std::nullopt);
}

void ReductionDialog::_enregistrer()
{
    // Stops a second save while one is running, and any save after the reduction was reported
    // deleted.
    if (isSaving() || isSavingRefused())
        return;
    if (!m_choisie || m_choisie->isEmpty()) {
        setRaisonError(QStringLiteral("Veuillez sélectionner une raison."));
        return;
    }
    const std::optional<double> montant = RecordFormat::parseMontant(m_montant->text());
    // "12,5" gives 12.5 and passes; an empty field is not a number, and "0" is not above zero.
    if (!montant || *montant <= 0) {
        m_montant->setErrorText(QStringLiteral("Veuillez saisir un montant valide."));
        return;
    }
    // A change writes what the user changed; a field left alone keeps what the store holds.
    const bool tout = m_config.nouvelle;
    // An empty optional tells enregistrer to leave that field alone. If only the amount of an
    // existing reduction goes from 10 to 12,5, the reason is passed empty and the amount as 12.5;
    // a new reduction passes both.
    const std::optional<QString> raison =
        tout || m_charge.changed(champRaison) ? m_choisie : std::optional<QString>();
    const std::optional<double> ecrit = tout || m_charge.changed(champMontant) ? montant : std::optional<double>();
    const auto enregistrer = m_config.enregistrer;
    const QPointer<ReductionDialog> alive(this);
    // Captures copies and a guarded pointer instead of this, since the dialog may be gone when the
    // write ends. The answer is true only when enregistrer itself answered true.
    save([enregistrer, raison, ecrit, alive]() -> QCoro::Task<bool> {
        try {
            const bool encoreLa = co_await enregistrer(raison, ecrit);
            // false means that the reduction no longer exists, which is not an exception: the
            // dialog says so itself, if it is still there.
            if (!encoreLa) {
                if (alive)
                    alive->signalerSupprimee();
                co_return false;
            }
        } catch (...) {
            // Must stay inside the catch block, where the current exception is still available for
            // the message.
            RecordMessage::showFailure(QStringLiteral("Échec de l'enregistrement : "));
            co_return false;
        }
        co_return true;
    });
}

QCoro::Task<bool> ReductionDialog::demander(QWidget* parent, Config config)
{
    return demander(new ReductionDialog(std::move(config), parent));
}

// Takes over the dialog it is given, which must not be null, and schedules its deletion once it
// has finished.
QCoro::Task<bool> ReductionDialog::demander(ReductionDialog* created)
{
    QPointer<ReductionDialog> dialog = created;
    // open returns at once, and the wait happens in the co_await below, without a nested event
    // loop.
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    // Without a result the dialog is not touched again, and the answer is the same as for a
    // cancel.
    if (!result)
        co_return false;
    dialog->deleteLater();
    co_return *result == QDialog::Accepted;
}
