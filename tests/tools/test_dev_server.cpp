/*
 * Exercises the development server in one process: each request is built by hand and handed
 * straight to respond, and the JSON answer is read back. The helpers chain in a fixed order, since
 * a token must be asked for before a request can bear it, and seedSchool uses them to build one
 * school that the search and access tests query as different users. The restart test gives the
 * server a store on a temporary file, while others build a server without one. The last tests go
 * below the server and drive the store, the write batch and the pupil index directly. Tests share
 * no server, rows or file, so their order does not matter.
 */
#include "dev_server/dev_pupil_index.h"
#include "dev_server/dev_removals.h"
#include "dev_server/dev_row_schools.h"
#include "dev_server/dev_server.h"
#include "dev_server/dev_store.h"
#include "dev_server/dev_write_batch.h"

#include "main/ui_wait.h"
#include "services/role_tables.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

using Json = DevServer::Json;

// Builds a request without headers. A null body, the default, leaves the request's body empty,
// while Json::object() is not null and is sent as the two characters {}.
LocalTestServer::Request request(const QString& method, const QString& path, const Json& body = Json(),
                                 const QString& query = QString())
{
    LocalTestServer::Request r;
    r.method = method;
    r.path = path;
    r.query = query;
    if (!body.is_null())
        r.body = QByteArray::fromStdString(body.dump());
    return r;
}

// The parse throws on a body that is not JSON, so a test using this also fails when a route
// answers with something else.
Json answerOf(const LocalTestServer::Answer& answer)
{
    return Json::parse(answer.body.toStdString());
}

// The request is taken by value, so the header goes on a copy and the caller's own request stays
// without a token.
LocalTestServer::Request bearing(LocalTestServer::Request r, const std::string& token)
{
    r.headers.append({QByteArrayLiteral("Authorization"), QByteArray::fromStdString("Bearer " + token)});
    return r;
}

// Signs a user in with DORVEL1, the same code the tests give the server's constructor; with
// another code there the two would no longer agree. The telephone is the same for all users, and
// the uuid alone tells them apart. An answer without a token makes the final get throw, which ends
// the test there.
std::string tokenOf(DevServer& server, const std::string& user)
{
    const Json answer = answerOf(server.respond(request(
        "POST", "/demo/dorvel/utilisateur/verify",
        Json{{"telephone", "+243810000000"}, {"uuid", user}, {"code_validation", "DORVEL1"}})));
    return answer["data"]["token"].get<std::string>();
}

// Sends rows to a resource's bulk route and drops the answer, so a refused write shows up only in
// a later check of what the server holds. Tests that need the status call respond themselves.
void bulk(DevServer& server, const std::string& token, const char* resource, const Json& rows)
{
    server.respond(bearing(request("POST", QStringLiteral("/demo/api/%1/bulk").arg(QLatin1String(resource)), rows), token));
}

// Asks for five tables from stamp 0, that is from the start. Members of extra are merged last and
// replace those of the same name, which is how a parent's pull adds eleve_uuid. An empty token
// sends no Authorization header at all, and the HTTP status is added to the decoded answer under
// "http", so one value carries both.
Json pull(DevServer& server, const std::string& token, const std::string& school, const Json& extra = Json::object())
{
    Json body{{"ecole_uuid", school}, {"tables", Json::array()}};
    for (const char* table : {"dorvel_eleve", "dorvel_eleve_salle_annee", "dorvel_paiement", "dorvel_cote", "dorvel_salle"})
        body["tables"].push_back(Json{{"table", table}, {"sync", 0}});
    body.update(extra);
    LocalTestServer::Request r = request("POST", "/demo/dorvel/sync/tables", body);
    if (!token.empty())
        r = bearing(r, token);
    const LocalTestServer::Answer answer = server.respond(r);
    Json decoded = answerOf(answer);
    decoded["http"] = answer.status;
    return decoded;
}

// Gathers the uuids as a set, so comparisons ignore the order of rows and do not notice a uuid
// listed twice. A row without a uuid adds an empty string, which makes the comparison with the
// expected names fail, and a null list gives an empty set.
std::set<std::string> uuidsOf(const Json& rows)
{
    std::set<std::string> uuids;
    for (const Json& row : rows)
        uuids.insert(row.value("uuid", std::string()));
    return uuids;
}

// Looks a role up by name in the reference data, which is asked for without a token. A name that
// is not there gives an empty string and no failure, so a misspelt role shows only later, when its
// assignment opens nothing.
std::string roleUuid(DevServer& server, const char* nom)
{
    const Json droits = answerOf(server.respond(request("GET", "/demo/dorvel/get_reference_data")))["data"]["dorvel_droit"];
    for (const Json& droit : droits)
        if (droit["nom"] == nom)
            return droit["uuid"].get<std::string>();
    return std::string();
}

