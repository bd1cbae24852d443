/*
 * Builds the search and filter panel in one of two arrangements, a scrolling column or a block
 * that reflows with its width, from the same buttons, dropdowns, header and search field. User
 * input leaves through the callbacks in m_actions, and values come back through actualiser(),
 * which rewrites every control from the state it is given. The constructor creates the buttons and
 * dropdowns before either arrangement, because both lay out widgets that must already exist. The
 * arrangement is fixed at construction; only the block form moves its widgets afterwards, on
 * resize.
 */
#include "pages/statistics/statistiques_filtres.h"

#include "models/school_statistics_options.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/filter_dropdown.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Icone = MaterialIcon::Kind;

// kRayon also serves as the scroll bar's top and bottom margin, which holds it clear of the
// rounded corners. kBarreLargeur plus kBarreRetrait must not exceed kMarge, or the right margin
// computed in construireLarge() turns negative.
constexpr int kRayon = 16;
constexpr int kMarge = 16;
constexpr int kBarreLargeur = 6;
constexpr int kBarreRetrait = 5;

QIcon icone(Icone kind, const QColor& color)
{
    return MaterialIcon::icon(kind, color, 20);
}

} // namespace

StatistiquesFiltres::StatistiquesFiltres(bool large, Actions actions, QWidget* parent)
    : QFrame(parent), m_large(large), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("statistiquesFiltres"));
    StatistiquesStyle::cadre(this, Theme::colors().surfaceContainerLow, kRayon);
    // Both arrangements add these buttons and dropdowns to their layouts, so this call and the
    // next must come before the branch.
    construireBoutons();
    construireListes();
    if (m_large)
        construireLarge();
    else
        construireHaut();
}

QString StatistiquesFiltres::compteTexte(int affiches, int total)
{
    // The plural follows the total, not the number shown: 1 of 12 gives "1 sur 12 établissements",
    // while totals of 0 and 1 stay singular.
    return QStringLiteral("%1 sur %2 établissement%3").arg(affiches).arg(total).arg(total >= 2 ? QStringLiteral("s") : QString());
}

// Creates the count label and the reset button along with the header. Only the block arrangement
// puts the button in the header row; in the column arrangement construireLarge() must place it,
// since it leaves here without a layout.
QWidget* StatistiquesFiltres::construireEntete()
{
    auto* entete = new QWidget(this);
    auto* row = new QHBoxLayout(entete);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* carre = new QLabel(entete);
    carre->setFixedSize(40, 40);
    carre->setAlignment(Qt::AlignCenter);
    carre->setPixmap(MaterialIcon::pixmap(Icone::tune, Theme::colors().onPrimaryContainer, 22));
    carre->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(Theme::css(Theme::colors().primaryContainer)));
    row->addWidget(carre);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    auto* titre = StatistiquesStyle::texte(QStringLiteral("Recherche et filtres"), Theme::titleMedium(),
                                           Theme::colors().onSurface, entete);
    textes->addWidget(titre);
    // Starts empty; actualiser() writes the count.
    m_compte = StatistiquesStyle::texte(QString(), Theme::bodySmall(), Theme::colors().onSurfaceVariant, entete);
    m_compte->setObjectName(QStringLiteral("compte"));
    textes->addWidget(m_compte);
    row->addLayout(textes, 1);
    m_reinitialiser = StatistiquesStyle::boutonTexte(QString(), icone(Icone::filterOff, Theme::colors().primary), this);
    m_reinitialiser->setObjectName(QStringLiteral("reinitialiser"));
    m_reinitialiser->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; }"));
    // Its place stays taken while it is hidden: choosing a filter moves nothing under the pointer.
    QSizePolicy policy = m_reinitialiser->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_reinitialiser->setSizePolicy(policy);
    m_reinitialiser->hide();
    // The click only reports the wish to reset. The controls change when the page calls
    // actualiser() with the new selection.
    connect(m_reinitialiser, &QPushButton::clicked, this, [this] { m_actions.reinitialiser(); });
    if (!m_large)
        row->addWidget(m_reinitialiser);
    return entete;
}

