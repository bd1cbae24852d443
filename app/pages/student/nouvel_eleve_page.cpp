/*
 * Builds a scrolling form for a new student and saves it through AppDatabase. The constructor
 * creates the widgets first, then the refresh and fill methods copy state into them, so those may
 * run only once the widgets exist. Typed text stays in its fields until saving, while dates,
 * photo, sex, province and territory live in members updated by handlers and coroutines. Choosing
 * a province clears the territory and loads a new list. Saving validates, builds one record,
 * inserts it and then awaits the caller's callback.
 */
#include "pages/student/nouvel_eleve_page.h"

#include "pages/student/nouvel_eleve_field_grid.h"
#include "pages/student/record_message.h"
#include "pages/student/student_entry_parts.h"
#include "platform/core/clock.h"
#include "platform/core/error_text.h"
#include "platform/ui/back_on_escape.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/date_field.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/drop_down_look.h"
#include "platform/ui/field_reveal.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/labelled_field.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "store/app_database.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace {

constexpr int kMaxWidth = 920;
constexpr QSize kPhotoSize(132, 164);

NouvelElevePage::DateChooser& dateChooser()
{
    // One chooser is shared by all the pages: setDateChooser writes it and chooseDate reads it. It
    // starts empty, which selects DatePickerDialog.
    static NouvelElevePage::DateChooser chooser;
    return chooser;
}

QCoro::Task<std::optional<QDate>> chooseDate(QWidget* parent, QDate first, QDate last, QDate initial)
{
    // Copied into the coroutine's frame, so the function object being awaited stays alive even if
    // setDateChooser replaces the shared one meanwhile.
    const NouvelElevePage::DateChooser chooser = dateChooser();
    if (chooser)
        co_return co_await chooser(parent, first, last, initial);
    co_return co_await DatePickerDialog::chooseAsync(parent, first, last, initial);
}

std::optional<QString> obligatoire(const QString& text)
{
    // Trimming first makes a text of three spaces count as empty, in step with _enregistrer, which
    // trims the names before saving them.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Obligatoire");
    return std::nullopt;
}

QList<NouvelElevePage::ChoixItem> choix(const SqlRows& rows)
{
    QList<NouvelElevePage::ChoixItem> items;
    // A row without an integer id is dropped, because the id is what the drop-down list stores and
    // what the student's record refers to.
    for (const SqlRow& row : rows)
        if (const std::optional<qint64> id = row.integer(QStringLiteral("id")))
            items.append({*id, row.textOr(QStringLiteral("nom"))});
    return items;
}

QComboBox* combo(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // The width follows the minimum length of 8 characters instead of the longest entry, so a long
    // territory name does not widen its grid column.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    DropDownLook::apply(box, Theme::colors().surfaceContainerLowest);
    return box;
}

// A drop-down list with its label above, as the text fields have theirs.
QWidget* labelled(const QString& label, QComboBox* box)
{
    box->setAccessibleName(label);
    return LabelledField::wrap(label, box);
}

QWidget* sectionTitle(const QString& text)
{
    // Created without a parent: adding it to the page's column gives it one, and with it an owner.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto* bar = new QFrame(holder);
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(Theme::css(Theme::colors().primary)));
    row->addWidget(bar);
    QFont font = Theme::titleMedium();
    font.setWeight(QFont::Bold);
    row->addWidget(StudentEntryParts::titleText(text, font, holder), 1);
    holder->setObjectName(QStringLiteral("sectionTitle"));
    holder->setProperty("titre", text);
    return holder;
}

// The picture cut to cover the box, with rounded corners.
QPixmap coverPicture(const QImage& image, QSize size)
{
    // The pixmap is made in physical pixels to stay sharp while the painting uses logical ones: at
    // a ratio of 2, the 132 by 164 box gets a 264 by 328 pixmap.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
    painter.setClipPath(clip);
    // Expanding keeps the proportions and covers the box on both sides; what sticks out is shared
    // equally between opposite edges. At a ratio of 1, a 400 by 400 picture becomes 164 by 164,
    // the offset is (16, 0), and 16 pixels are lost at the left and at the right.
    const QImage scaled = image.scaled(size * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPointF offset((scaled.width() / ratio - size.width()) / 2, (scaled.height() / ratio - size.height()) / 2);
    painter.drawImage(QRectF(-offset, QSizeF(scaled.size()) / ratio), scaled);
    return pixmap;
}

} // namespace

