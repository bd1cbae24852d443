/*
 * Shows one school as a card of fixed height. The constructor builds the widgets once and leaves
 * them mostly empty; setResume() fills them from a summary, and setLectureSeule() adapts them to a
 * record of another user. Either can run again in any order, because two flags hold what each
 * contributes to the send button. elider() fits the name and the head's line to the width, and
 * runs again when the texts, the visible buttons or the size change.
 */
#include "pages/statistics/statistique_card.h"

#include "pages/statistics/photos_ecole_dialog.h"
#include "pages/statistics/statistiques_disponibles.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"
#include "received/unsent_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString texte(const SqlRow& fiche, const char* column)
{
    return StatistiquesFiltrage::texteValeur(fiche.value(QLatin1String(column)));
}

QString ouNonRenseigne(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Non renseigné") : value;
}

// Adds a row with an icon and an empty label to the column, and returns the label so that
// setResume() can fill it later.
PlainLabel* info(QVBoxLayout* column, const QPixmap& icon, QWidget* parent, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* pictogram = new QLabel(parent);
    pictogram->setPixmap(icon);
    pictogram->setFixedSize(18, 18);
    row->addWidget(pictogram, 0, Qt::AlignTop);
    auto* label = StatistiquesStyle::texte(QString(), Theme::bodyMedium(), Theme::colors().onSurface, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Leaves room for two lines: with a line spacing of 20 the limit is 42 pixels. Longer text
    // wraps further but is not shown, which keeps a long address from pushing the rest down.
    label->setMaximumHeight(QFontMetrics(Theme::bodyMedium()).lineSpacing() * 2 + 2);
    row->addWidget(label, 1);
    column->addLayout(row);
    return label;
}

} // namespace

