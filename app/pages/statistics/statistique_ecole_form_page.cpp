/*
 * Builds the three-step form that creates or edits one school record: location with GPS, identity
 * with photos, and levels with options. The constructor copies the record into text fields, member
 * choices and a set of ticked items, then has the three page builders read that state, so loading
 * must come before building. Choices that depend on one another are not patched in place: a change
 * updates the members, and a refresh method redraws the lists, tiles or check boxes from them.
 * Saving runs the other way: the steps are validated in order, valeurs() gathers everything into
 * one row, and a coroutine inserts or updates it. Code that resumes after a wait checks that the
 * page is still shown before touching it.
 */
#include "pages/statistics/statistique_ecole_form_page.h"

#include "models/school_statistics_options.h"
#include "pages/statistics/champ_liste.h"
#include "pages/statistics/feuille_choix.h"
#include "pages/statistics/grille_champs.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/core/error_text.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/field_reveal.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Options = SchoolStatisticsOptions;

QWidget* titreEtape(const QString& titre, const QString& sousTitre, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 8, 0, 4);
    column->setSpacing(2);
    column->addWidget(StatistiquesStyle::texte(titre, Theme::titleLarge(), Theme::colors().onSurface, holder));
    column->addWidget(StatistiquesStyle::texte(sousTitre, Theme::bodyMedium(), Theme::colors().onSurfaceVariant, holder));
    return holder;
}

// Two columns from 760 pixels of width, one below that. The location fields, the GPS fields and
// the identity fields share this rule so that they line up.
GrilleChamps* grilleChamps(QWidget* parent)
{
    return new GrilleChamps([](int w) { return w >= 760 ? 2 : 1; }, 16, parent);
}

// One photo slot: the picture covering a 4:3 tile, or an add-a-photo pictogram and its number.
class TuilePhoto : public QWidget {
public:
    TuilePhoto(int slot, std::function<void()> choisir, std::function<void()> supprimer, QWidget* parent)
        : QWidget(parent), m_slot(slot), m_choisir(std::move(choisir))
    {
        setObjectName(QStringLiteral("photo%1").arg(slot + 1));
        setCursor(Qt::PointingHandCursor);
        // Uses the member because the constructor parameter has already been moved from in the
        // initialiser list and would be empty here.
        OpenableCard::enableKeys(this, 12, m_choisir);
        setMinimumHeight(90);
        m_supprimer = StatistiquesStyle::boutonIcone(
            MaterialIcon::icon(MaterialIcon::Kind::deleteOutline, Qt::white, 20),
            QStringLiteral("Supprimer la photo %1").arg(slot + 1), this);
        m_supprimer->setObjectName(QStringLiteral("supprimerPhoto%1").arg(slot + 1));
        m_supprimer->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: rgba(0, 0, 0, 140); }"));
        // The delete action is not kept as a member; it lives in the connection and goes away with
        // the button.
        connect(m_supprimer, &QToolButton::clicked, this, std::move(supprimer));
    }

    // Empty bytes bring back the add-a-photo placeholder and hide the delete button. Bytes that do
    // not decode also leave the pixmap null, so the placeholder is painted, but the delete button
    // stays visible so the stored content can still be removed.
    void setPhoto(const QByteArray& bytes)
    {
        m_image = QPixmap();
        if (!bytes.isEmpty())
            m_image.loadFromData(bytes);
        m_supprimer->setVisible(!bytes.isEmpty());
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Keeps the tile at 4:3, so a width of 240 gives a height of 180, the same shape as
    // sizeHint().
    int heightForWidth(int w) const override { return w * 3 / 4; }
    QSize sizeHint() const override { return {240, 180}; }

protected:
    // The button sits outside any layout, so it has to be moved to the top right corner, 6 pixels
    // in, each time the width changes.
    void resizeEvent(QResizeEvent*) override { m_supprimer->move(width() - m_supprimer->width() - 6, 6); }
    void mouseReleaseEvent(QMouseEvent*) override { m_choisir(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& c = Theme::colors();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setClipPath(clip);
        p.fillRect(rect(), c.surfaceContainerHigh);
        if (!m_image.isNull()) {
            // Scales the picture until it covers the tile, then centres it so the overflow is cut
            // equally on both sides. A 400 x 400 picture in a 240 x 180 tile becomes 240 x 240 and
            // is drawn at y = -30; the clip path set above removes the excess and rounds the
            // corners.
            const QSize covered = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
            p.drawPixmap(target, m_image);
            return;
        }
        const QPixmap icon = MaterialIcon::pixmap(MaterialIcon::Kind::addAPhoto, c.onSurfaceVariant, 32);
        // The pictogram and its caption are placed around the vertical middle. In a tile 180 high
        // the icon covers 60 to 92 and the text box 98 to 122, so they do not overlap.
        p.drawPixmap(QPoint((width() - 32) / 2, height() / 2 - 30), icon);
        p.setPen(c.onSurfaceVariant);
        p.setFont(Theme::bodyMedium());
        p.drawText(QRect(0, height() / 2 + 8, width(), 24), Qt::AlignCenter, QStringLiteral("Photo %1").arg(m_slot + 1));
    }

private:
    int m_slot;
    std::function<void()> m_choisir;
    QToolButton* m_supprimer;
    QPixmap m_image;
};

// Reads a photo from either form a row may hold: a byte array, or a list of integers with one
// entry per byte. The cast keeps the bit pattern, so 255 becomes the byte 0xFF. Other types,
// including a null value, give an empty array, which the form treats as no photo.
QByteArray octets(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QVariantList) {
        QByteArray bytes;
        for (const QVariant& byte : value.toList())
            bytes.append(static_cast<char>(byte.toInt()));
        return bytes;
    }
    return {};
}

} // namespace

