/*
 * Builds the message form and tracks its state, but leaves the writing of the message to the
 * receiver of envoyer(). The send button only emits that signal; the receiver can then check the
 * fields with validate(), read them, and report progress and failure through setEnvoiEnCours() and
 * setErreur(). Closing goes through fermer(), which acts once: the cancel button calls it
 * directly, while dismiss() first asks when something is typed. The setters that show or hide an
 * error line call place() afterwards, because the height the form needs changes with them.
 */
#include "pages/parent/message_ecole_sheet.h"

#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A returned text means an error: an empty or blank input gives the message back, while " a "
// passes and gives nullopt.
std::optional<QString> requis(const QString& text, const QString& message)
{
    if (text.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

} // namespace

MessageEcoleSheet::MessageEcoleSheet(const QString& nomComplet, QWidget* window)
    : BottomSheet(window, QStringLiteral("messageEcolePanel"), QMargins(24, 12, 24, 24), 12),
      m_objet(new TextFormField({QStringLiteral("Objet"), QString(), QString(), 0, false, false,
                                 [](const QString& text) { return requis(text, QStringLiteral("Objet requis")); }})),
      m_message(new QPlainTextEdit), m_messageErreur(new PlainLabel), m_erreurEnvoi(new PlainLabel),
      m_annuler(new QPushButton(QStringLiteral("Annuler"))), m_envoyer(new BusyButton(QStringLiteral("Envoyer")))
{
    setObjectName(QStringLiteral("messageEcoleSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme& colors = Theme::colors();
    QVBoxLayout* column = this->column();

    auto* title = new PlainLabel(QStringLiteral("Envoyer un message à l'école"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = Theme::titleLarge();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* concernant = new PlainLabel(QStringLiteral("Concernant : ") + nomComplet);
    concernant->setObjectName(QStringLiteral("sheetConcernant"));
    concernant->setFont(Theme::bodySmall());
    concernant->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(concernant);

    m_objet->setObjectName(QStringLiteral("objetField"));
    column->addWidget(m_objet);

    auto* messageLabel = new PlainLabel(QStringLiteral("Message"));
    messageLabel->setFont(Theme::bodySmall());
    messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(messageLabel);
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    // Without this, Tab would type a tab character and keep the keyboard focus in the editor.
    m_message->setTabChangesFocus(true);
    const int line = m_message->fontMetrics().lineSpacing();
    // Room for five lines: a line spacing of 16 gives 5 * 16 + 24 = 104 pixels. The height is
    // fixed, so a longer text scrolls inside the editor.
    m_message->setFixedHeight(5 * line + 24);
    // In error it looks as the "Objet" field does: a red border, the message under it at the
    // same indent.
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 4px;"
                                            " padding: 6px 8px; color: %3; }"
                                            "QPlainTextEdit:focus { border: 2px solid %4; }"
                                            "QPlainTextEdit[error=\"true\"] { border: 2px solid %5; }")
                                 .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outline),
                                      Theme::css(colors.onSurface), Theme::css(colors.primary), Theme::css(colors.error)));
    auto* messageBlock = new QVBoxLayout;
    messageBlock->setSpacing(4);  // as a text field holds its error line
    messageBlock->addWidget(m_message);
    m_messageErreur->setObjectName(QStringLiteral("messageErreur"));
    m_messageErreur->setFont(Theme::bodySmall());
    m_messageErreur->setWordWrap(true);
    m_messageErreur->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.error)));
    m_messageErreur->hide();
    auto* erreurRow = new QHBoxLayout;
    erreurRow->setContentsMargins(12, 0, 12, 0);
    erreurRow->addWidget(m_messageErreur);
    messageBlock->addLayout(erreurRow);
    column->addLayout(messageBlock);

    m_erreurEnvoi->setObjectName(QStringLiteral("erreurEnvoi"));
    m_erreurEnvoi->setWordWrap(true);
    m_erreurEnvoi->setFont(Theme::bodyMedium());
    m_erreurEnvoi->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(MeaningColors::failure())));
    m_erreurEnvoi->hide();
    column->addWidget(m_erreurEnvoi);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_annuler->setObjectName(QStringLiteral("annulerButton"));
    m_annuler->setProperty("flat", true);
    buttons->addWidget(m_annuler);
    m_envoyer->setObjectName(QStringLiteral("envoyerButton"));
    m_envoyer->setIcon(MaterialIcon::icon(MaterialIcon::Kind::send, colors.onPrimary, 18));
    m_envoyer->setRingPlace(BusyButton::RingPlace::icon);
    m_envoyer->setRingColor(colors.onPrimary);
    buttons->addWidget(m_envoyer);
    column->addLayout(buttons);

    connect(m_annuler, &QPushButton::clicked, this, &MessageEcoleSheet::fermer);
    // The flag is tested here as well as shown on the button, so no second envoyer() goes out
    // while a message is being written.
    connect(m_envoyer, &QPushButton::clicked, this, [this] {
        if (!m_envoiEnCours)
            Q_EMIT envoyer();
    });
}

