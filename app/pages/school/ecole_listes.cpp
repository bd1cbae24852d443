/*
 * Runs the loads of three independent lists and publishes their results through signals. Each
 * afficher method raises its loading flag, emits changed, awaits its own PendingList, then stores
 * value and error text before it signals again. Separate PendingLists keep a new load of one list
 * from displacing another's.
 */
#include "pages/school/ecole_listes.h"

#include "platform/core/error_text.h"
#include "platform/ui/still_shown.h"
#include "store/display_date_text.h"

namespace {

// A null exception pointer means success and gives nullopt, which also clears the error of an
// earlier load.
std::optional<QString> echecDe(const std::exception_ptr& failure)
{
    return failure ? std::optional<QString>(errorText(failure)) : std::nullopt;
}

} // namespace

QString EcoleListes::formaterDate(const std::optional<QString>& date)
{
    return DisplayDateText::shown(date, QStringLiteral("Date inconnue"));
}

QCoro::Task<void> EcoleListes::afficherEleves(QCoro::Task<ListeEleves> chargement)
{
    const StillShown shown(this);
    m_elevesChargement = true;
    Q_EMIT changed();
    const auto eleves = co_await m_elevesLoads.load(std::move(chargement));
    // An empty result belongs to a superseded load. The loading flag stays set, since the newer
    // load lowers it.
    if (!shown || !eleves)
        co_return;
    m_eleves = eleves->value;
    m_elevesEchec = echecDe(eleves->failure);
    m_elevesChargement = false;
    Q_EMIT elevesLus();
    Q_EMIT changed();
}

QCoro::Task<void> EcoleListes::afficherCours(QCoro::Task<SqlRows> chargement)
{
    const StillShown shown(this);
    m_coursChargement = true;
    Q_EMIT changed();
    const auto cours = co_await m_coursLoads.load(std::move(chargement));
    if (!shown || !cours)
        co_return;
    m_cours = cours->value;
    m_coursEchec = echecDe(cours->failure);
    m_coursChargement = false;
    Q_EMIT changed();
}

QCoro::Task<void> EcoleListes::afficherFrais(QCoro::Task<SqlRows> chargement)
{
    const StillShown shown(this);
    m_fraisChargement = true;
    Q_EMIT changed();
    const auto frais = co_await m_fraisLoads.load(std::move(chargement));
    if (!shown || !frais)
        co_return;
    m_frais = frais->value;
    m_fraisEchec = echecDe(frais->failure);
    m_fraisChargement = false;
    Q_EMIT fraisLus();
    Q_EMIT changed();
}