// The names serve as row keys, as keys of m_controleurs and as object names. Their order is
// significant: the constructor pairs them with its labels by index and picks the phone-style
// fields by position, so a new key needs a label at the same index.
const QStringList& StatistiqueEcoleFormPage::clesIdentite()
{
    static const QStringList keys{"id_dinacope",   "arrete",           "nom_etablissement", "adresse_etablissement",
                                  "nom_chef_etab", "numero_promoteur", "telephone"};
    return keys;
}

// Same contract as clesIdentite(): the order must match gpsLabels in the constructor, and it is
// also the order in which the fields are laid out and searched for errors.
const QStringList& StatistiqueEcoleFormPage::clesGps()
{
    static const QStringList keys{"latitude", "longitude", "altitude", "precision"};
    return keys;
}

// m_modification tests m_ecole and not the parameter, which has been moved from by then. Members
// are initialised in declaration order, so m_ecole has to be declared before m_modification in the
// class.
StatistiqueEcoleFormPage::StatistiqueEcoleFormPage(std::optional<SqlRow> ecole, QWidget* parent)
    : StatistiquesEtapesPage(parent), m_ecole(std::move(ecole)), m_modification(m_ecole.has_value())
{
    setObjectName(QStringLiteral("statistiqueEcoleFormPage"));
    const SqlRow row = m_ecole.value_or(SqlRow());
    const QStringList labels{"ID DINACOPE", "Arrêté", "Nom de l’établissement", "Adresse de l’établissement",
                             "Nom du chef d’établissement", "Numéro du promoteur", "Téléphone"};
    for (int i = 0; i < clesIdentite().size(); ++i) {
        TextFormField::Options options;
        options.label = labels[i];
        // The school name is the one identity field that gets a validator; the others may stay
        // empty. Text made only of spaces counts as empty.
        if (clesIdentite()[i] == QLatin1String("nom_etablissement"))
            options.validator = [](const QString& text) -> std::optional<QString> {
                return text.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Champ obligatoire")) : std::nullopt;
            };
        auto* field = new TextFormField(options);
        field->setObjectName(clesIdentite()[i]);
        // Indexes 5 and 6 are numero_promoteur and telephone. The hint only suggests a dial pad to
        // an on-screen keyboard; it does not check what is typed.
        if (i >= 5)
            field->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        m_controleurs.insert(clesIdentite()[i], field);
    }
    const QStringList gpsLabels{"Latitude", "Longitude", "Altitude (m)", "Précision (m)"};
    for (int i = 0; i < clesGps().size(); ++i) {
        TextFormField::Options options;
        options.label = gpsLabels[i];
        // Runs the same parser that valeurs() uses, so a text accepted here is also one that can
        // be saved. An empty field passes, which makes each coordinate optional.
        options.validator = [](const QString& text) -> std::optional<QString> {
            bool valide = true;
            lireGps(text, &valide);
            return valide ? std::nullopt : std::optional<QString>(QStringLiteral("Nombre invalide"));
        };
        auto* field = new TextFormField(options);
        field->setObjectName(clesGps()[i]);
        field->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_controleurs.insert(clesGps()[i], field);
    }
    // Must follow both loops above, since it looks up every field by key. For a new school the row
    // is empty, so each lookup finds no value.
    for (const QString& key : clesIdentite() + clesGps())
        m_controleurs.value(key)->setText(StatistiquesFiltrage::texteValeur(row.value(key)));
    for (int i = 0; i < 3; ++i)
        m_photos[i] = octets(row.value(QStringLiteral("photo_%1").arg(i + 1)));
    m_province = row.text(QStringLiteral("province"));
    m_provinceEducationnelle = row.text(QStringLiteral("province_educationnelle"));
    m_sousProvinceEduc = row.text(QStringLiteral("sous_province_educ"));
    m_typeEcole = row.text(QStringLiteral("type_ecole"));
    // A stored value names only the most specific items, as _niveauxAEnregistrer() writes them, so
    // the parents are ticked again here. A record holding a single humanities option ends up with
    // three entries: the option, the humanities cycle and the secondary level. Without the
    // parents, the check box of that option would not be displayed at all.
    for (const QString& piece : row.textOr(QStringLiteral("niveau_option")).split(QLatin1Char('|'))) {
        if (piece.isEmpty())
            continue;
        m_niveauxSelectionnes.insert(piece);
        if (Options::secondaryCycles().contains(piece))
            m_niveauxSelectionnes.insert(Options::secondaire());
        if (Options::humanitiesOptions().contains(piece)) {
            m_niveauxSelectionnes.insert(Options::secondaire());
            m_niveauxSelectionnes.insert(Options::cycleHumanites());
        }
    }

    const ColorScheme& c = Theme::colors();
    auto* appBarSave = new BusyButton(QStringLiteral("Enregistrer"), this);
    appBarSave->setObjectName(QStringLiteral("enregistrerAppBar"));
    appBarSave->setIcon(MaterialIcon::icon(MaterialIcon::Kind::save, c.onPrimary, 18));
    appBarSave->setRingPlace(BusyButton::RingPlace::icon);
    connect(appBarSave, &QPushButton::clicked, this, [this] { surEnregistrer(); });
    // Kept so that _enregistrer() can switch the busy state of this button on and off.
    m_enregistrerBarre = appBarSave;

    Config config;
    config.titre = m_modification ? QStringLiteral("Modifier l’établissement") : QStringLiteral("Nouvel établissement");
    config.iconeBanniere = MaterialIcon::icon(MaterialIcon::Kind::school, c.onPrimaryContainer, 28);
    config.etapes = {
        {[](const QColor& color) { return MaterialIcon::icon(MaterialIcon::Kind::location, color, 22); }, QStringLiteral("Localisation")},
        {[](const QColor& color) { return MaterialIcon::icon(MaterialIcon::Kind::apartment, color, 22); }, QStringLiteral("Établissement")},
        {[](const QColor& color) { return MaterialIcon::icon(MaterialIcon::Kind::accountTree, color, 22); }, QStringLiteral("Niveaux et options")},
    };
    config.largeurTitres = 760;
    config.largeurBarreEtroite = 560;
    config.precedentAGauche = true;
    config.libelleFinal = QStringLiteral("Enregistrer");
    config.iconeFinale = MaterialIcon::icon(MaterialIcon::Kind::save, c.onPrimary, 18);
    // The position in this list is the step number used elsewhere: validerEtape() checks 0 and 1,
    // _enregistrer() returns to 2 when no level is ticked, and surSuivant() saves from 2.
    // Reordering the pages means changing those places and config.etapes together.
    const QList<QWidget*> etapes{construireLocalisation(), construireEtablissement(), construireNiveaux()};
    construire(config, etapes, {}, appBarSave);
    const QString nom = row.textOr(QStringLiteral("nom_etablissement"));
    // A callback is handed over instead of a copy, so each call reads the form as it stands at
    // that moment. It is registered last, once fields, photos and choices hold the loaded record.
    retenirSaisieOuverte(nom.isEmpty() ? QStringLiteral("de la nouvelle fiche d’établissement")
                                       : QStringLiteral("de la fiche de l’établissement %1").arg(nom),
                         [this] { return valeurs(); });
}