// Builds the search field with its clear button and returns it without placing it, so each
// arrangement can put it in its own layout.
QWidget* StatistiquesFiltres::construireRecherche()
{
    auto* champ = new QFrame(this);
    champ->setObjectName(QStringLiteral("champRecherche"));
    StatistiquesStyle::cadre(champ, Theme::colors().surfaceContainerLowest, 6);
    auto* row = new QHBoxLayout(champ);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(8);
    auto* loupe = new QLabel(champ);
    loupe->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::search, Theme::colors().onSurfaceVariant, 20));
    row->addWidget(loupe);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Rechercher une école"), Theme::bodySmall(),
                                               Theme::colors().onSurfaceVariant, champ));
    m_recherche = new QLineEdit(champ);
    m_recherche->setObjectName(QStringLiteral("recherche"));
    m_recherche->setPlaceholderText(QStringLiteral("Nom de l’établissement"));
    m_recherche->setAccessibleName(QStringLiteral("Rechercher une école"));
    m_recherche->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: none; background: transparent; padding: 2px 0; }"));
    column->addWidget(m_recherche);
    row->addLayout(column, 1);
    m_effacer = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::clear, Theme::colors().onSurfaceVariant, 20),
                                               QStringLiteral("Effacer la recherche"), champ);
    m_effacer->setObjectName(QStringLiteral("effacerRecherche"));
    m_effacer->hide();
    row->addWidget(m_effacer);
    // Runs on typing and on any other text change whose signals aren't blocked. The clear button
    // is updated at once, before the page hears of the new text; actualiser() sets it again from
    // the selection.
    connect(m_recherche, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_effacer->setVisible(!text.isEmpty());
        m_actions.rechercheModifiee(text);
    });
    // The field isn't emptied here: the page is told, and the text goes away when actualiser()
    // receives an empty search.
    connect(m_effacer, &QToolButton::clicked, this, [this] { m_actions.effacerRecherche(); });
    return champ;
}

// Creates the four action buttons as children of the panel but in no layout yet. Their handlers
// look up m_actions at the time of the click and call the callback without testing it, so each one
// must be set.
void StatistiquesFiltres::construireBoutons()
{
    const ColorScheme& c = Theme::colors();
    m_nouvelle = StatistiquesStyle::bouton(QStringLiteral("Nouvelle école"), icone(Icone::addBusiness, c.onPrimary), this);
    m_envoyer = StatistiquesStyle::boutonTonal(QStringLiteral("Envoyer"), icone(Icone::cloudUpload, c.onSecondaryContainer), this);
    m_telecharger = StatistiquesStyle::boutonContour(QStringLiteral("Télécharger"), icone(Icone::download, c.primary), this);
    m_rapport = StatistiquesStyle::boutonContour(QStringLiteral("Rapport"), icone(Icone::print, c.primary), this);
    m_nouvelle->setObjectName(QStringLiteral("nouvelleEcole"));
    m_envoyer->setObjectName(QStringLiteral("envoyer"));
    m_telecharger->setObjectName(QStringLiteral("telecharger"));
    m_rapport->setObjectName(QStringLiteral("rapport"));
    connect(m_nouvelle, &QPushButton::clicked, this, [this] { m_actions.nouvelleEcole(); });
    connect(m_envoyer, &QPushButton::clicked, this, [this] { m_actions.envoyer(); });
    connect(m_telecharger, &QPushButton::clicked, this, [this] { m_actions.telecharger(); });
    connect(m_rapport, &QPushButton::clicked, this, [this] { m_actions.rapport(); });
}

void StatistiquesFiltres::construireListes()
{
    const QColor& color = Theme::colors().onSurfaceVariant;
    // The order is a contract with actualiser(), which fills the dropdowns by index from 0 to 5.
    // Inserting or moving an entry here means changing the indexes there. The label is also the
    // key that liste() searches by.
    const std::pair<QString, QIcon> looks[] = {
        {QStringLiteral("Province"), icone(MaterialIcon::Kind::map, color)},
        {QStringLiteral("Province éducationnelle"), icone(Icone::publicBuilding, color)},
        {QStringLiteral("Sous-province éducationnelle"), icone(MaterialIcon::Kind::locationCity, color)},
        {QStringLiteral("Type d’école"), icone(MaterialIcon::Kind::school, color)},
        {QStringLiteral("Année scolaire"), icone(MaterialIcon::Kind::calendarToday, color)},
        {QStringLiteral("Trimestre"), icone(Icone::dateRange, color)},
    };
    for (const auto& [label, icon] : looks)
        m_listes.append(new FilterDropdown({label, FilterDropdown::Look::card, icon, QStringLiteral("Toutes")}, this));
}