// The four labels serve only the context card, while the uuids are kept for the record that
// _enregistrer builds. Both callbacks are called without a test, so they must not be empty:
// calling an empty std::function throws.
NouvelElevePage::NouvelElevePage(QString ecoleUuid, QString classeUuid, QString anneeUuid,
                                 std::optional<QString> salleUuid, QString anneeLabel, QString sectionLabel,
                                 QString classeLabel, std::optional<QString> salleLabel, bool integre,
                                 std::function<void()> onFermer, std::function<QCoro::Task<>()> onEleveAjoute,
                                 QWidget* parent)
    : QWidget(parent), m_ecoleUuid(std::move(ecoleUuid)), m_classeUuid(std::move(classeUuid)),
      m_anneeUuid(std::move(anneeUuid)), m_salleUuid(std::move(salleUuid)), m_onFermer(std::move(onFermer)),
      m_onEleveAjoute(std::move(onEleveAjoute))
{
    Q_UNUSED(integre);  // the form always lives inside the school page
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);
    // m_back is set through this call, so it has to come before the connection, the Escape binding
    // and refreshSaving, which all use the button.
    column->addWidget(StudentEntryParts::header(QStringLiteral("Ajouter un élève"),
                                                QStringLiteral("Le formulaire reste dans le panneau de l’école."), m_back,
                                                content));
    column->addWidget(StudentEntryParts::contextCard(QStringLiteral("Inscription pour"),
                                                     {anneeLabel, sectionLabel, classeLabel, salleLabel}, QStringLiteral("-"),
                                                     content));
    column->addWidget(sectionTitle(QStringLiteral("Photo")));
    column->addWidget(buildPhotoSection());
    column->addWidget(sectionTitle(QStringLiteral("Identité")));
    column->addWidget(buildIdentite());
    column->addWidget(sectionTitle(QStringLiteral("Filiation")));
    column->addWidget(buildFiliation());
    column->addWidget(sectionTitle(QStringLiteral("Coordonnées")));
    column->addWidget(buildCoordonnees());
    column->addWidget(sectionTitle(QStringLiteral("Scolarité")));
    column->addWidget(buildScolarite());
    column->addWidget(buildActions());
    column->addStretch(1);

    m_scroll = new QScrollArea(this);
    // The content follows the width of the view, which is what makes the field grids receive
    // resize events and switch between one and two columns.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(StudentEntryParts::centred(content, kMaxWidth));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    connect(m_back, &QToolButton::clicked, this, [this] { m_onFermer(); });
    BackOnEscape::bind(this, m_back);
    // A function is registered instead of a value, so the answer reflects the form at the moment
    // it is asked for.
    UnsavedTyping::declare(this, [this] { return saisieEnCours(); });
    // The build methods have made every widget by now. These first refreshes turn the starting
    // members into what is seen: the date prompts, the photo box and the buttons ready for use.
    refreshDates();
    refreshPhoto();
    refreshSaving();
    // Both lists are filled before any data has arrived, so that their placeholders show at once
    // and the territory list starts disabled.
    fillProvinces();
    fillTerritoires();
    // A constructor cannot await, so the load runs on its own and the form is usable before the
    // provinces come back.
    UnawaitedTask::start(_chargerProvinces());
}

NouvelElevePage::~NouvelElevePage() = default;

