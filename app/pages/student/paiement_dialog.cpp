/*
 * Collects one payment in a form, checks it and hands it to the caller's save callback. demander
 * opens the dialog and suspends until it finishes; meanwhile enregistrer validates the fields and
 * gives the base class a coroutine that runs the callback. On success that coroutine fills
 * m_saisie, which demander copies out before the dialog is deleted. Amounts are compared in cents,
 * and a date, typed or picked in the calendar, goes through the single text form dd/MM/yyyy.
 */
#include "pages/student/paiement_dialog.h"

#include "pages/student/frais_dialog_body.h"
#include "pages/student/record_format.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

PaiementDialog::PaiementDialog(const QString& nomFrais, std::optional<qint64> resteCents, const QString& devise,
                               Enregistrement enregistrement, QWidget* parent)
    : SavingDialog(parent), m_resteCents(resteCents), m_devise(devise), m_enregistrement(std::move(enregistrement))
{
    setObjectName(QStringLiteral("paiementDialog"));
    setWindowTitle(QStringLiteral("Ajouter un paiement"));
    const ColorScheme& colors = Theme::colors();
    FraisDialogBody body(this, QStringLiteral("Ajouter un paiement"), nomFrais, 10);
    QWidget* content = body.content();
    QVBoxLayout* fields = body.fields();
    // Without a known remainder there is no such line, m_resteText stays empty and enregistrer
    // sets no upper limit on the amount.
    if (m_resteCents) {
        m_resteText = QStringLiteral("Reste à payer : ") + RecordFormat::montantCents(*m_resteCents) +
                      QLatin1Char(' ') + m_devise;
        auto* reste = new PlainLabel(m_resteText, content);
        reste->setObjectName(QStringLiteral("resteAPayer"));
        reste->setFont(Theme::bodySmall());
        QPalette palette = reste->palette();
        palette.setColor(QPalette::WindowText, colors.outline);
        reste->setPalette(palette);
        fields->addWidget(reste);
    }

    TextFormField::Options montant;
    montant.label = QStringLiteral("Montant (") + m_devise + QLatin1Char(')');
    m_montant = new TextFormField(montant, content);
    m_montant->setObjectName(QStringLiteral("montantField"));
    m_montant->setLeadingIcon(MaterialIcon::icon(MaterialIcon::Kind::payments, colors.onSurfaceVariant, 20));
    m_montant->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The error refers to the text that was refused, so the first edit clears it. The same is done
    // for the date below, where a day picked in the calendar also counts as an edit.
    connect(m_montant->input(), &QLineEdit::textChanged, this, [this] {
        if (m_montant->errorText())
            m_montant->setErrorText(std::nullopt);
    });
    fields->addWidget(m_montant);

    TextFormField::Options date;
    date.label = QStringLiteral("Date (JJ/MM/AAAA)");
    m_date = new TextFormField(date, content);
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setText(RecordFormat::today());
    m_date->input()->setInputMethodHints(Qt::ImhDate);
    QAction* calendar = m_date->input()->addAction(
        MaterialIcon::icon(MaterialIcon::Kind::calendarToday, colors.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    calendar->setToolTip(QStringLiteral("Choisir la date"));
    connect(calendar, &QAction::triggered, this, [this] { choisirDate(); });
    connect(m_date->input(), &QLineEdit::textChanged, this, [this] {
        if (m_date->errorText())
            m_date->setErrorText(std::nullopt);
    });
    fields->addWidget(m_date);

    auto* observationLabel = new PlainLabel(QStringLiteral("Observation (optionnel)"), content);
    observationLabel->setFont(Theme::bodySmall());
    fields->addWidget(observationLabel);
    m_observation = new QPlainTextEdit(content);
    m_observation->setObjectName(QStringLiteral("observationEdit"));
    // Tab moves on to the next widget instead of putting a tab character in the observation.
    m_observation->setTabChangesFocus(true);
    // Room for two lines of text plus 22 pixels around them: with a line spacing of 16 the box is
    // 54 high.
    m_observation->setFixedHeight(m_observation->fontMetrics().lineSpacing() * 2 + 22);
    m_observation->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 4px; "
                                                "padding: 6px 8px; }")
                                     .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outline)));
    fields->addWidget(m_observation);
    body.terminer(440, [this] { enregistrer(); });
    // The buttons are looked up by object name, so this has to follow terminer and the names must
    // match those given to the buttons: findChild returns null for an unknown name.
    setSaveButtons(findChild<QPushButton*>(QStringLiteral("enregistrerButton")),
                   findChild<QPushButton*>(QStringLiteral("cancelButton")));
    m_montant->input()->setFocus();
}

