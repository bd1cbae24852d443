/*
 * Lists the children linked to the account in one school for one school year, and opens a child's
 * page from its card. The first show starts _chargerDonnees, which puts up the loading view and
 * awaits _lire; that reads through _lireEcole, stores the result in the members and has redraw
 * rebuild the body from them. Choosing another year takes the same path, while rowsStored calls
 * _lire directly, so the present view stays until the new rows are in. m_anneeUuid is the year
 * shown and m_anneeDemandee the one asked for; they differ while a change of year is being read or
 * after it failed.
 */
#include "pages/parent/parent_ecole_page.h"

#include "models/sexe_eleve.h"
#include "pages/parent/enfant_card.h"
#include "pages/parent/enfant_detail_page.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/stored_rows_notice.h"
#include "store/app_database.h"
#include "widgets/responsive_scaffold.h"
#include "widgets/state_frame.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The fallback also replaces a value made only of blanks, so "  " counts as missing.
QString trimmedOr(const SqlRow& row, const QString& column, const QString& fallback)
{
    const QString value = row.textOr(column).trimmed();
    return value.isEmpty() ? fallback : value;
}

QList<ParentEcolePage::AnneeOption> anneeOptions(const SqlRows& rows)
{
    QList<ParentEcolePage::AnneeOption> options;
    for (const SqlRow& row : rows) {
        ParentEcolePage::AnneeOption option{row.textOr(QStringLiteral("uuid")), row.textOr(QStringLiteral("annee"))};
        // A year without a uuid could not be selected, since the year box ignores an empty uuid,
        // so it is left out of the options.
        if (!option.uuid.isEmpty())
            options << option;
    }
    return options;
}

// The wanted year is kept only if the school still has it. With years A and B, wanting B gives B,
// while wanting C or nothing gives A, the first in the order of the query; a school with no years
// gives nullopt.
std::optional<QString> choisirAnnee(const QList<ParentEcolePage::AnneeOption>& options,
                                    const std::optional<QString>& voulue)
{
    if (options.isEmpty())
        return std::nullopt;
    for (const ParentEcolePage::AnneeOption& option : options)
        if (voulue && option.uuid == *voulue)
            return option.uuid;
    return options.first().uuid;
}

} // namespace

ParentEcolePage::ParentEcolePage(EcoleAvecRole ecole, QWidget* parent) : QWidget(parent), m_ecole(std::move(ecole))
{
    setObjectName(QStringLiteral("parentEcolePage"));
    auto* bar = new AppBar(m_ecole.nom);
    // The first label found in the bar is taken as its title; if there is none, the name is simply
    // not set.
    if (auto* title = bar->findChild<PlainLabel*>())
        title->setObjectName(QStringLiteral("ecoleNom"));
    auto* bodyFrame = new QWidget;
    bodyFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bodyHost = new QVBoxLayout(bodyFrame);
    m_bodyHost->setContentsMargins(0, 0, 0, 0);
    ResponsiveScaffold::Config config;
    config.appBar = bar;
    config.body = bodyFrame;
    config.maxContentWidth = 1100;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
    redraw();
    // What a cycle stored shows without a word, on the year shown or asked for.
    connect(&StoredRowsNotice::instance(), &StoredRowsNotice::rowsStored, this, [this] {
        // Before the first show nothing has been read, and showEvent will start that reading
        // itself. Passing the year asked for, not the one shown, matters while a change of year is
        // under way: this reading may replace that one and must not bring the old year back.
        if (m_started)
            UnawaitedTask::start(_lire(m_anneeDemandee));
    });
}

void ParentEcolePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget is shown again each time the user comes back to it; only the first time loads.
    if (m_started)
        return;
    m_started = true;
    UnawaitedTask::start(_chargerDonnees());
}

QCoro::Task<void> ParentEcolePage::_chargerDonnees(std::optional<QString> anneeUuid)
{
    m_chargement = true;
    m_erreur.reset();
    redraw();
    // Recorded before the wait, so that a rowsStored signal arriving meanwhile reads the new year
    // too. Without an argument the year shown is read again, and on the first load, when there is
    // none, choisirAnnee picks one.
    if (anneeUuid)
        m_anneeDemandee = anneeUuid;
    co_await _lire(anneeUuid ? anneeUuid : m_anneeUuid);
}

