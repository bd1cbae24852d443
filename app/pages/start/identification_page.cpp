/*
 * Registers the first user: the form is validated, written to the local database, sent to the
 * server and followed by the code validation page. _submit() drives this, and the uuid and ids
 * that the local insert returns are what the server receives. Sync stamps answered by the server
 * are written back to the local rows. The work goes on if the page disappears, and only messages,
 * button state and navigation depend on the alive guard. The onDone callback is not called here
 * but passed to CodeValidationPage.
 */
#include "pages/start/identification_page.h"

#include "pages/start/code_validation_page.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/choice_dialog.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/navigator.h"
#include "platform/ui/photo_badge_button.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/scrolling_card.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "received/received_number.h"
#include "services/api_client.h"
#include "services/logged_request.h"
#include "services/type_error.h"
#include "store/app_database.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The answer's "data" object, nothing when absent; a member of another kind is malformed.
std::optional<Json> dataObject(const std::optional<Json>& answer)
{
    // No body, or a body that is not an object, counts as having no data and is not an error.
    if (!answer || !answer->is_object())
        return std::nullopt;
    const auto data = answer->find("data");
    if (data == answer->end() || data->is_null())
        return std::nullopt;
    if (!data->is_object())
        throw TypeError::notA(*data, QStringLiteral("Map<String, dynamic>?"));
    return *data;
}

// The answered stamp, the first of keys present: nothing when none is, or when no row may hold
// it (the row stays unsent); a member that is no number is malformed.
std::optional<qint64> stampOf(const Json& data, std::initializer_list<const char*> keys)
{
    // The order of the keys is their priority: with {"new_sync", "sync"} and both in the answer,
    // new_sync is taken and sync is not looked at.
    for (const char* key : keys) {
        const ReceivedNumber stamp = ReceivedNumber::member(data, key);
        if (stamp.absent())
            continue;
        if (stamp.kind() == ReceivedNumber::Kind::text)
            throw TypeError::notA(data.at(key), QStringLiteral("num?"));
        // The first key present decides. If its number cannot be stored, the result is empty and
        // the search does not go on to the next key.
        return stamp.storableAsKey() ? stamp.integer() : std::nullopt;
    }
    return std::nullopt;
}

// Adds the client's error text when there is one: "Échec" with the error "délai dépassé" becomes
// "Échec — délai dépassé".
QString withErrorText(const QString& head, const JsonResponse& response)
{
    if (response.error && !response.error->isEmpty())
        return head + QStringLiteral(" — ") + *response.error;
    return head;
}

QLabel* logo(QWidget* parent)
{
    auto* label = new QLabel(parent);
    const QPixmap pixmap(QStringLiteral(":/assets/logo_dorvel.png"));
    // If the image cannot be loaded the label stays empty, and scaling a null pixmap, which Qt
    // warns about, is avoided.
    if (!pixmap.isNull())
        label->setPixmap(pixmap.scaledToHeight(80, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

IdentificationPage::IdentificationPage(AppDatabase& database, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_database(database), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("identificationPage"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AppBar(QStringLiteral("Identification"), this));
    auto* card = new ScrollingCard(480, this);
    page->addWidget(card, 1);
    QWidget* body = card->card();
    QVBoxLayout* column = card->column();

    column->addWidget(logo(body));
    auto* intro = new PlainLabel(QStringLiteral("Renseignez le premier utilisateur pour initialiser l'application."), body);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);
    m_photoButton = new PhotoBadgeButton(52, body);
    column->addWidget(m_photoButton, 0, Qt::AlignHCenter);
    connect(m_photoButton, &PhotoBadgeButton::clicked, this, [this] { UnawaitedTask::start(_capturerPhoto()); });

    m_nom = new TextFormField({QStringLiteral("Nom"), {}, {}, 0, false, false,
                               [](const QString& v) { return _validateRequired(v, QStringLiteral("nom")); }},
                              body);
    m_adresse = new TextFormField({QStringLiteral("Adresse"), {}, {}, 0, false, false,
                                   [](const QString& v) { return _validateRequired(v, QStringLiteral("adresse")); }},
                                  body);
    m_telephone = new TextFormField({QStringLiteral("Téléphone"), QStringLiteral("10 chiffres, commençant par 0 (ex. 0612345678)"),
                                     QStringLiteral("0XXXXXXXXX"), 10, true, true, &IdentificationPage::_validateTelephone},
                                    body);
    // Input hints only shape on-screen keyboards. They do not restrict what is typed or pasted, so
    // the validators are still needed.
    m_telephone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = new TextFormField({QStringLiteral("Email"), {}, {}, 0, false, false, &IdentificationPage::_validateEmail}, body);
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Chains the fields in the order in which they are shown; the email field is the last and gets
    // no successor.
    m_nom->setNextFocus(m_adresse->input());
    m_adresse->setNextFocus(m_telephone->input());
    m_telephone->setNextFocus(m_email->input());
    for (TextFormField* field : {m_nom, m_adresse, m_telephone, m_email})
        column->addWidget(field);

    m_submit = new BusyButton(QStringLiteral("Enregistrer"), body);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    column->addWidget(m_submit);
    connect(m_submit, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_submit()); });
    // Returning nothing means that leaving the page loses no typing; otherwise the returned text
    // names what would be lost.
    UnsavedTyping::declare(this, [this]() -> std::optional<QString> {
        const QStringList typed = saisie();
        const bool rienTape = std::all_of(typed.begin(), typed.end(), [](const QString& text) { return text.isEmpty(); });
        // Before the first local save the form is clean when all fields are blank and no photo is
        // chosen. After it, the form is compared with what was saved: changing a saved 0612345678
        // to 0612345679 makes it unsaved again, and typing the old number back makes it clean.
        if (m_ecrit ? (typed == *m_ecrit && m_photo == m_photoEcrite) : (rienTape && !m_photo))
            return std::nullopt;
        return QStringLiteral("de l'identification");
    });
}