// Gives nullopt when leaving would lose nothing, else a phrase naming the record, to be placed
// inside a longer sentence.
std::optional<QString> NouvelElevePage::saisieEnCours() const
{
    const bool ecrit = std::any_of(m_fields.begin(), m_fields.end(),
                                   [](const TextFormField* field) { return !field->text().trimmed().isEmpty(); });
    // "M" is the starting choice and does not count as input, whereas "F" does. The territory
    // needs no test of its own, since it is reset whenever the province changes and its list is
    // disabled without one.
    if (!ecrit && !m_dateNaissance && !m_dateInscription && !m_photo && !m_provinceId && m_sexe == QStringLiteral("M"))
        return std::nullopt;
    QStringList nom;
    // Only the filled parts are joined, so a blank postnom leaves no double space: "Ilunga", blank
    // and "Marie" give "Ilunga Marie".
    for (const Champ champ : {Champ::nom, Champ::postnom, Champ::prenom})
        if (const QString texte = field(champ)->text().trimmed(); !texte.isEmpty())
            nom << texte;
    if (nom.isEmpty())
        return QStringLiteral("de la fiche du nouvel élève");
    return QStringLiteral("de la fiche du nouvel élève %1").arg(nom.join(QLatin1Char(' ')));
}

// Takes effect for all pages from their next date choice on, and an empty function brings the
// standard dialog back.
void NouvelElevePage::setDateChooser(DateChooser chooser)
{
    dateChooser() = std::move(chooser);
}

TextFormField* NouvelElevePage::makeField(Champ champ, const QString& label, bool required)
{
    auto* field = new TextFormField({label, {}, {}, 0, false, false, required ? TextFormField::Validator(obligatoire) : nullptr});
    // The Champ value is the index, whatever the order in which fields are made. Making value 7 in
    // a list of 5 grows it to 8 and leaves the skipped slots null until their own calls. The loops
    // in validate and saisieEnCours dereference each slot, so a new Champ value needs its
    // makeField call in one of the build methods.
    if (int(champ) >= m_fields.size())
        m_fields.resize(int(champ) + 1);
    m_fields[int(champ)] = field;
    return field;
}

NouvelEleveFieldGrid* NouvelElevePage::grid(QList<QWidget*> fields)
{
    auto* grid = new NouvelEleveFieldGrid(std::move(fields));
    m_grids.append(grid);
    return grid;
}

QWidget* NouvelElevePage::buildPhotoSection()
{
    const ColorScheme& colors = Theme::colors();
    // card receives this pointer to hand back the layout inside the card, to which the row is
    // added at the end.
    QVBoxLayout* column = nullptr;
    QFrame* card = StudentEntryParts::card(colors.surfaceContainerLowest, column, nullptr);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_photoBox = new QLabel(card);
    m_photoBox->setObjectName(QStringLiteral("photoBox"));
    m_photoBox->setFixedSize(kPhotoSize);
    m_photoBox->setAlignment(Qt::AlignCenter);
    row->addWidget(m_photoBox, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(StudentEntryParts::titleText(QStringLiteral("Portrait de l’élève"), Theme::titleMedium(), card));
    texts->addWidget(StudentEntryParts::mutedText(
        QStringLiteral("Ajoutez une photo nette pour faciliter l’identification dans les listes."), card));
    m_galerie = StudentEntryParts::outlinedButton(MaterialIcon::icon(MaterialIcon::Kind::image, colors.primary, 18),
                                                  QStringLiteral("Galerie"), card);
    m_galerie->setObjectName(QStringLiteral("galerieButton"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_galerie);
    buttonRow->addStretch(1);
    texts->addLayout(buttonRow);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addLayout(row);
    connect(m_galerie, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_choisirDepuisGalerie()); });
    return card;
}

QWidget* NouvelElevePage::buildIdentite()
{
    m_sexeBox = combo(QStringLiteral("sexeBox"), nullptr);
    m_sexeBox->addItem(QStringLiteral("Masculin"), QStringLiteral("M"));
    m_sexeBox->addItem(QStringLiteral("Féminin"), QStringLiteral("F"));
    m_sexeBox->setCurrentIndex(0);
    // Connected after the items are added, because the first item added to an empty list becomes
    // current and would run the handler. The data "M" or "F" is what gets stored; the words are
    // only shown.
    connect(m_sexeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_sexe = m_sexeBox->itemData(index).toString();
    });
    m_dateNaissanceField = new DateField(QStringLiteral("Date de naissance"), DateField::Look::boxed);
    connect(m_dateNaissanceField, &DateField::tapped, this, [this] { UnawaitedTask::start(_choisirDateNaissance()); });
    // The list order is the reading order: in two columns, Nom and Postnom share the first row,
    // Prénom and Sexe the second, the birth date and place the third.
    return grid({makeField(Champ::nom, QStringLiteral("Nom"), true), makeField(Champ::postnom, QStringLiteral("Postnom"), true),
                 makeField(Champ::prenom, QStringLiteral("Prénom"), true), labelled(QStringLiteral("Sexe"), m_sexeBox),
                 m_dateNaissanceField, makeField(Champ::lieuNaissance, QStringLiteral("Lieu de naissance"), false)});
}