// Column arrangement: everything sits in a vertical scroll area, so a short window can still reach
// the last filter.
void StatistiquesFiltres::construireLarge()
{
    auto* outer = new QVBoxLayout(this);
    // One pixel on each side keeps the scroll area from painting over the card's edge.
    outer->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("filtresDefilement"));
    // The content follows the viewport's width, which lets the horizontal bar stay switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin bar held off the card's border and its rounded corners (its width takes its margins).
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                         "QScrollBar:vertical { width: %1px; margin: %2px %3px %2px 0;"
                                         " background: transparent; }"
                                         "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 60);"
                                         " border-radius: 3px; min-height: 24px; }"
                                         "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                              .arg(kBarreLargeur + kBarreRetrait)
                              .arg(kRayon)
                              .arg(kBarreRetrait));
    outer->addWidget(scroll);
    // Created without a parent; the scroll area takes ownership in setWidget() at the end.
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(kMarge, kMarge, kMarge, kMarge);
    // While the bar shows, the content gives up its width on the right: both sides keep the same margin.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, inner, [column](int, int maximum) {
        // A maximum above 0 means the content is taller than the viewport and the bar shows. The
        // right margin then drops from 16 to 16 - 6 - 5 = 5, and with the bar's 11 pixels the gap
        // is 16 again.
        const int droite = maximum > 0 ? kMarge - kBarreLargeur - kBarreRetrait : kMarge;
        column->setContentsMargins(kMarge, kMarge, droite, kMarge);
    });
    column->setSpacing(12);
    // The place kept for the reset button is the button's own height, right under the header.
    auto* haut = new QVBoxLayout;
    haut->setSpacing(0);
    haut->addWidget(construireEntete());
    // construireEntete() has to run first, since it creates this button.
    haut->addWidget(m_reinitialiser, 0, Qt::AlignRight);
    column->addLayout(haut);
    column->addWidget(construireRecherche());
    for (QWidget* button : {static_cast<QWidget*>(m_nouvelle), static_cast<QWidget*>(m_envoyer),
                            static_cast<QWidget*>(m_telecharger), static_cast<QWidget*>(m_rapport)})
        column->addWidget(button);
    column->addWidget(StatistiquesStyle::separateur(inner));
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Filtres"), Theme::titleMedium(), Theme::colors().onSurface, inner));
    for (FilterDropdown* liste : m_listes)
        column->addWidget(liste);
    // Takes up spare height below the last dropdown, so the controls stay packed at the top of a
    // tall panel.
    column->addStretch(1);
    scroll->setWidget(inner);
}

// Block arrangement: header, search with buttons, then the dropdown grid. It creates the two grids
// and what goes in them but leaves the positions to placerHaut(), which depends on the width.
void StatistiquesFiltres::construireHaut()
{
    auto* column = new QVBoxLayout(this);
    // The left and right margins add up to the 32 pixels that placerHaut() subtracts; change them
    // together.
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    column->addWidget(construireEntete());
    column->addWidget(StatistiquesStyle::separateur(this));
    m_blocRecherche = new QWidget(this);
    m_grilleRecherche = new QGridLayout(m_blocRecherche);
    m_grilleRecherche->setContentsMargins(0, 0, 0, 0);
    m_grilleRecherche->setHorizontalSpacing(16);
    m_grilleRecherche->setVerticalSpacing(12);
    // Kept in a member because placerHaut() takes it out of the grid and puts it back whenever the
    // arrangement changes.
    m_champRecherche = construireRecherche();
    m_blocBoutons = new QWidget(m_blocRecherche);
    auto* flow = new FlowLayout(m_blocBoutons, 8);
    flow->setAlignRight(true);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* button : {static_cast<QWidget*>(m_nouvelle), static_cast<QWidget*>(m_envoyer),
                            static_cast<QWidget*>(m_telecharger), static_cast<QWidget*>(m_rapport)})
        flow->addWidget(button);
    column->addWidget(m_blocRecherche);
    column->addWidget(StatistiquesStyle::separateur(this));
    auto* blocListes = new QWidget(this);
    m_grilleListes = new QGridLayout(blocListes);
    m_grilleListes->setContentsMargins(0, 0, 0, 0);
    m_grilleListes->setSpacing(12);
    column->addWidget(blocListes);
    // Must come last: it uses both grids, the search field and the button block. The width at this
    // point is only provisional, and resizeEvent() corrects the placement later.
    placerHaut();
}

