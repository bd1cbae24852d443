#include "test_sync_pull_fixture.h"

#include "platform/core/error_text.h"
#include "services/api_client.h"

namespace {

const QString kPrefix = QStringLiteral("/demo/dorvel");

QString p(const char* path)
{
    return kPrefix + QLatin1String(path);
}

Json stampAsked(const Json& body, const char* table)
{
    for (const Json& entry : body["tables"])
        if (entry["table"] == table)
            return entry["sync"];
    return Json();
}

Json studentRow(const char* uuid, qint64 sync, const char* nom)
{
    return Json{{"action", "I"}, {"uuid", uuid}, {"id", 1}, {"sync", sync}, {"nom", nom}};
}

} // namespace

// What each pull asks for and what it keeps: the stamp of a scope is what a pull of that scope
// stored, and a row the user changed and has not sent stays as it is until the push sends it.
class TestSyncScopes : public QObject {
    Q_OBJECT

private:
    SyncFixture f;

    // Each school's "/sync/tables" answer, by school uuid (an empty object for the others).
    std::map<std::string, Json> tablesAnswers;
    // When set, answers "/sync/tables" in place of tablesAnswers.
    LocalTestServer::Handler tablesHandler;

    void answerTablesBySchool(std::map<std::string, Json> answers) { tablesAnswers = std::move(answers); }

    // Runs a cycle; answers the stamps that the fee costs and the messages asked beyond.
    std::pair<qint64, qint64> costAndMessageStamps()
    {
        f.env->server().clearRequests();
        if (!f.runCycle() || f.countTo(p("/cout-frais/sync")) != 1 || f.countTo(p("/message/sync")) != 1)
            return {-1, -1};
        return {f.bodiesTo(p("/cout-frais/sync")).first()["sync"].get<qint64>(),
                f.bodiesTo(p("/message/sync")).first()["sync"].get<qint64>()};
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.addLocalUser();
        f.addRole(QStringLiteral("d-admin"), QStringLiteral("Administrateur"));
        f.addRole(QStringLiteral("d-ens"), QStringLiteral("Enseignant"));
        f.addRole(QStringLiteral("d-parent"), QStringLiteral("Parent"));
        tablesAnswers.clear();
        tablesHandler = nullptr;
        f.env->server().handle(QStringLiteral("POST"), p("/sync/tables"), [this](const LocalTestServer::Request& r) {
            if (tablesHandler)
                return tablesHandler(r);
            const Json body = Json::parse(r.body.toStdString());
            const auto found = tablesAnswers.find(body["ecole_uuid"].get<std::string>());
            const Json data = found == tablesAnswers.end() ? Json::object() : found->second;
            return answerOf(200, QByteArray::fromStdString(Json{{"status", "ok"}, {"data", data}}.dump()));
        });
    }

    void cleanup() { f.tearDown(); }

    // A school's stamps are its own: a second school, a second child and the stamps of pushed
    // rows do not move them; a scope never pulled asks from 0.
    void eachScopeAsksBeyondWhatItStored()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addSchool(QStringLiteral("B"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-parent"), true, QStringLiteral("c1"));
        f.addAssignment(QStringLiteral("a3"), QStringLiteral("B"), QStringLiteral("d-parent"), true, QStringLiteral("c2"));
        // A row this installation pushed holds a stamp above everything pulled.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("mine")}, {"id", 9}, {"sync", 500}});
        answerTablesBySchool({{"A", Json{{"dorvel_eleve", Json::array({studentRow("e1", 40, "Un"), studentRow("e2", 55, "Deux")})}}}});

        QVERIFY(f.runCycle());
        QList<Json> asked = f.bodiesTo(p("/sync/tables"));
        QCOMPARE(asked.size(), 3);
        for (const Json& body : asked)
            QVERIFY2(stampAsked(body, "dorvel_eleve") == 0, body.dump().c_str());

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        asked = f.bodiesTo(p("/sync/tables"));
        QCOMPARE(asked.size(), 3);
        QVERIFY(stampAsked(asked.at(0), "dorvel_eleve") == 55);
        QVERIFY(stampAsked(asked.at(0), "dorvel_salle") == 0);
        QVERIFY(stampAsked(asked.at(1), "dorvel_eleve") == 0);
        QVERIFY(stampAsked(asked.at(2), "dorvel_eleve") == 0);
    }

    // An administered school's users and assignments ask beyond what that pull stored: the
    // assignments a table pull brought or this installation pushed do not move it, so a request
    // whose row came first through the tables still brings its user.
    void schoolMembersAskBeyondWhatTheirPullStored()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        f.insert(QStringLiteral("dorvel_affectation"), {{"uuid", QStringLiteral("pushed")}, {"id", 5}, {"sync", 500},
                                                        {"ecole_uuid", QStringLiteral("A")}});
        const Json request{{"action", "I"}, {"uuid", "demande"}, {"id", 7}, {"sync", 70}, {"ecole_uuid", "A"},
                           {"utilisateur_uuid", "u-demandeur"}, {"droit_uuid", "d-ens"}};
        answerTablesBySchool({{"A", Json{{"dorvel_affectation", Json::array({request})}}}});
        f.answerOk(QStringLiteral("GET"), p("/affectation/ecole/sync"),
                   Json{{"utilisateurs", Json::array({Json{{"action", "I"}, {"uuid", "u-autre"}, {"id", 8}, {"sync", 95}}})},
                        {"affectations", Json::array({Json{{"action", "I"}, {"uuid", "a-autre"}, {"id", 8}, {"sync", 40},
                                                           {"ecole_uuid", "A"}, {"utilisateur_uuid", "u-autre"}}})}});

        const auto askedStamp = [this] {
            f.env->server().clearRequests();
            if (!f.runCycle())
                return QStringLiteral("cycle refusé");
            const auto asked = f.env->server().requestsTo(p("/affectation/ecole/sync"));
            return asked.size() == 1 ? asked.first().queryValue(QStringLiteral("sync")) : QStringLiteral("aucune");
        };
        QCOMPARE(askedStamp(), QStringLiteral("0"));
        QCOMPARE(askedStamp(), QStringLiteral("40"));
    }

