/*
 * Runs whole sync cycles against a local test server and a local database, and checks what the
 * pull asks for, what it stores and what it logs. A test seeds schools and assignments, registers
 * the server's answers, runs a cycle through the fixture, then reads back the recorded request
 * bodies, the rows and the log. The answers have to be registered before the cycle that needs
 * them, and tests with two cycles replace them in between. SyncService and ApiClient are shared
 * instances, so a token, a limit or a running cycle outlives the call that set it.
 */
#include "test_sync_pull_fixture.h"

#include "main/ui_wait.h"
#include "platform/core/error_text.h"
#include "services/api_client.h"
#include "support/event_loop_watch.h"
#include "support/wide_json.h"

#include <chrono>

namespace {

// The paths registered on the test server and the paths counted afterwards both go through p(), so
// they cannot disagree on this prefix.
const QString kPrefix = QStringLiteral("/demo/dorvel");

// The text is read as Latin-1, so a path has to stay plain ASCII. For example p("/sync/tables")
// gives "/demo/dorvel/sync/tables".
QString p(const char* path)
{
    return kPrefix + QLatin1String(path);
}

// Keeps the order and any duplicates of the body's "tables" list, so its size is the number of
// entries sent and not the number of distinct tables. It expects the body of a "/sync/tables"
// request, where each entry has a text under "table".
QStringList requestedTables(const Json& body)
{
    QStringList tables;
    for (const Json& entry : body["tables"])
        tables.append(QString::fromStdString(entry["table"].get<std::string>()));
    return tables;
}

// Expects a body that carries "ecole_uuid" as a text. The server handler uses it to choose an
// answer and the checks use it to tell which school a recorded request was for.
QString ecoleOf(const Json& body)
{
    return QString::fromStdString(body["ecole_uuid"].get<std::string>());
}

} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the slots ending in _data,
// which fill the table that the test of the same name fetches from. A failed QCOMPARE or QVERIFY
// returns from the slot at once, so nothing written after a check is sure to run.
class TestSyncPull : public QObject {
    Q_OBJECT

private:
    SyncFixture f;

    // Tests pick a role by these uuids, and the role decides what a school's pull asks for: in the
    // checks below 18 tables for d-admin, 10 for d-ens and 14 for d-parent.
    void seedRoles()
    {
        f.addRole(QStringLiteral("d-admin"), QStringLiteral("Administrateur"));
        f.addRole(QStringLiteral("d-ens"), QStringLiteral("Enseignant"));
        f.addRole(QStringLiteral("d-parent"), QStringLiteral("Parent"));
        // Stands for a role the pull does not know: eachRoleAsksForItsTablesAndSteps expects its
        // school to be skipped, with the label logged in lower case.
        f.addRole(QStringLiteral("d-prefet"), QStringLiteral("Préfet"));
        f.addRole(QStringLiteral("d-caisse"), QStringLiteral("Caissier"));
    }

    // Every "/sync/tables" request answers "ok" with empty lists unless the school is refused.
    void answerTables(const QSet<QString>& refused = {})
    {
        // The set is captured by value because the handler runs later, during the cycle, when the
        // argument of answerTables no longer exists.
        f.env->server().handle(QStringLiteral("POST"), p("/sync/tables"), [refused](const LocalTestServer::Request& r) {
            const Json body = Json::parse(r.body.toStdString());
            // The school named in the body decides, not the order of the requests, so one cycle
            // can see one school refused and the next one accepted.
            if (refused.contains(ecoleOf(body)))
                return answerOf(500, R"({"detail":"refusé"})");
            return answerOf(200, R"({"status":"ok","data":{}})");
        });
    }

private Q_SLOTS:
    // Runs before each test and again before each data row, so a test starts with the local user
    // and the five roles and adds only its own schools, assignments and rows.
    void init()
    {
        f.setUp();
        f.addLocalUser();
        seedRoles();
    }

    // Also runs after a test that failed halfway, which is why the tests do not undo their rows
    // themselves.
    void cleanup() { f.tearDown(); }