QWidget* NouvelElevePage::buildFiliation()
{
    return grid({makeField(Champ::nomPere, QStringLiteral("Nom du père"), false),
                 makeField(Champ::nomMere, QStringLiteral("Nom de la mère"), false),
                 makeField(Champ::nomTuteur, QStringLiteral("Nom du tuteur"), false)});
}

QWidget* NouvelElevePage::buildCoordonnees()
{
    TextFormField* telephone1 = makeField(Champ::telephone1, QStringLiteral("Téléphone 1"), false);
    TextFormField* telephone2 = makeField(Champ::telephone2, QStringLiteral("Téléphone 2"), false);
    TextFormField* email = makeField(Champ::emailTuteur, QStringLiteral("Email tuteur"), false);
    // Hints speak to the input method, such as an on-screen keyboard. No validator is attached, so
    // apart from trimming, a number is saved as typed.
    for (TextFormField* phone : {telephone1, telephone2})
        phone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    return grid({makeField(Champ::adresse, QStringLiteral("Adresse"), false), telephone1, telephone2, email});
}

QWidget* NouvelElevePage::buildScolarite()
{
    m_provinceBox = combo(QStringLiteral("provinceBox"), nullptr);
    m_territoireBox = combo(QStringLiteral("territoireBox"), nullptr);
    connect(m_provinceBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refilling the list also changes its index. Without this test, fillProvinces would look
        // like a new choice and wipe the territory.
        if (m_filling)
            return;
        // An index of -1 means that nothing is selected; the invalid QVariant then becomes nullopt
        // instead of an id of 0.
        const QVariant id = index >= 0 ? m_provinceBox->itemData(index) : QVariant();
        UnawaitedTask::start(_onProvinceChanged(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt));
    });
    connect(m_territoireBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        const QVariant id = index >= 0 ? m_territoireBox->itemData(index) : QVariant();
        // Nothing else depends on the territory, so storing it is enough and no reload follows.
        m_territoireId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    m_dateInscriptionField = new DateField(QStringLiteral("Date d'inscription"), DateField::Look::boxed);
    connect(m_dateInscriptionField, &DateField::tapped, this, [this] {
        UnawaitedTask::start(_choisirDateInscription());
    });
    return grid({makeField(Champ::matriculeEpst, QStringLiteral("Matricule EPST"), false),
                 labelled(QStringLiteral("Province d'origine"), m_provinceBox),
                 labelled(QStringLiteral("Territoire / Ville d'origine"), m_territoireBox), m_dateInscriptionField});
}

QWidget* NouvelElevePage::buildActions()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    m_saveError = new PlainLabel(QString(), holder);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    m_saveError->setAlignment(Qt::AlignRight);
    QPalette palette = m_saveError->palette();
    palette.setColor(QPalette::WindowText, MeaningColors::failure());
    m_saveError->setPalette(palette);
    // Hidden until a save fails, so that it takes no room above the buttons.
    m_saveError->hide();
    column->addWidget(m_saveError);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->setSpacing(12);
    row->addStretch(1);
    m_annuler = StudentEntryParts::outlinedButton(
        MaterialIcon::icon(MaterialIcon::Kind::clear, Theme::colors().primary, 18), QStringLiteral("Annuler"), holder);
    m_annuler->setObjectName(QStringLiteral("annulerButton"));
    m_enregistrer = StudentEntryParts::filledBusyButton(
        MaterialIcon::icon(MaterialIcon::Kind::save, Theme::colors().onPrimary, 18), QStringLiteral("Enregistrer"), holder);
    m_enregistrer->setObjectName(QStringLiteral("enregistrerButton"));
    row->addWidget(m_annuler);
    row->addWidget(m_enregistrer);
    connect(m_annuler, &QPushButton::clicked, this, [this] { m_onFermer(); });
    connect(m_enregistrer, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_enregistrer()); });
    return holder;
}

