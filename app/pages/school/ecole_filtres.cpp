/*
 * Holds the filter lists and the uuid chosen at each level, and hands both out as one FilterState
 * snapshot. The coroutines fetch rows from the store and replace a list only after the await,
 * while the choisir methods change a choice at once and empty what depends on it. Loading classes
 * or rooms doesn't record the parent's choice, so choisirSection or choisirClasse has to be called
 * for that.
 */
#include "pages/school/ecole_filtres.h"

#include "platform/ui/still_shown.h"
#include "store/app_database.h"

namespace {

// Keeps the row order. The label column is a parameter because years, sections and rooms name
// theirs differently.
FilterOptions optionsOf(const SqlRows& rows, const QString& labelColumn)
{
    FilterOptions options;
    options.reserve(rows.size());
    for (const SqlRow& row : rows)
        options << FilterOption{row.textOr(QStringLiteral("uuid")), row.textOr(labelColumn)};
    return options;
}

} // namespace

EcoleFiltres::EcoleFiltres(QString ecoleUuid) : m_ecoleUuid(std::move(ecoleUuid)) {}

FilterState EcoleFiltres::state() const
{
    FilterState state;
    state.chargement = m_chargement;
    state.anneeUuid = m_anneeUuid;
    state.sectionUuid = m_sectionUuid;
    state.classeUuid = m_classeUuid;
    state.salleUuid = m_salleUuid;
    state.annees = m_annees;
    state.sections = m_sections;
    state.classes = m_classes;
    state.salles = m_salles;
    state.classeSelectionnee = m_classeUuid.has_value();
    return state;
}

// Both queries finish before a member changes, so a throw from either leaves the old lists whole.
// It also leaves m_chargement set, which abandonnerChargement then clears.
QCoro::Task<void> EcoleFiltres::chargerRacines()
{
    const StillShown shown(this);
    // Copied before the first await: the second query runs after a suspension, when reading a
    // member might touch a destroyed object.
    const QString ecoleUuid = m_ecoleUuid;
    const SqlRows annees = co_await AppDatabase::instance().getAnneesScolaires();
    const SqlRows sections = co_await AppDatabase::instance().getSectionsByEcole(ecoleUuid);
    if (!shown)
        co_return;
    m_annees = optionsOf(annees, QStringLiteral("annee"));
    m_sections = optionsOf(sections, QStringLiteral("nom"));
    m_anneeUuid.reset();
    m_sectionUuid.reset();
    m_classeUuid.reset();
    m_salleUuid.reset();
    m_classes.clear();
    m_salles.clear();
    m_chargement = false;
}

QCoro::Task<bool> EcoleFiltres::chargerClasses(QString sectionUuid)
{
    const StillShown shown(this);
    SqlRows rows;
    try {
        rows = co_await AppDatabase::instance().getClassesBySection(sectionUuid);
    } catch (...) {
        co_return false;  // the lists stay as the choice of the section cleared them
    }
    if (!shown)
        co_return false;
    m_classes = optionsOf(rows, QStringLiteral("nom"));
    m_classeUuid.reset();
    m_salles.clear();
    m_salleUuid.reset();
    co_return true;
}

QCoro::Task<bool> EcoleFiltres::chargerSalles(QString classeUuid)
{
    const StillShown shown(this);
    SqlRows rows;
    try {
        // m_ecoleUuid is read before the coroutine suspends here, so no local copy is needed.
        rows = co_await AppDatabase::instance().getSallesByClasseAndEcole(classeUuid, m_ecoleUuid);
    } catch (...) {
        co_return false;
    }
    if (!shown)
        co_return false;
    m_salles = optionsOf(rows, QStringLiteral("num_salle"));
    m_salleUuid.reset();
    co_return true;
}

void EcoleFiltres::viderSalles()
{
    m_salles.clear();
    m_salleUuid.reset();
}

void EcoleFiltres::choisirAnnee(std::optional<QString> uuid)
{
    // The year has no level under it, so sections, classes and rooms stay.
    m_anneeUuid = std::move(uuid);
}

void EcoleFiltres::choisirSection(QString uuid)
{
    m_sectionUuid = std::move(uuid);
    m_classes.clear();
    m_salles.clear();
    m_classeUuid.reset();
    m_salleUuid.reset();
}

void EcoleFiltres::choisirClasse(std::optional<QString> uuid)
{
    m_classeUuid = std::move(uuid);
    m_salles.clear();
    m_salleUuid.reset();
}

void EcoleFiltres::choisirSalle(std::optional<QString> uuid)
{
    m_salleUuid = std::move(uuid);
}

std::optional<QString> EcoleFiltres::labelSalle() const
{
    // Nullopt means no choice, whereas a chosen uuid missing from m_salles gives an empty label.
    if (!m_salleUuid)
        return std::nullopt;
    return labelFor(m_salles, m_salleUuid);
}

QString EcoleFiltres::labelFor(const FilterOptions& options, const std::optional<QString>& uuid)
{
    if (!uuid)
        return {};
    for (const FilterOption& option : options)
        if (option.uuid == *uuid)
            return option.label;
    return {};
}