StatistiqueCard::StatistiqueCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statistiqueCard"));
    StatistiquesStyle::cadre(this, Theme::colors().surfaceContainerLowest, 16);
    setFixedHeight(hauteur);
    const ColorScheme& c = Theme::colors();
    const QColor muted = c.onSurfaceVariant;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    // Holds the header row and, when the name is too long for that row, the name beneath it;
    // placerNom() moves it between the two.
    m_enteteColonne = new QVBoxLayout;
    m_enteteColonne->setSpacing(4);
    auto* entete = new QHBoxLayout;
    m_entete = entete;
    // With no spacing, the width taken by the buttons is simply the sum of their widths, as
    // elider() assumes.
    entete->setSpacing(0);
    QFont titre = Theme::titleMedium();
    titre.setBold(true);
    m_nom = StatistiquesStyle::texte(QString(), titre, c.onSurface, this);
    m_nom->setObjectName(QStringLiteral("nomEtablissement"));
    // A small minimum lets the row shrink the name, so that a long one does not force the card
    // wider.
    m_nom->setMinimumWidth(40);
    entete->addWidget(m_nom, 1);
    using Icone = MaterialIcon::Kind;
    m_photos = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::photoLibrary, muted, 22), QString(), this);
    QToolButton* modifier = StatistiquesStyle::boutonIcone(MaterialIcon::icon(Icone::edit, muted, 22),
                                                           QStringLiteral("Modifier l’école"), this);
    QToolButton* saisie = StatistiquesStyle::boutonIcone(MaterialIcon::icon(Icone::addChart, muted, 22),
                                                         QStringLiteral("Saisir les statistiques"), this);
    QToolButton* personnel = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::badge, muted, 22),
                                                            QStringLiteral("Saisir les statistiques du personnel"), this);
    m_modifier = modifier;
    m_saisie = saisie;
    m_personnel = personnel;
    m_envoyer = StatistiquesStyle::boutonIcone(MaterialIcon::icon(Icone::cloudUpload, c.primary, 22),
                                               QStringLiteral("Envoyer cette école"), this);
    m_supprimer = StatistiquesStyle::boutonIcone(MaterialIcon::icon(Icone::deleteOutline, c.error, 22),
                                                            QStringLiteral("Supprimer l’école"), this);
    // The ring is a child of the send button and is drawn over it; setResume() clears the button's
    // icon while the ring shows.
    m_anneau = new ProgressRing(18, 2, c.primary, m_envoyer);
    m_anneau->setFixedSize(18, 18);
    m_anneau->move(9, 9);
    m_anneau->hide();
    // elider() sums the widths in this list, so a button added to the header must be added here
    // too, or the name is given more room than it has.
    m_boutons = {m_photos, modifier, saisie, personnel, m_envoyer, m_supprimer};
    for (QToolButton* button : std::as_const(m_boutons))
        entete->addWidget(button, 0, Qt::AlignTop);
    connect(m_photos, &QToolButton::clicked, this, [this] { ouvrirPhotos(); });
    // An action redraws the list, which gives this card new actions: run a copy.
    const auto run = [this](Action Actions::*action) {
        // The slot remembers which member of Actions to run, not the action itself. The buttons
        // are therefore connected once and still use the actions of the latest setResume(); an
        // empty action does nothing.
        return [this, action] {
            const Action copy = m_actions.*action;
            if (copy)
                copy();
        };
    };
    connect(modifier, &QToolButton::clicked, this, run(&Actions::modifier));
    connect(saisie, &QToolButton::clicked, this, run(&Actions::saisirStatistiques));
    connect(personnel, &QToolButton::clicked, this, run(&Actions::saisirPersonnel));
    connect(m_envoyer, &QToolButton::clicked, this, run(&Actions::envoyer));
    connect(m_supprimer, &QToolButton::clicked, this, run(&Actions::supprimer));
    m_enteteColonne->addLayout(entete);
    column->addLayout(m_enteteColonne);

    QFont type = Theme::bodyMedium();
    type.setBold(true);
    m_type = StatistiquesStyle::texte(QString(), type, c.primary, this);
    m_type->setWordWrap(true);
    m_type->setObjectName(QStringLiteral("typeEcole"));
    column->addWidget(m_type);
    m_identifiants = info(column, MaterialIcon::pixmap(Icone::numbers, c.outline, 18), this, QStringLiteral("identifiants"));
    m_localisation = info(column, MaterialIcon::pixmap(MaterialIcon::Kind::location, c.outline, 18), this, QStringLiteral("localisation"));
    m_adresse = info(column, MaterialIcon::pixmap(Icone::home, c.outline, 18), this, QStringLiteral("adresse"));
    m_gps = info(column, MaterialIcon::pixmap(Icone::gpsFixed, c.outline, 18), this, QStringLiteral("gps"));

    auto* etat = new QHBoxLayout;
    etat->setSpacing(8);
    m_etatIcone = new QLabel(this);
    etat->addWidget(m_etatIcone);
    m_etat = StatistiquesStyle::texte(QString(), Theme::labelLarge(), c.onSurface, this);
    m_etat->setObjectName(QStringLiteral("etatEnvoi"));
    etat->addWidget(m_etat, 1);
    column->addLayout(etat);
    m_lectureSeule = StatistiquesStyle::texte(QStringLiteral("Fiche d’un autre utilisateur : consultation seulement."),
                                              Theme::bodySmall(), muted, this);
    m_lectureSeule->setObjectName(QStringLiteral("lectureSeule"));
    m_lectureSeule->setWordWrap(true);
    m_lectureSeule->hide();
    column->addWidget(m_lectureSeule);

    m_disponibles = new StatistiquesDisponibles(this);
    column->addWidget(m_disponibles);
    // Takes the spare height, so the separator and the head's line stay at the bottom of the card
    // whatever is shown above.
    column->addStretch(1);
    column->addWidget(StatistiquesStyle::separateur(this));
    m_chef = StatistiquesStyle::texte(QString(), Theme::bodyMedium(), muted, this);
    m_chef->setObjectName(QStringLiteral("chef"));
    column->addWidget(m_chef);
}

// Keeps only non-empty byte arrays, in column order. With photo_2 empty, the result holds photo_1
// and photo_3, so a position in the list does not tell the column.
QList<QByteArray> StatistiqueCard::_photos(const SqlRow& fiche)
{
    QList<QByteArray> photos;
    for (const char* column : {"photo_1", "photo_2", "photo_3"}) {
        const QVariant value = fiche.value(QLatin1String(column));
        if (value.typeId() == QMetaType::QByteArray && !value.toByteArray().isEmpty())
            photos.append(value.toByteArray());
    }
    return photos;
}

// A school counts as sent only when its own row holds no unsent change and its statistics are
// synchronised as well. setResume() compares the returned text to choose the colour and icon, so
// the wording must change in both places.
QString StatistiqueCard::etatEnvoi(const ResumeEcole& resume)
{
    const bool envoyee = !UnsentChange::heldBy(QStringLiteral("info_ecole"), resume.fiche) && !resume.statistiquesNonSynchronisees;
    return envoyee ? QStringLiteral("Synchronisée") : QStringLiteral("En attente d’envoi");
}

QString StatistiqueCard::identifiants(const SqlRow& fiche)
{
    return QStringLiteral("ID DINACOPE : ") + ouNonRenseigne(texte(fiche, "id_dinacope")) + QStringLiteral(" · ")
        + QStringLiteral("N° arrêté : ") + ouNonRenseigne(texte(fiche, "arrete"));
}

