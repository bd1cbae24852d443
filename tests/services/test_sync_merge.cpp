#include "test_sync_pull_fixture.h"

namespace {

const QString kTables = QStringLiteral("/demo/dorvel/sync/tables");
const QString kBulk = QStringLiteral("/demo/api/eleve/bulk");

// The pupil as both sides first hold it, stamped 7 by the server.
const std::map<QString, QString> kReceived = {
    {QStringLiteral("telephone_1"), QStringLiteral("+243 810 000 000")},
    {QStringLiteral("adresse"), QStringLiteral("Avenue de la Paix 3")},
    {QStringLiteral("nom_mere"), QStringLiteral("Marie Ngoyi")},
};

using Values = std::map<QString, QString>;
// Edits of the student record, one column each, in their order.
using Edits = QList<std::pair<QString, QString>>;

} // namespace

Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Edits)

// A pulled row that meets a row changed here and not yet sent: the columns changed here keep
// their values, every other column takes the pulled one, and the push sends the merged row.
class TestSyncMerge : public QObject {
    Q_OBJECT

private:
    SyncFixture f;

    void addReceivedPupil(const QVariant& sync)
    {
        SqlRow row{{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", sync}, {"nom", QStringLiteral("Ngoyi")},
                   {"postnom", QStringLiteral("Kabamba")}, {"prenom", QStringLiteral("Élodie")}, {"sexe", QStringLiteral("F")}};
        for (const auto& [column, value] : kReceived)
            row.insert(column, value);
        f.insert(QStringLiteral("dorvel_eleve"), row);
    }

    // One edit of the student record: every field as stored, one of them changed.
    void editHere(const QString& column, const QString& value)
    {
        const SqlRow stored = f.rows(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = 'e1'")).first();
        AppDatabase::ModificationEleve eleve;
        eleve.uuid = QStringLiteral("e1");
        eleve.nom = stored.textOr(QStringLiteral("nom"));
        eleve.postnom = stored.textOr(QStringLiteral("postnom"));
        eleve.prenom = stored.textOr(QStringLiteral("prenom"));
        eleve.sexe = stored.textOr(QStringLiteral("sexe"));
        eleve.adresse = column == QLatin1String("adresse") ? value : stored.text(QStringLiteral("adresse"));
        eleve.nomMere = column == QLatin1String("nom_mere") ? value : stored.text(QStringLiteral("nom_mere"));
        eleve.telephone1 = column == QLatin1String("telephone_1") ? value : stored.text(QStringLiteral("telephone_1"));
        await(AppDatabase::instance().updateEleve(eleve));
    }

    // The server's row as the development server sends it: every column, its own stamp.
    static Json pulledRow(qint64 sync, const Values& changed)
    {
        Json row{{"action", "I"}, {"uuid", "e1"}, {"id", 1}, {"sync", sync}, {"nom", "Ngoyi"}, {"postnom", "Kabamba"},
                 {"prenom", "Élodie"}, {"sexe", "F"}};
        for (const auto& [column, value] : kReceived) {
            const auto found = changed.find(column);
            row[column.toStdString()] = (found == changed.end() ? value : found->second).toStdString();
        }
        return row;
    }

    void answerPull(const Json& row)
    {
        f.answerOk(QStringLiteral("POST"), kTables, Json{{"dorvel_eleve", Json::array({row})}});
    }

    qint64 receivedValues() { return f.value(QStringLiteral("SELECT COUNT(*) FROM version_recue WHERE uuid = 'e1'")).toLongLong(); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.addLocalUser();
        f.addRole(QStringLiteral("d-admin"), QStringLiteral("Administrateur"));
        f.addSchool(QStringLiteral("A"), {});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-admin"));
    }

    void cleanup() { f.tearDown(); }

    void aPulledRowMergesIntoAnEditNotYetSent_data()
    {
        QTest::addColumn<QVariant>("startSync");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<Values>("pulled");
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<Values>("expected");
        QTest::addColumn<bool>("pushed");

        const QString telephone = QStringLiteral("telephone_1");
        const QString adresse = QStringLiteral("adresse");
        const QString mere = QStringLiteral("nom_mere");
        const QString typed = QStringLiteral("+243 990 000 010");
        const QString sent = QStringLiteral("Avenue du Commerce 12");
        QTest::newRow("different columns both kept")
            << QVariant(7) << Edits{{telephone, typed}} << Values{{adresse, sent}} << true
            << Values{{telephone, typed}, {adresse, sent}, {mere, kReceived.at(mere)}} << true;
        QTest::newRow("the same column keeps the value typed here")
            << QVariant(7) << Edits{{telephone, typed}} << Values{{telephone, QStringLiteral("+243 820 000 002")}, {adresse, sent}}
            << false << Values{{telephone, typed}, {adresse, sent}, {mere, kReceived.at(mere)}} << true;
        QTest::newRow("a row changed twice keeps what it first received")
            << QVariant(7) << Edits{{telephone, typed}, {mere, QStringLiteral("Marie Kabongo")}} << Values{{adresse, sent}}
            << true << Values{{telephone, typed}, {adresse, sent}, {mere, QStringLiteral("Marie Kabongo")}} << true;
        QTest::newRow("a column typed back to its received value takes the pulled one")
            << QVariant(7) << Edits{{telephone, typed}, {telephone, kReceived.at(telephone)}}
            << Values{{telephone, QStringLiteral("+243 820 000 002")}} << true
            << Values{{telephone, QStringLiteral("+243 820 000 002")}, {adresse, kReceived.at(adresse)}, {mere, kReceived.at(mere)}}
            << true;
        QTest::newRow("a row without a stamp takes the pulled version")
            << QVariant() << Edits{} << Values{{telephone, typed}, {adresse, sent}} << false
            << Values{{telephone, typed}, {adresse, sent}, {mere, kReceived.at(mere)}} << false;
    }

    void aPulledRowMergesIntoAnEditNotYetSent()
    {
        QFETCH(QVariant, startSync);
        QFETCH(Edits, edits);
        QFETCH(Values, pulled);
        QFETCH(bool, acknowledged);
        QFETCH(Values, expected);
        QFETCH(bool, pushed);
        addReceivedPupil(startSync);
        for (const auto& [column, value] : edits)
            editHere(column, value);
        answerPull(pulledRow(22, pulled));
        const QByteArray answer = acknowledged ? QByteArrayLiteral(R"([{"uuid": "e1", "id": 1, "sync": 23, "new_sync": 23}])")
                                               : QByteArrayLiteral("[]");
        f.env->server().answerJson(QStringLiteral("POST"), kBulk, 200, answer);

        QVERIFY(f.runCycle());

        const SqlRow local = f.rows(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = 'e1'")).first();
        for (const auto& [column, value] : expected)
            QCOMPARE(local.textOr(column), value);
        const auto requests = f.env->server().requestsTo(kBulk);
        QCOMPARE(static_cast<int>(requests.size()), pushed ? 1 : 0);
        if (!pushed) {
            QCOMPARE(local.integer(QStringLiteral("sync")).value_or(0), qint64(22));
            return;
        }
        // The push sends the merged row, and only an acknowledged one drops what it received.
        const Json sentRow = SyncFixture::body(requests.first())[0];
        for (const auto& [column, value] : expected)
            QCOMPARE(QString::fromStdString(sentRow[column.toStdString()].get<std::string>()), value);
        QVERIFY2(sentRow["sync"] == -22, sentRow.dump().c_str());
        if (acknowledged) {
            QCOMPARE(local.integer(QStringLiteral("sync")).value_or(0), qint64(23));
            QCOMPARE(receivedValues(), qint64(0));
        } else {
            QCOMPARE(local.integer(QStringLiteral("sync")).value_or(0), qint64(-22));
            QVERIFY(receivedValues() > 0);
        }
    }

    // A push that fails leaves the merged row marked; the next pull compares with what the last
    // one brought, so a later edit of the server reaches a column that only the server changed.
    void aSecondPullBeforeThePushComparesWithTheFirstOne()
    {
        addReceivedPupil(7);
        editHere(QStringLiteral("telephone_1"), QStringLiteral("+243 990 000 010"));
        answerPull(pulledRow(22, {{QStringLiteral("adresse"), QStringLiteral("Avenue du Commerce 12")}}));
        f.env->server().answerJson(QStringLiteral("POST"), kBulk, 500, "{}");
        QVERIFY(f.runCycle());

        answerPull(pulledRow(30, {{QStringLiteral("adresse"), QStringLiteral("Boulevard du 30 Juin 5")}}));
        f.env->server().answerJson(QStringLiteral("POST"), kBulk, 200, R"([{"uuid": "e1", "id": 1, "sync": 31, "new_sync": 31}])");
        QVERIFY(f.runCycle());

        const SqlRow local = f.rows(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = 'e1'")).first();
        QCOMPARE(local.textOr(QStringLiteral("telephone_1")), QStringLiteral("+243 990 000 010"));
        QCOMPARE(local.textOr(QStringLiteral("adresse")), QStringLiteral("Boulevard du 30 Juin 5"));
        QCOMPARE(local.integer(QStringLiteral("sync")).value_or(0), qint64(31));
    }

    // A row marked without a received version (changed before this installation kept them)
    // stays whole, as it was typed.
    void aRowWithoutItsReceivedVersionStaysWhole()
    {
        addReceivedPupil(-7);
        answerPull(pulledRow(22, {{QStringLiteral("adresse"), QStringLiteral("Avenue du Commerce 12")}}));
        f.env->server().answerJson(QStringLiteral("POST"), kBulk, 200, "[]");
        QVERIFY(f.runCycle());
        QCOMPARE(f.value(QStringLiteral("SELECT adresse FROM dorvel_eleve WHERE uuid = 'e1'")).toString(),
                 kReceived.at(QStringLiteral("adresse")));
    }
};

QTEST_GUILESS_MAIN(TestSyncMerge)
#include "test_sync_merge.moc"