std::optional<QString> PaiementDialog::dateSaisie(const QString& typed)
{
    // Day and month may have one digit, the year needs four: "5/3/2024" passes and comes back as
    // "05/03/2024", while "5/3/24" is refused. Being static, the pattern is built once for all
    // calls.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = shape.match(typed.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // QDate takes year, month, day, hence the captures in reverse. The pattern checks only the
    // shape: "31/02/2024" matches it and is stopped by isValid.
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// Checks the amount, then the date, and stops at the first error, so one message appears per
// attempt and save is reached only with a complete entry.
void PaiementDialog::enregistrer()
{
    const std::optional<double> montant = RecordFormat::parseMontant(m_montant->text());
    if (!montant || RecordFormat::cents(*montant) <= 0) {
        m_montant->setErrorText(QStringLiteral("Veuillez saisir un montant valide."));
        return;
    }
    // Both sides are in cents, so paying exactly the remainder is accepted: with 5000 cents left,
    // 5000 passes and 5001 is refused.
    if (m_resteCents && RecordFormat::cents(*montant) > *m_resteCents) {
        m_montant->setErrorText(QStringLiteral("Le montant ne peut pas dépasser ") +
                                RecordFormat::montantCents(*m_resteCents) + QLatin1Char(' ') + m_devise +
                                QLatin1Char('.'));
        return;
    }
    const QString typedDate = m_date->text().trimmed();
    const std::optional<QString> date = dateSaisie(typedDate);
    // A blank date is allowed and is passed on as none; only text that is not a real day is an
    // error.
    if (!typedDate.isEmpty() && !date) {
        m_date->setErrorText(QStringLiteral("Veuillez saisir une date valide (JJ/MM/AAAA)."));
        return;
    }
    const QString observation = m_observation->toPlainText().trimmed();
    const Saisie saisie{*montant, date, observation.isEmpty() ? std::nullopt : std::optional<QString>(observation)};
    // The callback may still be running when the dialog is destroyed, so the coroutine uses copies
    // of the entry and of the callback, and reaches the dialog only through the guarded pointer.
    const Enregistrement enregistrement = m_enregistrement;
    QPointer<PaiementDialog> alive(this);
    save([saisie, enregistrement, alive]() -> QCoro::Task<bool> {
        // With no callback the entry counts as saved at once.
        const bool saved = !enregistrement || co_await enregistrement(saisie);
        // Stored before the coroutine returns true, so the entry is in place when demander reads
        // it; a failed save leaves m_saisie untouched.
        if (saved && alive)
            alive->m_saisie = saisie;
        co_return saved;
    });
}

// Opens a calendar over the dialog and writes the chosen day into the date field. Closing it
// without choosing leaves the field as it was.
void PaiementDialog::choisirDate()
{
    auto* popup = new QDialog(this);
    popup->setObjectName(QStringLiteral("calendrierPaiement"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    auto* calendar = new QCalendarWidget(popup);
    const std::optional<QString> current = dateSaisie(m_date->text());
    // Starts on the day already typed, or on today when the field is blank or does not hold a real
    // day.
    calendar->setSelectedDate(current ? QDate::fromString(*current, QStringLiteral("dd/MM/yyyy")) : QDate::currentDate());
    layout->addWidget(calendar);
    // Activation covers the keyboard, where Enter confirms the selected day; the clicked signal
    // below covers a single mouse click. Both have the popup as context, so they end with it.
    connect(calendar, &QCalendarWidget::activated, popup, [this, popup](QDate day) {
        m_date->setText(day.toString(QStringLiteral("dd/MM/yyyy")));
        popup->accept();
    });
    connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](QDate day) {
        m_date->setText(day.toString(QStringLiteral("dd/MM/yyyy")));
        popup->accept();
    });
    // open returns at once, which is why the popup is on the heap and deletes itself on closing.
    popup->open();
}

QCoro::Task<std::optional<PaiementDialog::Saisie>> PaiementDialog::demander(QWidget* parent, QString nomFrais,
                                                                           std::optional<qint64> resteCents,
                                                                           QString devise, Enregistrement enregistrement)
{
    QPointer<PaiementDialog> dialog =
        new PaiementDialog(nomFrais, resteCents, devise, std::move(enregistrement), parent);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    // Without a result the dialog is neither read nor deleted here.
    if (!result)
        co_return std::nullopt;
    // Copied while the dialog still exists. It is returned only on acceptance, since after a
    // cancel it would be just the default entry.
    const Saisie saisie = dialog->m_saisie;
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return saisie;
}