QCoro::Task<void> ParentEcolePage::_lire(std::optional<QString> voulue)
{
    const StillShown shown(this);
    // A newer reading replaces this one.
    const auto result = co_await m_lectures.load(_lireEcole(m_ecole.uuid, std::move(voulue)));
    // The page is tested first, because no member may be touched once it is gone. A dropped
    // reading changes nothing, not even the loading flag, which is left to the reading that took
    // its place.
    if (!shown || !result)
        co_return;
    m_erreur = result->failure ? std::optional<QString>(errorText(result->failure)) : std::nullopt;
    // On a failure the former years, children and selection stay in the members, and
    // m_anneeDemandee keeps the year asked for, so the next rowsStored tries that year again. On
    // success it takes the year really chosen, which may not be the wanted one.
    if (!m_erreur) {
        m_annees = result->value.annees;
        m_anneeUuid = result->value.annee;
        m_anneeDemandee = result->value.annee;
        m_enfants = _mapEnfants(result->value.enfants);
    }
    m_chargement = false;
    redraw();
}

// It touches no member, so that it may outlive the page.
QCoro::Task<ParentEcolePage::Lecture> ParentEcolePage::_lireEcole(QString ecoleUuid, std::optional<QString> voulue)
{
    // Both parameters are taken by value, so the coroutine holds its own copies after the page and
    // its m_ecole are gone.
    Lecture lecture;
    lecture.annees = anneeOptions(co_await AppDatabase::instance().getAnneesScolairesByEcole(ecoleUuid));
    // The year must be settled before the children are read, because their query is limited to it;
    // nullopt is passed on when the school has no years.
    lecture.annee = choisirAnnee(lecture.annees, voulue);
    lecture.enfants = co_await AppDatabase::instance().getEnfantsParentByEcole(ecoleUuid, lecture.annee);
    co_return lecture;
}

QList<EleveItem> ParentEcolePage::_mapEnfants(const SqlRows& rows)
{
    QList<EleveItem> enfants;
    enfants.reserve(rows.size());
    for (const SqlRow& row : rows) {
        EleveItem eleve;
        eleve.nom = trimmedOr(row, QStringLiteral("nom"), QStringLiteral("?"));
        eleve.postnom = trimmedOr(row, QStringLiteral("postnom"), QStringLiteral("?"));
        eleve.prenom = row.textOr(QStringLiteral("prenom")).trimmed();
        eleve.dateNaissance = QString();
        eleve.classeNom = trimmedOr(row, QStringLiteral("classe_nom"), QStringLiteral("Classe non renseignée"));
        // Whatever estFille does not recognise, a missing value included, becomes "M".
        eleve.sexe = SexeEleve::estFille(row.textOr(QStringLiteral("sexe"))) ? QStringLiteral("F") : QStringLiteral("M");
        const QVariant photo = row.value(QStringLiteral("photo"));
        // Only a binary value is taken as a photo; with NULL or text the field keeps its default.
        if (photo.typeId() == QMetaType::QByteArray)
            eleve.photo = photo.toByteArray();
        eleve.uuid = row.text(QStringLiteral("eleve_uuid"));
        enfants << eleve;
    }
    return enfants;
}

// Gives an empty text when no year is selected or the selected one is not in the list.
QString ParentEcolePage::_labelAnneeSelectionnee() const
{
    for (const AnneeOption& option : m_annees)
        if (m_anneeUuid && option.uuid == *m_anneeUuid)
            return option.annee;
    return QString();
}

QList<EnfantCard*> ParentEcolePage::cards() const
{
    return m_body ? m_body->findChildren<EnfantCard*>() : QList<EnfantCard*>();
}

void ParentEcolePage::redraw()
{
    // The order matters: loading hides an earlier error, and an error hides the lists kept from
    // the last successful reading.
    if (m_chargement) {
        setBody(StateFrame::loading(40, 4, StateFrame::Placement::filling()));
        return;
    }
    if (m_erreur) {
        QWidget* error = new StateFrame(
            StateFrame::text(QStringLiteral("Impossible de charger les élèves: ") + *m_erreur,
                             {.objectName = QStringLiteral("erreurTexte"), .font = Theme::bodyLarge()}),
            StateFrame::Placement::filling());
        error->setObjectName(QStringLiteral("errorView"));
        setBody(error);
        return;
    }
    setBody(_buildContenu());
}

QWidget* ParentEcolePage::_buildContenu()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("enfantsView"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildEntete());
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
    column->addWidget(divider);
    // Cleared first, so that with no years it stays null and does not refer to the box of an
    // earlier body.
    m_anneeBox = nullptr;
    if (!m_annees.isEmpty())
        column->addWidget(_buildSelecteurAnnee());
    column->addWidget(_buildListe(), 1);
    return content;
}