// ---- Option order ----

int StatistiqueEcoleFormPage::_comparerAlphabetiquement(const QString& a, const QString& b)
{
    // The first group is lazy so that the second takes the whole run of digits at the end: "zone
    // 12" gives "zone " and 12, where a greedy group would leave only 2. Numbers can then be
    // compared by value, which puts "zone 2" before "zone 10".
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(\\d+)$"));
    const QString na = StatistiquesFiltrage::_normaliserRecherche(a);
    const QString nb = StatistiquesFiltrage::_normaliserRecherche(b);
    const QRegularExpressionMatch ma = pattern.match(na);
    const QRegularExpressionMatch mb = pattern.match(nb);
    // Both texts need a trailing number for the numeric comparison to make sense; otherwise the
    // normalised texts are compared as they are.
    if (!ma.hasMatch() || !mb.hasMatch())
        return na.compare(nb);
    if (const int tete = ma.captured(1).compare(mb.captured(1)); tete != 0)
        return tete;
    // Digit runs too long for a number compare by length, then as text.
    const QString da = ma.captured(2), db = mb.captured(2);
    // The conversion fails when the digits exceed the range of a 64-bit integer, and that failure
    // is what selects the fallback below.
    bool okA = false, okB = false;
    const qint64 va = da.toLongLong(&okA);
    const qint64 vb = db.toLongLong(&okB);
    if (okA && okB)
        return va < vb ? -1 : va > vb ? 1 : 0;
    // Leading zeros are dropped first so that length reflects size. After that a longer run is the
    // larger number, and for equal lengths text order and numeric order agree.
    const QString sa = da.mid(static_cast<int>(da.indexOf(QRegularExpression(QStringLiteral("[1-9]")))));
    const QString sb = db.mid(static_cast<int>(db.indexOf(QRegularExpression(QStringLiteral("[1-9]")))));
    if (sa.size() != sb.size())
        return sa.size() < sb.size() ? -1 : 1;
    return sa.compare(sb);
}

