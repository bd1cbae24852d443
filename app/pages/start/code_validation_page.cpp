/*
 * Lets the user type the code he received, has the server verify it and keeps the result.
 * _valider() checks the length, posts the code, hands the received token to the shared ApiClient,
 * writes the code to the database, leaves the page and calls the onValidated callback.
 * _renvoyerCode() asks the server for a new code. Both are coroutines that can outlive the page,
 * so they work on local copies and test the alive guard after waiting. Errors go through
 * setError(), which must come before setValidating(false) for the focus to return to the field.
 */
#include "pages/start/code_validation_page.h"

#include "platform/core/credential_key_error.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/scrolling_card.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/api_client.h"
#include "services/logged_request.h"
#include "services/type_error.h"
#include "services/verified_token.h"
#include "store/app_database.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Needs both an HTTP success and a body whose "status" is "ok". The is_object() test comes first
// because value() throws on other kinds of JSON; a missing "status" becomes null and does not
// match.
bool answersOk(const JsonResponse& response)
{
    return response.isHttpSuccess() && response.data && response.data->is_object()
           && response.data->value("status", Json()) == "ok";
}

// The server's reason: its "message" text, else the status and the client's error text.
QString reasonOf(const JsonResponse& response)
{
    if (response.data && response.data->is_object()) {
        const auto message = response.data->find("message");
        // A missing or null message falls through to the HTTP text below. One of another type
        // throws, and since both callers run this inside their try block, it ends in their catch.
        if (message != response.data->end() && !message->is_null()) {
            if (!message->is_string())
                throw TypeError::notA(*message, QStringLiteral("String?"));
            return QString::fromStdString(message->get<std::string>());
        }
    }
    // Status 500 with the error text "délai dépassé" gives "HTTP 500 — délai dépassé"; without an
    // error text it stays "HTTP 500".
    QString reason = QStringLiteral("HTTP ") + QString::number(response.statusCode);
    if (response.error && !response.error->isEmpty())
        reason += QStringLiteral(" — ") + *response.error;
    return reason;
}

QLabel* iconLabel(MaterialIcon::Kind kind, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(MaterialIcon::pixmap(kind, color, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

const QString CodeValidationPage::kStoredCodeUnreadableText =
    QStringLiteral("Le code enregistré n'a pas pu être lu : saisissez-le à nouveau.");

// The database is kept by reference and must outlive the page and any request still running. The
// callback may be empty; _valider() tests it before the call.
CodeValidationPage::CodeValidationPage(AppDatabase& database, QString telephone, QString uuid,
                                       std::function<void()> onValidated, QWidget* parent)
    : QWidget(parent), m_database(database), m_telephone(std::move(telephone)), m_uuid(std::move(uuid)),
      m_onValidated(std::move(onValidated))
{
    setObjectName(QStringLiteral("codeValidationPage"));
    setAutoFillBackground(true);
    const ColorScheme& colors = Theme::colors();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AppBar(QStringLiteral("Validation du compte"), this));
    auto* card = new ScrollingCard(480, this);
    page->addWidget(card, 1);
    QWidget* body = card->card();
    QVBoxLayout* column = card->column();

    column->addWidget(iconLabel(MaterialIcon::Kind::verifiedUser, colors.primary, 56, body), 0, Qt::AlignHCenter);
    auto* headline = new PlainLabel(QStringLiteral("Vérification du compte"), body);
    headline->setFont(Theme::headlineSmall());
    headline->setAlignment(Qt::AlignCenter);
    column->addWidget(headline);
    auto* explanation = new PlainLabel(QStringLiteral("Saisissez le code à 7 caractères reçu par SMS ou e-mail."), body);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    // With no telephone the whole row is left out, icon included.
    if (!m_telephone.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(iconLabel(MaterialIcon::Kind::phone, colors.primary, 18, body));
        auto* number = new PlainLabel(m_telephone, body);
        number->setObjectName(QStringLiteral("telephoneLabel"));
        QFont bold = Theme::bodyLarge();
        bold.setBold(true);
        number->setFont(bold);
        QPalette palette = number->palette();
        palette.setColor(QPalette::WindowText, colors.primary);
        number->setPalette(palette);
        row->addWidget(number);
        row->addStretch(1);
        column->addLayout(row);
    }

    m_notice = new PlainLabel(kStoredCodeUnreadableText, body);
    m_notice->setObjectName(QStringLiteral("storedCodeNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::WindowText, colors.error);
    m_notice->setPalette(noticePalette);
    // The notice takes its place in the column from the start but stays hidden until
    // showStoredCodeUnreadable() is called.
    m_notice->hide();
    column->addWidget(m_notice);

    m_code = new TextFormField({QStringLiteral("Code de validation"), {}, {}, codeLength, false, false, {}}, body);
    QLineEdit* input = m_code->input();
    input->setAlignment(Qt::AlignCenter);
    input->setInputMethodHints(Qt::ImhPreferUppercase);
    QFont large = Theme::titleLarge();
    large.setBold(true);
    large.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    input->setFont(large);
    // textChanged also fires for changes made by code, so setting the field's text clears a shown
    // error as well.
    connect(input, &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    // Return and the button start the same coroutine; its m_validating test keeps a second start
    // from sending the code twice.
    connect(input, &QLineEdit::returnPressed, this, [this] { UnawaitedTask::start(_valider()); });
    column->addWidget(m_code);

    m_validate = new BusyButton(QStringLiteral("Valider"), body);
    m_validate->setObjectName(QStringLiteral("validateButton"));
    m_validate->setRingColor(Qt::white);
    column->addWidget(m_validate);
    connect(m_validate, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_valider()); });

    m_resend = new BusyButton(QStringLiteral("Renvoyer le code"), body);
    m_resend->setObjectName(QStringLiteral("resendButton"));
    m_resend->setProperty("flat", true);
    m_resend->setIcon(MaterialIcon::icon(MaterialIcon::Kind::send, colors.primary, 18));
    m_resend->setRingPlace(BusyButton::RingPlace::icon);
    m_resend->setRingColor(colors.primary);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);
    connect(m_resend, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_renvoyerCode()); });
}