QWidget* ParentEcolePage::_buildEntete()
{
    const ColorScheme& colors = Theme::colors();
    auto* band = new QWidget;
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::family, colors.primary, 24));
    row->addWidget(icon);
    auto* title = new PlainLabel(QStringLiteral("Mes enfants"));
    title->setObjectName(QStringLiteral("mesEnfantsTitre"));
    title->setFont(Theme::titleMedium());
    row->addWidget(title, 1);
    auto* count = new PlainLabel(QString::number(m_enfants.size()));
    count->setObjectName(QStringLiteral("nombreEnfants"));
    count->setFont(Theme::labelLarge());
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(28);
    count->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 10px;")
                             .arg(Theme::css(colors.onSecondaryContainer), Theme::css(colors.secondaryContainer)));
    row->addWidget(count);
    return band;
}

QWidget* ParentEcolePage::_buildSelecteurAnnee()
{
    const ColorScheme& colors = Theme::colors();
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 16, 16, 8);
    // An outlined field: the label sits on the frame's upper edge.
    auto* field = new QWidget;
    field->setFixedHeight(48);
    auto* box = new QComboBox(field);
    box->setObjectName(QStringLiteral("anneeScolaireBox"));
    box->setAccessibleName(QStringLiteral("Année scolaire"));
    // The style's own arrow is reduced to nothing, because a separate label draws it below.
    box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: 6px 12px;"
                                      " background: %2; color: %3; }"
                                      "QComboBox::drop-down { border: none; width: 32px; }"
                                      "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                           .arg(Theme::css(colors.outline), Theme::css(colors.surface), Theme::css(colors.onSurface)));
    for (const AnneeOption& option : m_annees)
        box->addItem(option.annee, option.uuid);
    // With no year shown, or one not found, the index is -1 and the box stays without a selection
    // instead of showing the first year as if it were chosen.
    const int shown = m_anneeUuid ? box->findData(*m_anneeUuid) : -1;
    box->setCurrentIndex(shown);
    auto* arrow = new QLabel(field);
    // The arrow covers part of the box, so clicks must pass through it to open the list.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::arrowDropDown, colors.onSurfaceVariant, 24));
    arrow->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* label = new PlainLabel(QStringLiteral("Année scolaire"), field);
    label->setObjectName(QStringLiteral("anneeScolaireLabel"));
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 0 4px;")
                             .arg(Theme::css(colors.onSurfaceVariant), Theme::css(colors.surface)));
    label->adjustSize();
    label->move(8, 0);
    // The arrow lies over the box's right end, in the same cell.
    auto* fieldLayout = new QGridLayout(field);
    // The label is placed by hand at the top of the field, and the box starts half a label lower,
    // so its upper border runs behind the middle of the text: a label 18 pixels high gives a
    // margin of 9.
    fieldLayout->setContentsMargins(0, label->height() / 2, 0, 0);
    fieldLayout->addWidget(box, 0, 0);
    fieldLayout->addWidget(arrow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    arrow->setContentsMargins(0, 0, 8, 0);
    arrow->setFixedSize(32, 24);
    label->raise();
    // activated is emitted for a choice by the user and not for setCurrentIndex, so rebuilding the
    // box never starts a reading. It also comes when the same year is picked again, which the test
    // below ignores.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        const QString uuid = box->itemData(index).toString();
        if (uuid.isEmpty() || (m_anneeUuid && uuid == *m_anneeUuid))
            return;
        UnawaitedTask::start(_chargerDonnees(uuid));
    });
    m_anneeBox = box;
    margins->addWidget(field);
    return holder;
}

QWidget* ParentEcolePage::_buildListe()
{
    if (m_enfants.isEmpty()) {
        PlainLabel* text = StateFrame::text(QStringLiteral("Aucun élève associé à ce compte pour cette école."),
                                            {.objectName = QStringLiteral("aucunEnfant"),
                                             .font = Theme::bodyLarge(),
                                             .color = Theme::colors().onSurfaceVariant});
        return new StateFrame(text, StateFrame::Placement::filling());
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("enfantsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    for (const EleveItem& eleve : m_enfants)
        column->addWidget(new EnfantCard(eleve, [this, eleve] { _ouvrirEnfant(eleve); }));
    column->addStretch(1);
    scroll->setWidget(list);
    // Both calls must follow setWidget, which turns the automatic background of its widget on;
    // with it off, the page's own background shows through the list.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return scroll;
}

void ParentEcolePage::_ouvrirEnfant(const EleveItem& eleve)
{
    // Looked up before the child's page is created, so that without a navigator no page is left
    // without an owner.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Nothing waits for the child's page, and coming back reloads nothing.
    auto* enfant = new EnfantDetailPage(eleve, m_ecole.uuid, m_anneeUuid, _labelAnneeSelectionnee());
    UnawaitedTask::start(navigator->push(enfant));
}

void ParentEcolePage::setBody(QWidget* body)
{
    // m_bodyHost holds one body at a time, and m_body is what cards() searches.
    StateFrame::replace(m_bodyHost, m_body, body);
}