// Chooses the arrangement from the usable width and touches a grid only when its choice has
// changed, so most resize steps cost two comparisons. A panel 1000 wide has 968 usable: search and
// buttons share a row and the dropdowns take three columns. At 700, 668 are usable: they stack,
// and the dropdowns take two columns.
void StatistiquesFiltres::placerHaut()
{
    const int width = qMax(0, this->width() - 32);
    const int enLigne = width >= 900 ? 1 : 0;
    // The member starts at -1, which matches neither 0 nor 1, so the first call does the
    // placement.
    if (enLigne != m_rechercheEnLigne) {
        m_rechercheEnLigne = enLigne;
        m_grilleRecherche->removeWidget(m_champRecherche);
        m_grilleRecherche->removeWidget(m_blocBoutons);
        // Stretches outlive the widgets they were set for. Without this reset, column 1 would keep
        // its share of the width after the buttons move to the second row.
        for (int i = 0; i < 3; ++i)
            m_grilleRecherche->setColumnStretch(i, 0);
        if (enLigne) {
            m_grilleRecherche->addWidget(m_champRecherche, 0, 0);
            m_grilleRecherche->addWidget(m_blocBoutons, 0, 1);
            m_grilleRecherche->setColumnStretch(0, 1);
            m_grilleRecherche->setColumnStretch(1, 2);
        } else {
            m_grilleRecherche->addWidget(m_champRecherche, 0, 0);
            m_grilleRecherche->addWidget(m_blocBoutons, 1, 0);
            m_grilleRecherche->setColumnStretch(0, 1);
        }
    }
    const int colonnes = width >= 900 ? 3 : width >= 560 ? 2 : 1;
    // This early return skips only the dropdown grid, so the search block has to be handled above
    // it.
    if (colonnes == m_colonnes)
        return;
    m_colonnes = colonnes;
    for (FilterDropdown* liste : m_listes)
        m_grilleListes->removeWidget(liste);
    // Columns no longer in use go back to 0, otherwise they would still claim width when the grid
    // narrows from three columns to one.
    for (int i = 0; i < 3; ++i)
        m_grilleListes->setColumnStretch(i, i < colonnes ? 1 : 0);
    // Fills row by row in list order: with three columns, index 4 lands in row 1, column 1.
    for (int i = 0; i < m_listes.size(); ++i)
        m_grilleListes->addWidget(m_listes[i], i / colonnes, i % colonnes);
}

void StatistiquesFiltres::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The column arrangement never creates the grids, so placerHaut() would dereference null
    // pointers there.
    if (!m_large)
        placerHaut();
}

// Exact match on the displayed label; returns null when no dropdown bears it, so callers must
// check.
FilterDropdown* StatistiquesFiltres::liste(const QString& label) const
{
    for (FilterDropdown* liste : m_listes)
        if (liste->label() == label)
            return liste;
    return nullptr;
}

// Rewrites the whole panel from the given state. It can be called after any change, because
// controls that would suffer from being rewritten are first compared with their current value.
void StatistiquesFiltres::actualiser(const Etat& etat)
{
    const StatistiquesSelection& s = etat.selection;
    m_compte->setText(compteTexte(etat.affiches, etat.total));
    const int actifs = s.nombreFiltresActifs();
    // The text is set even at zero, when the button is hidden, because the space it keeps is
    // measured from its label.
    m_reinitialiser->setText(QStringLiteral("Réinitialiser (%1)").arg(actifs));
    m_reinitialiser->setVisible(actifs >= 1);
    // setText() moves the cursor to the end, so an equal text is left alone and the user can go on
    // editing mid-word. Signals are blocked so that the page isn't told of a change it made
    // itself.
    if (m_recherche->text() != s.recherche) {
        const QSignalBlocker blocker(m_recherche);
        m_recherche->setText(s.recherche);
    }
    // Needed because blocking the signals above also skips the handler that normally updates this
    // button.
    m_effacer->setVisible(!s.recherche.isEmpty());

    m_envoyer->setBusy(etat.envoiGlobalEnCours);
    // Acts only when the busy state flips, so repeated calls during a download don't set the text
    // again.
    if (etat.telechargementEnCours != m_telecharger->isBusy()) {
        m_telecharger->setBusy(etat.telechargementEnCours);
        if (etat.telechargementEnCours)
            m_telecharger->setText(QStringLiteral("Chargement..."));
    }

    // An empty callback, handed to a dropdown whose parent choice is still missing. Its list of
    // choices is empty as well: the educational provinces need a province, and the sub-provinces
    // need both.
    const StatistiquesFiltres::Choix aucune;
    m_listes[0]->setChoices(s.province, StatistiquesFiltrage::provincesTriees(), m_actions.province);
    m_listes[1]->setChoices(s.provinceEducationnelle, StatistiquesFiltrage::provincesEducationnellesTriees(s.province),
                            s.province ? m_actions.provinceEducationnelle : aucune);
    m_listes[2]->setChoices(s.sousProvince, StatistiquesFiltrage::sousProvincesTriees(s.province, s.provinceEducationnelle),
                            s.provinceEducationnelle ? m_actions.sousProvince : aucune);
    m_listes[3]->setChoices(s.typeEcole, SchoolStatisticsOptions::schoolTypeOptions(), m_actions.typeEcole);
    m_listes[4]->setChoices(s.annee, SchoolStatisticsOptions::schoolYearOptions(), m_actions.annee);
    m_listes[5]->setChoices(s.trimestre, SchoolStatisticsOptions::trimesterOptions(), m_actions.trimestre);
}