QStringList StatistiqueEcoleFormPage::_provinces()
{
    static const QStringList provinces = Options::provinces();
    return provinces;
}

QStringList StatistiqueEcoleFormPage::_provincesEducationnelles(const QString& province)
{
    return Options::educationalProvinces(province);
}

// Sub-provinces are looked up by the pair of province and educational province, so a missing half
// means there is nothing to offer.
QStringList StatistiqueEcoleFormPage::_sousProvincesPour(const std::optional<QString>& province,
                                                        const std::optional<QString>& provinceEducationnelle)
{
    if (!province || !provinceEducationnelle)
        return {};
    return Options::subProvinces(*province, *provinceEducationnelle);
}

// Prepares the choices of a drop-down list. A current value absent from the reference list is
// added, so a loaded record still shows what it holds. The list is taken by value, so sorting does
// not disturb the caller's copy.
QStringList StatistiqueEcoleFormPage::choixListe(QStringList choix, const std::optional<QString>& valeur)
{
    if (valeur && !choix.contains(*valeur))
        choix.append(*valeur);
    choix.removeDuplicates();
    std::sort(choix.begin(), choix.end(),
              [](const QString& a, const QString& b) { return _comparerAlphabetiquement(a, b) < 0; });
    return choix;
}

// Separates two cases that both return nullopt: an empty text leaves valide true and means no
// coordinate, while an unreadable text sets it to false. Callers that need to report errors must
// look at valide and not only at the result.
std::optional<double> StatistiqueEcoleFormPage::lireGps(const QString& text, bool* valide)
{
    *valide = true;
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Accepts the decimal comma, so "4,32" reads as 4.32. A text with both separators such as
    // "1,234.5" becomes "1.234.5" and is rejected.
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Infinite or not-a-number values are no position.
    if (!ok || !std::isfinite(value)) {
        *valide = false;
        return std::nullopt;
    }
    return value;
}

// ---- Steps ----

ChampListe* StatistiqueEcoleFormPage::liste(const QString& label) const
{
    for (ChampListe* liste : m_listes)
        if (liste->label() == label)
            return liste;
    return nullptr;
}

QWidget* StatistiqueEcoleFormPage::construireLocalisation()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(titreEtape(QStringLiteral("Localisation"), QStringLiteral("Rattachement administratif de l’établissement"), page));
    GrilleChamps* grille = grilleChamps(page);
    // Creation order fixes the indexes 0 to 3 that actualiserListes() uses, so a list added or
    // moved here must be changed there as well.
    for (const QString& label : {QStringLiteral("Province"), QStringLiteral("Province éducationnelle"),
                                 QStringLiteral("Sous-province éducationnelle"), QStringLiteral("Régime de gestion")}) {
        auto* liste = new ChampListe(label);
        m_listes.append(liste);
        grille->ajouter(liste);
    }
    column->addWidget(grille);
    column->addWidget(titreEtape(QStringLiteral("Coordonnées GPS"), QStringLiteral("Saisissez les coordonnées relevées sur le site"), page));
    GrilleChamps* gps = grilleChamps(page);
    for (const QString& key : clesGps())
        gps->ajouter(m_controleurs.value(key));
    column->addWidget(gps);
    column->addStretch(1);
    // Fills the lists for the first time, which is possible only once all four are in m_listes.
    actualiserListes();
    return page;
}

