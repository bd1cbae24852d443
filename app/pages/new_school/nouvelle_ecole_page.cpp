#include "pages/new_school/nouvelle_ecole_page.h"

#include "database/app_database.h"
#include "main/my_app.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/cross_fade.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"
#include "pages/new_school/action_bar.h"
#include "pages/new_school/date_field.h"
#include "widgets/flow_layout.h"
#include "pages/new_school/section_tile.h"
#include "pages/new_school/step_bar.h"
#include "pages/new_school/wide_shell.h"
#include "widgets/responsive_scaffold.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

NouvelleEcolePage::DateChooser& dateChooser()
{
    static NouvelleEcolePage::DateChooser chooser;
    return chooser;
}

std::optional<QDateTime> chooseWithCalendar(QWidget* parent, QDate first, QDate last, QDate initial)
{
    const std::optional<QDate> day = DatePickerDialog::choose(parent, first, last, initial);
    if (!day)
        return std::nullopt;
    return QDateTime(*day, QTime(0, 0));
}

constexpr int kFieldIconSize = 20;
constexpr int kAddPhotoIconSize = 48;

TextFormField* champTexte(const QString& label, const QString& hint, MaterialIcon::Kind icon,
                          TextFormField::Validator validator, QWidget* parent)
{
    auto* field = new TextFormField({label, {}, hint, 0, false, false, std::move(validator)}, parent);
    field->setLeadingIcon(MaterialIcon::icon(icon, Theme::colors().onSurfaceVariant, kFieldIconSize));
    return field;
}

// A drop-down list dressed like the text fields, with its pictogram before the choice.
QComboBox* listeDeroulante(const QString& name, const QString& label, MaterialIcon::Kind icon, QWidget* parent)
{
    const ColorScheme& colors = Theme::colors();
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setPlaceholderText(label);
    box->setToolTip(label);
    box->setAccessibleName(label);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: 10px 12px 10px 42px;"
                                      " background: %2; color: %3; }"
                                      "QComboBox:disabled { color: %4; border-color: %5; }"
                                      "QComboBox::drop-down { border: none; width: 36px; }"
                                      "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                           .arg(Theme::css(colors.outline), Theme::css(colors.surface), Theme::css(colors.onSurface),
                                Theme::css(colors.onSurfaceVariant), Theme::css(colors.outlineVariant)));
    auto* pictogram = new QLabel(box);
    pictogram->setObjectName(QStringLiteral("leadingIcon"));
    pictogram->setAttribute(Qt::WA_TransparentForMouseEvents);
    pictogram->setPixmap(MaterialIcon::pixmap(icon, colors.onSurfaceVariant, kFieldIconSize));
    pictogram->setFixedSize(kFieldIconSize, kFieldIconSize);
    pictogram->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0;"));
    auto* arrow = new QLabel(box);
    arrow->setObjectName(QStringLiteral("trailingIcon"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::arrowDropDown, colors.onSurfaceVariant, kFieldIconSize));
    arrow->setFixedSize(kFieldIconSize, kFieldIconSize);
    arrow->setStyleSheet(pictogram->styleSheet());
    return box;
}

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(Theme::css(Theme::colors().onSurfaceVariant)));
    return label;
}

QString rowName(const SqlRow& row)
{
    return row.textOr(QStringLiteral("nom"));
}

} // namespace

NouvelleEcolePage::NouvelleEcolePage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("nouvelleEcolePage"));
    m_holder = new QWidget(this);
    m_holder->hide();

    m_body = new QWidget(this);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_infosView = buildInfosView();

    auto* appBar = new AppBar(QStringLiteral("Nouvelle école"), this);
    ResponsiveScaffold::Config config;
    config.appBar = appBar;
    config.body = m_body;
    config.maxContentWidth = 1400;
    config.selectedIndex = 0;
    config.onSave = [this] {
        if (m_etape == 2 && !m_enregistrement)
            _soumettre();
    };
    m_scaffold = new ResponsiveScaffold(config, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scaffold);
    redraw();
}