    // One cycle over three schools held under three roles. The administrator's school A gets every
    // step checked here, the teacher's school B gets neither the members nor the fee costs, and
    // school C, under a role the pull does not know, gets no request at all.
    void eachRoleAsksForItsTablesAndSteps()
    {
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addSchool(QStringLiteral("B"), {QStringLiteral("B-s1")});
        f.addSchool(QStringLiteral("C"), {QStringLiteral("C-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-ens"));
        f.addAssignment(QStringLiteral("a3"), QStringLiteral("C"), QStringLiteral("d-prefet"));
        // Both schools own a fee, so when only "f-A" is asked for below, it is the role that kept
        // B's fee out and not the lack of one.
        for (const char* school : {"A", "B"})
            f.insert(QStringLiteral("dorvel_frais"), {{"uuid", QStringLiteral("f-") + QLatin1String(school)},
                                                      {"id", 1}, {"sync", 1}, {"ecole_uuid", QString::fromLatin1(school)}});
        // This local stamp is a bait: a pull that took its starting point from the rows in the
        // table would ask from 41 instead of 0.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 41}});
        answerTables();
        f.answerVerifyOk();

        const QString log = f.runCycleLogged();

        // Only the administrator's school asks for its users and assignments, hence one request
        // for three schools.
        const auto ecoleSync = f.env->server().requestsTo(p("/affectation/ecole/sync"));
        QCOMPARE(ecoleSync.size(), 1);
        QCOMPARE(ecoleSync.first().queryValue(QStringLiteral("ecole_uuid")), QStringLiteral("A"));
        // Never pulled, the school's users and assignments ask from 0, whatever assignments are here.
        QCOMPARE(ecoleSync.first().queryValue(QStringLiteral("sync")), QStringLiteral("0"));

        const QList<Json> tables = f.bodiesTo(p("/sync/tables"));
        // Two requests for three assignments: C is dropped before anything is sent for it.
        QCOMPARE(tables.size(), 2);
        QCOMPARE(ecoleOf(tables.at(0)), QStringLiteral("A"));
        QCOMPARE(requestedTables(tables.at(0)).size(), 18);
        // Messages and fee costs have their own requests, "/message/sync" and "/cout-frais/sync",
        // so neither table may also be asked for here.
        QVERIFY(!requestedTables(tables.at(0)).contains(QStringLiteral("dorvel_message")));
        QVERIFY(!requestedTables(tables.at(0)).contains(QStringLiteral("dorvel_cout_frais")));
        QCOMPARE(ecoleOf(tables.at(1)), QStringLiteral("B"));
        QCOMPARE(requestedTables(tables.at(1)).size(), 10);
        // The child's uuid goes only with a parent's assignment, as
        // parentSendsEachChildInItsOwnRequest shows.
        QVERIFY(!tables.at(1).contains("eleve_uuid"));
        // A school never pulled asks from 0, whatever the local table holds.
        for (const Json& entry : tables.at(0)["tables"])
            if (entry["table"] == "dorvel_eleve")
                QVERIFY(entry["sync"] == 0);

        const QList<Json> costs = f.bodiesTo(p("/cout-frais/sync"));
        QCOMPARE(costs.size(), 1);
        QVERIFY(costs.first()["frais_uuid"] == Json::array({"f-A"}));

        // The rooms given to addSchool are asked for their media one by one, in the schools whose
        // pull was carried out.
        QCOMPARE(f.countTo(p("/salle/A-s1/media")), 1);
        QCOMPARE(f.countTo(p("/salle/B-s1/media")), 1);
        QCOMPARE(f.countTo(p("/salle/C-s1/media")), 0);
        // One message request each for A and B, since both roles read messages.
        QCOMPARE(f.countTo(p("/message/sync")), 2);
        QCOMPARE(f.countTo(p("/ecole/A/photos-eleves/sync")), 1);
        QCOMPARE(f.countTo(p("/ecole/B/photos-eleves/sync")), 1);
        QCOMPARE(f.countTo(p("/ecole/C/photos-eleves/sync")), 0);
        QVERIFY2(log.contains(QStringLiteral("[sync] PULL ignoré pour C : rôle inconnu préfet.")), qPrintable(log));
    }

    // The same user holds three assignments in one school, and each leads to its own request
    // instead of one request merged per school.
    void parentSendsEachChildInItsOwnRequest()
    {
        f.addSchool(QStringLiteral("P"), {QStringLiteral("P-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("P"), QStringLiteral("d-parent"), true, QStringLiteral("c1"));
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("P"), QStringLiteral("d-parent"), true, QStringLiteral("c2"));
        // An empty child uuid is treated as no child: the third request leaves "eleve_uuid" out
        // instead of sending an empty text.
        f.addAssignment(QStringLiteral("a3"), QStringLiteral("P"), QStringLiteral("d-parent"), true, QStringLiteral(""));
        answerTables();

        QVERIFY(f.runCycle());

        const QList<Json> tables = f.bodiesTo(p("/sync/tables"));
        QCOMPARE(tables.size(), 3);
        // The requests follow the order of the assignments, so the first carries c1, the second c2
        // and the third no child.
        QVERIFY(tables.at(0)["eleve_uuid"] == "c1");
        QVERIFY(tables.at(1)["eleve_uuid"] == "c2");
        QVERIFY(!tables.at(2).contains("eleve_uuid"));
        QCOMPARE(requestedTables(tables.at(0)).size(), 14);
        // The school's own steps follow each assignment.
        QCOMPARE(f.countTo(p("/ecole/P/photos-eleves/sync")), 3);
    }

    // A school created here whose creation has not reached the server (the school and the
    // creator's assignment never sent) is not asked for: the push of the same cycle sends it.
    // A school the server's search gave without a stamp, where the assignment was sent, is
    // pulled as any other, and so is one whose assignment carries no stamp at all.
    void schoolsNotYetSentAreNotPulled()
    {
        // The three schools N, J and K all have the stamp 0, so the school row cannot be what
        // tells them apart. What differs is the assignment: stamp 0 for N, a sent one for J, NULL
        // for K.
        f.insert(QStringLiteral("dorvel_ecole"), {{"uuid", QStringLiteral("N")}, {"id", 1}, {"sync", 0}, {"nom", QStringLiteral("N")}});
        f.insert(QStringLiteral("dorvel_ecole"), {{"uuid", QStringLiteral("J")}, {"id", 2}, {"sync", 0}, {"nom", QStringLiteral("J")}});
        // Inserted by hand because the stamp has to be 0, while addAssignment is used in this test
        // for assignments that count as already sent.
        f.insert(QStringLiteral("dorvel_affectation"),
                 {{"uuid", QStringLiteral("a-n")}, {"id", 1}, {"sync", 0}, {"utilisateur_uuid", QString::fromLatin1(SyncFixture::kLocalUser)},
                  {"ecole_uuid", QStringLiteral("N")}, {"droit_uuid", QStringLiteral("d-admin")},
                  {"date_affectation", QStringLiteral("2026-09-01T08:00:00.000")}});
        f.addAssignment(QStringLiteral("a-j"), QStringLiteral("J"), QStringLiteral("d-admin"));
        f.insert(QStringLiteral("dorvel_ecole"), {{"uuid", QStringLiteral("K")}, {"id", 3}, {"sync", 0}, {"nom", QStringLiteral("K")}});
        f.addAssignment(QStringLiteral("a-k"), QStringLiteral("K"), QStringLiteral("d-ens"));
        // NULL is set afterwards to separate it from 0: a comparison that took both for "not sent"
        // would skip K as it skips N.
        f.exec(QStringLiteral("UPDATE dorvel_affectation SET sync = NULL WHERE uuid = 'a-k'"));
        answerTables();
        f.answerVerifyOk();

        const QString log = f.runCycleLogged();

        const QList<Json> tables = f.bodiesTo(p("/sync/tables"));
        QCOMPARE(tables.size(), 2);
        QCOMPARE(ecoleOf(tables.at(0)), QStringLiteral("J"));
        QCOMPARE(ecoleOf(tables.at(1)), QStringLiteral("K"));
        const auto members = f.env->server().requestsTo(p("/affectation/ecole/sync"));
        // K is pulled too, but under a teacher's role, which does not ask for the school's
        // members. Only J's administrator does.
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().queryValue(QStringLiteral("ecole_uuid")), QStringLiteral("J"));
        // The line feeds on both sides make sure this is a whole line of the log and not a part of
        // a longer one.
        QVERIFY(log.contains(QStringLiteral("\n[sync] PULL école N ignorée : pas encore envoyée au serveur, la phase PUSH "
                                            "l'envoie.\n")));
        QVERIFY(!log.contains(QStringLiteral("PULL école J ignorée")));
        // The push of the same cycle sends the new school and its assignment.
        QCOMPARE(f.countTo(p("/ecole")), 1);
        // The body is searched as text, so the check does not depend on where in the request the
        // push places the assignment.
        QVERIFY(f.bodiesTo(p("/affectation")).first().dump().find("a-n") != std::string::npos);
    }

    // School A's table request gets an HTTP 500 and B's a normal answer. A then loses its later
    // steps for this cycle, that is room media, pupil photos, fee costs and messages, while B goes
    // through all of them.
    void refusedTablesSkipOnlyThatSchool()
    {
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addSchool(QStringLiteral("B"), {QStringLiteral("B-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-caisse"));
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-caisse"));
        // A has a fee as well, so its absence from the cost request comes from the refusal.
        for (const char* school : {"A", "B"})
            f.insert(QStringLiteral("dorvel_frais"), {{"uuid", QStringLiteral("f-") + QLatin1String(school)},
                                                      {"id", 1}, {"sync", 1}, {"ecole_uuid", QString::fromLatin1(school)}});
        answerTables({QStringLiteral("A")});
        f.answerVerifyOk();

        QVERIFY(f.runCycle());

        // B is still asked after A was refused, so the count is 2 and the cycle as a whole
        // succeeds.
        QCOMPARE(f.countTo(p("/sync/tables")), 2);
        QCOMPARE(f.countTo(p("/salle/A-s1/media")), 0);
        QCOMPARE(f.countTo(p("/ecole/A/photos-eleves/sync")), 0);
        QCOMPARE(f.countTo(p("/salle/B-s1/media")), 1);
        QCOMPARE(f.countTo(p("/ecole/B/photos-eleves/sync")), 1);
        const QList<Json> costs = f.bodiesTo(p("/cout-frais/sync"));
        QCOMPARE(costs.size(), 1);
        QVERIFY(costs.first()["frais_uuid"] == Json::array({"f-B"}));
        const QList<Json> messages = f.bodiesTo(p("/message/sync"));
        QCOMPARE(messages.size(), 1);
        // The levels asked for are the school itself, then its rooms.
        QVERIFY(messages.first()["niveau_uuid"] == Json::array({"B", "B-s1"}));
    }

    // The message step needs a token. A's check fails and its messages are skipped, B's check
    // succeeds, and C uses the token B obtained. That makes two checks in the first phase and two
    // message requests.
    void tokenCheckRunsUntilItSucceedsOncePerPhase()
    {
        for (const char* school : {"A", "B", "C"}) {
            // No rooms, so the levels of a message request are the school alone and identify it.
            f.addSchool(QString::fromLatin1(school), {});
            f.addAssignment(QStringLiteral("a-") + QLatin1String(school), QString::fromLatin1(school),
                            QStringLiteral("d-ens"));
        }
        answerTables();
        // The handler keeps a reference to this counter, so both cycles have to run inside this
        // method.
        int verifications = 0;
        f.env->server().handle(QStringLiteral("POST"), p("/utilisateur/verify"), [&verifications](const auto&) {
            ++verifications;
            // Only the very first check is refused. Every later one is granted, so a third call in
            // the first cycle would mean that the token was not kept.
            if (verifications == 1)
                return answerOf(401, R"({"detail":"non"})");
            return answerOf(200, R"({"status":"ok","data":{"verified":true,"token":"jeton"}})");
        });

        const QString log = f.runCycleLogged();
        QCOMPARE(verifications, 2);
        QVERIFY(log.contains(QStringLiteral("[sync] PULL messages A ignoré : token indisponible.")));
        const QList<Json> messages = f.bodiesTo(p("/message/sync"));
        QCOMPARE(messages.size(), 2);
        // A's skipped request is not made up for in the same cycle: the first message request is
        // B's.
        QVERIFY(messages.at(0)["niveau_uuid"] == Json::array({"B"}));
        QVERIFY(ApiClient::instance().token == QStringLiteral("jeton"));

        // A new phase checks again, once.
        QVERIFY(f.runCycle());
        QCOMPARE(verifications, 3);
        // The two requests of the first cycle plus one each for A, B and C, as the check now
        // succeeds before A's turn.
        QCOMPARE(f.countTo(p("/message/sync")), 5);
    }

    // A received row changes the columns it carries and leaves the others alone. This is checked
    // on the local user, whose credentials the server does not send back, and on a pupil whose
    // address and photo exist here.
    void pulledRowsKeepTheColumnsTheyDoNotCarry()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        // The address is not part of the answer and the photo comes as null, so both must still
        // hold these values after the cycle.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 4},
                                                  {"nom", QStringLiteral("Ancien")}, {"adresse", QStringLiteral("Rue 1")},
                                                  {"photo", QByteArray("JPEG")}});
        // Read before the cycle, in the protected form in which it is stored, to show later that
        // the column was not even rewritten.
        const QVariant storedCode = f.value(QStringLiteral("SELECT code_validation FROM dorvel_utilisateur"));
        // The server gives type 0 to the local user and type 1 to the other one. Afterwards it
        // must be the reverse here, because type 1 marks the single local user of this
        // installation.
        const Json users = Json::array(
            {Json{{"action", "I"}, {"uuid", SyncFixture::kLocalUser}, {"id", 1}, {"sync", 9}, {"nom", "Moi bis"},
                  {"type_utilisateur", 0}},
             Json{{"action", "I"}, {"uuid", "u-other"}, {"id", 2}, {"sync", 10}, {"nom", "Autre"},
                  {"type_utilisateur", 1}}});
        f.answerOk(QStringLiteral("GET"), p("/affectation/ecole/sync"),
                   Json{{"utilisateurs", users}, {"affectations", Json::array()}});
        // The same pupil comes twice: first as a row with the stamp 12 and a null photo, then as
        // an update "U|12" with the photo as a list of bytes. Neither of the two replaces the
        // stored photo, while the name and the stamp are taken.
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_eleve", Json::array({Json{{"action", "I"}, {"uuid", "e1"}, {"id", 1}, {"sync", 12},
                                                           {"nom", "Nouveau"}, {"photo", nullptr}},
                                                      Json{{"action", "U|12"}, {"photo", Json::array({1, 2})}}})}});

        QVERIFY(f.runCycle());

        const SqlRow local = f.rows(QStringLiteral("SELECT * FROM dorvel_utilisateur WHERE uuid = ?"),
                                    {QString::fromLatin1(SyncFixture::kLocalUser)})
                                 .first();
        QCOMPARE(local.text("nom"), QStringLiteral("Moi bis"));
        QCOMPARE(local.value("code_validation"), storedCode);
        // Decoding the stored row gives back the initial credentials, so the row is still readable
        // and not merely unchanged in one column.
        const SqlRow plain = AppDatabase::unprotectCredentials(QStringLiteral("dorvel_utilisateur"), local);
        QCOMPARE(plain.text("code_validation"), QStringLiteral("123456"));
        QCOMPARE(plain.text("mot_de_passe"), QStringLiteral("secret"));
        QCOMPARE(local.integer("type_utilisateur"), 1);
        QCOMPARE(f.value(QStringLiteral("SELECT type_utilisateur FROM dorvel_utilisateur WHERE uuid = 'u-other'")).toLongLong(),
                 0);
        // Exactly one row of type 1 has to remain; taking the server's value for u-other would
        // give two.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_utilisateur WHERE type_utilisateur = 1")).toLongLong(), 1);

        const SqlRow eleve = f.rows(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = 'e1'")).first();
        QCOMPARE(eleve.text("nom"), QStringLiteral("Nouveau"));
        QCOMPARE(eleve.text("adresse"), QStringLiteral("Rue 1"));
        QCOMPARE(eleve.value("photo").toByteArray(), QByteArray("JPEG"));
        QCOMPARE(eleve.integer("sync"), 12);
    }

    // Covers a deletion, an update and an unusable row in one answer. Messages are found by their
    // uuid and not by the stamps in the rows.
    void messagesAreMatchedByUuid()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        // The stamp 99 differs from the 1 that the deletion carries, so a deletion that compared
        // stamps would leave this message in place.
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m1")}, {"id", 1}, {"sync", 99},
                                                    {"niveau_uuid", QStringLiteral("A")}});
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m2")}, {"id", 2}, {"sync", 3},
                                                    {"niveau_uuid", QStringLiteral("A")}, {"message", QStringLiteral("Texte")}});
        answerTables();
        f.answerVerifyOk();
        // The second row has no action and is stored as a new or changed row. The third has no
        // uuid and stores nothing, yet it still counts among the 3 rows of the log line.
        f.env->server().answerJson(QStringLiteral("POST"), p("/message/sync"), 200,
                                   R"({"status":"ok","count":3,"data":[{"action":"D","uuid":"m1","sync":1},
                                 {"uuid":"m2","id":2,"sync":5,"niveau_uuid":"A","objet":"Absence"},
                                 {"action":"I"}]})");

        const QString log = f.runCycleLogged();
        // A single uuid here shows both that m1 was deleted and that the row without a uuid was
        // not inserted.
        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid) FROM dorvel_message")).toString(), QStringLiteral("m2"));
        QCOMPARE(f.value(QStringLiteral("SELECT objet FROM dorvel_message")).toString(), QStringLiteral("Absence"));
        // The answer does not carry this column, so the text already stored must survive the
        // update.
        QCOMPARE(f.value(QStringLiteral("SELECT message FROM dorvel_message")).toString(), QStringLiteral("Texte"));
        QVERIFY(log.contains(QStringLiteral("[sync] PULL messages A appliqué: 3 ligne(s) sur 3 annoncée(s).")));
        // Levels never pulled ask from 0, whatever stamps the local messages hold.
        QVERIFY(f.bodiesTo(p("/message/sync")).first()["sync"] == 0);
    }

    // The rows are applied as the answer is decoded, with the rules of the decoded list.
    void messageRowsFollowTheirRules_data()
    {
        // "stored" lists the expected messages as uuid:objet:sync in uuid order. "outcome" is a
        // log line when it starts with "[sync]", otherwise the text of the error the cycle ends
        // with, and an empty one means neither an error nor an applied line.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("outcome");
        // Nine elements, all counted. " i " is trimmed and read whatever its case; 7, null and the
        // rows with an empty or absent uuid are passed over; "d" deletes m1. A repeated "objet"
        // keeps its last value, B; an object is stored as its JSON text; a null action counts as
        // none; and the update of m2 changes its stamp to 7 but keeps its text.
        QTest::newRow("rows and others")
            << QByteArray(R"({"status":"ok","data":[{"uuid":"m3","sync":10,"objet":"A","action":" i "},7,null,{"uuid":"","objet":"x"},)"
                          R"({"objet":"sans uuid"},{"action":"d","uuid":"m1"},{"uuid":"m4","objet":"X","id":4,"sync":11,"objet":"B"},)"
                          R"({"uuid":"m5","sync":12,"objet":{"k":[1,"é"]},"action":null},{"action":"U|3","uuid":"m2","sync":7}]})")
            << QStringLiteral("m2:Deux:7 m3:A:10 m4:B:11 m5:{\"k\":[1,\"é\"]}:12")
            << QStringLiteral("[sync] PULL messages A appliqué: 9 ligne(s).");
        // As rows are applied while the answer is decoded, a second "data" has to undo what the
        // first one did: m7 disappears and only m8 is stored and counted.
        QTest::newRow("repeated data")
            << QByteArray(R"({"status":"ok","data":[{"uuid":"m7","sync":14}],"count":1,"data":[{"uuid":"m8","sync":13,"objet":"C"}]})")
            << QStringLiteral("m1:Un:1 m2:Deux:3 m8:C:13")
            << QStringLiteral("[sync] PULL messages A appliqué: 1 ligne(s) sur 1 annoncée(s).");
        // The last "data" decides even when it is not a list: m7 is dropped, m8 is not looked for
        // inside the object, and no applied line is logged.
        QTest::newRow("data not a list")
            << QByteArray(R"({"status":"ok","data":[{"uuid":"m7","sync":14}],"data":{"m":[{"uuid":"m8","sync":13}]}})")
            << QStringLiteral("m1:Un:1 m2:Deux:3") << QString();
        // The invalid second row ends the pull with an error, and the valid m3 read before it is
        // not kept either.
        QTest::newRow("action not text") << QByteArray(R"({"status":"ok","data":[{"uuid":"m3","sync":10},{"uuid":"m6","action":1}]})")
                                         << QStringLiteral("m1:Un:1 m2:Deux:3")
                                         << QStringLiteral("FormatException: Action de synchronisation invalide.");
        // A number as uuid is an error, whereas an empty or absent uuid in the first data row is
        // only passed over.
        QTest::newRow("uuid not text") << QByteArray(R"({"status":"ok","data":[{"uuid":"m3","sync":10},{"uuid":5,"n":[1]}]})")
                                       << QStringLiteral("m1:Un:1 m2:Deux:3")
                                       << QStringLiteral("FormatException: Identifiant de ligne invalide.");
    }

    // Starts each data row from the same two messages, m1 and m2, so that an answer's deletions,
    // updates and undone rows all show in the final list.
    void messageRowsFollowTheirRules()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, stored);
        QFETCH(QString, outcome);
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m1")}, {"id", 1}, {"sync", 1},
                                                    {"niveau_uuid", QStringLiteral("A")}, {"objet", QStringLiteral("Un")}});
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m2")}, {"id", 2}, {"sync", 3},
                                                    {"niveau_uuid", QStringLiteral("A")}, {"objet", QStringLiteral("Deux")}});
        answerTables();
        f.answerVerifyOk();
        f.env->server().answerJson(QStringLiteral("POST"), p("/message/sync"), 200, answer);

        QString log;
        QString error;
        {
            // The cycle may throw here, so the log is captured around the try block and read after
            // the catch. It is then available for the failed cycles as well.
            StdoutCapture capture;
            try {
                f.runCycle();
            } catch (...) {
                error = errorText(std::current_exception());
            }
            log = capture.text();
        }
        // A NULL joined with || makes the whole text NULL, and GROUP_CONCAT leaves NULLs out, so
        // without COALESCE a message with no "objet" would vanish from the list. The inner query
        // fixes the order.
        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid || ':' || COALESCE(objet, '-') || ':' || "
                                        "sync, ' ') FROM (SELECT * FROM dorvel_message ORDER BY uuid)"))
                     .toString(),
                 stored);
        // The log is split so that the expected line has to match from start to end.
        if (outcome.startsWith(QStringLiteral("[sync]")))
            QVERIFY2(log.split(QLatin1Char('\n')).contains(outcome), qPrintable(log));
        else
            QCOMPARE(error, outcome);
        if (outcome.isEmpty())
            QVERIFY2(!log.contains(QStringLiteral("PULL messages A appliqué")), qPrintable(log));
    }

    // A row whose id or stamp would be stored as the one integer without an absolute value
    // would fail every write of its table, and with it the whole pull: it is refused alone and
    // logged, and the rest of the answer is stored, messages included.
    void aRowWithoutAbsoluteValueIsRefusedAlone_data()
    {
        QTest::addColumn<QByteArray>("refused");
        // The largest 64-bit integer is 9223372036854775807, so this number has no positive
        // counterpart and SQLite's abs() fails on it with an integer overflow.
        QTest::newRow("id") << QByteArray(R"({"action":"I","uuid":"e2","id":-9223372036854775808,"sync":6,"nom":"B"})");
        // The blanks and the leading zero do not keep SQLite from reading the text as that same
        // number in an integer column.
        QTest::newRow("stamp as a text read as that number")
            << QByteArray(R"({"action":"I","uuid":"e2","id":2,"sync":" -09223372036854775808 ","nom":"B"})");
        // JSON can carry this as an unsigned number. Turned into a signed one without a check, it
        // would wrap to -9223372036854775808.
        QTest::newRow("stamp just beyond the largest integer")
            << QByteArray(R"({"action":"I","uuid":"e2","id":2,"sync":9223372036854775808,"nom":"B"})");
        // A stamp with no successor would leave the table's pulls nothing to ask beyond.
        QTest::newRow("stamp at the largest integer")
            << QByteArray(R"({"action":"I","uuid":"e2","id":2,"sync":9223372036854775807,"nom":"B"})");
        // Its absolute value is the largest integer, so it leaves no room above it either.
        QTest::newRow("stamp as a text at the largest integer's opposite")
            << QByteArray(R"({"action":"I","uuid":"e2","id":2,"sync":" -9223372036854775807","nom":"B"})");
        // Converted to a signed integer this would become -1, which would pass for an ordinary
        // negative stamp, so the range has to be checked before the conversion.
        QTest::newRow("stamp far beyond the integers, never a negative one")
            << QByteArray(R"({"action":"I","uuid":"e2","id":2,"sync":18446744073709551615,"nom":"B"})");
        // Here and in the next rows the number sits inside the action, so looking at "id" and
        // "sync" alone would let it through.
        QTest::newRow("update to a stamp without successor") << QByteArray(R"({"action":"U|9223372036854775807","nom":"B"})");
        QTest::newRow("deletion at a stamp without successor") << QByteArray(R"({"action":"D|4|9223372036854775807"})");
        QTest::newRow("update of that stamp") << QByteArray(R"({"action":"U|-9223372036854775808","nom":"B"})");
        QTest::newRow("deletion of that number") << QByteArray(R"({"action":"D|-9223372036854775808|4"})");
        // An id with no successor would leave the next local id beyond the integers.
        QTest::newRow("id at the largest integer")
            << QByteArray(R"({"action":"I","uuid":"e2","id":9223372036854775807,"sync":6,"nom":"B"})");
        QTest::newRow("id at the largest integer's opposite")
            << QByteArray(R"({"action":"I","uuid":"e2","id":-9223372036854775807,"sync":6,"nom":"B"})");
        QTest::newRow("id as a text read as the largest integer")
            << QByteArray(R"({"action":"I","uuid":"e2","id":" +09223372036854775807 ","sync":6,"nom":"B"})");
        // The value 1e19 lies above the largest integer, which is about 9.22e18.
        QTest::newRow("id as a decimal beyond the integers")
            << QByteArray(R"({"action":"I","uuid":"e2","id":1e19,"sync":6,"nom":"B"})");
        // Read as a decimal, this text becomes the nearest double, 9223372036854775808, which is
        // one more than the largest integer.
        QTest::newRow("id as a decimal text SQLite reads beyond the integers")
            << QByteArray(R"({"action":"I","uuid":"e2","id":"9223372036854775807.0","sync":6,"nom":"B"})");
        QTest::newRow("id as an integer text too large, read as a decimal")
            << QByteArray(R"({"action":"I","uuid":"e2","id":" 9223372036854775808 ","sync":6,"nom":"B"})");
        // The stamp 6 is acceptable, so the new id is the only reason for refusing this row.
        QTest::newRow("update giving that id") << QByteArray(R"({"action":"U|6","id":9223372036854775807,"nom":"B"})");
    }

    // Places the refused row between two good ones, adds a second table behind them, and then
    // sends the same numbers as a message. A refusal must cost only the row itself in each of
    // these places.
    void aRowWithoutAbsoluteValueIsRefusedAlone()
    {
        QFETCH(QByteArray, refused);
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        // Its id and stamp are both 4, the ordinary number in the two deletion rows, and it must
        // still be there at the end.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e0")}, {"id", 4}, {"sync", 4},
                                                  {"nom", QStringLiteral("Déjà là")}});
        const Json bad = Json::parse(refused.toStdString());
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_eleve", Json::array({Json{{"action", "I"}, {"uuid", "e1"}, {"id", 1}, {"sync", 5}, {"nom", "A"}},
                                                      bad,
                                                      Json{{"action", "I"}, {"uuid", "e3"}, {"id", 3}, {"sync", 7}, {"nom", "C"}}})},
                        {"dorvel_salle", Json::array({Json{{"action", "I"}, {"uuid", "s1"}, {"id", 1}, {"sync", 8},
                                                           {"ecole_uuid", "A"}}})}});
        f.answerVerifyOk();
        // Makes a message of the same row with its own uuid and no action, so the numbers that
        // stood inside the action are gone and only "id" and "sync" are left to judge.
        Json message = bad;
        message["uuid"] = "m2";
        message.erase("action");
        // Gives the message a usable stamp when the row had none. An update such as "U|6" with a
        // too large id is then refused for the id alone, and a deletion row becomes a valid
        // message.
        if (!message.contains("sync"))
            message["sync"] = 10;
        f.answerOk(QStringLiteral("POST"), p("/message/sync"),
                   Json::array({Json{{"uuid", "m1"}, {"id", 1}, {"sync", 9}, {"niveau_uuid", "A"}}, message}));

        // The outcome is needed besides the log, because a cycle that leaves rows behind does not
        // fail: it ends as incomplete.
        const auto [outcome, log] = f.runCycleWithOutcome();

        QVERIFY(!log.isEmpty());
        // Both neighbours of the refused row are stored and e0 is untouched.
        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid || ':' || nom, ' ') FROM "
                                        "(SELECT * FROM dorvel_eleve ORDER BY uuid)"))
                     .toString(),
                 QStringLiteral("e0:Déjà là e1:A e3:C"));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_salle WHERE uuid = 's1'")).toLongLong(), qint64(1));
        const QStringList lines = log.split(QLatin1Char('\n'));
        const QString tail = QStringLiteral(" ligne(s) reçue(s) refusée(s), id ou sync égal à -9223372036854775808, sans "
                                            "valeur absolue, ou égal à 9223372036854775807 ou -9223372036854775807 ou "
                                            "au-delà des entiers, sans successeur.");
        QVERIFY2(lines.contains(QStringLiteral("[sync] Table dorvel_eleve : 1") + tail), qPrintable(log));
        // Three rows came for this table and the refused one is not counted as applied.
        QVERIFY(lines.contains(QStringLiteral("[sync] Application dorvel_eleve: 2 action(s).")));
        // A message carries the same numbers; only one with an id or a stamp is refused.
        const bool messageRefused = bad.contains("id") || bad.contains("sync");
        // A message without an id is accepted, so m2 is stored whenever the bad numbers were only
        // in the action.
        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid, ' ') FROM (SELECT uuid FROM dorvel_message ORDER BY uuid)"))
                     .toString(),
                 messageRefused ? QStringLiteral("m1") : QStringLiteral("m1 m2"));
        // Compared with the flag and not just required, so the line must also be absent when the
        // message was accepted.
        QCOMPARE(lines.contains(QStringLiteral("[sync] Table dorvel_message : 1") + tail), messageRefused);
        // The cycle does not say it is done: it names the rows it left behind.
        const int leftBehind = messageRefused ? 2 : 1;
        QCOMPARE(outcome.kind(), CycleOutcome::Kind::incomplete);
        QCOMPARE(outcome.leftBehind(), leftBehind);
        // Only the end of the message is checked, since the outcome may say more before it.
        QVERIFY2(outcome.message().endsWith(QStringLiteral("%1 ligne(s) laissée(s) de côté, hors des limites que ce poste "
                                                           "accepte (id, tampon ou cotes).")
                                                .arg(leftBehind)),
                 qPrintable(outcome.message()));
    }

    // A received row never holds a change waiting for the push: a row of a table the push sends
    // that would be stored without a server's stamp, or with a negative id, is left behind alone
    // and logged, its stamp not counted in how far the pull has come, and no cycle sends it back
    // as a change made here.
    void aRowThatWouldBeStoredAsUnsentIsLeftBehindAlone_data()
    {
        // The fragment is merged into one row of each of four tables, so each case is tried on
        // pupils, rooms, assignments and messages at once.
        QTest::addColumn<QByteArray>("numbers");
        QTest::newRow("no stamp") << QByteArray(R"({"id":2})");
        QTest::newRow("no stamp, no id") << QByteArray(R"({})");
        QTest::newRow("null stamp") << QByteArray(R"({"id":2,"sync":null})");
        QTest::newRow("stamp 0") << QByteArray(R"({"id":2,"sync":0})");
        QTest::newRow("negative stamp") << QByteArray(R"({"id":2,"sync":-6})");
        // A text that an integer column would store as -6 is judged like the number.
        QTest::newRow("negative stamp as a text") << QByteArray(R"({"id":2,"sync":" -6 "})");
        // The stamp 6 is a good one and is higher than the 5 of the accepted pupil, so counting
        // this row in the cursor would show as a request from 6.
        QTest::newRow("negative id") << QByteArray(R"({"id":-2,"sync":6})");
    }

    // The first cycle receives one unacceptable row per table and must leave it out. The second
    // receives nothing, and serves to show that no such row is pushed and from which stamps the
    // next pull asks.
    void aRowThatWouldBeStoredAsUnsentIsLeftBehindAlone()
    {
        QFETCH(QByteArray, numbers);
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        // The tested numbers are merged over the table's own columns, and the action and the uuid
        // are set last. Each uuid given to it contains "-recu", which the checks below search for.
        const auto received = [&](const char* uuid, Json columns) {
            columns.update(Json::parse(numbers.toStdString()));
            columns["action"] = "I";
            columns["uuid"] = uuid;
            return columns;
        };
        const QStringList tables{QStringLiteral("dorvel_eleve"), QStringLiteral("dorvel_salle"),
                                 QStringLiteral("dorvel_affectation"), QStringLiteral("dorvel_message")};
        // Pupils get an acceptable row as well, with the stamp 5, to show that the row beside it
        // is stored and moves the cursor.
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_eleve", Json::array({Json{{"action", "I"}, {"uuid", "e1"}, {"id", 1}, {"sync", 5}, {"nom", "A"}},
                                                      received("e-recu", {{"nom", "Reçu"}})})},
                        {"dorvel_salle", Json::array({received("s-recue", {{"ecole_uuid", "A"}})})},
                        {"dorvel_affectation",
                         Json::array({received("a-recue", {{"utilisateur_uuid", "u-autre"}, {"ecole_uuid", "A"},
                                                           {"droit_uuid", "d-ens"}, {"date_affectation", "2024-01-01"}})})}});
        f.answerVerifyOk();
        f.answerOk(QStringLiteral("POST"), p("/message/sync"),
                   Json::array({Json{{"uuid", "m1"}, {"id", 1}, {"sync", 9}, {"niveau_uuid", "A"}},
                                received("m-recu", {{"niveau_uuid", "A"}})}));

        const auto [outcome, log] = f.runCycleWithOutcome();
        // Replaces the first answer with an empty one; otherwise the second cycle would receive
        // the same rows again.
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"), Json::object());
        QVERIFY(f.runCycle());

        // Covers the requests of both cycles and all paths, so a row sent back by any step would
        // be found.
        for (const LocalTestServer::Request& request : f.env->server().requests())
            QVERIFY2(!request.body.contains("-recu"), qPrintable(request.path + QLatin1Char(' ') + request.body));
        QVERIFY(!log.isEmpty());
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_eleve WHERE uuid = 'e1'")).toLongLong(), qint64(1));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_message WHERE uuid = 'm1'")).toLongLong(), qint64(1));
        const QStringList lines = log.split(QLatin1Char('\n'));
        for (const QString& table : tables) {
            // The pattern also matches the uuids that end in "-recue".
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE uuid LIKE '%-recu%'"))
                         .toLongLong(),
                     qint64(0));
            QVERIFY2(lines.contains(QStringLiteral("[sync] Table ") + table
                                    + QStringLiteral(" : 1 ligne(s) reçue(s) refusée(s), sans sync positif ou avec un id "
                                                     "négatif : l’envoi la prendrait pour une modification faite ici.")),
                     qPrintable(log));
        }
        QVERIFY(lines.contains(QStringLiteral("[sync] Application dorvel_eleve: 1 action(s).")));
        QCOMPARE(outcome.kind(), CycleOutcome::Kind::incomplete);
        // One row left behind in each of the four tables.
        QCOMPARE(outcome.leftBehind(), 4);
        // The next pull asks from the stamps of the rows stored, never from a row left behind.
        const QList<Json> asked = f.bodiesTo(p("/sync/tables"));
        QCOMPARE(asked.size(), 2);
        // Pupils ask from 5, the stamp of e1. Rooms and assignments stored nothing with a usable
        // stamp and ask from 0 again.
        for (const Json& entry : asked.at(1)["tables"])
            if (entry["table"] == "dorvel_eleve" || entry["table"] == "dorvel_salle" || entry["table"] == "dorvel_affectation")
                QCOMPARE(entry["sync"].get<qint64>(), entry["table"] == "dorvel_eleve" ? qint64(5) : qint64(0));
    }

    // A stamp no successor follows, however it is written, is refused alone: the cursor stays
    // below it, so the room another installation adds afterwards still comes with the next cycle.
    void aStampWithoutSuccessorLeavesTheLaterRowsToCome_data()
    {
        // Each row writes the same unusable stamp in another form; the number is caught whether it
        // comes as an integer, a text, a decimal or inside the action.
        QTest::addColumn<QByteArray>("hostile");
        QTest::newRow("largest integer") << QByteArray(R"({"action":"I","uuid":"s2","id":2,"sync":9223372036854775807})");
        QTest::newRow("as a text") << QByteArray(R"({"action":"I","uuid":"s2","id":2,"sync":"9223372036854775807"})");
        QTest::newRow("as a decimal text")
            << QByteArray(R"({"action":"I","uuid":"s2","id":2,"sync":" 9223372036854775807.0 "})");
        // As a double this is 9223372036854775808, so comparing it with the exact largest integer
        // would not recognise it.
        QTest::newRow("as a decimal") << QByteArray(R"({"action":"I","uuid":"s2","id":2,"sync":9223372036854775807.0})");
        // Names the existing room s0, whose number must stay "1A" and not become "9Z".
        QTest::newRow("as an update") << QByteArray(R"({"action":"U|9223372036854775807","uuid":"s0","num_salle":"9Z"})");
        // The 1 is both the id and the stamp of s0, which must not be deleted.
        QTest::newRow("as a deletion") << QByteArray(R"({"action":"D|1|9223372036854775807"})");
    }

    // The first cycle stores s1 with the stamp 5 and refuses the other row. The second has to ask
    // from 5, so that s3 with the stamp 6 is still above the cursor and arrives.
    void aStampWithoutSuccessorLeavesTheLaterRowsToCome()
    {
        QFETCH(QByteArray, hostile);
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        f.insert(QStringLiteral("dorvel_salle"), {{"uuid", QStringLiteral("s0")}, {"id", 1}, {"sync", 1},
                                                  {"ecole_uuid", QStringLiteral("A")}, {"num_salle", QStringLiteral("1A")}});
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_salle", Json::array({Json{{"action", "I"}, {"uuid", "s1"}, {"id", 3}, {"sync", 5},
                                                           {"ecole_uuid", "A"}},
                                                      Json::parse(hostile.toStdString())})}});
        // Started directly on the service because the outcome is what matters here and the log is
        // not read.
        const CycleOutcome first = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        QCOMPARE(first.kind(), CycleOutcome::Kind::incomplete);
        QCOMPARE(first.leftBehind(), 1);

        // A single new room, one stamp above s1, plays the part of a row added elsewhere between
        // the two cycles.
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_salle", Json::array({Json{{"action", "I"}, {"uuid", "s3"}, {"id", 4}, {"sync", 6},
                                                           {"ecole_uuid", "A"}}})}});
        QVERIFY(f.runCycle());

        const QList<Json> asked = f.bodiesTo(p("/sync/tables"));
        QCOMPARE(asked.size(), 2);
        for (const Json& entry : asked.at(1)["tables"])
            if (entry["table"] == "dorvel_salle")
                QCOMPARE(entry["sync"].get<qint64>(), qint64(5));
        // Rooms s1 and s3 came without a number; the inner COALESCE turns that into "-" so that
        // they are not dropped from the joined text. Room s0 is exactly as it was seeded.
        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid || ':' || num_salle || ':' || sync, ' ') FROM "
                                        "(SELECT uuid, COALESCE(num_salle, '-') AS num_salle, sync FROM dorvel_salle "
                                        "ORDER BY uuid)"))
                     .toString(),
                 QStringLiteral("s0:1A:1 s1:-:5 s3:-:6"));
    }

    // Fee costs and a pending assignment come as the answer's "data" itself.
    void listsThatAreTheWholeDataAreApplied()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-caisse"));
        // The false makes this assignment a pending one, which is pulled through "/affectation"
        // and not through the tables of its school.
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-parent"), false);
        // The cost request names the fees known here, so f1 has to exist for the costs to be asked
        // for.
        f.insert(QStringLiteral("dorvel_frais"), {{"uuid", QStringLiteral("f1")}, {"id", 1}, {"sync", 1},
                                                  {"ecole_uuid", QStringLiteral("A")}});
        f.insert(QStringLiteral("dorvel_cout_frais"), {{"uuid", QStringLiteral("c1")}, {"id", 1}, {"sync", 2},
                                                       {"frais_uuid", QStringLiteral("f1")}, {"cout", 10},
                                                       {"sigle_monnaie", QStringLiteral("CDF")}});
        answerTables();
        f.answerVerifyOk();
        // Three elements. The update gives c1 the stamp 5 and the cost 12 but keeps its currency;
        // the bare 5 is passed over; c2 is inserted with its currency object stored as JSON text,
        // and its unknown member "autre" is dropped and named in the log.
        f.env->server().answerJson(
            QStringLiteral("POST"), p("/cout-frais/sync"), 200,
            R"({"status":"ok","data":[{"action":"U|2","uuid":"c1","sync":5,"cout":12},5,)"
            R"({"action":"I","uuid":"c2","id":2,"sync":6,"frais_uuid":"f1","cout":7.5,"sigle_monnaie":{"s":"USD"},"autre":1}]})");
        // The date in this answer is what turns the pending request into a granted assignment.
        f.env->server().answerJson(QStringLiteral("GET"), p("/affectation"), 200,
                                   R"({"status":"ok","data":[{"action":"I","uuid":"a2","id":3,"sync":8,"utilisateur_uuid":"u-local",)"
                                   R"("ecole_uuid":"B","droit_uuid":"d-parent","date_affectation":"2025-02-01"}]})");

        const QString log = f.runCycleLogged();

        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid || ':' || sync || ':' || cout || ':' || sigle_monnaie, ' ') "
                                        "FROM (SELECT * FROM dorvel_cout_frais ORDER BY uuid)"))
                     .toString(),
                 QStringLiteral("c1:5:12:CDF c2:6:7.5:{\"s\":\"USD\"}"));
        QCOMPARE(f.value(QStringLiteral("SELECT date_affectation || ':' || sync FROM dorvel_affectation WHERE uuid = 'a2'")).toString(),
                 QStringLiteral("2025-02-01:8"));
        const QStringList lines = log.split(QLatin1Char('\n'));
        // Both cost lines say 3 because the element that is not a row is counted too. The failure
        // message starts with the expected line, so the absent one can be told at once.
        for (const QString& line : {QStringLiteral("[sync] PULL table dorvel_cout_frais: 3 action(s) reçue(s)."),
                                    QStringLiteral("[sync] Application dorvel_cout_frais: 3 action(s)."),
                                    QStringLiteral("[sync] Colonnes inconnues ignorées pour dorvel_cout_frais : autre."),
                                    QStringLiteral("[sync] Application dorvel_affectation: 1 action(s)."),
                                    QStringLiteral("[sync] PULL affectation B/u-local appliqué.")})
            QVERIFY2(lines.contains(line), qPrintable(line + QLatin1Char('\n') + log));
    }

    // A pending request of any role, an administrator's too, is pulled until it is answered;
    // a user whose start-up refresh failed has no token, and the pull asks for one first.
    void pendingRequestsOfEveryRoleArePulledWithAToken_data()
    {
        QTest::addColumn<QString>("role");
        // Qt Test stores a plain character literal as a QString, so it fits this column.
        QTest::newRow("administrator") << "Administrateur";
        QTest::newRow("teacher") << "Enseignant";
    }

    // With no token at the start, the pull has to obtain one from the token check before it asks
    // for the pending assignment, and the request must carry it.
    void pendingRequestsOfEveryRoleArePulledWithAToken()
    {
        QFETCH(QString, role);
        // The role under test gets its own uuid, apart from the seeded roles with the same label.
        f.addRole(QStringLiteral("d-asked"), role);
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-asked"), false);
        f.answerVerifyOk();
        f.env->server().answerJson(QStringLiteral("GET"), p("/affectation"), 200,
                                   R"({"status":"ok","data":[{"action":"I","uuid":"a2","id":3,"sync":8,"utilisateur_uuid":"u-local",)"
                                   R"("ecole_uuid":"B","droit_uuid":"d-asked","date_affectation":"2025-02-01"}]})");
        // States the starting condition: with a token already there, the test would not show that
        // the pull asks for one.
        QVERIFY(!ApiClient::instance().token);
        QVERIFY(f.runCycle());
        const QList<LocalTestServer::Request> asked = f.env->server().requestsTo(p("/affectation"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().header("Authorization"), QByteArray("Bearer jeton"));
        // The stored date shows that the answer was applied and not only requested.
        QCOMPARE(f.value(QStringLiteral("SELECT date_affectation FROM dorvel_affectation WHERE uuid = 'a2'")).toString(),
                 QStringLiteral("2025-02-01"));
    }

    void refusedMessagesLogTheReason_data()
    {
        // The reason is looked for in an object under "detail" or in "message". Without one, the
        // line ends after "serveur" with a full stop and no colon.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::newRow("detail object") << QByteArray(R"({"status":"error","detail":{"message":"Interdit"}})")
                                       << QStringLiteral("[sync] PULL messages A refusé par le serveur: Interdit.");
        QTest::newRow("message") << QByteArray(R"({"status":"error","message":"Non"})")
                                 << QStringLiteral("[sync] PULL messages A refusé par le serveur: Non.");
        QTest::newRow("no reason") << QByteArray(R"({"status":"error"})")
                                   << QStringLiteral("[sync] PULL messages A refusé par le serveur.");
    }

    void refusedMessagesLogTheReason()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        answerTables();
        f.answerVerifyOk();
        // The HTTP status is 200, so the refusal can be seen only in the "status" of the body.
        f.env->server().answerJson(QStringLiteral("POST"), p("/message/sync"), 200, answer);
        const QString log = f.runCycleLogged();
        QVERIFY2(log.split(QLatin1Char('\n')).contains(line), qPrintable(log));
    }

    // One invalid action in one table must undo the rows of all the tables in that answer. The
    // next cycle, given a corrected answer, must then work as if the first had not taken place.
    void interruptedPullLeavesTablesAsBeforeAndNextCycleCompletes()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        // Its id and stamp are both 1, for the update "U|1" below, which names no uuid.
        f.insert(QStringLiteral("dorvel_salle"), {{"uuid", QStringLiteral("s-old")}, {"id", 1}, {"sync", 1},
                                                  {"ecole_uuid", QStringLiteral("Z")}, {"num_salle", QStringLiteral("1A")}});
        // Flattens three tables to a list of table, column and value texts in a fixed row order,
        // so one comparison finds any added, lost or changed row.
        const auto snapshot = [this] {
            QStringList all;
            for (const QString& table : {QStringLiteral("dorvel_salle"), QStringLiteral("dorvel_eleve"),
                                         QStringLiteral("dorvel_section_ecole")})
                for (const SqlRow& row : f.rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY uuid")))
                    for (const auto& [column, value] : row)
                        all.append(table + column + value.toString());
            return all;
        };
        const QStringList before = snapshot();
        // A new room and an update of s-old, both valid: each would show in the snapshot if this
        // table were kept despite the failure of another.
        const Json good = Json::array({Json{{"action", "I"}, {"uuid", "s-new"}, {"id", 2}, {"sync", 7}},
                                       Json{{"action", "U|1"}, {"num_salle", "2B"}}});
        // The first pupil is valid; the action 5 is not a text and makes the whole pull throw.
        Json broken = Json::array({Json{{"action", "I"}, {"uuid", "e-new"}, {"id", 3}, {"sync", 8}}, Json{{"action", 5}}});
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_section_ecole", Json::array({Json{{"action", "I"}, {"uuid", "se"}, {"id", 1}}})},
                        {"dorvel_salle", good},
                        {"dorvel_eleve", broken}});

        bool failed = false;
        try {
            f.runCycle();
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(snapshot(), before);
        // The running state has to be cleared when a cycle throws as well, otherwise the service
        // would still count as busy when the next cycle is asked for.
        QVERIFY(!SyncService::instance().isSyncRunning());

        // Turns the invalid row into a deletion that matches no pupil, so the same answer can now
        // be applied to its end.
        broken[1]["action"] = "D|9|9";
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"),
                   Json{{"dorvel_salle", good}, {"dorvel_eleve", broken}});
        QVERIFY(f.runCycle());
        QCOMPARE(f.value(QStringLiteral("SELECT num_salle FROM dorvel_salle WHERE uuid = 's-old'")).toString(),
                 QStringLiteral("2B"));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_eleve WHERE uuid = 'e-new'")).toLongLong(), 1);
    }

    // The JSON received is complete in itself, so only the announced length reveals that the
    // answer is not. It must then be set aside without storing the room x.
    void connectionDroppedMidAnswerChangesNothing()
    {
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        // The answer announces more bytes than it sends: the rest never comes.
        LocalTestServer::Answer cut = answerOf(200, R"({"status":"ok","data":{"dorvel_salle":[{"action":"I","uuid":"x","id":5}]}})");
        cut.headers.append({QByteArrayLiteral("Content-Length"), QByteArrayLiteral("100000")});
        f.env->server().answer(QStringLiteral("POST"), p("/sync/tables"), cut);
        // Bounds the wait for bytes that will not come to one second.
        ApiClient::instance().setTimeout(1s);
        QVERIFY(f.runCycle());
        // The one room is A-s1, created with the school. The cycle itself still succeeds.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_salle")).toLongLong(), 1);
        QCOMPARE(f.countTo(p("/salle/A-s1/media")), 0);
    }

    // Here the transfer is complete and the JSON breaks off inside a row, so it is the decoder and
    // not the connection that must set the answer aside.
    void brokenAnswerBodyChangesNothing()
    {
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        f.env->server().answerJson(QStringLiteral("POST"), p("/sync/tables"), 200,
                                   R"({"status":"ok","data":{"dorvel_salle":[{"action":"I","uuid":"x")");
        QVERIFY(f.runCycle());
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_salle")).toLongLong(), 1);
        // Without its tables, the school's later steps are left out of this cycle.
        QCOMPARE(f.countTo(p("/salle/A-s1/media")), 0);
    }

    // An answer that is set aside says why in the log, and the school's later steps wait for
    // the next cycle.
    void setAsideTablesAnswersSayWhy_data()
    {
        // A "cutAfter" of -1 leaves the answer whole. The reasons are written without the final
        // full stop, which the test adds.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QString>("reason");
        const QByteArray json("application/json; charset=utf-8");
        const QByteArray ok(R"({"status":"ok","data":{}})");
        QTest::newRow("not JSON") << 200 << QByteArray("text/html") << QByteArray("<html>panne</html>") << qint64(-1)
                                  << "réponse qui n'est pas du JSON";
        QTest::newRow("a list at the top") << 200 << json << QByteArray(R"([{"status":"ok"}])") << qint64(-1)
                                           << "réponse qui n'est pas un objet JSON";
        QTest::newRow("data not an object") << 200 << json << QByteArray(R"({"status":"ok","data":[]})") << qint64(-1)
                                            << "« data » n'est pas un objet";
        QTest::newRow("status not ok") << 200 << json << QByteArray(R"({"status":"en panne","data":{}})") << qint64(-1)
                                       << "statut « en panne » au lieu de « ok »";
        // An absent status is logged as "null", so the line keeps the same form as for a wrong
        // one.
        QTest::newRow("status missing") << 200 << json << QByteArray(R"({"data":{}})") << qint64(-1)
                                        << "statut « null » au lieu de « ok »";
        // The connection ends after 10 bytes. This is reported as a connection problem and not as
        // invalid JSON.
        QTest::newRow("cut short") << 200 << json << ok << qint64(10)
                                   << "Impossible de joindre le serveur. Vérifiez votre connexion";
        QTest::newRow("refused") << 503 << json << QByteArray(R"({"detail":"maintenance"})") << qint64(-1)
                                 << "réponse HTTP 503 : maintenance";
        // An HTML body holds no usable message, so the line gives the HTTP status alone.
        QTest::newRow("refused without a message") << 502 << QByteArray("text/html") << QByteArray("<html>passerelle</html>")
                                                   << qint64(-1) << "réponse HTTP 502";
        // The server's message ends with a full stop and the expected reason does not: the log
        // line must end with one full stop, not two.
        QTest::newRow("unknown token") << 401 << json
                                       << QByteArray(R"({"status":"error","message":"Session inconnue : identifiez-vous de nouveau."})")
                                       << qint64(-1) << "réponse HTTP 401 : Session inconnue : identifiez-vous de nouveau";
        QTest::newRow("no assignment") << 403 << json
                                       << QByteArray(R"({"status":"error","message":"Accès refusé : aucune affectation approuvée dans cette école."})")
                                       << qint64(-1) << "réponse HTTP 403 : Accès refusé : aucune affectation approuvée dans cette école";
        // The 300 nested lists are well-formed JSON, so their depth is the only ground for
        // refusing them.
        QTest::newRow("too deep") << 200 << json << QByteArray(300, '[') + QByteArray(300, ']') << qint64(-1)
                                  << "Réponse du serveur invalide";
    }

    // Each kind of unusable answer must give exactly one reason in the same log line, store
    // nothing and keep the school from its later steps, while the cycle itself goes on.
    void setAsideTablesAnswersSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(qint64, cutAfter);
        QFETCH(QString, reason);
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        LocalTestServer::Answer answer = answerOf(status, body, contentType);
        // The field is set only for the data row that cuts the answer; the others keep its
        // default.
        if (cutAfter >= 0)
            answer.cutAfter = cutAfter;
        f.env->server().answer(QStringLiteral("POST"), p("/sync/tables"), answer);

        const QString log = f.runCycleLogged();

        // The line feeds tie the reason to the whole line, so an added or doubled full stop would
        // fail the check.
        QVERIFY2(log.contains(QStringLiteral("\n[sync] PULL tables A ignoré : ") + reason + QStringLiteral(".\n")),
                 qPrintable(log.right(2000)));
        QCOMPARE(f.countTo(p("/salle/A-s1/media")), 0);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_salle")).toLongLong(), 1);
    }

    // A pulled row with far more members than any table has columns, or marks of far more pupils
    // than a class holds, is refused with its answer as soon as that is known; read member by
    // member among the others, it held the window still for seconds. The marks of a very large
    // class are stored whole. Either way the event loop goes on meanwhile and the cycle goes on to
    // its push; how long each takes and how long the loop may pause are measured by
    // bench/wide_answers.
    void wideRowsAreReadOrRefusedAtOnce_data()
    {
        // Each row is pasted as it stands into the "dorvel_cote" list of the answer, so it has to
        // be complete JSON with all its braces closed.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a row of 85,000 members")
            << QByteArray(R"({"action":"I","uuid":"c1","id":1,"sync":9,)") + numberedMembers(85000) + "}" << true;
        // The row itself has few members; the excess is inside the marks, so the size must be
        // judged within that column as well.
        QTest::newRow("marks of 85,000 pupils")
            << QByteArray(R"({"action":"I","uuid":"c1","id":1,"sync":9,"cotes":{)") + numberedMembers(85000) + "}}" << true;
        // Large but acceptable, so a limit set too low would show here.
        QTest::newRow("marks of 10,000 pupils")
            << QByteArray(R"({"action":"I","uuid":"c1","id":1,"sync":9,"cotes":{)") + numberedMembers(10000) + "}}" << false;
    }

    void wideRowsAreReadOrRefusedAtOnce()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, refused);
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        f.answerVerifyOk();
        f.env->server().answer(QStringLiteral("POST"), p("/sync/tables"),
                               answerOf(200, R"({"status":"ok","data":{"dorvel_cote":[)" + row + "]}}",
                                        QByteArrayLiteral("application/json; charset=utf-8")));

        // Created before the cycle starts, so that it counts the turns the event loop makes while
        // the answer is read.
        const EventLoopWatch watch;
        const QString log = f.runCycleLogged();

        QVERIFY(!log.isEmpty());
        QVERIFY(watch.turns() > 0);
        // One such row sets aside the school's whole answer, not just the row.
        QCOMPARE(log.contains(QStringLiteral("\n[sync] PULL tables A ignoré : Réponse du serveur invalide.\n")), refused);
        // Reaching the push shows that the refused answer did not end the cycle.
        QVERIFY(log.contains(QStringLiteral("\n[sync] Phase PUSH démarrée.\n")));
        // The text is empty when no such row was stored, which is what a refusal must lead to.
        const QString marks = f.value(QStringLiteral("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'")).toString();
        QCOMPARE(marks.isEmpty(), refused);
        if (!refused) {
            const Json stored = Json::parse(marks.toStdString());
            // The size and the last member, m9999 with the value 9999, show that the marks were
            // not cut short.
            QCOMPARE(stored.size(), std::size_t(10000));
            QVERIFY(stored.at("m9999") == 9999);
        }
    }

    // The 2000 rows take about 40 bytes each, so the body has more than 80,000 bytes against a
    // limit of 16,384. It is set aside for its size, although every row in it could be stored.
    void answerAboveTheLimitIsSetAside()
    {
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        Json rows = Json::array();
        for (int i = 0; i < 2000; ++i)
            rows.push_back(Json{{"action", "I"}, {"uuid", "s" + std::to_string(i)}, {"id", i}, {"sync", 1}});
        f.answerOk(QStringLiteral("POST"), p("/sync/tables"), Json{{"dorvel_salle", rows}});
        ApiClient::instance().setMaxAnswerBytes(16 * 1024);

        const QString log = f.runCycleLogged();
        // Restored before the first check, because a failing check returns from the method and
        // would leave the small limit on the shared client.
        ApiClient::instance().setMaxAnswerBytes(ApiClient::kDefaultMaxAnswerBytes);

        QVERIFY(log.contains(QStringLiteral("\n[sync] PULL tables A ignoré : Réponse du serveur trop volumineuse.\n")));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_salle")).toLongLong(), 1);
    }

    // Asks the background sync to stop while a cycle is under way. The wait must last until that
    // cycle has ended by itself, without cutting it short.
    void stopAndWaitReturnsOnceTheRunningCycleEnds()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        // The delay of 400 ms keeps the cycle busy for a while, so that a wait that returned too
        // early would find it still running.
        f.env->server().answerJson(QStringLiteral("POST"), p("/sync/tables"), 200, R"({"status":"ok","data":{}})", 400ms);
        SyncService& service = SyncService::instance();
        service.startAffectationBackgroundSync();
        // Waits for the moment when the cycle runs but its table request has not arrived yet, so
        // the stop comes before the main part of the pull.
        QVERIFY(waitUntil([&] { return f.countTo(p("/sync/tables")) == 0 && service.isSyncRunning(); }));
        await(service.stopAffectationBackgroundSyncAndWait());
        QVERIFY(!service.isSyncRunning());
        QVERIFY(!service.isBackgroundSyncStarted());
        // The request was made after the stop was asked for, so the cycle went on to its end; a
        // second one would mean that another cycle had started.
        QCOMPARE(f.countTo(p("/sync/tables")), 1);
    }
};

// Runs the tests with a QCoreApplication and no GUI, which is enough for the event loop the
// network calls need. The moc output is included afterwards because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncPull)
#include "test_sync_pull.moc"