// Redraws the chain province, educational province, sub-province from the members. Picking a value
// clears every level below it and runs this method again, so a sub-province never outlives a
// change of the province it was chosen under.
void StatistiqueEcoleFormPage::actualiserListes()
{
    m_listes[0]->actualiser(choixListe(_provinces(), m_province), m_province, [this](const QString& v) {
        m_province = v;
        m_provinceEducationnelle.reset();
        m_sousProvinceEduc.reset();
        actualiserListes();
    });
    const QStringList educ = m_province ? _provincesEducationnelles(*m_province) : QStringList();
    // While no province is set the action stays empty and the choices are empty too, so the second
    // list has nothing to offer before the first is filled.
    ChampListe::Action educAction;
    if (m_province)
        educAction = [this](const QString& v) {
            m_provinceEducationnelle = v;
            m_sousProvinceEduc.reset();
            actualiserListes();
        };
    m_listes[1]->actualiser(m_province ? choixListe(educ, m_provinceEducationnelle) : QStringList(),
                            m_provinceEducationnelle, educAction);
    ChampListe::Action sousAction;
    // Nothing depends on the sub-province, so this action only stores the value and needs no
    // refresh. The same holds for the school type below.
    if (m_provinceEducationnelle)
        sousAction = [this](const QString& v) { m_sousProvinceEduc = v; };
    // If a loaded record has an educational province but no province, the lookup returns nothing
    // and choixListe() leaves just the stored sub-province, if there is one.
    m_listes[2]->actualiser(m_provinceEducationnelle
                                ? choixListe(_sousProvincesPour(m_province, m_provinceEducationnelle), m_sousProvinceEduc)
                                : QStringList(),
                            m_sousProvinceEduc, sousAction);
    m_listes[3]->actualiser(choixListe(Options::schoolTypeOptions(), m_typeEcole), m_typeEcole,
                            [this](const QString& v) { m_typeEcole = v; });
}

QWidget* StatistiqueEcoleFormPage::construireEtablissement()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(titreEtape(QStringLiteral("Informations établissement"), QStringLiteral("Identification, adresse et contacts"), page));
    GrilleChamps* grille = grilleChamps(page);
    for (const QString& key : clesIdentite())
        grille->ajouter(m_controleurs.value(key));
    column->addWidget(grille);
    column->addWidget(titreEtape(QStringLiteral("Photos de l’établissement"), QStringLiteral("Ajoutez jusqu’à trois vues de l’établissement"), page));
    // One to three columns: three from 900 pixels, two from 560, otherwise one. The member must be
    // set and hold its three tiles before actualiserPhotos() runs at the end of this method.
    m_grillePhotos = new GrilleChamps([](int w) { return w >= 900 ? 3 : w >= 560 ? 2 : 1; }, 16, page);
    for (int slot = 0; slot < 3; ++slot)
        m_grillePhotos->ajouter(new TuilePhoto(
            slot,
            [this, slot] {
                // The click handler cannot wait for a coroutine, so the task is started and left
                // to finish by itself; it reports its own errors.
                UnawaitedTask::start(_choisirSourcePhoto(slot));
            },
            [this, slot] { setPhoto(slot, QByteArray()); }, nullptr));
    column->addWidget(m_grillePhotos);
    column->addStretch(1);
    actualiserPhotos();
    return page;
}

// Single entry point for changing a photo after loading, used by both the picker and the delete
// button, where empty bytes mean removal. The slot must be 0 to 2; it is not checked.
void StatistiqueEcoleFormPage::setPhoto(int slot, const QByteArray& bytes)
{
    m_photos[slot] = bytes;
    actualiserPhotos();
}

// The cast relies on the grid holding only photo tiles, added in slot order. TuilePhoto has no
// Q_OBJECT macro, so qobject_cast is not available for it.
void StatistiqueEcoleFormPage::actualiserPhotos()
{
    for (int slot = 0; slot < 3; ++slot)
        static_cast<TuilePhoto*>(m_grillePhotos->champs().at(slot))->setPhoto(m_photos[slot]);
}

QCoro::Task<void> StatistiqueEcoleFormPage::_choisirSourcePhoto(int slot)
{
    // The page can be closed while the sheet or the file picker is open. After each co_await this
    // guard has to be tested before the page is used again.
    const StillShown shown(this);
    const std::optional<int> source = co_await FeuilleChoix::choisir(
        this, {{MaterialIcon::icon(MaterialIcon::Kind::photoLibrary, Theme::colors().onSurfaceVariant),
                QStringLiteral("Choisir dans la galerie"), {}}});
    // Only the presence of a choice matters, because the sheet has a single entry; nullopt means
    // it was dismissed and the photo stays as it was.
    if (!shown || !source)
        co_return;
    try {
        const std::optional<QString> path = co_await ImagePicker::pickImagePath(this);
        if (!shown || !path)
            co_return;
        // A file that cannot be read as a picture is a failure, not a cancelled pick.
        const std::optional<QByteArray> bytes = ImagePicker::encode(*path, {85, 1920});
        // Leaves before setPhoto(), so a failed pick keeps the picture that was already in the
        // slot.
        if (!bytes) {
            message(QStringLiteral("Sélection de la photo impossible : le fichier « ") + QFileInfo(*path).fileName()
                    + QStringLiteral(" » n’est pas une image lisible."));
            co_return;
        }
        setPhoto(slot, *bytes);
    } catch (const std::exception& error) {
        // The exception may arrive after the page has gone, and then there is nowhere to show the
        // message, so it is dropped.
        if (shown)
            message(QStringLiteral("Sélection de la photo impossible : ") + QString::fromUtf8(error.what()));
    }
}