void MessageEcoleSheet::open()
{
    showOver();
    m_objet->input()->setFocus(Qt::OtherFocusReason);
}

void MessageEcoleSheet::fermer()
{
    // A second call must not emit closed() again, for instance when a question is answered after
    // the cancel button has already closed the form.
    if (m_ferme)
        return;
    m_ferme = true;
    hide();
    Q_EMIT closed();
    // WA_DeleteOnClose acts on close(), not on hide(), so the deletion is asked for here. It
    // happens once control is back in the event loop, which keeps the sheet alive for the slots of
    // closed().
    deleteLater();
}

std::optional<QString> MessageEcoleSheet::saisieEnCours() const
{
    // Blank text counts as nothing typed; text in either field is enough to make dismiss() ask
    // first.
    if (m_objet->text().trimmed().isEmpty() && m_message->toPlainText().trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("du message à l'école");
}

void MessageEcoleSheet::dismiss()
{
    // A tap beside the panel is easily made by mistake: a typed message goes only once agreed.
    if (!m_questionPosee)
        UnawaitedTask::start(fermerApresAccord());
}

QCoro::Task<void> MessageEcoleSheet::fermerApresAccord()
{
    const std::optional<QString> saisie = saisieEnCours();
    if (!saisie) {
        fermer();
        co_return;
    }
    // The sheet may go while the question is open, so this is tested after the wait, before any
    // member is touched.
    const StillShown sheet(this);
    // Set before the wait, so that further taps outside do not raise a second question; cleared
    // after it, so that a refusal lets the next tap ask again.
    m_questionPosee = true;
    const bool abandonner = co_await UnsavedTyping::mayCloseForm(this, *saisie);
    if (!sheet)
        co_return;
    m_questionPosee = false;
    if (abandonner)
        fermer();
}

bool MessageEcoleSheet::validate()
{
    // Both checks run before their results are combined. Joined directly by &&, a missing subject
    // would keep the second field from showing its own message.
    const bool objetOk = m_objet->validate();
    const std::optional<QString> erreur = requis(m_message->toPlainText(), QStringLiteral("Message requis"));
    setMessageErreur(erreur);
    return objetOk && !erreur;
}

QString MessageEcoleSheet::objet() const
{
    return m_objet->text();
}

QString MessageEcoleSheet::message() const
{
    return m_message->toPlainText();
}

void MessageEcoleSheet::setEnvoiEnCours(bool enCours)
{
    m_envoiEnCours = enCours;
    m_envoyer->setBusy(enCours);
}

void MessageEcoleSheet::setErreur(const std::optional<QString>& erreur)
{
    // nullopt empties and hides the line, so a failure shown earlier can be cleared before a new
    // attempt.
    m_erreurEnvoi->setText(erreur.value_or(QString()));
    m_erreurEnvoi->setVisible(erreur.has_value());
    place();
}

void MessageEcoleSheet::setMessageErreur(const std::optional<QString>& erreur)
{
    m_messageErreur->setText(erreur.value_or(QString()));
    m_messageErreur->setVisible(erreur.has_value());
    // The style sheet chooses the error border by this dynamic property, and Qt does not evaluate
    // such selectors again when a property changes. Unpolishing and polishing the editor makes the
    // new value take effect.
    m_message->setProperty("error", erreur.has_value());
    m_message->style()->unpolish(m_message);
    m_message->style()->polish(m_message);
    place();
}

int MessageEcoleSheet::wantedHeight(int width) const
{
    // Pending layout changes, such as an error line just shown, are applied first so that the
    // measure is not of the old content. Wrapped labels make the height depend on the width;
    // heightForWidth answers -1 when nothing in the layout does so, and the size hint is used
    // then.
    panel()->layout()->activate();
    const int forWidth = panel()->layout()->heightForWidth(width);
    return forWidth > 0 ? forWidth : panel()->sizeHint().height();
}
