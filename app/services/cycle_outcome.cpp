/*
 * Turns the way a synchronisation cycle ended into a kind, its counts or reason, and the French
 * sentence for it. A cycle that ran through is judged from its tally, one that threw from its
 * exception, and message() then builds the text from what either stored. The reason is worked out
 * when the outcome is made, so message() never has to look into the exception again.
 */
#include "services/cycle_outcome.h"

#include "platform/core/error_text.h"
#include "sqlite/sqlite_error.h"

#include <QStringList>

#include <sqlite3.h>

const QString CycleOutcome::kDoneText = QStringLiteral("Synchronisation terminée.");
const QString CycleOutcome::kImpossibleText =
    QStringLiteral("Synchronisation impossible (pas de connexion ou déjà en cours).");

namespace {

const QString kIncompleteHead = QStringLiteral("Synchronisation incomplète : ");
const QString kInterruptedHead = QStringLiteral("Synchronisation interrompue : ");

// Why the store refused to write, in the user's words; empty when the error is no such refusal.
QString storeRefusal(const SqliteError& error)
{
    // An empty answer is the signal ofError tests: it then keeps the kind interrupted and falls
    // back on the general error text.
    if (!error.refusesWriting())
        return QString();
    // SQLite's extended result codes keep the primary code in their low byte, so the mask folds
    // the variants together: 1032 (8 + 4 * 256) gives 8, SQLITE_READONLY.
    switch (error.code() & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("espace disque insuffisant, les données reçues n'ont pas été enregistrées.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("la base de données locale refuse l'écriture, les données reçues n'ont pas été "
                              "enregistrées.");
    default:
        return QStringLiteral("le disque a refusé l'écriture (plein ou défaillant), les données reçues n'ont pas été "
                              "enregistrées.");
    }
}

} // namespace

CycleOutcome CycleOutcome::ofTally(const CycleTally& tally)
{
    // The order of the tests matters: with nothing sent, reached() is 0 as well, and the next test
    // would report an unreached server.
    if (tally.sent() == 0)
        return CycleOutcome(Kind::noCode);
    if (tally.reached() == 0)
        return CycleOutcome(Kind::unreached);
    // A single unanswered or refused request, or one row left behind, is enough: 10 sent, 9
    // answered well and 1 refused gives incomplete.
    const bool incomplete = tally.unanswered() > 0 || tally.refused() > 0 || tally.leftBehind() > 0;
    CycleOutcome outcome(incomplete ? Kind::incomplete : Kind::complete);
    outcome.m_unanswered = tally.unanswered();
    outcome.m_refused = tally.refused();
    outcome.m_leftBehind = tally.leftBehind();
    return outcome;
}

CycleOutcome CycleOutcome::ofError(std::exception_ptr error)
{
    // Starts as interrupted and becomes storeRefused only when storeRefusal finds words for the
    // error. error must hold an exception, since rethrowing a null pointer is undefined.
    CycleOutcome outcome(Kind::interrupted);
    outcome.m_error = error;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError& refused) {
        outcome.m_reason = storeRefusal(refused);
        if (!outcome.m_reason.isEmpty())
            outcome.m_kind = Kind::storeRefused;
    } catch (...) {
    }
    if (outcome.m_reason.isEmpty())
        outcome.m_reason = errorText(error);
    return outcome;
}

QString CycleOutcome::message() const
{
    switch (m_kind) {
    case Kind::complete:
        return kDoneText;
    case Kind::notRun:
    case Kind::unreached:
        return kImpossibleText;
    case Kind::noCode:
        return QStringLiteral("Synchronisation impossible : cet utilisateur n'a pas de code de validation.");
    case Kind::incomplete: {
        // Requests and rows left behind make separate parts, joined by " ; " only when both exist.
        // Requests both unanswered and refused share one part, so that the second count need not
        // repeat the noun.
        QStringList parts;
        if (m_unanswered > 0 && m_refused > 0)
            parts << QStringLiteral("%1 requête(s) restée(s) sans réponse du serveur et %2 refusée(s) par le serveur")
                         .arg(m_unanswered)
                         .arg(m_refused);
        else if (m_unanswered > 0)
            parts << QStringLiteral("%1 requête(s) restée(s) sans réponse du serveur").arg(m_unanswered);
        else if (m_refused > 0)
            parts << QStringLiteral("%1 requête(s) refusée(s) par le serveur").arg(m_refused);
        if (m_leftBehind > 0)
            parts << QStringLiteral("%1 ligne(s) laissée(s) de côté, hors des limites que ce poste accepte (id, tampon "
                                    "ou cotes)")
                         .arg(m_leftBehind);
        return kIncompleteHead + parts.join(QStringLiteral(" ; ")) + QLatin1Char('.');
    }
    case Kind::storeRefused:
    case Kind::interrupted:
        return kInterruptedHead + m_reason;
    }
    // Every enumerator returns above; this answers for a value outside them.
    return kImpossibleText;
}