// Day and month are padded to two digits, so 5 March 2024 gives "05/03/2024". The prompt for a
// missing date is display text only; the members keep nullopt.
QString NouvelElevePage::_formatDate(const std::optional<QDate>& date)
{
    if (!date)
        return QStringLiteral("Choisir une date");
    return QStringLiteral("%1/%2/%3")
        .arg(date->day(), 2, 10, QLatin1Char('0'))
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->year());
}

// Blank text becomes nullopt, so the record tells "not given" from a value and never holds an
// empty string for these fields; " 12 " gives "12".
std::optional<QString> NouvelElevePage::_optionalText(const TextFormField* field)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void NouvelElevePage::refreshDates()
{
    m_dateNaissanceField->setShownText(_formatDate(m_dateNaissance));
    m_dateInscriptionField->setShownText(_formatDate(m_dateInscription));
}

void NouvelElevePage::refreshPhoto()
{
    const ColorScheme& colors = Theme::colors();
    // Bytes that QImage cannot decode give a null image, so the box shows the placeholder just as
    // it does without a photo.
    const QImage image = m_photo ? QImage::fromData(*m_photo) : QImage();
    if (!image.isNull()) {
        m_photoBox->setPixmap(coverPicture(image, kPhotoSize));
        m_photoBox->setStyleSheet(QStringLiteral("QLabel#photoBox { background: transparent; border: none; }"));
        m_photoBox->setProperty("showsPhoto", true);
        return;
    }
    // No photo: a person and "Aucune photo" in the box.
    QPixmap placeholder(kPhotoSize * (qApp ? qApp->devicePixelRatio() : 1.0));
    placeholder.setDevicePixelRatio(qApp ? qApp->devicePixelRatio() : 1.0);
    placeholder.fill(Qt::transparent);
    QPainter painter(&placeholder);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 48 pixel icon starts at (132 - 48) / 2 = 42 from the left and at 44 from the top, so it
    // ends at 92, above the text that begins at 100.
    painter.drawPixmap(QPointF((kPhotoSize.width() - 48) / 2.0, 44),
                       MaterialIcon::pixmap(MaterialIcon::Kind::personOutline, colors.onSurfaceVariant, 48));
    painter.setPen(colors.onSurfaceVariant);
    painter.setFont(Theme::bodySmall());
    painter.drawText(QRectF(0, 100, kPhotoSize.width(), 20), Qt::AlignHCenter, QStringLiteral("Aucune photo"));
    // Painting ends before the label takes the pixmap, because a pixmap should not be copied while
    // a painter is still active on it.
    painter.end();
    m_photoBox->setPixmap(placeholder);
    m_photoBox->setStyleSheet(QStringLiteral("QLabel#photoBox { background: %1; border: 1px dashed %2; border-radius: 12px; }")
                                  .arg(Theme::css(colors.surfaceContainer), Theme::css(colors.outline)));
    m_photoBox->setProperty("showsPhoto", false);
}

void NouvelElevePage::refreshSaving()
{
    // Both buttons that leave the form are disabled during a save, so neither can close the page
    // while the insertion runs.
    m_back->setEnabled(!m_saving);
    m_annuler->setEnabled(!m_saving);
    if (m_saving) {
        m_enregistrer->setText(QStringLiteral("Enregistrement..."));
        m_enregistrer->setBusy(true);
    } else {
        m_enregistrer->setBusy(false);
        m_enregistrer->setText(QStringLiteral("Enregistrer"));
    }
}

void NouvelElevePage::fillProvinces()
{
    // Raised before clear and lowered last, since clearing, adding the first item and setting the
    // index can each emit currentIndexChanged.
    m_filling = true;
    m_provinceBox->clear();
    m_provinceBox->setPlaceholderText(QStringLiteral("Choisir une province"));
    for (const ChoixItem& item : m_provinces)
        m_provinceBox->addItem(item.nom, item.id);
    // The choice is found again by id, as its position may differ in a new list. findData gives -1
    // for an absent id, which shows the placeholder as having no province does.
    m_provinceBox->setCurrentIndex(m_provinceId ? m_provinceBox->findData(*m_provinceId) : -1);
    m_filling = false;
}

