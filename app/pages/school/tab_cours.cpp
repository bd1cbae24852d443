/*
 * Shows the courses that match the search as a grid of cards, or a single message while loading,
 * after a failure or when nothing is left to show. New arguments, a changed search text and a
 * focus request all lead to redrawBody, which picks the body from m_config and the header's text.
 * A focus request is stored in m_focusVoulu, so it can outlast a load and be served by the redraw
 * that follows.
 */
#include "pages/school/tab_cours.h"

#include "pages/school/cours_card.h"
#include "pages/school/tab_header.h"
#include "platform/ui/lazy_card_grid.h"
#include "widgets/state_frame.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Turns a column into the text the search looks through; a null column gives an empty string. A
// real 2 becomes "2.0" and 1.5 stays "1.5", while an integer 2 gives "2".
QString textForm(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // A whole real number keeps its decimal point, as a real's text form does.
        return number == std::floor(number) ? QString::number(number, 'f', 1) : QString::number(number);
    }
    return value.toString();
}

// The place of the course among those shown, else -1.
int positionOf(const SqlRows& shown, const CoursCard::Contexte& contexte, const CoursItem& cours)
{
    // Both uuids must match, since the course's alone does not settle which card is meant.
    for (int index = 0; index < shown.size(); ++index) {
        const CoursItem item = CoursCard::itemOf(shown[index], contexte);
        if (item.coursUuid == cours.coursUuid && item.ccUuid == cours.ccUuid)
            return index;
    }
    return -1;
}

} // namespace

TabCours::TabCours(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("tabCours"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new TabHeader(QStringLiteral("Liste des cours"), QStringLiteral("Rechercher un cours"), this);
    connect(m_header, &TabHeader::searchChanged, this, &TabCours::redrawBody);
    m_column->addWidget(m_header);
    redrawBody();
}

void TabCours::setConfig(Config config)
{
    // Equal data pointers and sizes mean the same rows in the same storage, which spares a
    // comparison row by row. Rows loaded again into other storage count as a new list. The three
    // filter uuids are compared as well because the cards receive them as context.
    const bool memeListe = m_body && config.chargement == m_config.chargement && config.echec == m_config.echec
                           && config.cours.constData() == m_config.cours.constData()
                           && config.cours.size() == m_config.cours.size() && config.salleUuid == m_config.salleUuid
                           && config.classeUuid == m_config.classeUuid && config.anneeUuid == m_config.anneeUuid;
    m_config = std::move(config);
    if (!memeListe)
        redrawBody();
}

QString TabCours::searchText(const SqlRow& cours)
{
    const QStringList parts{textForm(cours, QStringLiteral("nom")), textForm(cours, QStringLiteral("nom_professeur")),
                            textForm(cours, QStringLiteral("coefficient")),
                            textForm(cours, QStringLiteral("nombre_heure_semaine"))};
    return parts.join(QLatin1Char(' ')).toLower();
}

int TabCours::columnsFor(int width)
{
    // The bounds belong to the wider layout: 980 gives three columns, 979 gives two, 640 still two
    // and 639 one.
    if (width >= 980)
        return 3;
    return width >= 640 ? 2 : 1;
}

LazyCardGrid* TabCours::grid() const
{
    // Null while the body is a loading, failure or plain message.
    return qobject_cast<LazyCardGrid*>(m_body.data());
}

void TabCours::focusCours(const CoursItem& cours)
{
    m_focusVoulu = cours;
    // During a load the request just waits: the redraw at its end will find it.
    if (!m_config.chargement)
        redrawBody();
}

void TabCours::redrawBody()
{
    if (m_config.chargement) {
        setBody(StateFrame::loading());
        return;
    }
    // Taken after the loading branch, so a load does not use the request up, but before the
    // others, so a failure or an empty list does. It therefore serves one redraw and cannot pull
    // the keyboard back later.
    const std::optional<CoursItem> focusVoulu = std::exchange(m_focusVoulu, std::nullopt);
    if (m_config.echec) {
        setBody(StateFrame::failure(QStringLiteral("Impossible de charger les cours : ") + *m_config.echec));
        return;
    }
    if (m_config.cours.isEmpty()) {
        setBody(StateFrame::message(QStringLiteral("Aucun cours pour les filtres sélectionnés.")));
        return;
    }
    const QString query = m_header->searchField()->text().trimmed().toLower();
    SqlRows shown;
    for (const SqlRow& cours : m_config.cours)
        if (query.isEmpty() || searchText(cours).contains(query))
            shown << cours;
    if (shown.isEmpty()) {
        setBody(StateFrame::message(QStringLiteral("Aucun cours ne correspond à la recherche.")));
        return;
    }
    const CoursCard::Contexte contexte{m_config.salleUuid, m_config.classeUuid, m_config.anneeUuid, m_config.ecoleUuid};
    // The card builder captures copies, so it does not depend on m_config, which setConfig may
    // replace while the grid lives.
    const auto onOuvrir = m_config.onOuvrirCours;
    auto* cards = new LazyCardGrid(static_cast<int>(shown.size()), CoursCard::cardHeight, &TabCours::columnsFor,
                                   [shown, contexte, onOuvrir](int index) {
                                       return new CoursCard(shown[index], contexte, onOuvrir);
                                   });
    setBody(cards);
    // The position counts among the filtered rows, as the card indexes do, and is -1 when the
    // search hides the course.
    if (focusVoulu)
        cards->focusCard(positionOf(shown, contexte, *focusVoulu));
}

void TabCours::setBody(QWidget* body)
{
    StateFrame::replace(m_column, m_body, body, 1);
}