QWidget* StatistiqueEcoleFormPage::construireNiveaux()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(titreEtape(QStringLiteral("Niveaux et options"), QStringLiteral("Sélectionnez les cycles organisés par l’établissement"), page));
    // An empty placeholder: actualiserNiveaux() works by replacing the current widget in the
    // column, so there has to be one before its first call.
    m_niveaux = new QWidget(page);
    m_niveauxColonne = column;
    column->addWidget(m_niveaux);
    column->addStretch(1);
    actualiserNiveaux();
    return page;
}

// Keeps the set consistent from parent to child. Unticking the secondary level removes its cycles
// and the humanities options; unticking the humanities cycle removes its options. Otherwise
// choices whose boxes are no longer displayed would stay in the set and come back ticked when the
// parent is ticked again.
void StatistiqueEcoleFormPage::_changerSelection(const QString& item, bool coche)
{
    if (coche) {
        m_niveauxSelectionnes.insert(item);
    } else {
        m_niveauxSelectionnes.remove(item);
        if (item == Options::secondaire())
            for (const QString& cycle : Options::secondaryCycles())
                m_niveauxSelectionnes.remove(cycle);
        if (item == Options::secondaire() || item == Options::cycleHumanites())
            for (const QString& option : Options::humanitiesOptions())
                m_niveauxSelectionnes.remove(option);
    }
    // Rebuilds the boxes because ticking a parent adds or removes its children's boxes.
    actualiserNiveaux();
}

// Builds a complete new panel from m_niveauxSelectionnes and swaps it for the old one, so the set
// is the only state and the check boxes merely mirror it. The first test covers a call made before
// construireNiveaux() has created the placeholder.
void StatistiqueEcoleFormPage::actualiserNiveaux()
{
    if (!m_niveaux)
        return;
    // The panels stand side by side when at least 780 pixels remain after taking 32 off the body
    // width: 812 gives two columns, 811 stacks them. The result is remembered so that
    // resizeEvent() can tell when the threshold is crossed.
    const bool large = largeurCorps() - 32 >= 780;
    m_niveauxLarge = large ? 1 : 0;
    auto* remplacant = new QWidget;
    auto* disposition = new QBoxLayout(large ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, remplacant);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(16);
    const ColorScheme& c = Theme::colors();
    // Returns the frame as parent for the check boxes and its column as the place to add them,
    // with the header already in it.
    auto panneau = [&](const QString& titre, const QIcon& icone) {
        auto* frame = new QFrame(remplacant);
        frame->setObjectName(QStringLiteral("panneau"));
        StatistiquesStyle::cadre(frame, c.surfaceContainerLow, 12);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(16, 12, 16, 12);
        auto* entete = new QHBoxLayout;
        auto* pictogram = new QLabel(frame);
        pictogram->setPixmap(icone.pixmap(22, 22));
        entete->addWidget(pictogram);
        entete->addWidget(StatistiquesStyle::texte(titre, Theme::titleMedium(), c.onSurface, frame), 1);
        column->addLayout(entete);
        return std::pair{frame, column};
    };
    auto case_ = [&](QVBoxLayout* column, QWidget* parent, const QString& item, int retrait) {
        // "&" would read as a keyboard accelerator in a check box's text.
        auto* box = new QCheckBox(QString(item).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
        box->setObjectName(item);
        // The state is set before the signal is connected. The other way round, each box ticked
        // from the set would emit toggled, call _changerSelection() and start another rebuild in
        // the middle of this one.
        box->setChecked(m_niveauxSelectionnes.contains(item));
        connect(box, &QCheckBox::toggled, this, [this, item](bool coche) { _changerSelection(item, coche); });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(retrait, 0, 0, 0);
        row->addWidget(box);
        column->addLayout(row);
    };
    auto [cycles, colonneCycles] = panneau(QStringLiteral("Cycles organisés"), MaterialIcon::icon(MaterialIcon::Kind::school, c.primary));
    for (const QString& level : Options::schoolLevelOptions())
        case_(colonneCycles, cycles, level, 0);
    // The cycles appear only under a ticked secondary level, indented by 20 pixels to show that
    // they belong to it.
    if (m_niveauxSelectionnes.contains(Options::secondaire()))
        for (const QString& cycle : Options::secondaryCycles())
            case_(colonneCycles, cycles, cycle, 20);
    colonneCycles->addStretch(1);
    disposition->addWidget(cycles, 1);
    if (m_niveauxSelectionnes.contains(Options::cycleHumanites())) {
        auto [options, colonneOptions] = panneau(QStringLiteral("Options des Humanités"),
                                                 MaterialIcon::icon(MaterialIcon::Kind::accountTree, c.primary));
        for (const QString& option : Options::humanitiesOptions())
            case_(colonneOptions, options, option, 0);
        disposition->addWidget(options, 1);
    } else if (large) {
        // Fills the second column with a hint while no options can be shown. In the stacked layout
        // there is no empty column to fill, so the hint is left out.
        auto* note = new QFrame(remplacant);
        note->setObjectName(QStringLiteral("noteHumanites"));
        StatistiquesStyle::cadre(note, c.surfaceContainerLowest, 12);
        auto* row = new QHBoxLayout(note);
        auto* pictogram = new QLabel(note);
        pictogram->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::accountTree, c.onSurfaceVariant, 22));
        row->addWidget(pictogram);
        auto* texte = StatistiquesStyle::texte(QStringLiteral("Sélectionnez « Cycle des Humanités » pour afficher les options."),
                                               Theme::bodyMedium(), c.onSurfaceVariant, note);
        texte->setWordWrap(true);
        row->addWidget(texte, 1);
        disposition->addWidget(note, 1, Qt::AlignTop);
    }
    // The layout hands back the old list's item, which is then ours to delete.
    delete m_niveauxColonne->replaceWidget(m_niveaux, remplacant);
    // The old panel leaves the layout but remains a child of the page until it is deleted, so it
    // is hidden at once. Deletion is deferred because this method can be running inside the
    // toggled signal of one of its check boxes, and deleting the sender there would crash.
    m_niveaux->hide();
    m_niveaux->deleteLater();
    m_niveaux = remplacant;
}