void NouvelElevePage::fillTerritoires()
{
    m_filling = true;
    m_territoireBox->clear();
    for (const ChoixItem& item : m_territoires)
        m_territoireBox->addItem(item.nom, item.id);
    m_territoireBox->setCurrentIndex(m_territoireId ? m_territoireBox->findData(*m_territoireId) : -1);
    // Needs both a province and its loaded list. Just after a change of province the list is
    // empty, so the box stays disabled until _chargerTerritoires fills it.
    const bool usable = m_provinceId.has_value() && !m_territoires.isEmpty();
    m_territoireBox->setEnabled(usable);
    m_territoireBox->setPlaceholderText(usable ? QStringLiteral("Choisir un territoire ou une ville")
                                               : QStringLiteral("Choisissez d'abord une province"));
    m_filling = false;
}

QCoro::Task<> NouvelElevePage::_chargerProvinces()
{
    // Taken before the wait and tested after it: the page may be gone when the query returns, and
    // its members must not be touched then.
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getProvinces();
    if (!shown)
        co_return;
    m_provinces = choix(rows);
    fillProvinces();
}

QCoro::Task<> NouvelElevePage::_onProvinceChanged(std::optional<qint64> provinceId)
{
    // Recorded before the load starts, because _chargerTerritoires compares its own argument with
    // this member when the rows arrive. Clearing the territory at once keeps one from the former
    // province out of a save made during the load.
    m_provinceId = provinceId;
    m_territoires.clear();
    m_territoireId.reset();
    fillTerritoires();
    if (provinceId)
        co_await _chargerTerritoires(*provinceId);
}

QCoro::Task<> NouvelElevePage::_chargerTerritoires(qint64 provinceId)
{
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getTerritoiresParProvince(provinceId);
    // A list that comes back after another province was chosen would not be that province's.
    if (!shown || m_provinceId != provinceId)
        co_return;
    m_territoires = choix(rows);
    m_territoireId.reset();
    fillTerritoires();
}

QCoro::Task<> NouvelElevePage::_choisirDateNaissance()
{
    const QDate today = Clock::localNow().date();
    // Without a date yet, the calendar opens on 1 January ten years back: in 2024, on 1 January
    // 2014. Today is passed as the last date.
    const QDate initial = m_dateNaissance.value_or(QDate(today.year() - 10, 1, 1));
    StillShown shown(this);
    const std::optional<QDate> picked = co_await chooseDate(this, QDate(1950, 1, 1), today, initial);
    // No picked date means the choice was given up, and the date set earlier stays.
    if (!shown || !picked)
        co_return;
    m_dateNaissance = picked;
    refreshDates();
}

QCoro::Task<> NouvelElevePage::_choisirDateInscription()
{
    const QDate today = Clock::localNow().date();
    // Opens on the current day when nothing is set, whereas the birth date starts ten years back.
    const QDate initial = m_dateInscription.value_or(today);
    StillShown shown(this);
    const std::optional<QDate> picked = co_await chooseDate(this, QDate(2000, 1, 1), today, initial);
    if (!shown || !picked)
        co_return;
    m_dateInscription = picked;
    refreshDates();
}

QCoro::Task<> NouvelElevePage::_choisirDepuisGalerie()
{
    StillShown shown(this);
    const std::optional<QByteArray> picked = co_await ImagePicker::pickImage(this, {.quality = 85, .maxWidth = std::nullopt});
    if (!shown || !picked)
        co_return;
    // The encoded bytes are kept, not a decoded picture: refreshPhoto decodes them for display and
    // _enregistrer puts the same bytes in the record.
    m_photo = picked;
    refreshPhoto();
}

bool NouvelElevePage::validate()
{
    bool valid = true;
    // The call stands before && so that each field is checked and can show its own error. With the
    // operands swapped, the first failure would skip the remaining fields.
    for (TextFormField* field : m_fields)
        valid = field->validate() && valid;
    return valid;
}