NouvelleEcolePage::~NouvelleEcolePage() = default;

void NouvelleEcolePage::setDateChooser(DateChooser chooser)
{
    dateChooser() = std::move(chooser);
}

QString NouvelleEcolePage::classKey(const QString& sectionUuid, const QString& classeUuid)
{
    return sectionUuid + QLatin1Char('|') + classeUuid;
}

std::optional<QString> NouvelleEcolePage::_requis(const QString& value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("Ce champ est obligatoire");
    return std::nullopt;
}

void NouvelleEcolePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    _chargerSections();
    _chargerProvinces();
}

void NouvelleEcolePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isWide() != m_wideShown)
        redraw();
}

bool NouvelleEcolePage::isWide() const
{
    return width() >= ResponsiveScaffold::wideLayoutWidth;
}

// ---- Loading ----

QCoro::Task<void> NouvelleEcolePage::_chargerSections()
{
    m_chargementSections = true;
    redraw();
    StillShown shown(this);
    std::exception_ptr failure;
    try {
        const SqlRows rows = co_await AppDatabase::instance().getSections();
        if (shown) {
            m_sections.clear();
            m_nomsSections.clear();
            for (const SqlRow& row : rows) {
                NouvelleEcoleDbItem item{row.textOr(QStringLiteral("uuid")), rowName(row), std::nullopt};
                m_nomsSections.insert(item.uuid, item.nom);
                m_sections << item;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (shown) {
        m_chargementSections = false;
        redraw();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> NouvelleEcolePage::_chargerProvinces()
{
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getProvinces();
    if (!shown)
        co_return;
    m_provinces = rows;
    redraw();
}

QCoro::Task<void> NouvelleEcolePage::_onProvinceChanged(std::optional<qint64> provinceId)
{
    m_provinceId = provinceId;
    m_territoireId.reset();
    m_secteurId.reset();
    m_territoires.clear();
    m_secteurs.clear();
    redraw();
    if (!provinceId)
        co_return;
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getTerritoiresParProvince(*provinceId);
    if (!shown)
        co_return;
    m_territoires = rows;
    redraw();
}

QCoro::Task<void> NouvelleEcolePage::_onTerritoireChanged(std::optional<qint64> territoireId)
{
    m_territoireId = territoireId;
    m_secteurId.reset();
    m_secteurs.clear();
    redraw();
    if (!territoireId)
        co_return;
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getSecteursByTerritoire(*territoireId);
    if (!shown)
        co_return;
    m_secteurs = rows;
    redraw();
}

void NouvelleEcolePage::_onSecteurChanged(std::optional<qint64> secteurId)
{
    m_secteurId = secteurId;
    redraw();
}

// ---- Photo and date ----

QCoro::Task<void> NouvelleEcolePage::_choisirDansGalerie()
{
    StillShown shown(this);
    const std::optional<QByteArray> picture = co_await ImagePicker::pickImage(this, {85, std::nullopt});
    if (!shown || !picture)
        co_return;
    m_photo = picture;
    redraw();
}

void NouvelleEcolePage::_prendrePhoto()
{
    if (ScaffoldMessenger* messenger = MyApp::scaffoldMessengerKey())
        messenger->showSnackBar({QStringLiteral("La caméra n’est pas disponible sur cette plateforme."),
                                 std::nullopt, std::nullopt, 4000, true});
}

void NouvelleEcolePage::_supprimerPhoto()
{
    m_photo.reset();
    redraw();
}

void NouvelleEcolePage::_choisirDateCreation()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate initial = m_dateCreation ? m_dateCreation->date() : now.date();
    const DateChooser& chooser = dateChooser();
    const std::optional<QDateTime> chosen = chooser ? chooser(this, QDate(1900, 1, 1), now.date(), initial)
                                                    : chooseWithCalendar(this, QDate(1900, 1, 1), now.date(), initial);
    if (!chosen)
        return;
    m_dateCreation = chosen;
    redraw();
}

// ---- Sections and navigation ----

void NouvelleEcolePage::_toggleSection(const QString& sectionUuid, bool coche)
{
    if (coche) {
        if (!m_sectionsSelectionnees.contains(sectionUuid))
            m_sectionsSelectionnees << sectionUuid;
    } else {
        m_sectionsSelectionnees.removeAll(sectionUuid);
    }
    redraw();
}

bool NouvelleEcolePage::_peutSuivre() const
{
    return !(m_etape == 1 && m_sectionsSelectionnees.isEmpty());
}

bool NouvelleEcolePage::validateInfos()
{
    bool valid = true;
    for (TextFormField* field : {m_nom, m_sigle, m_adresse, m_devise, m_telephone})
        valid = field->validate() && valid;
    return valid;
}

QCoro::Task<void> NouvelleEcolePage::_suivant()
{
    if (m_etape == 0) {
        if (validateInfos()) {
            m_etape = 1;
            redraw();
        }
        co_return;
    }
    if (m_etape != 1 || m_sectionsSelectionnees.isEmpty())
        co_return;
    StillShown shown(this);
    co_await _syncSallesState();
    if (!shown)
        co_return;
    m_etape = 2;
    redraw();
}

void NouvelleEcolePage::_precedent()
{
    if (m_etape == 0)
        return;
    --m_etape;
    redraw();
}

// ---- Rooms ----

QCoro::Task<void> NouvelleEcolePage::_syncSallesState()
{
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getClassesBySections(m_sectionsSelectionnees);
    if (!shown)
        co_return;
    QList<std::pair<QString, QList<NouvelleEcoleDbItem>>> grouping;
    for (const SqlRow& row : rows) {
        NouvelleEcoleDbItem classe{row.textOr(QStringLiteral("uuid")), rowName(row),
                                   row.textOr(QStringLiteral("section_uuid"))};
        auto group = std::find_if(grouping.begin(), grouping.end(),
                                  [&](const auto& entry) { return entry.first == *classe.sectionUuid; });
        if (group == grouping.end())
            grouping.append({*classe.sectionUuid, {classe}});
        else
            group->second << classe;
    }
    for (const auto& [sectionUuid, classes] : grouping) {
        for (const NouvelleEcoleDbItem& classe : classes) {
            const QString key = classKey(sectionUuid, classe.uuid);
            if (!m_sallesParClasse.contains(key))
                m_sallesParClasse.insert(key, {});
            if (!m_sallesCtrls.contains(key)) {
                auto* input = new QLineEdit(m_holder);
                input->setObjectName(QStringLiteral("salleInput"));
                input->setPlaceholderText(QStringLiteral("Nom de la salle…"));
                connect(input, &QLineEdit::returnPressed, this, [this, key] { _ajouterSalle(key); });
                m_sallesCtrls.insert(key, input);
            }
        }
    }
    const QStringList keys = m_sallesParClasse.keys();
    for (const QString& key : keys) {
        if (m_sectionsSelectionnees.contains(key.section(QLatin1Char('|'), 0, 0)))
            continue;
        m_sallesParClasse.remove(key);
        if (QLineEdit* input = m_sallesCtrls.take(key))
            input->deleteLater();
    }
    m_classesParSection = grouping;
    redraw();
}

void NouvelleEcolePage::_ajouterSalle(const QString& key)
{
    QLineEdit* input = m_sallesCtrls.value(key);
    if (!input)
        return;
    const QString salle = input->text().trimmed();
    if (salle.isEmpty())
        return;
    m_sallesParClasse[key] << salle;
    input->clear();
    redraw();
    // Ready for the next room, also when "+" was clicked.
    input->setFocus(Qt::OtherFocusReason);
}

void NouvelleEcolePage::_supprimerSalle(const QString& key, int position)
{
    auto rooms = m_sallesParClasse.find(key);
    if (rooms == m_sallesParClasse.end() || position < 0 || position >= rooms->size())
        return;
    rooms->removeAt(position);
    redraw();
}

// ---- Submit ----

QCoro::Task<void> NouvelleEcolePage::_soumettre()
{
    m_enregistrement = true;
    redraw();
    StillShown shown(this);
    AppDatabase::NouvelleEcole ecole;
    ecole.nom = m_nom->text().trimmed();
    ecole.sigle = m_sigle->text().trimmed();
    ecole.adresse = m_adresse->text().trimmed();
    ecole.devise = m_devise->text().trimmed();
    ecole.telephone = m_telephone->text().trimmed();
    ecole.dateCreation = m_dateCreation;
    ecole.photo = m_photo;
    ecole.provinceId = m_provinceId;
    ecole.territoireId = m_territoireId;
    ecole.secteurId = m_secteurId;
    ecole.sectionUuids = m_sectionsSelectionnees;
    for (auto it = m_sallesParClasse.cbegin(); it != m_sallesParClasse.cend(); ++it)
        ecole.salles.append({it.key(), it.value()});
    std::exception_ptr failure;
    try {
        co_await AppDatabase::instance().insertEcoleAvecSectionsEtSalles(ecole);
    } catch (...) {
        failure = std::current_exception();
    }
    if (shown) {
        m_enregistrement = false;
        redraw();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!shown)
        co_return;
    if (ScaffoldMessenger* messenger = MyApp::scaffoldMessengerKey())
        messenger->showSnackBar({QStringLiteral("École \"%1\" ajoutée.").arg(ecole.nom), std::nullopt, std::nullopt,
                                 3000, false});
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

// ---- Views ----

QWidget* NouvelleEcolePage::buildSurface(MaterialIcon::Kind icon, const QString& title, const QString& subtitle,
                                         QWidget* content)
{
    const ColorScheme& colors = Theme::colors();
    auto* surface = new QFrame;
    surface->setObjectName(QStringLiteral("surfaceSection"));
    surface->setStyleSheet(QStringLiteral("QFrame#surfaceSection { background: %1; border: 1px solid %2; border-radius: 14px; }")
                               .arg(Theme::css(colors.surfaceContainerLow), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new QLabel(surface);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(MaterialIcon::pixmap(icon, colors.onPrimaryContainer, 19));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px; border: none;").arg(Theme::css(colors.primaryContainer)));
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    header->addLayout(titles, 1);
    auto* titleLabel = new QLabel(title, surface);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont font = Theme::titleMedium();
    font.setWeight(QFont::ExtraBold);
    titleLabel->setFont(font);
    titleLabel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    titles->addWidget(titleLabel);
    titles->addWidget(mutedLabel(subtitle, surface));
    column->addLayout(header);
    if (content)
        column->addWidget(content);
    return surface;
}

QWidget* NouvelleEcolePage::buildInfosView()
{
    auto* view = new QWidget(m_holder);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(18);

    auto* identite = new QWidget;
    auto* identiteFlow = new FlowLayout(identite, 14, 14, 680);
    using Kind = MaterialIcon::Kind;
    m_nom = champTexte(QStringLiteral("Nom de l'école"), QStringLiteral("ex. Institut Technique de Kinshasa"), Kind::school,
                       _requis, identite);
    m_sigle = champTexte(QStringLiteral("Sigle"), QStringLiteral("ex. ITK"), Kind::label, _requis, identite);
    m_adresse = champTexte(QStringLiteral("Adresse"), QStringLiteral("ex. Avenue de l'Université, Kinshasa"), Kind::location,
                           _requis, identite);
    m_devise = champTexte(QStringLiteral("Devise"), QStringLiteral("ex. Savoir pour mieux servir"), Kind::formatQuote, {}, identite);
    m_telephone = champTexte(QStringLiteral("Téléphone"), QStringLiteral("ex. +243 81 234 5678"), Kind::phone, {}, identite);
    m_telephone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_dateButton = new NouvelleEcoleDateField(QStringLiteral("Date de création"), identite);
    m_dateButton->setObjectName(QStringLiteral("dateCreationField"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { _choisirDateCreation(); });
    for (QWidget* field : {static_cast<QWidget*>(m_nom), static_cast<QWidget*>(m_sigle), static_cast<QWidget*>(m_adresse),
                           static_cast<QWidget*>(m_devise), static_cast<QWidget*>(m_telephone), static_cast<QWidget*>(m_dateButton)})
        identiteFlow->addWidget(field);
    column->addWidget(buildSurface(Kind::school, QStringLiteral("Informations générales"),
                                   QStringLiteral("Renseignez les informations utilisées pour identifier l’école."), identite));

    auto* lieux = new QWidget;
    auto* lieuxFlow = new FlowLayout(lieux, 14, 14, 680);
    m_provinceBox = listeDeroulante(QStringLiteral("provinceBox"), QStringLiteral("Province"), Kind::map, lieux);
    m_territoireBox = listeDeroulante(QStringLiteral("territoireBox"), QStringLiteral("Territoire / Ville"), Kind::locationCity, lieux);
    m_secteurBox = listeDeroulante(QStringLiteral("secteurBox"), QStringLiteral("Secteur / Chefferie / Commune"), Kind::dashboard, lieux);
    for (QComboBox* box : {m_provinceBox, m_territoireBox, m_secteurBox}) {
        box->installEventFilter(this);
        lieuxFlow->addWidget(box);
    }
    auto idOf = [](QComboBox* box, int index) -> std::optional<qint64> {
        if (index < 0)
            return std::nullopt;
        return box->itemData(index).toLongLong();
    };
    connect(m_provinceBox, &QComboBox::activated, this, [=, this](int i) { _onProvinceChanged(idOf(m_provinceBox, i)); });
    connect(m_territoireBox, &QComboBox::activated, this, [=, this](int i) { _onTerritoireChanged(idOf(m_territoireBox, i)); });
    connect(m_secteurBox, &QComboBox::activated, this, [=, this](int i) { _onSecteurChanged(idOf(m_secteurBox, i)); });
    column->addWidget(buildSurface(Kind::map, QStringLiteral("Localisation"),
                                   QStringLiteral("Choisissez la province, puis affinez la ville et la commune."), lieux));

    auto* photo = new QWidget;
    auto* photoColumn = new QVBoxLayout(photo);
    photoColumn->setContentsMargins(0, 0, 0, 0);
    photoColumn->setSpacing(10);
    m_photoPreview = new QLabel(photo);
    m_photoPreview->setObjectName(QStringLiteral("photoPreview"));
    m_photoPreview->setFixedHeight(180);
    m_photoPreview->setAlignment(Qt::AlignCenter);
    m_photoPreview->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 12px; background: transparent; color: %2;")
                                      .arg(Theme::css(Theme::colors().outlineVariant), Theme::css(Theme::colors().onSurfaceVariant)));
    m_photoPreview->installEventFilter(this);
    m_addPhotoIcon = new QLabel(m_photoPreview);
    m_addPhotoIcon->setObjectName(QStringLiteral("addPhotoIcon"));
    m_addPhotoIcon->setFixedSize(kAddPhotoIconSize, kAddPhotoIconSize);
    m_addPhotoIcon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_addPhotoIcon->setPixmap(MaterialIcon::pixmap(Kind::addAPhoto, Theme::colors().onSurfaceVariant, kAddPhotoIconSize));
    m_removePhoto = new QPushButton(m_photoPreview);
    m_removePhoto->setObjectName(QStringLiteral("removePhotoButton"));
    m_removePhoto->setFixedSize(28, 28);
    m_removePhoto->setIcon(MaterialIcon::icon(Kind::clear, Theme::colors().onErrorContainer, 16));
    m_removePhoto->setIconSize(QSize(16, 16));
    m_removePhoto->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; border: none; padding: 0;")
                                     .arg(Theme::css(Theme::colors().errorContainer)));
    connect(m_removePhoto, &QPushButton::clicked, this, [this] { _supprimerPhoto(); });
    photoColumn->addWidget(m_photoPreview);
    auto* galerie = DashboardButtons::outlined(Kind::photoLibrary, QStringLiteral("Galerie"), photo);
    galerie->setObjectName(QStringLiteral("galerieButton"));
    connect(galerie, &QPushButton::clicked, this, [this] { _choisirDansGalerie(); });
    photoColumn->addWidget(galerie);
    column->addWidget(buildSurface(Kind::image, QStringLiteral("Identité visuelle"),
                                   QStringLiteral("Ajoutez une photo ou un logo pour reconnaître l’école."), photo));
    column->addStretch();

    QScrollArea* scroll = scrolling(view);
    scroll->setParent(m_holder);
    return scroll;
}

void NouvelleEcolePage::fillCombo(QComboBox* box, const SqlRows& rows, std::optional<qint64> selected)
{
    const QSignalBlocker blocker(box);
    box->clear();
    for (const SqlRow& row : rows)
        box->addItem(rowName(row), row.integer(QStringLiteral("id")).value_or(0));
    box->setCurrentIndex(selected ? box->findData(*selected) : -1);
    box->setEnabled(!rows.isEmpty());
}

void NouvelleEcolePage::refreshPhoto()
{
    m_removePhoto->setVisible(m_photo.has_value());
    m_addPhotoIcon->setVisible(!m_photo.has_value());
    placePhotoControls();
    if (!m_photo) {
        m_photoPreview->setPixmap({});
        m_photoPreview->setText(QStringLiteral("Aucune image sélectionnée"));
        return;
    }
    QPixmap picture;
    picture.loadFromData(*m_photo);
    const QSize area = m_photoPreview->size() - QSize(4, 4);
    if (picture.width() > area.width() || picture.height() > area.height())
        picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_photoPreview->setText({});
    m_photoPreview->setPixmap(picture);
}

// The empty preview shows its pictogram with the text under it, the pair centred; a picture
// gets its remove button in the top-right corner.
void NouvelleEcolePage::placePhotoControls()
{
    const int gap = 8;
    const int textHeight = m_photoPreview->fontMetrics().height();
    const int groupTop = (m_photoPreview->height() - (kAddPhotoIconSize + gap + textHeight)) / 2;
    m_photoPreview->setContentsMargins(0, m_photo ? 0 : kAddPhotoIconSize + gap, 0, 0);
    m_addPhotoIcon->move((m_photoPreview->width() - kAddPhotoIconSize) / 2, groupTop);
    m_removePhoto->move(m_photoPreview->width() - m_removePhoto->width() - 8, 8);
}

bool NouvelleEcolePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_photoPreview)
            placePhotoControls();
        else if (auto* box = qobject_cast<QComboBox*>(watched))
            for (auto* pictogram : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                const bool leading = pictogram->objectName() == QLatin1String("leadingIcon");
                pictogram->move(leading ? 12 : box->width() - 12 - pictogram->width(), (box->height() - pictogram->height()) / 2);
            }
    }
    return QWidget::eventFilter(watched, event);
}

void NouvelleEcolePage::refreshInfos()
{
    fillCombo(m_provinceBox, m_provinces, m_provinceId);
    fillCombo(m_territoireBox, m_territoires, m_territoireId);
    fillCombo(m_secteurBox, m_secteurs, m_secteurId);
    m_dateButton->setDateText(m_dateCreation ? m_dateCreation->date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    refreshPhoto();
}

QWidget* NouvelleEcolePage::buildSectionsView()
{
    if (m_chargementSections) {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("sectionsLoading"));
        auto* centre = new QVBoxLayout(loading);
        centre->addWidget(new ProgressRing(36, 4, Theme::colors().primary, loading), 0, Qt::AlignCenter);
        return loading;
    }
    if (m_sections.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("Aucune section disponible."));
        empty->setObjectName(QStringLiteral("aucuneSection"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().outline)));
        return empty;
    }
    auto* tiles = new QWidget;
    auto* flow = new FlowLayout(tiles, 12, 12, 720);
    // A redraw of the step starts each tile from the look it had, so that a change animates.
    const QStringList& dessinees = m_drawnEtape == 1 ? m_tilesDrawnTicked : m_sectionsSelectionnees;
    for (const NouvelleEcoleDbItem& section : m_sections) {
        auto* tile = new NouvelleEcoleSectionTile(section.nom, m_sectionsSelectionnees.contains(section.uuid),
                                                  dessinees.contains(section.uuid), tiles);
        tile->setProperty("sectionUuid", section.uuid);
        const QString uuid = section.uuid;
        connect(tile, &QCheckBox::toggled, this, [this, uuid](bool checked) {
            QMetaObject::invokeMethod(this, [this, uuid, checked] { _toggleSection(uuid, checked); }, Qt::QueuedConnection);
        });
        flow->addWidget(tile);
    }
    m_tilesDrawnTicked = m_sectionsSelectionnees;
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->addWidget(buildSurface(MaterialIcon::Kind::accountTree, QStringLiteral("Sections disponibles"),
                                   QStringLiteral("Cochez les sections proposées par cette école."), tiles));
    column->addStretch();
    return scrolling(inner);
}

QWidget* NouvelleEcolePage::buildClasseCard(const QString& key, const NouvelleEcoleDbItem& classe)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("classeCard"));
    card->setStyleSheet(QStringLiteral("QFrame#classeCard { border: 1px solid %1; border-radius: 12px; }")
                            .arg(Theme::css(Theme::colors().outlineVariant)));
    auto* column = new QVBoxLayout(card);
    auto* name = new QLabel(classe.nom, card);
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    column->addWidget(name);
    const QStringList rooms = m_sallesParClasse.value(key);
    if (!rooms.isEmpty()) {
        auto* chips = new QWidget(card);
        auto* flow = new FlowLayout(chips, 6, 4, 0);
        for (int i = 0; i < rooms.size(); ++i) {
            auto* chip = new QToolButton(chips);
            chip->setObjectName(QStringLiteral("salleChip"));
            chip->setText(rooms[i]);
            chip->setIcon(MaterialIcon::icon(MaterialIcon::Kind::clear, Theme::colors().onSurfaceVariant, 14));
            chip->setIconSize(QSize(14, 14));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            chip->setLayoutDirection(Qt::RightToLeft);
            chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 2px 6px;"
                                               " background: %2; color: %3; }")
                                    .arg(Theme::css(Theme::colors().outlineVariant), Theme::css(Theme::colors().surfaceContainerLow),
                                         Theme::css(Theme::colors().onSurface)));
            connect(chip, &QToolButton::clicked, this, [this, key, i] {
                QMetaObject::invokeMethod(this, [this, key, i] { _supprimerSalle(key, i); }, Qt::QueuedConnection);
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QLineEdit* input = m_sallesCtrls.value(key);
    if (input) {
        input->setParent(card);
        input->show();
        row->addWidget(input, 1);
    }
    auto* add = new QToolButton(card);
    add->setObjectName(QStringLiteral("ajouterSalleButton"));
    add->setIcon(MaterialIcon::icon(MaterialIcon::Kind::add, Theme::colors().onPrimary, 20));
    add->setIconSize(QSize(20, 20));
    add->setFixedSize(40, 40);
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }")
                           .arg(Theme::css(Theme::colors().primary)));
    add->setToolTip(QStringLiteral("Ajouter la salle"));
    connect(add, &QToolButton::clicked, this, [this, key] {
        QMetaObject::invokeMethod(this, [this, key] { _ajouterSalle(key); }, Qt::QueuedConnection);
    });
    row->addWidget(add);
    column->addLayout(row);
    return card;
}