void StatistiqueEcoleFormPage::resizeEvent(QResizeEvent* event)
{
    StatistiquesEtapesPage::resizeEvent(event);
    // Rebuilds only when the layout has to switch between side by side and stacked, not on every
    // resize step. The expression must stay the same as the one in actualiserNiveaux().
    if ((largeurCorps() - 32 >= 780 ? 1 : 0) != m_niveauxLarge)
        actualiserNiveaux();
}

// Reduces the ticked set to its most specific items, in a fixed order that does not depend on the
// order of clicks. Secondary level with the humanities cycle and two options gives just the two
// options; with no option it gives the humanities cycle; the secondary level alone gives itself.
// The constructor restores the omitted parents on loading.
QStringList StatistiqueEcoleFormPage::_niveauxAEnregistrer() const
{
    QStringList items;
    const auto coche = [this](const QString& item) { return m_niveauxSelectionnes.contains(item); };
    if (coche(Options::prescolaire()))
        items << Options::prescolaire();
    if (coche(Options::primaire()))
        items << Options::primaire();
    // Cycles and options count only under a ticked secondary level, so nothing below is looked at
    // without it.
    if (!coche(Options::secondaire()))
        return items;
    if (!coche(Options::cycleOrientation()) && !coche(Options::cycleHumanites()))
        items << Options::secondaire();
    if (coche(Options::cycleOrientation()))
        items << Options::cycleOrientation();
    if (coche(Options::cycleHumanites())) {
        QStringList options;
        for (const QString& option : Options::humanitiesOptions())
            if (coche(option))
                options << option;
        items << (options.isEmpty() ? QStringList{Options::cycleHumanites()} : options);
    }
    return items;
}

// ---- Save ----

QString StatistiqueEcoleFormPage::banniereTitre() const
{
    return m_modification ? QStringLiteral("Informations de l’établissement") : QStringLiteral("Créer la fiche établissement");
}

QString StatistiqueEcoleFormPage::banniereTexte() const
{
    // Steps are numbered from 0 in the code and from 1 for the user.
    return QStringLiteral("Étape %1 sur 3 · Vous pouvez naviguer librement.").arg(etape() + 1);
}

// Checks every field of one step and leaves the error texts on them for montrerPremiereErreur() to
// find. Step 2 has no field to check and returns true; _enregistrer() tests its selection
// separately.
bool StatistiqueEcoleFormPage::validerEtape(int etape)
{
    bool valide = true;
    if (etape == 0) {
        // The validation call stands to the left of && on purpose. With the operands swapped, the
        // first failure would short-circuit the rest and the later fields would not show their
        // errors.
        for (ChampListe* liste : m_listes)
            valide = liste->valider() && valide;
        for (const QString& key : clesGps())
            valide = m_controleurs.value(key)->validate() && valide;
    } else if (etape == 1) {
        for (const QString& key : clesIdentite())
            valide = m_controleurs.value(key)->validate() && valide;
    }
    return valide;
}