// Empty parts are skipped, so no separator is left hanging: "A", "" and "C" give "A · C". With all
// three empty the result is empty.
QString StatistiqueCard::localisation(const SqlRow& fiche)
{
    QStringList parts;
    for (const char* column : {"province", "province_educationnelle", "sous_province_educ"})
        if (const QString value = texte(fiche, column); !value.isEmpty())
            parts.append(value);
    return parts.join(QStringLiteral(" · "));
}

// Each value present gets its own prefix and unit. A latitude text of "4.3" and a precision text
// of "5", with the others empty, give "Lat. 4.3 · Préc. 5 m"; the fallback sentence appears only
// when all four are empty.
QString StatistiqueCard::coordonnees(const SqlRow& fiche)
{
    QStringList parts;
    const std::pair<const char*, std::pair<QString, QString>> looks[] = {
        {"latitude", {QStringLiteral("Lat. "), QString()}},
        {"longitude", {QStringLiteral("Long. "), QString()}},
        {"altitude", {QStringLiteral("Alt. "), QStringLiteral(" m")}},
        {"precision", {QStringLiteral("Préc. "), QStringLiteral(" m")}},
    };
    for (const auto& [column, look] : looks)
        if (const QString value = texte(fiche, column); !value.isEmpty())
            parts.append(look.first + value + look.second);
    return parts.isEmpty() ? QStringLiteral("Coordonnées GPS non renseignées") : parts.join(QStringLiteral(" · "));
}

// Keeps the summary for ouvrirPhotos() and replaces the actions, then refreshes every part that
// depends on the record. envoiEnCours is about this school, envoiGlobalEnCours about a wider
// sending; both block the button, but only the first shows the ring.
void StatistiqueCard::setResume(const ResumeEcole& resume, bool envoiEnCours, bool envoiGlobalEnCours, Actions actions)
{
    m_resume = resume;
    m_actions = std::move(actions);
    const SqlRow& fiche = resume.fiche;
    const ColorScheme& c = Theme::colors();
    const QString nom = texte(fiche, "nom_etablissement");
    m_nomComplet = nom.isEmpty() ? QStringLiteral("Établissement sans nom") : nom;
    // Carries the full name, since the visible text may be cut.
    m_nom->setAccessibleName(m_nomComplet);
    elider();
    // The button stays in place when there is no photo, and its tooltip says why it is disabled.
    // bouton() searches by tooltip, so the text to look for depends on this state.
    const bool avecPhotos = !_photos(fiche).isEmpty();
    m_photos->setEnabled(avecPhotos);
    m_photos->setToolTip(avecPhotos ? QStringLiteral("Voir les photos de l’école") : QStringLiteral("Aucune photo disponible"));
    // Remembered apart from the read-only flag, so that setLectureSeule() can work out the
    // button's state again without the sending arguments.
    m_envoiPossible = !envoiEnCours && !envoiGlobalEnCours;
    m_envoyer->setEnabled(m_envoiPossible && !m_lectureSeuleActive);
    m_envoyer->setIcon(envoiEnCours ? QIcon()
                                    : MaterialIcon::icon(MaterialIcon::Kind::cloudUpload, c.primary, 22));
    m_anneau->setVisible(envoiEnCours);
    m_type->setText(texte(fiche, "type_ecole"));
    m_identifiants->setText(identifiants(fiche));
    m_localisation->setText(localisation(fiche));
    const QString adresse = texte(fiche, "adresse_etablissement");
    m_adresse->setText(adresse.isEmpty() ? QStringLiteral("Adresse non renseignée") : adresse);
    m_gps->setText(coordonnees(fiche));
    const QString etat = etatEnvoi(resume);
    const bool envoyee = etat == QStringLiteral("Synchronisée");
    m_etat->setText(etat);
    QPalette palette = m_etat->palette();
    palette.setColor(QPalette::WindowText, envoyee ? StatistiquesStyle::vertFonce() : StatistiquesStyle::orangeFonce());
    m_etat->setPalette(palette);
    m_etatIcone->setPixmap(MaterialIcon::pixmap(envoyee ? MaterialIcon::Kind::cloudDone
                                                              : MaterialIcon::Kind::cloudOff,
                                                      envoyee ? StatistiquesStyle::vertFonce() : StatistiquesStyle::orangeFonce(),
                                                      20));
    m_disponibles->setLignes(resume.statistiques, resume.statistiquesPersonnel);
    m_chefComplet = QStringLiteral("Chef : ") + ouNonRenseigne(texte(fiche, "nom_chef_etab"));
    m_chef->setAccessibleName(m_chefComplet);
    // The head's full text must be set before this call, because elider() cuts from it.
    elider();
}

