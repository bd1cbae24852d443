#include "dev_server.h"

#include "dev_server_answers.h"

#include <QCryptographicHash>
#include <QUuid>

// The routes of accounts, schools and assignments: their pushes, the code's verification, a school's
// members and one's own requests.

using namespace DevServerAnswers;

namespace {

const char* const kMembersForManagers = "Accès refusé : seuls les administrateurs de l’école en voient les membres.";

const char* const kNotYourAccount = "Modification refusée : ce compte ne change qu’à la demande de son titulaire.";

const char* const kNotVerified = "Code de validation incorrect.";

Answer notVerified()
{
    return json(200, Json{{"status", "ok"}, {"message", kNotVerified}, {"data", Json{{"verified", false}}}});
}

} // namespace

Answer DevServer::pushOne(const LocalTestServer::Request& request, const std::string& table,
                          const std::string& payloadKey, const Json& body)
{
    if (!body.is_object())
        return refused(400, "Corps JSON attendu.");
    const bool list = body.contains(payloadKey);
    const Json rows = list ? body[payloadKey] : Json::array({body});
    if (!rows.is_array())
        return refused(400, "Liste de lignes attendue.");
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    // Open to anyone, a registration is one account.
    if (table == "dorvel_utilisateur" && !user && rows.size() != 1)
        return refused(400, "Une inscription ne porte que sur un seul compte.");
    // Read once for the whole send: every row is judged on what the server held before it.
    const std::optional<DevWriteRules> rules = user ? std::optional<DevWriteRules>(rulesFor(*user)) : std::nullopt;
    Json accepted = Json::array();
    std::optional<Answer> refusedAnswer;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        std::variant<Json, Answer> outcome = admitted(user, rules, table, row);
        if (const Answer* answer = std::get_if<Answer>(&outcome)) {
            if (!refusedAnswer)
                refusedAnswer = *answer;
            continue;
        }
        accepted.push_back(std::get<Json>(std::move(outcome)));
    }
    // A refused row is left out of the answer, so that its device keeps it waiting; a send refused
    // whole stores nothing.
    if (refusedAnswer && accepted.empty())
        return *refusedAnswer;
    Json answered = Json::array();
    for (const Json& row : accepted) {
        const Json* held = DevRows::find(m_tables, table, textOf(row, "uuid"));
        const bool first = !held;
        // Read before the row is replaced: refusing a request never approved revokes nothing.
        const bool wasGrant = DevWriteRules::isGrant(held);
        answered.push_back(storeRow(table, row));
        if (table == "dorvel_ecole" && first && user)
            rememberAuthor(table, textOf(answered.back(), "uuid"), *user);
        if (table == "dorvel_affectation")
            if (std::optional<Json> revocation = DevWriteRules::revocationOf(row, user.value_or(std::string()), wasGrant))
                m_writes.put(DevWriteRules::kRevocations,
                             DevWriteRules::revocationKey(textOf(*revocation, "utilisateur_uuid"), textOf(*revocation, "ecole_uuid")),
                             std::move(*revocation));
    }
    if (list)
        return committed(ok(answered));
    return committed(ok(answered.empty() ? Json::object() : answered.at(0)));
}

std::variant<DevServer::Json, Answer> DevServer::admitted(const std::optional<std::string>& user,
                                                          const std::optional<DevWriteRules>& rulesOfUser,
                                                          const std::string& table, const Json& row) const
{
    if (std::optional<std::string> why = DevRows::refusalOfValues(row))
        return json(403, refusal(*why));
    if (table == "dorvel_utilisateur") {
        // Registration is open; an account once verified changes at its owner's hands only.
        const std::string uuid = textOf(row, "uuid");
        if ((user && *user == uuid) || !everVerified(uuid))
            return row;
        return user ? json(403, refusal(kNotYourAccount)) : json(401, refusal(kUnknownToken));
    }
    if (!user || !rulesOfUser)
        return json(401, refusal(kUnknownToken));
    const DevWriteRules& rules = *rulesOfUser;
    if (table == "dorvel_ecole") {
        if (const std::optional<std::string> why = rules.refusalOfSchool(row))
            return json(403, refusal(*why));
        return row;
    }
    std::variant<Json, std::string> assignment = rules.admittedAssignment(row);
    if (const std::string* why = std::get_if<std::string>(&assignment))
        return json(403, refusal(*why));
    return std::get<Json>(std::move(assignment));
}