// "Enregistrer" may be pressed on any step: the step that holds the first error comes to the
// front with that field in view and the keyboard in it.
void StatistiqueEcoleFormPage::montrerPremiereErreur(int etape)
{
    // The step comes forward first because a field on a hidden page cannot take the keyboard
    // focus. The errors read below are those left by validerEtape(), which must have run just
    // before.
    afficherEtape(etape);
    if (etape == 0) {
        for (ChampListe* liste : std::as_const(m_listes)) {
            if (!liste->erreur().isEmpty()) {
                FieldReveal::reveal(liste, liste->liste());
                return;
            }
        }
    }
    // Reached on step 0 only when none of the drop-down lists has an error, so the search follows
    // the order of the page from top to bottom.
    for (const QString& key : etape == 0 ? clesGps() : clesIdentite()) {
        TextFormField* field = m_controleurs.value(key);
        if (field->errorText()) {
            FieldReveal::reveal(field, field->input());
            return;
        }
    }
}

// Reads the whole form into a row, both for saving and for the callback registered in the
// constructor. Unset choices, empty coordinates and missing photos become null, while an empty
// identity field is written as an empty text.
SqlRow StatistiqueEcoleFormPage::valeurs() const
{
    auto texteOuNul = [](const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); };
    SqlRow row{{QStringLiteral("province"), texteOuNul(m_province)},
               {QStringLiteral("province_educationnelle"), texteOuNul(m_provinceEducationnelle)},
               {QStringLiteral("sous_province_educ"), texteOuNul(m_sousProvinceEduc)},
               {QStringLiteral("type_ecole"), texteOuNul(m_typeEcole)}};
    for (const QString& key : clesIdentite())
        row.insert(key, m_controleurs.value(key)->text().trimmed());
    for (const QString& key : clesGps()) {
        bool valide = true;
        // The validity flag is ignored here: an unreadable coordinate becomes null like an empty
        // one. When saving this cannot happen, since _enregistrer() has validated the fields
        // beforehand, but the callback may read a half-typed number.
        const std::optional<double> value = lireGps(m_controleurs.value(key)->text(), &valide);
        row.insert(key, value ? QVariant(*value) : QVariant());
    }
    for (int i = 0; i < 3; ++i)
        row.insert(QStringLiteral("photo_%1").arg(i + 1), m_photos[i].isEmpty() ? QVariant() : QVariant(m_photos[i]));
    // The separator must remain the one on which the constructor splits niveau_option.
    row.insert(QStringLiteral("niveau_option"), _niveauxAEnregistrer().join(QLatin1Char('|')));
    return row;
}

QCoro::Task<void> StatistiqueEcoleFormPage::_enregistrer()
{
    // Several buttons lead here, and one could be pressed while a save is still waiting on the
    // database. This test keeps a new school from being inserted twice.
    if (enregistrementEnCours())
        co_return;
    // Stops at the first step with an error, so the user is taken to one place at a time and the
    // later steps are checked on the next attempt.
    for (int etape = 0; etape < 3; ++etape) {
        if (!validerEtape(etape)) {
            montrerPremiereErreur(etape);
            co_return;
        }
    }
    if (_niveauxAEnregistrer().isEmpty()) {
        afficherEtape(2);
        message(QStringLiteral("Sélectionnez au moins un niveau."));
        co_return;
    }
    const StillShown shown(this);
    // Set before the first co_await, so that a second press arriving during the wait is stopped by
    // the test at the top.
    setEnregistrement(true);
    m_enregistrerBarre->setBusy(true);
    // The values are captured before the wait, so edits made while the database works do not reach
    // the row being saved.
    const SqlRow row = valeurs();
    try {
        AppDatabase& store = AppDatabase::instance();
        // The presence of a loaded record decides between update and insert. The update finds its
        // row by the stored uuid, which the form neither displays nor changes.
        if (m_ecole)
            co_await store.updateInfoEcole(m_ecole->textOr(QStringLiteral("uuid")), row);
        else
            co_await store.insertInfoEcole(row);
    } catch (...) {
        if (!shown)
            co_return;
        // Unlocks the form after a failure so that the user can correct and try again with the
        // entries intact. On success the flags stay set, because the page is closing.
        setEnregistrement(false);
        m_enregistrerBarre->setBusy(false);
        message(QStringLiteral("Enregistrement impossible : ") + errorText(std::current_exception()));
        co_return;
    }
    if (shown)
        fermerApresEnregistrement();
}

void StatistiqueEcoleFormPage::surEntete(int cible)
{
    afficherEtape(cible);
}

// Moves on without validating, as the step headers do, since the steps may be visited freely; all
// checks wait for the save. On the last step the same button saves.
void StatistiqueEcoleFormPage::surSuivant()
{
    if (etape() == 2)
        surEnregistrer();
    else
        afficherEtape(etape() + 1);
}

// Common end of the app bar button and of the last step's button. The task is started without
// waiting, as _enregistrer() handles failures of the database itself.
void StatistiqueEcoleFormPage::surEnregistrer()
{
    UnawaitedTask::start(_enregistrer());
}