QWidget* NouvelleEcolePage::buildSallesView()
{
    auto* content = new QWidget;
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(0, 0, 0, 0);
    for (const auto& [sectionUuid, classes] : m_classesParSection) {
        auto* header = new QLabel(m_nomsSections.value(sectionUuid, sectionUuid));
        header->setTextFormat(Qt::PlainText);
        header->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px 10px; background: %1; color: %2; border-radius: 8px;")
                                  .arg(Theme::css(Theme::colors().primaryContainer), Theme::css(Theme::colors().onPrimaryContainer)));
        blocks->addWidget(header);
        for (const NouvelleEcoleDbItem& classe : classes)
            blocks->addWidget(buildClasseCard(classKey(sectionUuid, classe.uuid), classe));
        blocks->addSpacing(8);
    }
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->addWidget(buildSurface(MaterialIcon::Kind::meetingRoom, QStringLiteral("Salles par classe"),
                                   QStringLiteral("Pour chaque classe, saisissez les salles disponibles."), content));
    column->addStretch();
    return scrolling(inner);
}

// The persistent inputs leave the old views before these are destroyed, so that what was
// typed survives every redraw.
void NouvelleEcolePage::releaseRoomInputs()
{
    for (QLineEdit* input : std::as_const(m_sallesCtrls)) {
        input->hide();
        input->setParent(m_holder);
    }
    m_infosView->setParent(m_holder);
}