// "Enregistrer" stands at the bottom: the first field that says "Obligatoire" is brought into
// view and given the keyboard.
void NouvelElevePage::showFirstFieldInError()
{
    // Goes through the fields in the order of their Champ values and reads the errors left by
    // validate, which must therefore have run just before.
    for (TextFormField* field : std::as_const(m_fields)) {
        if (!field->errorText())
            continue;
        FieldReveal::reveal(field, field->input());
        return;
    }
}

QCoro::Task<> NouvelElevePage::_enregistrer()
{
    // Ends a second call made while a save is running. Nothing is awaited between this test and
    // setting m_saving, so two clicks cannot both get past it.
    if (m_saving)
        co_return;
    if (!validate()) {
        showFirstFieldInError();
        co_return;
    }
    // The message of an earlier failed attempt goes away once a new one really starts; a form that
    // does not validate leaves it in place.
    m_saveError->hide();
    m_saving = true;
    refreshSaving();
    // The record takes date-times, so a date becomes midnight local time: 5 March 2024 gives 5
    // March 2024 at 00:00. A missing date stays nullopt.
    const auto moment = [](const std::optional<QDate>& date) -> std::optional<QDateTime> {
        if (!date)
            return std::nullopt;
        return QDateTime(*date, QTime(0, 0));
    };
    // All values are gathered before the first wait, so the insertion works on the form as it was
    // at the click. The three names cannot be blank here, since validate has accepted them.
    AppDatabase::NouvelEleve eleve{
        .nom = field(Champ::nom)->text().trimmed(),
        .postnom = field(Champ::postnom)->text().trimmed(),
        .prenom = field(Champ::prenom)->text().trimmed(),
        .sexe = m_sexe.isEmpty() ? QStringLiteral("M") : m_sexe,
        .dateNaissance = moment(m_dateNaissance),
        .dateInscription = moment(m_dateInscription),
        .lieuxNaissance = _optionalText(field(Champ::lieuNaissance)),
        .adresse = _optionalText(field(Champ::adresse)),
        .nomPere = _optionalText(field(Champ::nomPere)),
        .nomMere = _optionalText(field(Champ::nomMere)),
        .nomTuteur = _optionalText(field(Champ::nomTuteur)),
        .telephone1 = _optionalText(field(Champ::telephone1)),
        .telephone2 = _optionalText(field(Champ::telephone2)),
        .emailTuteur = _optionalText(field(Champ::emailTuteur)),
        .matriculeEpst = _optionalText(field(Champ::matriculeEpst)),
        .provinceOrigineId = m_provinceId,
        .territoireOrigineId = m_territoireId,
        .photo = m_photo,
        .ecoleUuid = m_ecoleUuid,
        .anneeScolaireUuid = m_anneeUuid,
        .classeUuid = m_classeUuid,
        .salleUuid = m_salleUuid,
    };
    StillShown shown(this);
    // The exception is carried out of the try block so that success and failure share the next
    // steps: test the page, unlock the buttons, then report if needed.
    std::exception_ptr failure;
    try {
        // The callback below runs only once the insertion has ended without throwing.
        co_await AppDatabase::instance().insertEleve(std::move(eleve));
        if (!shown)
            co_return;
        // The school page closes the form meanwhile: the callback is kept in this frame.
        const std::function<QCoro::Task<>()> onEleveAjoute = m_onEleveAjoute;
        co_await onEleveAjoute();
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested again because the callback may have closed the page, and m_saving would then belong
    // to a destroyed object.
    if (!shown)
        co_return;
    // Cleared after success as well as failure, so a page that stays open can be saved again or
    // left.
    m_saving = false;
    refreshSaving();
    if (failure) {
        // The form stays with its values; the user reads why and may try again.
        const QString text = QStringLiteral("Échec de l'enregistrement : ") + ::errorText(failure);
        // The text is given twice: above the buttons, where it stays until the next valid attempt,
        // and through RecordMessage.
        m_saveError->setText(text);
        m_saveError->show();
        RecordMessage::show(text, MeaningColors::failure());
    }
}
