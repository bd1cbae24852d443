/*
 * Builds the fee form, checks what was typed and turns it into a NouveauFraisResult. ask() opens
 * the dialog and waits; _enregistrer() validates, then either accepts at once or runs the write
 * through save(). In both cases m_answer is how the result travels back to ask(). m_charge tells
 * the user's edits apart from loaded values, which suivre() can refresh while the dialog is open.
 */
#include "pages/school/frais_dialog.h"

#include "pages/school/dialog_button_row.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/typing_rewrite.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

const QString FraisDialog::kCoutInvalide = QStringLiteral("Le coût doit être un nombre entier (ex : 1500).");
const QString FraisDialog::kDeviseDUnNiveauSuperieur =
    QStringLiteral("Cette devise est celle d'un niveau supérieur : elle ne peut être effacée qu'à ce niveau.");

FraisDialog::FraisDialog(const QString& titre, const QString& nom, const QString& cout, const QString& sigle,
                         QWidget* parent)
    : SavingDialog(parent)
{
    setObjectName(QStringLiteral("fraisDialog"));
    setWindowTitle(titre);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new PlainLabel(titre, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::headlineSmall());
    column->addWidget(title);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(12);
    m_nomController = new TextFormField({QStringLiteral("Libellé du frais")}, this);
    m_nomController->setObjectName(QStringLiteral("nomField"));
    m_coutController = new TextFormField({QStringLiteral("Coût")}, this);
    m_coutController->setObjectName(QStringLiteral("coutField"));
    m_sigleController = new TextFormField({QStringLiteral("Sigle monnaie (ex: USD, CDF)")}, this);
    m_sigleController->setObjectName(QStringLiteral("sigleField"));
    m_nomController->setText(nom);
    m_coutController->setText(cout);
    m_sigleController->setText(sigle);
    // Fields are later named by their Champ value, so they must be added in the enum's order: name
    // 0, cost 1, currency 2. Their opening texts are set first.
    for (TextFormField* field : {m_nomController, m_coutController, m_sigleController})
        m_charge.add(LoadedForm::of(field));
    m_nomController->setNextFocus(m_coutController->input());
    m_coutController->setNextFocus(m_sigleController->input());
    // Only a hint to on-screen keyboards: letters can still be typed, hence the check by
    // coutEntier on saving.
    m_coutController->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    TypingRewrite::capitaliseSentences(m_nomController->input());
    TypingRewrite::apply(m_sigleController->input(), [](const QString& text) { return text.toUpper(); });
    // textEdited is sent for the user's edits and not for setText, so a value set by code does not
    // clear a message.
    for (TextFormField* field : {m_coutController, m_sigleController})
        connect(field->input(), &QLineEdit::textEdited, this, [field] { field->setErrorText(std::nullopt); });
    fields->addWidget(m_nomController);
    fields->addWidget(m_coutController);
    fields->addWidget(m_sigleController);
    column->addLayout(fields);
    QPushButton* save = DialogButtonRow::add(column, this, QStringLiteral("Enregistrer"), QStringLiteral("saveButton"));
    setMinimumWidth(380);
    // The cancel button is looked up by object name, so this has to come after the button row is
    // added.
    setSaveButtons(save, findChild<QPushButton*>(QStringLiteral("cancelButton")));
    connect(save, &QPushButton::clicked, this, &FraisDialog::_enregistrer);
    connect(m_sigleController->input(), &QLineEdit::returnPressed, this, &FraisDialog::_enregistrer);
}