// The order nom, adresse, telephone, email must match the list that _submit() stores in m_ecrit,
// or a saved form would look changed. Trimming matches too, so an added trailing space is no
// change.
QStringList IdentificationPage::saisie() const
{
    QStringList typed;
    for (const TextFormField* field : {m_nom, m_adresse, m_telephone, m_email})
        typed << field->text().trimmed();
    return typed;
}

// Text made only of spaces counts as empty. An empty optional means that the value is valid, here
// and in the other validators.
std::optional<QString> IdentificationPage::_validateRequired(const QString& value, const QString& fieldName)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("Le champ ") + fieldName + QStringLiteral(" est obligatoire.");
    return std::nullopt;
}

// Reports the first rule broken: "612345678" has 9 characters and gets the length message, while
// "0612 34567" has 10 and starts with 0, so the digit loop is what rejects it.
std::optional<QString> IdentificationPage::_validateTelephone(const QString& value)
{
    if (auto missing = _validateRequired(value, QStringLiteral("telephone")))
        return missing;
    const QString telephone = value.trimmed();
    if (telephone.size() != 10)
        return QStringLiteral("Le numéro de téléphone doit contenir 10 chiffres.");
    if (!telephone.startsWith(QLatin1Char('0')))
        return QStringLiteral("Le numéro de téléphone doit commencer par 0.");
    for (const QChar c : telephone) {
        // Compares with the plain digits 0 to 9, so digits of other scripts, which
        // QChar::isDigit() would accept, are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Le numéro de téléphone ne doit contenir que des chiffres.");
    }
    return std::nullopt;
}

std::optional<QString> IdentificationPage::_validateEmail(const QString& value)
{
    if (auto missing = _validateRequired(value, QStringLiteral("email")))
        return missing;
    const QString email = value.trimmed();
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
        return QStringLiteral("Saisissez une adresse email valide.");
    return std::nullopt;
}

bool IdentificationPage::validateForm()
{
    bool valid = true;
    for (TextFormField* field : {m_nom, m_adresse, m_telephone, m_email})
        valid = field->validate() && valid;
    return valid;
}

void IdentificationPage::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_submit->setBusy(submitting);
}

void IdentificationPage::showMessage(const QString& text, const QColor& color, int durationMs)
{
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, color, std::nullopt, durationMs, true});
}

QCoro::Task<void> IdentificationPage::_capturerPhoto()
{
    StillShown alive(this);
    const std::optional<int> source = co_await ChoiceDialog::choose(
        this, QStringLiteral("Source de la photo"), {{MaterialIcon::Kind::photoLibrary, QStringLiteral("Galerie")}});
    // Cancelling here or in the picker leaves the previously chosen photo as it is.
    if (!alive || !source)
        co_return;
    const std::optional<QByteArray> bytes = co_await ImagePicker::pickImage(this, {70, 512});
    if (!alive || !bytes)
        co_return;
    m_photo = *bytes;
    m_photoButton->setPhoto(*bytes);
}