bool DevServer::everVerified(const std::string& user) const
{
    if (const auto tokens = m_tables.find(kTokens); tokens != m_tables.end())
        for (const auto& [key, owner] : tokens->second)
            if (textOf(owner, "utilisateur_uuid") == user)
                return true;
    return false;
}

// The telephone an account was registered with, or first verified with when its row has not come.
std::optional<std::string> DevServer::telephoneOf(const std::string& user) const
{
    if (const Json* row = DevRows::find(m_tables, "dorvel_utilisateur", user))
        return textOf(*row, "telephone");
    if (const auto tokens = m_tables.find(kTokens); tokens != m_tables.end())
        for (const auto& [key, owner] : tokens->second)
            if (textOf(owner, "utilisateur_uuid") == user && owner.contains("telephone"))
                return textOf(owner, "telephone");
    return std::nullopt;
}

bool DevServer::namesUser(const std::string& user) const
{
    for (const char* table : {"dorvel_affectation", "info_ecole"})
        if (const auto rows = m_tables.find(table); rows != m_tables.end())
            for (const auto& [uuid, row] : rows->second)
                if (textOf(row, "utilisateur_uuid") == user)
                    return true;
    return false;
}

Answer DevServer::verify(const Json& body)
{
    if (!body.is_object() || textOf(body, "telephone").empty() || textOf(body, "uuid").empty())
        return refused(400, "Téléphone et identifiant requis.");
    if (QString::fromStdString(textOf(body, "code_validation")) != m_code)
        return notVerified();
    const std::string user = textOf(body, "uuid");
    const QString telephone = QString::fromStdString(textOf(body, "telephone")).trimmed();
    const QByteArray token = "dev-"
        + QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex();
    // Only the token's hash is kept, so that the file of rows holds no usable credential.
    const Json owner{{"utilisateur_uuid", user}, {"telephone", telephone.toStdString()}};
    QMutexLocker lock(&m_mutex);
    // A token only for the telephone the account was registered with. An account whose row has
    // not come yet gets one while no row of the server names it, and keeps that telephone.
    const std::optional<std::string> registered = telephoneOf(user);
    if (registered ? QString::fromStdString(*registered).trimmed() != telephone : namesUser(user))
        return notVerified();
    m_writes.put(kTokens, tokenKey(token), owner);
    return committed(ok(Json{{"verified", true}, {"token", token.toStdString()}}));
}

Answer DevServer::affectationsOfSchool(const LocalTestServer::Request& request) const
{
    const std::string school = request.queryValue(QStringLiteral("ecole_uuid")).toStdString();
    const qint64 stamp = request.queryValue(QStringLiteral("sync")).toLongLong();
    QMutexLocker lock(&m_mutex);
    // The members of a school, their telephones among them, are for its staff only.
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    if (!scopeOf(*user, school).manager)
        return json(403, refusal(kMembersForManagers));
    const Json affectations =
        rowsAfter("dorvel_affectation", stamp, [&](const Json& row) { return textOf(row, "ecole_uuid") == school; });
    std::set<std::string> members;
    for (const Json& affectation : affectations)
        members.insert(textOf(affectation, "utilisateur_uuid"));
    const Json users =
        rowsAfter("dorvel_utilisateur", 0, [&](const Json& row) { return members.count(textOf(row, "uuid")) > 0; });
    return ok(Json{{"utilisateurs", users}, {"affectations", affectations}});
}

Answer DevServer::pendingAffectation(const LocalTestServer::Request& request) const
{
    const std::string school = request.queryValue(QStringLiteral("ecole_uuid")).toStdString();
    const std::string user = request.queryValue(QStringLiteral("utilisateur_uuid")).toStdString();
    const qint64 stamp = request.queryValue(QStringLiteral("sync")).toLongLong();
    QMutexLocker lock(&m_mutex);
    // A user follows only requests of his own.
    const std::optional<std::string> asking = requester(request);
    if (!asking)
        return json(401, refusal(kUnknownToken));
    if (*asking != user)
        return json(403, refusal("Accès refusé : cette demande n’est pas la vôtre."));
    return ok(ownAssignments(stamp, school, user));
}