std::optional<qint64> FraisDialog::coutEntier(const QString& texte)
{
    // The pattern rejects "1500.5", "1 500" and surrounding blanks, which toLongLong alone would
    // tolerate at the ends. "+1500" gives 1500.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(texte).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = texte.toLongLong(&ok);
    // Digits alone do not ensure a fit: 9223372036854775808 matches the pattern but overflows
    // qint64, and yields nothing.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString FraisDialog::texteCout(std::optional<qint64> cout)
{
    return cout ? QString::number(*cout) : QString();
}

// Missing values become empty text, the same form the fields use for them.
void FraisDialog::suivre(const QString& nom, std::optional<qint64> cout, const std::optional<QString>& sigle)
{
    m_charge.follow(champNom, nom);
    m_charge.follow(champCout, texteCout(cout));
    m_charge.follow(champSigle, sigle.value_or(QString()));
}

void FraisDialog::_enregistrer()
{
    // Enter in the currency field also lands here, so a second request during a save, or one after
    // closing, is dropped.
    if (!isVisible() || isSaving())
        return;
    const QString nom = m_nomController->text().trimmed();
    const QString cout = m_coutController->text().trimmed();
    const QString sigle = m_sigleController->text().trimmed();
    // An empty name closes the dialog as a cancel would, before the cost is even checked.
    if (nom.isEmpty()) {
        reject();
        return;
    }
    std::optional<qint64> valeur;
    // An empty cost is allowed and leaves valeur unset; only text that is not a whole number stops
    // the save.
    if (!cout.isEmpty()) {
        valeur = coutEntier(cout);
        if (!valeur) {
            m_coutController->setErrorText(kCoutInvalide);
            m_coutController->input()->setFocus();
            return;
        }
    }
    // The outer optional says whether the cost was changed, the inner one what it became. Starting
    // from 1500: left alone, the outer is empty; cleared, it holds an empty inner; typed over with
    // 2000, it holds 2000. Assigning an empty valeur still sets the outer one.
    std::optional<std::optional<qint64>> coutModifie;
    if (m_charge.changed(champCout))
        coutModifie = valeur;
    // Filled by position: first the three values as they now stand, then the three edits taken
    // against m_charge. The order must match the struct's members.
    const NouveauFraisResult answer{nom,
                                    valeur,
                                    sigle.isEmpty() ? std::nullopt : std::optional<QString>(sigle),
                                    m_charge.typed(champNom),
                                    coutModifie,
                                    m_charge.typedOrCleared(champSigle)};
    if (!m_enregistrement) {
        // Stored before accept(), since ask() reads it once the dialog has finished.
        m_answer = answer;
        accept();
        return;
    }
    // The dialog may be destroyed while the write is awaited, so the task holds its own copy of
    // the function and checks the QPointer before touching any member.
    const Enregistrement enregistrement = m_enregistrement;
    QPointer<FraisDialog> alive(this);
    save([enregistrement, answer, alive]() -> QCoro::Task<bool> {
        const Issue issue = co_await enregistrement(answer);
        // The answer is kept only for a completed write, so a failed attempt leaves nothing for
        // ask() to return.
        if (alive && issue == Issue::ecrit)
            alive->m_answer = answer;
        if (alive && issue == Issue::deviseDUnNiveauSuperieur)
            alive->refuserDeviseDUnNiveauSuperieur();
        co_return issue == Issue::ecrit;
    });
}

// Nothing was written: what was typed stays, for another try with a currency.
void FraisDialog::refuserDeviseDUnNiveauSuperieur()
{
    m_sigleController->setErrorText(kDeviseDUnNiveauSuperieur);
    m_sigleController->input()->setFocus();
}

QCoro::Task<std::optional<NouveauFraisResult>> FraisDialog::ask(FraisDialog* created, Enregistrement enregistrement)
{
    QPointer<FraisDialog> dialog = created;
    // Set before the dialog opens, because _enregistrer() takes a missing write to mean accepting
    // straight away.
    dialog->m_enregistrement = std::move(enregistrement);
    dialog->open();
    dialog->m_nomController->input()->setFocus();
    // On a false result the dialog is not touched again, nor deleted here.
    if (!co_await dialogFinished(dialog.data()))
        co_return std::nullopt;
    // Copied out before the deletion is scheduled. From here the dialog is on its way out, and
    // callers must not keep using it.
    const std::optional<NouveauFraisResult> answer = dialog->m_answer;
    dialog->deleteLater();
    co_return answer;
}