QCoro::Task<void> IdentificationPage::_submit()
{
    // The busy test comes first, so a second click during a submission does not even validate the
    // form again.
    if (m_submitting || !validateForm())
        co_return;
    StillShown alive(this);
    setSubmitting(true);
    // Copies for use after each wait, when the page may be gone. They also fix what is sent: edits
    // made during the submission do not get into it.
    AppDatabase& database = m_database;
    const std::function<void()> onDone = m_onDone;
    const QString nom = m_nom->text().trimmed();
    const QString adresse = m_adresse->text().trimmed();
    const QString telephone = m_telephone->text().trimmed();
    const QString email = m_email->text().trimmed();
    const std::optional<QByteArray> photo = m_photo;
    try {
        // The local row comes first because the request needs its uuid, id and registration date.
        // If the insert throws, nothing is sent.
        const InsertUtilisateurResult result = co_await database.insertUtilisateur({nom, adresse, telephone, email, photo});
        if (alive) {
            // Records the copies that were written, not the present field texts, so anything typed
            // during the insert still counts as unsaved.
            m_ecrit = QStringList{nom, adresse, telephone, email};
            m_photoEcrite = photo;
        }

        Json body = Json::object();
        body["uuid"] = result.uuid.toStdString();
        body["id"] = result.id;
        body["sync"] = 0;
        body["nom"] = nom.toStdString();
        body["adresse"] = adresse.toStdString();
        body["telephone"] = telephone.toStdString();
        body["email"] = email.toStdString();
        body["type_utilisateur"] = 1;
        body["date_enregistrement"] = result.dateEnregistrement.toStdString();
        const JsonResponse response = co_await LoggedRequest::post(QStringLiteral("/utilisateur"), body);
        if (response.isHttpSuccess()) {
            // Stores the stamp even when the page is gone. Without a usable stamp the row is left
            // as it was inserted, and the submission goes on.
            if (const std::optional<Json> data = dataObject(response.data)) {
                if (const std::optional<qint64> sync = stampOf(*data, {"sync"}))
                    co_await database.updateUtilisateurSync(result.uuid, *sync);
            }
        } else if (response.statusCode == 409) {
            // A known number is not the end: after the message the flow goes on to the photo and
            // the code page, where the user can enter his code.
            if (alive)
                showMessage(QStringLiteral("Ce numéro de téléphone est déjà enregistré. Saisissez le code de validation "
                                           "reçu pour continuer."),
                            MeaningColors::information(), 6000);
        } else {
            if (alive) {
                // Any other status ends the submission: no photo is sent and no code page opens,
                // but the local row stays and the button is released for another try.
                showMessage(withErrorText(QStringLiteral("Échec envoi utilisateur au serveur (HTTP %1)").arg(response.statusCode),
                                          response)
                                + QStringLiteral(".\nVeuillez vérifier votre connexion et réessayer."),
                            MeaningColors::failure(), 7000);
                setSubmitting(false);
            }
            co_return;
        }

        // Needs the chosen bytes and both identifiers that the insert gave the photo; otherwise
        // the upload is skipped.
        if (photo && result.photoUuid && result.photoId) {
            ApiClient::MultipartOptions file;
            file.fileField = QStringLiteral("photo");
            file.fileBytes = *photo;
            file.filename = result.uuid + QStringLiteral(".jpg");
            const JsonResponse sent = co_await LoggedRequest::postMultipart(
                QStringLiteral("/utilisateur/") + result.uuid + QStringLiteral("/photo"),
                {{QStringLiteral("id"), QString::number(*result.photoId)},
                 {QStringLiteral("sync"), QStringLiteral("0")},
                 {QStringLiteral("uuid"), *result.photoUuid},
                 {QStringLiteral("utilisateur_uuid"), result.uuid}},
                file);
            // A failed upload only warns. The user is already registered at this point, so the
            // code page opens all the same.
            if (!sent.isHttpSuccess()) {
                if (alive)
                    showMessage(withErrorText(QStringLiteral("Avertissement : échec envoi photo (HTTP %1)").arg(sent.statusCode), sent),
                                MeaningColors::warning(), 6000);
            } else if (const std::optional<Json> data = dataObject(sent.data)) {
                if (const std::optional<qint64> stamp = stampOf(*data, {"new_sync", "sync"}))
                    co_await database.updatePhotoUtilisateurSync(*result.photoUuid, *stamp);
            }
        }

        // From here on the page itself is needed, as the navigator is looked up from it.
        if (!alive)
            co_return;
        Navigator* navigator = Navigator::of(this);
        // The button stays busy while the push is awaited, and the page may be gone afterwards,
        // hence the new test below.
        if (navigator)
            co_await navigator->push(new CodeValidationPage(database, telephone, result.uuid, onDone));
        if (alive)
            setSubmitting(false);
    } catch (...) {
        // Catches failures of the database and the requests as well as the malformed answers
        // reported by dataObject() and stampOf(). With the page gone there is nobody to tell, and
        // the exception ends here.
        if (alive) {
            showMessage(QStringLiteral("Erreur enregistrement : ") + errorText(std::current_exception()),
                        MeaningColors::failure(), 7000);
            setSubmitting(false);
        }
    }
}