// Read-only mode disables the edit and entry buttons but leaves the photos button alone, as
// looking stays possible.
void StatistiqueCard::setLectureSeule(bool lectureSeule)
{
    m_lectureSeuleActive = lectureSeule;
    for (QToolButton* button : {m_modifier, m_saisie, m_personnel})
        button->setEnabled(!lectureSeule);
    // Leaving read-only mode must not enable sending while a sending is running, hence both
    // conditions.
    m_envoyer->setEnabled(m_envoiPossible && !lectureSeule);
    // Deleting here would empty the sheet of its rows and keep the sheet: nothing to offer.
    m_supprimer->setVisible(!lectureSeule);
    m_lectureSeule->setVisible(lectureSeule);
    // Showing or hiding the delete button changes the room left for the name.
    elider();
}

// True only when both users are known and differ: owner "a" with local user "b" gives true. A
// record without an owner, or an unknown local user, gives false.
bool StatistiqueCard::appartientAUnAutre(const SqlRow& fiche, const std::optional<QString>& utilisateurLocal)
{
    const QString proprietaire = fiche.textOr(QStringLiteral("utilisateur_uuid"));
    return utilisateurLocal && !proprietaire.isEmpty() && proprietaire != *utilisateurLocal;
}

// Looks through the tool buttons at any depth below the card and returns the first whose tooltip
// matches exactly, or null when there is none.
QToolButton* StatistiqueCard::bouton(const QString& tooltip) const
{
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->toolTip() == tooltip)
            return button;
    return nullptr;
}

void StatistiqueCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elider();
}

// Starts from m_nomComplet and m_chefComplet rather than the displayed texts, so repeated calls do
// not cut a text that is already cut, and a wider card brings the full text back.
void StatistiqueCard::elider()
{
    // Beside the six buttons when it fits there on one line; otherwise on a line of its own
    // under them, where it has the card's whole width for its two lines before it is cut.
    const QMargins marges = layout()->contentsMargins();
    // The width between the margins: a card 400 wide with margins of 16 gives 368. The floor of 40
    // covers a card that is still very narrow.
    const int pleine = qMax(40, width() - marges.left() - marges.right());
    // Tests isHidden() rather than isVisible(), because before the card is first shown no button
    // is visible, yet those not hidden will take their place.
    int boutons = 0;
    // The buttons take their fixed width in the row, wider than their own size hint.
    for (QToolButton* button : std::as_const(m_boutons))
        if (!button->isHidden())
            boutons += qBound(button->minimumWidth(), button->sizeHint().width(), button->maximumWidth());
    // With 368 available and 216 taken by buttons, 152 remain: a name 150 wide stays in the row
    // and one 200 wide goes below.
    const bool seul = QFontMetrics(m_nom->font()).horizontalAdvance(m_nomComplet) > pleine - boutons;
    placerNom(seul);
    m_nom->setText(seul ? TwoLineElider::elide(m_nomComplet, m_nom->font(), pleine, 2) : m_nomComplet);
    m_chef->setText(m_chef->fontMetrics().elidedText(m_chefComplet, Qt::ElideRight, qMax(40, m_chef->width())));
}

void StatistiqueCard::placerNom(bool seul)
{
    // Besides saving work, this return protects the layout: each branch undoes the other, so
    // running one twice would add a second stretch or remove the wrong item.
    if (seul == m_nomSeul)
        return;
    m_nomSeul = seul;
    if (seul) {
        m_entete->removeWidget(m_nom);
        // The stretch takes the place of the name and keeps the buttons on the right.
        m_entete->insertStretch(0, 1);
        m_enteteColonne->addWidget(m_nom);
    } else {
        m_enteteColonne->removeWidget(m_nom);
        // Item 0 is the stretch inserted by the other branch. takeAt() hands over its ownership,
        // so it is deleted here before the name returns to the front.
        delete m_entete->takeAt(0);
        m_entete->insertWidget(0, m_nom, 1);
    }
}

void StatistiqueCard::ouvrirPhotos()
{
    const QList<QByteArray> photos = _photos(m_resume.fiche);
    // Covers a call made without photos, even though the button is disabled in that case.
    if (photos.isEmpty())
        return;
    auto* dialog = new PhotosEcoleDialog(texte(m_resume.fiche, "nom_etablissement"), photos, window());
    // open() returns at once, so the dialog has to outlive this method; it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