void CodeValidationPage::showStoredCodeUnreadable()
{
    m_notice->show();
}

// Keeps m_error and the text under the field in step. setValidating() and errorText() read
// m_error, so errors should not be set on the field directly.
void CodeValidationPage::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_code->setErrorText(m_error);
}

// The focus depends on m_error at the moment of the call: after a refusal it is set and the field
// gets the keyboard, after a success it is empty and the focus stays put.
void CodeValidationPage::setValidating(bool validating)
{
    m_validating = validating;
    m_validate->setBusy(validating);
    // A refused code is typed again: the keyboard goes back to its field, not on to the next button.
    if (!validating && m_error)
        m_code->input()->setFocus(Qt::OtherFocusReason);
}

void CodeValidationPage::setResending(bool resending)
{
    m_resending = resending;
    m_resend->setBusy(resending);
}

QCoro::Task<void> CodeValidationPage::_valider()
{
    if (m_validating)
        co_return;
    // Spaces around the code and lower case are forgiven: " ab12cd3 " becomes "AB12CD3", which has
    // 7 characters and passes.
    const QString code = m_code->text().trimmed().toUpper();
    if (code.size() != codeLength) {
        setError(QStringLiteral("Le code doit contenir exactement 7 caractères."));
        m_code->input()->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    StillShown alive(this);
    setValidating(true);
    setError(std::nullopt);
    // From here on the coroutine uses copies, because the page and its members may be destroyed
    // while it is suspended.
    AppDatabase& database = m_database;
    const QString telephone = m_telephone;
    const QString uuid = m_uuid;
    const std::function<void()> onValidated = m_onValidated;
    try {
        Json body = Json::object();
        body["code_validation"] = code.toStdString();
        body["telephone"] = telephone.toStdString();
        body["uuid"] = uuid.toStdString();
        const JsonResponse response = co_await LoggedRequest::post(QStringLiteral("/utilisateur/verify"), body);
        // If the page has gone in the meantime, the answer is dropped: no token is set and no code
        // is stored.
        if (!alive)
            co_return;
        const std::optional<QString> token = VerifiedToken::_extractVerifiedToken(response.data);
        // An "ok" answer without a token is treated as a refusal. If it has no message and no
        // error text either, a status of 200 shows "Code invalide : HTTP 200".
        if (answersOk(response) && token) {
            // The shared client gets the token before the callback runs, so requests started from
            // there already find it.
            ApiClient::instance().token = token;
            co_await database.updateCodeValidation(uuid, telephone, code);
            if (!alive)
                co_return;
            // The page pops itself only if it was pushed on a navigator; when it is shown in
            // another way, leaving it is up to the callback.
            if (Navigator* navigator = Navigator::of(this); navigator && navigator->isPushed(this))
                navigator->pop();
            // Called through the local copy, since the pop above may already have taken the page
            // away.
            if (onValidated)
                onValidated();
            // Tested again because the pop or the callback may have removed the page.
            if (alive)
                setValidating(false);
            co_return;
        }
        const QString reason = reasonOf(response);
        // The error is set before the busy state ends, so that setValidating() sees it and returns
        // the focus to the field.
        setError(QStringLiteral("Code invalide : ") + reason);
        setValidating(false);
    } catch (const CredentialKeyError& error) {
        // The server took the code but this computer cannot keep it: no network is at fault.
        if (alive) {
            setError(error.message());
            setValidating(false);
        }
    } catch (...) {
        if (alive) {
            // The leading :: is needed: inside this class a plain errorText would find the member
            // function that takes no argument.
            setError(QStringLiteral("Erreur réseau : ") + ::errorText(std::current_exception()));
            setValidating(false);
        }
    }
}

// Has its own busy flag, m_resending, so it does not wait for a validation in progress. Both
// coroutines write to the same error text, and the last one to write wins.
QCoro::Task<void> CodeValidationPage::_renvoyerCode()
{
    if (m_resending)
        co_return;
    StillShown alive(this);
    setResending(true);
    setError(std::nullopt);
    const QString telephone = m_telephone;
    const QString uuid = m_uuid;
    try {
        Json body = Json::object();
        body["telephone"] = telephone.toStdString();
        body["uuid"] = uuid.toStdString();
        const JsonResponse response =
            co_await LoggedRequest::post(QStringLiteral("/utilisateur/code_validation"), body);
        if (!alive)
            co_return;
        if (answersOk(response)) {
            // The message is simply skipped when there is no messenger.
            if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
                messenger->showSnackBar({QStringLiteral("Code envoyé par SMS avec succès."), std::nullopt, std::nullopt, 4000, true});
        } else {
            setError(QStringLiteral("Impossible de renvoyer le code : ") + reasonOf(response));
        }
    } catch (...) {
        if (alive)
            setError(QStringLiteral("Erreur réseau : ") + ::errorText(std::current_exception()));
    }
    // Success, refusal and exception all meet here, so the button leaves its busy state in each
    // case as long as the page is still shown.
    if (alive)
        setResending(false);
}