    // The stamp moves in the transaction of the rows: an answer that is not applied leaves it.
    void aFailedAnswerLeavesTheStampWhereItWas()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        answerTablesBySchool({{"A", Json{{"dorvel_eleve", Json::array({studentRow("e1", 40, "Un"),
                                                                        Json{{"action", 7}, {"uuid", "e2"}}})}}}});
        bool failed = false;
        try {
            f.runCycle();
        } catch (...) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_eleve")).toLongLong(), 0);

        answerTablesBySchool({});
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        QVERIFY(stampAsked(f.bodiesTo(p("/sync/tables")).first(), "dorvel_eleve") == 0);
    }

    // A fee or a level that a later pull brought has come nowhere yet: the list asks from 0, and
    // once answered every listed fee and level has come as far as the answer's highest stamp.
    void feeCostsAndMessagesAskFromTheLeastAdvancedOfTheirList()
    {
        f.addSchool(QStringLiteral("A"), {QStringLiteral("A-s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        f.insert(QStringLiteral("dorvel_frais"), {{"uuid", QStringLiteral("f1")}, {"id", 1}, {"sync", 3}, {"ecole_uuid", QStringLiteral("A")}});
        answerTablesBySchool({});
        f.answerVerifyOk();
        f.answerOk(QStringLiteral("POST"), p("/cout-frais/sync"),
                   Json::array({Json{{"action", "I"}, {"uuid", "c1"}, {"id", 1}, {"sync", 30}, {"frais_uuid", "f1"}}}));
        f.answerOk(QStringLiteral("POST"), p("/message/sync"),
                   Json::array({Json{{"uuid", "m1"}, {"id", 1}, {"sync", 31}, {"niveau_uuid", "A"}}}));
        QCOMPARE(costAndMessageStamps(), (std::pair<qint64, qint64>(0, 0)));

        // Rows of this school pushed since then do not move the stamps.
        f.insert(QStringLiteral("dorvel_cout_frais"), {{"uuid", QStringLiteral("c9")}, {"id", 9}, {"sync", 90}, {"frais_uuid", QStringLiteral("f1")}});
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m9")}, {"id", 9}, {"sync", 91}, {"niveau_uuid", QStringLiteral("A")}});
        QCOMPARE(costAndMessageStamps(), (std::pair<qint64, qint64>(30, 31)));

        f.insert(QStringLiteral("dorvel_frais"), {{"uuid", QStringLiteral("f2")}, {"id", 2}, {"sync", 4}, {"ecole_uuid", QStringLiteral("A")}});
        f.insert(QStringLiteral("dorvel_section_ecole"), {{"uuid", QStringLiteral("sec")}, {"id", 1}, {"sync", 5}, {"ecole_uuid", QStringLiteral("A")}});
        QCOMPARE(costAndMessageStamps(), (std::pair<qint64, qint64>(0, 0)));
    }

    // A pulled row meets a local row: only one without unsent changes takes it.
    void pulledRowsLeaveUnsentLocalRows_data()
    {
        QTest::addColumn<QVariant>("localId");
        QTest::addColumn<QVariant>("localSync");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("kept");
        const QString insert = QStringLiteral("I");
        const QString update = QStringLiteral("U|7");
        const QString remove = QStringLiteral("D|1|7");
        const QVariant none{};
        for (const QString& action : {insert, update, remove}) {
            const QByteArray name = action.left(1).toLatin1();
            QTest::newRow(name + " over a sent row") << QVariant(1) << QVariant(7) << action << false;
            QTest::newRow(name + " over a changed row") << QVariant(1) << QVariant(-7) << action << true;
            QTest::newRow(name + " over a deletion not yet sent") << QVariant(-1) << QVariant(-7) << action << true;
        }
        QTest::newRow("I over a new row") << QVariant(1) << QVariant(0) << insert << true;
        // A row without stamp holds no change: every change here writes 0 or a negative stamp.
        QTest::newRow("I over a row without stamp") << QVariant(1) << none << insert << false;
    }

    void pulledRowsLeaveUnsentLocalRows()
    {
        QFETCH(QVariant, localId);
        QFETCH(QVariant, localSync);
        QFETCH(QString, action);
        QFETCH(bool, kept);
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", localId}, {"sync", localSync},
                                                  {"nom", QStringLiteral("Local")}, {"telephone_1", QStringLiteral("+243 local")}});
        Json row{{"action", action.toStdString()}, {"uuid", "e1"}, {"id", 1}, {"sync", 22}, {"nom", "Serveur"}};
        answerTablesBySchool({{"A", Json{{"dorvel_eleve", Json::array({row})}}}});
        f.env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/api/eleve/bulk"), 200, "[]");

        const QString log = f.runCycleLogged();

        const SqlRows local = f.rows(QStringLiteral("SELECT nom, sync FROM dorvel_eleve WHERE uuid = 'e1'"));
        if (kept) {
            QCOMPARE(local.size(), 1);
            QCOMPARE(local.first().text("nom"), QStringLiteral("Local"));
            QVERIFY2(log.contains(QStringLiteral("[sync] PULL table dorvel_eleve : 1 ligne(s) locale(s) modifiée(s) "
                                                 "conservée(s) en attente d'envoi.")),
                     qPrintable(log));
            // The push of the same cycle sends it.
            const auto sent = f.env->server().requestsTo(QStringLiteral("/demo/api/eleve/bulk"));
            QCOMPARE(sent.size(), 1);
            QVERIFY(SyncFixture::body(sent.first())[0]["nom"] == "Local");
        } else if (action.startsWith(QLatin1Char('D'))) {
            QCOMPARE(local.size(), 0);
        } else {
            QCOMPARE(local.first().text("nom"), QStringLiteral("Serveur"));
            QVERIFY(!log.contains(QStringLiteral("en attente d'envoi")));
        }
    }

    // Messages follow the same rule.
    void pulledMessagesLeaveUnsentLocalMessages()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m1")}, {"id", 1}, {"sync", 0},
                                                    {"niveau_uuid", QStringLiteral("A")}, {"objet", QStringLiteral("Local")}});
        f.insert(QStringLiteral("dorvel_message"), {{"uuid", QStringLiteral("m2")}, {"id", 2}, {"sync", -4},
                                                    {"niveau_uuid", QStringLiteral("A")}, {"objet", QStringLiteral("Local")}});
        answerTablesBySchool({});
        f.answerVerifyOk();
        f.answerOk(QStringLiteral("POST"), p("/message/sync"),
                   Json::array({Json{{"uuid", "m1"}, {"id", 1}, {"sync", 8}, {"niveau_uuid", "A"}, {"objet", "Serveur"}},
                                Json{{"action", "D"}, {"uuid", "m2"}}}));

        QVERIFY(f.runCycle());

        QCOMPARE(f.value(QStringLiteral("SELECT objet FROM dorvel_message WHERE uuid = 'm1'")).toString(), QStringLiteral("Local"));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_message WHERE uuid = 'm2'")).toLongLong(), 1);
    }

    // A table pull refused for its token checks the token once and asks again; a second refusal
    // is logged and the cycle goes on with the next school.
    void aRefusedTokenIsRenewedOnceAndAskedAgain()
    {
        f.addSchool(QStringLiteral("A"), {});
        f.addSchool(QStringLiteral("B"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-ens"));
        int verifications = 0;
        f.env->server().handle(QStringLiteral("POST"), p("/utilisateur/verify"), [&verifications](const auto&) {
            ++verifications;
            return answerOf(200, QByteArray::fromStdString(
                                     Json{{"status", "ok"}, {"data", {{"verified", true}, {"token", "jeton-" + std::to_string(verifications)}}}}.dump()));
        });
        tablesHandler = [](const LocalTestServer::Request& r) {
            const Json body = Json::parse(r.body.toStdString());
            // School A knows only the first renewed token; school B refuses every one.
            if (body["ecole_uuid"] == "A" && r.header("Authorization") == QByteArrayLiteral("Bearer jeton-1"))
                return answerOf(200, QByteArray::fromStdString(
                                         Json{{"status", "ok"}, {"data", {{"dorvel_eleve", Json::array({studentRow("e1", 5, "Un")})}}}}.dump()));
            return answerOf(401, R"({"detail":"Jeton inconnu"})");
        };
        ApiClient::instance().token = QStringLiteral("oublie");

        const QString log = f.runCycleLogged();

        QVERIFY(!log.isEmpty());
        QCOMPARE(f.value(QStringLiteral("SELECT nom FROM dorvel_eleve WHERE uuid = 'e1'")).toString(), QStringLiteral("Un"));
        QCOMPARE(f.countTo(p("/sync/tables")), 4);
        QCOMPARE(verifications, 2);
        QVERIFY2(log.contains(QStringLiteral("[sync] PULL tables B ignoré : réponse HTTP 401 : Jeton inconnu.")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[sync] Phase PUSH démarrée.")));
    }
};

QTEST_GUILESS_MAIN(TestSyncScopes)
#include "test_sync_scopes.moc"