void NouvelleEcolePage::redraw()
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    std::optional<CrossFade> fade;
    if (m_stepView && m_drawnEtape != m_etape)
        fade.emplace(m_stepView, this);
    refreshInfos();
    releaseRoomInputs();
    QWidget* oldFrame = m_frame;

    NouvelleEcoleActionBar::Actions actions;
    actions.peutSuivre = _peutSuivre();
    actions.enregistrement = m_enregistrement;
    if (m_etape >= 1)
        actions.precedent = [this] { QMetaObject::invokeMethod(this, [this] { _precedent(); }, Qt::QueuedConnection); };
    if (m_etape <= 1)
        actions.suivant = [this] { QMetaObject::invokeMethod(this, [this] { _suivant(); }, Qt::QueuedConnection); };
    if (m_etape == 2)
        actions.soumettre = [this] { QMetaObject::invokeMethod(this, [this] { _soumettre(); }, Qt::QueuedConnection); };
    m_actionBar = new NouvelleEcoleActionBar(actions);

    m_stepView = m_etape == 0 ? m_infosView : m_etape == 1 ? buildSectionsView() : buildSallesView();
    m_drawnEtape = m_etape;
    m_wideShown = isWide();
    // The frame drops its old bar later; it must not linger on screen meanwhile.
    if (QWidget* oldBar = m_scaffold->bottomBar())
        oldBar->hide();
    if (m_wideShown) {
        int classes = 0;
        for (const auto& entry : std::as_const(m_classesParSection))
            classes += entry.second.size();
        int salles = 0;
        for (const QStringList& rooms : std::as_const(m_sallesParClasse))
            salles += rooms.size();
        m_frame = new NouvelleEcoleWideShell({m_etape, m_nom->text().trimmed(), m_sigle->text().trimmed(),
                                              int(m_sectionsSelectionnees.size()), classes, salles},
                                             m_actionBar, m_stepView);
        m_scaffold->setBottomBar(nullptr);
    } else {
        m_frame = new QWidget;
        auto* column = new QVBoxLayout(m_frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new NouvelleEcoleStepBar(m_etape, m_frame));
        column->addWidget(m_stepView, 1);
        m_scaffold->setBottomBar(m_actionBar);
    }
    m_bodyLayout->addWidget(m_frame);
    m_stepView->show();
    m_frame->show();
    // Every action that comes from inside the old frame is queued, so it can go at once.
    delete oldFrame;
    if (fade)
        fade->into(m_stepView);
    if (focused && focused->isVisible() && isAncestorOf(focused))
        focused->setFocus();
}