// Shared by the seeding and the checks. A pupil's uuid serves in several places: as the row's own
// uuid, as the code of a parent's assignment and as the key of the pupil's mark inside a mark
// sheet's text.
const std::string kEcole = "ecole-se";
const std::string kAnne = "eleve-anne";
const std::string kPaul = "eleve-paul";

// A school with two enrolled pupils, a payment and marks for each, an administrator (its
// creator) and a parent of Anne whose assignment the administrator approved.
void seedSchool(DevServer& server)
{
    // Role uuids are read from the server being seeded, so the assignments below name roles it
    // knows.
    auto role = [&](const char* nom) { return roleUuid(server, nom); };
    const std::string admin = tokenOf(server, "u-admin");
    auto assign = [&](const std::string& token, const Json& affectation) {
        server.respond(bearing(request("POST", "/demo/dorvel/affectation", Json{{"affectations", Json::array({affectation})}}), token));
    };
    server.respond(bearing(
        request("POST", "/demo/dorvel/ecole", Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Saint-Éloi"}, {"sigle", "SE"}}), admin));
    // The creator's own assignment carries its date from the start. It has to come before the
    // parent's approval and the bulk sends below, which are all made with this administrator's
    // token.
    assign(admin, Json{{"uuid", "aff-admin"}, {"id", 1}, {"utilisateur_uuid", "u-admin"}, {"ecole_uuid", kEcole},
                       {"droit_uuid", role("Administrateur")}, {"date_affectation", "2026-09-01"}});
    // The code names the child this parent asks to follow. The row has no date_affectation, so as
    // the parent sends it, it is still a request.
    const Json parent{{"uuid", "aff-parent"}, {"id", 2}, {"utilisateur_uuid", "u-parent"}, {"ecole_uuid", kEcole},
                      {"droit_uuid", role("Parent")}, {"code", kAnne}};
    assign(tokenOf(server, "u-parent"), parent);
    // Approval is the same row, under the same uuid, sent again by the administrator with a date
    // added. The parent's token sent it first, without one.
    Json approved = parent;
    approved["date_affectation"] = "2026-09-02";
    assign(admin, approved);
    // This request is never sent again with a date, so u-waiting stays a user without access,
    // which the 403 checks rely on.
    assign(tokenOf(server, "u-waiting"), Json{{"uuid", "aff-waiting"}, {"id", 3}, {"utilisateur_uuid", "u-waiting"},
                                              {"ecole_uuid", kEcole}, {"droit_uuid", role("Parent")}, {"code", kPaul}});
    bulk(server, admin, "salle", Json::array({Json{{"uuid", "salle-1"}, {"id", 1}, {"ecole_uuid", kEcole}}}));
    // The pupils' rows name no school; the enrolments sent next tie them to one. Anne's uuid says
    // Anne but her first name is Élodie, the name the pupil search looks for.
    bulk(server, admin, "eleve", Json::array({Json{{"uuid", kAnne}, {"id", 1}, {"nom", "Ngoyi"}, {"prenom", "Élodie"}, {"nom_pere", "Jean"}},
                                       Json{{"uuid", kPaul}, {"id", 2}, {"nom", "Kasa"}, {"prenom", "Paul"}, {"nom_pere", "Pierre"}}}));
    bulk(server, admin, "eleve-salle-annee",
         Json::array({Json{{"uuid", "esa-anne"}, {"id", 1}, {"eleve_uuid", kAnne}, {"ecole_uuid", kEcole}, {"classe_uuid", "c"}},
                      Json{{"uuid", "esa-paul"}, {"id", 2}, {"eleve_uuid", kPaul}, {"ecole_uuid", kEcole}, {"classe_uuid", "c"}}}));
    bulk(server, admin, "frais", Json::array({Json{{"uuid", "frais-1"}, {"id", 1}, {"ecole_uuid", kEcole}}}));
    // A payment names no school either: it reaches one through its fee, frais-1, whose row holds
    // ecole_uuid. The fee is therefore sent first.
    bulk(server, admin, "paiement",
         Json::array({Json{{"uuid", "pay-anne"}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-1"}, {"montant", 50.0}},
                      Json{{"uuid", "pay-paul"}, {"id", 2}, {"eleve_uuid", kPaul}, {"frais_uuid", "frais-1"}, {"montant", 70.0}}}));
    // A mark sheet reaches its school in three steps, from cote-1 to eval-1, then type-1, then the
    // school, so the rows are sent from the school's end of the chain.
    bulk(server, admin, "type-evaluation", Json::array({Json{{"uuid", "type-1"}, {"id", 1}, {"ecole_uuid", kEcole}}}));
    bulk(server, admin, "evaluation", Json::array({Json{{"uuid", "eval-1"}, {"id", 1}, {"type_evaluation_uuid", "type-1"}}}));
    // The marks travel as JSON text inside the row, hence the dump: one member for each pupil, 12
    // for Anne and 15 for Paul. A reader has to parse that field a second time.
    bulk(server, admin, "cote", Json::array({Json{{"uuid", "cote-1"}, {"id", 1}, {"evaluation_uuid", "eval-1"},
                                           {"cotes", Json{{kAnne, 12.0}, {kPaul, 15.0}}.dump()}}}));
}

} // namespace

// The development server keeps what it was sent in its file: a restart finds the rows again and
// goes on stamping after the last stamp it gave.
class TestDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restartFindsPushedRowsAndKeepsStamping()
    {
        QTemporaryDir folder;
        // The folders var/dev_server do not exist in the fresh temporary folder, so the store is
        // also held to making them.
        const QString file = folder.filePath(QStringLiteral("var/dev_server/dev_server.db"));
        qint64 firstStamp = 0;
        std::string token;
        {
            // The inner block ends the first run before the file is opened again. The server is
            // declared after the store it points to, so it is destroyed first and its pointer
            // stays good for its whole life.
            DevStore store(file);
            DevServer server(QStringLiteral("DORVEL1"), &store);
            token = tokenOf(server, "u-1");
            const Json ecole{{"uuid", "e-1"}, {"id", 1}, {"sync", 0}, {"nom", "Lycée Wima"}, {"sigle", "LW"}};
            const Json answer = answerOf(server.respond(bearing(request("POST", "/demo/dorvel/ecole", ecole), token)));
            firstStamp = answer["data"]["new_sync"].get<qint64>();
            // The code_validation value is chosen so that it can be searched for in the raw bytes
            // of the file further down; changing one without the other would leave that search
            // looking for nothing.
            const Json users{{"utilisateurs", Json::array({Json{{"uuid", "u-1"}, {"id", 1}, {"nom", "Awa"},
                                                                 {"code_validation", "secret"}}})}};
            server.respond(bearing(request("POST", "/demo/dorvel/utilisateur", users), token));
            // Sent as a bare row, where seedSchool wraps its rows in a list under "affectations".
            // The pull after the restart depends on this assignment, so the single form has to be
            // accepted as well.
            server.respond(bearing(request("POST", "/demo/dorvel/affectation",
                                           Json{{"uuid", "a-1"}, {"id", 1}, {"utilisateur_uuid", "u-1"}, {"ecole_uuid", "e-1"},
                                                {"droit_uuid", roleUuid(server, "Administrateur")},
                                                {"date_affectation", "2026-09-01"}}),
                                   token));
            bulk(server, token, "salle", Json::array({Json{{"uuid", "s-1"}, {"id", 1}, {"ecole_uuid", "e-1"}}}));
            // A deletion the server takes is kept as a removal, stamped.
            bulk(server, token, "salle", Json::array({Json{{"uuid", "s-1"}, {"id", -1}, {"sync", -3}}}));
        }
        DevStore store(file);
        DevServer server(QStringLiteral("DORVEL1"), &store);
        // The school search needs no token, and the lower-case wima has to find Lycée Wima among
        // rows read back from the file.
        const Json found = answerOf(server.respond(request("GET", "/demo/dorvel/ecole/search", Json(), "query=wima")));
        QCOMPARE(found["data"].size(), size_t(1));
        QCOMPARE(found["data"][0]["uuid"].get<std::string>(), std::string("e-1"));
        // The token given before the restart still opens the school to its administrator.
        const Json pulled = answerOf(server.respond(bearing(
            request("POST", "/demo/dorvel/sync/tables",
                    Json{{"ecole_uuid", "e-1"}, {"tables", Json::array({Json{{"table", "dorvel_salle"}, {"sync", 0}}})}}),
            token)));
        QCOMPARE(pulled["status"].get<std::string>(), std::string("ok"));
        const Json removal = pulled["data"]["dorvel_salle"];
        // The room's table gives two entries in order: the room's own, marked I, then its removal.
        QCOMPARE(removal.size(), size_t(2));
        QVERIFY(removal[0]["action"] == "I" && removal[0]["uuid"] == "s-1");
        // Five writes were stamped in the first run: the school took firstStamp, then the user +1,
        // the assignment +2, the room +3 and its deletion +4. One more stamped write added above
        // would shift this number and the one at the end of the test.
        QVERIFY(removal[1]["action"] == "D|1|" + std::to_string(firstStamp + 4));
        // Tokens are kept as their hash only.
        for (const QString& part : {file, file + QStringLiteral("-wal")}) {
            // In write-ahead mode SQLite keeps recent commits in a second file with the suffix
            // -wal, so both are searched while the store is open. One that does not exist fails to
            // open and is skipped.
            QFile stored(part);
            if (stored.open(QIODevice::ReadOnly))
                QVERIFY(!stored.readAll().contains(QByteArray::fromStdString(token)));
        }
        // The validation code is not kept on file.
        for (const QString& part : {file, file + QStringLiteral("-wal")}) {
            QFile stored(part);
            if (stored.open(QIODevice::ReadOnly))
                QVERIFY(!stored.readAll().contains("secret"));
        }
        // The first write after the restart must take the very next stamp, +5. Starting again from
        // a lower one would hide the row from clients that already hold later stamps.
        const Json next =
            answerOf(server.respond(bearing(request("POST", "/demo/dorvel/ecole", Json{{"uuid", "e-2"}, {"nom", "Autre"}}), token)));
        QCOMPARE(next["data"]["new_sync"].get<qint64>(), firstStamp + 5);
    }

    // A school's pupils are found through their enrolments, whatever the case and accents typed.
    void pupilsAreFoundThroughTheirEnrolments()
    {
        DevServer server(QStringLiteral("DORVEL1"));
        seedSchool(server);
        const Json schools = answerOf(server.respond(request("GET", "/demo/dorvel/ecole/search", Json(), "query=saint-eloi")));
        QCOMPARE(uuidsOf(schools["data"]), std::set<std::string>{kEcole});
        const std::string token = tokenOf(server, "u-parent");
        // ELODIE matches the first name Élodie, while the pupil's nom is Ngoyi: nom_eleve is
        // looked for beyond the nom field, without regard to case or accent.
        const Json pupils = answerOf(server.respond(bearing(
            request("GET", "/demo/dorvel/eleve/search", Json(), QString::fromStdString("ecole_uuid=" + kEcole + "&nom_eleve=ELODIE")),
            token)));
        QCOMPARE(uuidsOf(pupils["data"]), std::set<std::string>{kAnne});
        // The same name under a school where nobody is enrolled finds nobody, which shows that the
        // enrolment decides and not the name alone.
        const Json elsewhere = answerOf(server.respond(bearing(
            request("GET", "/demo/dorvel/eleve/search", Json(), QStringLiteral("ecole_uuid=autre&nom_eleve=elodie")), token)));
        QVERIFY(elsewhere["data"].empty());
    }

    // The school's tables answer only a user with an approved assignment there, and a parent
    // only with the rows of the child.
    void tablesAnswerOnlyWhoMaySeeThem()
    {
        DevServer server(QStringLiteral("DORVEL1"));
        seedSchool(server);
        // Three refusals follow: no token gives 401, while a known user gives 403, either because
        // the assignment has not been approved or because the administrator's assignment is in
        // another school.
        const Json anonymous = pull(server, std::string(), kEcole);
        QCOMPARE(anonymous["http"].get<int>(), 401);
        QVERIFY(!anonymous["message"].get<std::string>().empty());
        QCOMPARE(pull(server, tokenOf(server, "u-waiting"), kEcole)["http"].get<int>(), 403);
        QCOMPARE(pull(server, tokenOf(server, "u-admin"), "ecole-autre")["http"].get<int>(), 403);

        const Json staff = pull(server, tokenOf(server, "u-admin"), kEcole);
        // The extra parentheses are needed: the preprocessor splits macro arguments at commas
        // inside braces, so a set of two names would otherwise count as two arguments. Sets of one
        // name do without them.
        QCOMPARE(uuidsOf(staff["data"]["dorvel_eleve"]), (std::set<std::string>{kAnne, kPaul}));
        QCOMPARE(uuidsOf(staff["data"]["dorvel_paiement"]), (std::set<std::string>{"pay-anne", "pay-paul"}));

        const std::string parent = tokenOf(server, "u-parent");
        // A parent's pull names the child. The pupils, enrolments and payments then hold Anne's
        // rows alone, while the room, which belongs to no pupil, still comes.
        const Json family = pull(server, parent, kEcole, Json{{"eleve_uuid", kAnne}});
        QCOMPARE(family["http"].get<int>(), 200);
        QCOMPARE(uuidsOf(family["data"]["dorvel_eleve"]), std::set<std::string>{kAnne});
        QCOMPARE(uuidsOf(family["data"]["dorvel_eleve_salle_annee"]), std::set<std::string>{"esa-anne"});
        QCOMPARE(uuidsOf(family["data"]["dorvel_paiement"]), std::set<std::string>{"pay-anne"});
        QCOMPARE(uuidsOf(family["data"]["dorvel_salle"]), std::set<std::string>{"salle-1"});
        // The sheet was stored with both marks, 12 for Anne and 15 for Paul. The text itself has
        // to be cut down to Anne's, since leaving Paul's in would show it to another family inside
        // a row the parent may see.
        const Json marks = Json::parse(family["data"]["dorvel_cote"][0]["cotes"].get<std::string>());
        QVERIFY(marks == (Json{{kAnne, 12.0}}));
        QCOMPARE(pull(server, parent, kEcole, Json{{"eleve_uuid", kPaul}})["http"].get<int>(), 403);

        // A school's members go to its staff only; a request is followed by its own user only.
        auto members = [&](const std::string& token) {
            return server.respond(bearing(request("GET", "/demo/dorvel/affectation/ecole/sync", Json(),
                                                  QString::fromStdString("ecole_uuid=" + kEcole + "&sync=0")),
                                          token)).status;
        };
        QCOMPARE(members(parent), 403);
        QCOMPARE(members(tokenOf(server, "u-admin")), 200);
        // Asks for the assignments of u-waiting whoever bears the token, so the two calls below
        // differ in their caller alone.
        auto pending = [&](const std::string& token) {
            return server.respond(bearing(request("GET", "/demo/dorvel/affectation", Json(),
                                                  QString::fromStdString("ecole_uuid=" + kEcole + "&utilisateur_uuid=u-waiting&sync=0")),
                                          token)).status;
        };
        QCOMPARE(pending(parent), 403);
        QCOMPARE(pending(tokenOf(server, "u-waiting")), 200);

        // Messages to a pupil reach the pupil's parents and staff only.
        bulk(server, tokenOf(server, "u-admin"), "message", Json::array({Json{{"uuid", "m-paul"}, {"niveau_uuid", kPaul}, {"objet", "Absence"}},
                                             Json{{"uuid", "m-salle"}, {"niveau_uuid", "salle-1"}, {"objet", "Sortie"}}}));
        // Both users ask for the same three levels. The parent's answer leaves out the message to
        // Paul and still gives the room's, so a level the caller may not read is dropped without
        // refusing the whole request.
        const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({kAnne, kPaul, "salle-1"})}};
        const Json toParent = answerOf(server.respond(bearing(request("POST", "/demo/dorvel/message/sync", levels), parent)));
        QCOMPARE(uuidsOf(toParent["data"]), std::set<std::string>{"m-salle"});
        const Json toStaff = answerOf(
            server.respond(bearing(request("POST", "/demo/dorvel/message/sync", levels), tokenOf(server, "u-admin"))));
        QCOMPARE(uuidsOf(toStaff["data"]), (std::set<std::string>{"m-paul", "m-salle"}));
    }

    // A sheet, and its rows, change only at the hands of its owner.
    void sheetOfAnotherUserIsRefused()
    {
        DevServer server(QStringLiteral("DORVEL1"));
        const std::string owner = tokenOf(server, "u-owner");
        const std::string other = tokenOf(server, "u-other");
        // A sheet is written in two steps: a draft, which answers with a draft_id, then a commit
        // of that draft. When the draft is refused there is no data to read an id from, so its
        // answer is returned as it is; the caller sees the refusal whichever step gave it.
        auto send = [&](const std::string& token, const Json& sheet) {
            const Json draft = answerOf(server.respond(bearing(request("POST", "/demo/api/info-ecole/brouillons", sheet), token)));
            if (!draft.contains("data"))
                return draft;
            const std::string id = draft["data"]["draft_id"].get<std::string>();
            return answerOf(server.respond(bearing(
                request("POST", QString::fromStdString("/demo/api/info-ecole/brouillons/" + id + "/commit"), Json::object()), token)));
        };
        QVERIFY(send(owner, Json{{"uuid", "f-1"}, {"id", 1}, {"utilisateur_uuid", "u-owner"}, {"nom_etablissement", "EP Lumière"}})["status"]
                == "ok");
        // The second user sends the same uuid and names himself as the sheet's user. Ownership has
        // to be judged by the row already held, not by what the new one claims.
        const Json taken = send(other, Json{{"uuid", "f-1"}, {"id", 1}, {"utilisateur_uuid", "u-other"}, {"nom_etablissement", "Pris"}});
        QVERIFY(taken["status"] == "error");
        QCOMPARE(QString::fromStdString(taken["message"].get<std::string>()),
                 QStringLiteral("Modification refusée : cette fiche appartient à un autre utilisateur."));

        // The row names no user and belongs to one through info_ecole_uuid. The same row is sent
        // with both tokens, 403 then 200, so nothing but the caller can explain the difference.
        const Json row{{"uuid", "s-1"}, {"id", 1}, {"info_ecole_uuid", "f-1"}, {"nbre_eleve", 30}};
        const LocalTestServer::Answer refusedRows =
            server.respond(bearing(request("POST", "/demo/api/statistiques-ecole/bulk", Json::array({row})), other));
        QCOMPARE(refusedRows.status, 403);
        QCOMPARE(server.respond(bearing(request("POST", "/demo/api/statistiques-ecole/bulk", Json::array({row})), owner)).status, 200);
        // A deletion is a row with a negative id sent to the same bulk route, so it has to pass
        // the same check of ownership.
        const Json deletion{{"uuid", "f-1"}, {"id", -1}, {"utilisateur_uuid", "u-other"}};
        QCOMPARE(server.respond(bearing(request("POST", "/demo/api/info-ecole/bulk", Json::array({deletion})), other)).status, 403);

        // Read with the second user's token: the sheet still stands with its first owner and name,
        // so neither the refused edit nor the refused deletion left a trace.
        const Json sheets = answerOf(server.respond(bearing(request("POST", "/demo/api/info-ecole/sync", Json{{"sync", 0}}), other)));
        QVERIFY(sheets["data"][0]["utilisateur_uuid"] == "u-owner");
        QVERIFY(sheets["data"][0]["nom_etablissement"] == "EP Lumière");
    }

    // Every year of the reference lists has its course links.
    void coursesAreLinkedInEveryYear()
    {
        DevServer server(QStringLiteral("DORVEL1"));
        const Json data = answerOf(server.respond(request("GET", "/demo/dorvel/get_reference_data")))["data"];
        for (const Json& annee : data["dorvel_annee_scolaire"]) {
            std::set<std::string> classes;
            for (const Json& lien : data["dorvel_cours_classe"])
                if (lien["annee_scolaire_uuid"] == annee["uuid"])
                    classes.insert(lien["classe_uuid"].get<std::string>());
            // Classes are gathered in a set, so one with several courses counts once. The sizes
            // are equal when each class has at least one course link in that year.
            QCOMPARE(classes.size(), data["dorvel_classe"].size());
        }
    }

    // The README's table of what each role writes is the one the server reads: every role it
    // names, and every table, written by any row or by the rows one wrote, as the roles' table
    // says, and every role of that table is in the README.
    void theReadmeShowsTheRolesWrites()
    {
        // The path is a macro given by the build, since the test may run from a folder other than
        // the source's.
        QFile readme(QString::fromUtf8(DORVEL_DEV_SERVER_README));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        static const QRegularExpression named(QStringLiteral("`([^`]+)`"));
        auto namesIn = [](const QString& cell) {
            QStringList names;
            for (const QRegularExpressionMatch& match : named.globalMatch(cell))
                names.append(match.captured(1));
            return names;
        };
        QStringList shown;
        for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
            // A line of the table has four bars and splits into five cells, the first and last
            // lying outside the outer bars: roles are at 1, tables for any row at 2 and for own
            // rows at 3. A table with another number of columns is passed over.
            const QStringList cells = line.split(QLatin1Char('|'));
            // | roles | any row | own rows |: the cells between the outer bars.
            if (!line.startsWith(QStringLiteral("| `")) || cells.size() != 5)
                continue;
            QList<std::pair<QString, RoleTables::Write>> writes;
            // The README gives table names without their dorvel_ prefix, so it is put back before
            // comparing.
            for (const auto& [cell, write] : {std::pair{cells.at(2), RoleTables::Write::anyRow}, std::pair{cells.at(3), RoleTables::Write::ownRows}})
                for (const QString& table : namesIn(cell))
                    writes.append({QStringLiteral("dorvel_") + table, write});
            // Both lists are sorted because the order in which tables are named carries no
            // meaning; a table named twice in a line would still make them differ.
            std::sort(writes.begin(), writes.end());
            for (const QString& role : namesIn(cells.at(1))) {
                QList<std::pair<QString, RoleTables::Write>> read = RoleTables::writesOf(role);
                std::sort(read.begin(), read.end());
                QVERIFY2(read == writes, qPrintable(role));
                shown.append(role);
            }
        }
        // The other direction: a role missing from the README fails here. So does a README whose
        // lines no longer pass the test above, as nothing would then have been added to shown.
        for (const QString& role : RoleTables::roleNames())
            QVERIFY2(shown.contains(role), qPrintable(role));
    }

    // A file of 4096 letters x lacks the header SQLite expects, so the store's constructor has to
    // throw rather than take it for an empty database. The file is closed first so that its bytes
    // are on disk when the store opens it.
    void unreadableFileIsRefused()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("pas_sqlite.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DevStore(file.fileName()));
    }

    // A batch writes each row it changed as the row ends, whatever was freed and taken again
    // between its changes: a row put then erased stays off the file when another row is put
    // after it, a row put, erased and put again is written as last put, and one held from an
    // earlier batch and erased is removed.
    void aBatchWritesEachRowAsItEnds()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("dev_server.db"));
        DevRows::Tables tables;
        qint64 lastStamp = 0;
        std::map<std::string, Json> onFile;
        {
            DevStore store(file);
            DevWriteBatch batch(tables, lastStamp, &store);
            batch.put("dorvel_salle", "held", Json{{"nom", "Avant"}});
            // commit gives a value that tests false when it succeeds. This first one puts "held"
            // on file, so its later erasure must remove a written row and not merely forget a
            // pending one.
            QVERIFY(!batch.commit());
            batch.put("dorvel_salle", "gone", Json{{"nom", "Ôtée"}});
            batch.erase("dorvel_salle", "gone");
            batch.put("dorvel_salle", "after", Json{{"nom", "Après"}});
            batch.put("dorvel_salle", "again", Json{{"nom", "Premier"}});
            batch.erase("dorvel_salle", "again");
            // These rows come between the erasure of "again" and its return, so memory freed by
            // the erasure can be taken by others. A batch that knew its changed rows by address
            // would then confuse one with another.
            for (int i = 0; i < 200; ++i)
                batch.put("dorvel_salle", "filler-" + std::to_string(i), Json{{"nom", i}});
            batch.put("dorvel_salle", "again", Json{{"nom", "Dernier"}});
            batch.erase("dorvel_salle", "held");
            QVERIFY(!batch.commit());
            store.forEachRow([&](const std::string&, const std::string& uuid, Json row) { onFile[uuid] = std::move(row); });
        }
        // The 200 fillers, "after" and "again" make 202; "gone" never reaches the file and "held"
        // leaves it.
        QCOMPARE(onFile.size(), std::size_t(202));
        QVERIFY(!onFile.count("gone") && !onFile.count("held"));
        QVERIFY(onFile["after"]["nom"] == "Après");
        QVERIFY(onFile["again"]["nom"] == "Dernier");
    }

    // The pupil index a batch keeps answers as one built afresh from the rows held: after an
    // enrolment is put, moved to another school, given a negative id, erased, recorded as removed
    // and its removal kept, and after a batch that did all this is taken back.
    void thePupilIndexABatchKeepsIsTheOneTheRowsGive()
    {
        DevRows::Tables tables;
        qint64 lastStamp = 0;
        DevPupilIndex kept;
        // The null store leaves the batch with nothing to write to, so the test concerns the rows
        // in memory and the index kept beside them.
        DevWriteBatch batch(tables, lastStamp, nullptr, &kept);
        const std::vector<std::string> pupils{"p1", "p2", "p3"};
        // Builds a second index from the tables as they stand and compares four answers for each
        // pupil. It is also called in the middle of a batch, so the rows and the kept index must
        // both change at each put or erase, without waiting for the commit.
        auto checkAsBuiltAfresh = [&](const char* when) {
            const DevPupilIndex fresh(tables);
            for (const std::string& pupil : pupils) {
                const std::string where = std::string(when) + ", " + pupil;
                QVERIFY2(kept.isEnrolled(pupil) == fresh.isEnrolled(pupil), where.c_str());
                QVERIFY2(kept.schoolsOf(pupil) == fresh.schoolsOf(pupil), where.c_str());
                QVERIFY2(kept.wasEnrolled(pupil) == fresh.wasEnrolled(pupil), where.c_str());
                QVERIFY2(kept.formerSchoolsOf(pupil) == fresh.formerSchoolsOf(pupil), where.c_str());
            }
        };
        const std::string enrolments = "dorvel_eleve_salle_annee";
        auto enrolment = [](const char* pupil, const char* school, int id) {
            return Json{{"id", id}, {"eleve_uuid", pupil}, {"ecole_uuid", school}};
        };
        batch.put(enrolments, "e1", enrolment("p1", "A", 1));
        batch.put(enrolments, "e2", enrolment("p2", "A", 1));
        QVERIFY(!batch.commit());
        QCOMPARE(kept.schoolsOf("p1"), DevPupilIndex::Schools{"A"});
        checkAsBuiltAfresh("committed");

        // e1 moves p1 from A to B under the same uuid, so A has to be taken off. e3 then names A
        // again for p1 but with a negative id, which does not count as an enrolment: p1 ends with
        // B alone.
        batch.put(enrolments, "e1", enrolment("p1", "B", 1));
        batch.put(enrolments, "e3", enrolment("p1", "A", -1));
        batch.put(DevRowSchools::kRemovedEnrolments, DevRowSchools::removedEnrolmentKey("p2", "A"), enrolment("p2", "A", 1));
        // A removal is keyed by table and uuid, here dorvel_eleve_salle_annee/e2, and keeps the
        // removed row under "ligne". The index reads the former pupil from there once e2 itself is
        // erased.
        batch.put(DevRemovals::kTable, enrolments + "/e2", Json{{"ligne", enrolment("p2", "A", 1)}});
        batch.erase(enrolments, "e2");
        // e4 was never put, and its removed row has an empty school and a negative id. p3 must
        // still count as once enrolled, although there is no school to name.
        batch.put(DevRemovals::kTable, enrolments + "/e4", Json{{"ligne", enrolment("p3", "", -1)}});
        QCOMPARE(kept.schoolsOf("p1"), DevPupilIndex::Schools{"B"});
        QVERIFY(!kept.isEnrolled("p2") && kept.wasEnrolled("p2") && kept.wasEnrolled("p3"));
        checkAsBuiltAfresh("changed");

        // Takes back all that followed the last commit, in the rows and in the index: p1 is in A
        // again, p2 is enrolled, and p2 and p3 lose their past enrolments.
        batch.abandon();
        QCOMPARE(kept.schoolsOf("p1"), DevPupilIndex::Schools{"A"});
        QVERIFY(kept.isEnrolled("p2") && !kept.wasEnrolled("p2") && !kept.wasEnrolled("p3"));
        checkAsBuiltAfresh("taken back");
    }

    // The journal is copied back into the file while the server goes on: its commits leave the
    // copy to another connection, which must still happen, or the journal grows with every send.
    void rowsReachTheFileWhileTheStoreStaysOpen()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("dev_server.db"));
        constexpr int kSends = 12;
        constexpr int kRowsPerSend = 500;
        const Json row{{"nom", std::string(2000, 'x')}};
        DevStore store(file);
        const auto send = [&](int number) {
            // Each send is one transaction of 500 rows with names of 2000 characters, about a
            // million characters at a time, so the journal has plenty to copy back over twelve
            // sends.
            store.begin();
            for (int i = 0; i < kRowsPerSend; ++i)
                store.save("dorvel_salle", std::to_string(number) + "-" + std::to_string(i), row);
            store.commit();
        };
        for (int number = 0; number < kSends; ++number)
            send(number);
        // The file alone, without its journal, holds every row.
        const QString fileAlone = folder.filePath(QStringLiteral("seul.db"));
        // Copies the main file without its journal and counts the rows a new store finds there.
        // The old copy is removed first because QFile::copy does not overwrite. A copy that fails
        // counts 0, and one that cannot be read to its end gives the count reached so far.
        const auto rowsOfTheFileAlone = [&] {
            QFile::remove(fileAlone);
            if (!QFile::copy(file, fileAlone))
                return std::size_t(0);
            std::size_t read = 0;
            try {
                DevStore(fileAlone).forEachRow([&](const std::string&, const std::string&, const Json&) { ++read; });
            } catch (const std::exception&) {
                // Copied while the copy was being written.
            }
            return read;
        };
        // The copying back is done by another connection at its own pace, hence the wait for 12
        // times 500, or 6000 rows. The store is still open here, so the copy SQLite makes when the
        // last connection closes cannot be what brought the rows in.
        QVERIFY(waitUntil([&] { return rowsOfTheFileAlone() == std::size_t(kSends * kRowsPerSend); }));
    }
};

// Supplies the main function that runs the private slots as tests. The moc file is included below
// because a class with Q_OBJECT declared in a source file needs its generated code in that same
// file.
QTEST_MAIN(TestDevServer)
#include "test_dev_server.moc"
