#include "test_sync_pull_fixture.h"

#include "received/received_row_edit.h"
#include "services/cycle_outcome.h"
#include "sqlite/sqlite_database.h"
#include "support/wide_json.h"

#include <algorithm>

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

// One write of a row here, as a save does it: each column with what it writes (an empty text
// for none), and columns whose kept value is dropped before it, as in a store whose version
// added them after the row was first changed.
struct WriteHere {
    Values columns;
    QStringList addedBefore;
};
using Writes = QList<WriteHere>;

const QString kFrais = QStringLiteral("dorvel_frais");
const QString kFraisBulk = QStringLiteral("/demo/api/frais/bulk");

} // namespace

Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Edits)
Q_DECLARE_METATYPE(Writes)
Q_DECLARE_METATYPE(Cotes)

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

    void answerPull(const Json& row, const QString& table = QStringLiteral("dorvel_eleve"))
    {
        f.answerOk(QStringLiteral("POST"), kTables, Json{{table.toStdString(), Json::array({row})}});
    }

    // The pulled row as an insert, or as an update of the row stamped received.
    static Json asAction(Json row, const QString& action, qint64 received)
    {
        row["action"] = action == QLatin1String("U") ? "U|" + std::to_string(received) : "I";
        return row;
    }

    // A write here through the store's own steps: what the row received is kept first, the
    // columns are written, and the row is marked for the push. Without columns, only the kept
    // values are dropped.
    void write(const QString& table, const QString& uuid, const WriteHere& change)
    {
        for (const QString& column : change.addedBefore)
            f.exec(QStringLiteral("DELETE FROM version_recue WHERE nom_table = ? AND uuid = ? AND colonne = ?"),
                   {table, uuid, column});
        if (change.columns.empty())
            return;
        SqlRow values;
        for (const auto& [column, value] : change.columns)
            values.insert(column, value.isEmpty() ? QVariant() : QVariant(value));
        await(f.db->run([table, uuid, values](SqliteDatabase& d) { ReceivedRowEdit::writeNow(d, table, uuid, values); }));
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

    // Whatever the form made of a value it did not change (a text trimmed, an empty one stored as
    // none, a date without its time), and a column that came after the row was first changed:
    // each takes the other side's value, by an insert or by an update of the stamp received.
    void aColumnNoWriteHereChangedTakesThePulledValue_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("othersEdited");
        QTest::addColumn<Values>("received");
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<Values>("pulled");
        QTest::addColumn<Values>("expected");

        const QString telephone = QStringLiteral("telephone_1");
        const QString adresse = QStringLiteral("adresse");
        const QString mere = QStringLiteral("nom_mere");
        const QString naissance = QStringLiteral("date_naissance");
        const QString typed = QStringLiteral("+243 990 000 010");
        const QString theirs = QStringLiteral("Avenue du Commerce 12");
        // With other pupils edited here too, the table keeps more than one pulled row's worth of
        // received values, which are then read row by row.
        for (const QString& action : {QStringLiteral("I"), QStringLiteral("U")}) {
            for (const bool othersEdited : {false, true}) {
                const auto row = [&](const char* name) -> QTestData& {
                    const QString others = othersEdited ? QStringLiteral(", others edited") : QString();
                    return QTest::newRow(qPrintable(action + QLatin1Char(' ') + QLatin1String(name) + others))
                        << action << othersEdited;
                };
                row("a received empty text stored as none")
                    << Values{{adresse, QString()}} << Writes{{{{adresse, QString()}, {telephone, typed}}, {}}}
                    << Values{{adresse, theirs}} << Values{{adresse, theirs}, {telephone, typed}};
                row("a received value with blanks stored trimmed")
                    << Values{{adresse, QStringLiteral(" Avenue de la Paix 3 ")}}
                    << Writes{{{{adresse, QStringLiteral("Avenue de la Paix 3")}, {telephone, typed}}, {}}}
                    << Values{{adresse, theirs}} << Values{{adresse, theirs}, {telephone, typed}};
                row("a received date with a time stored as its date")
                    << Values{{naissance, QStringLiteral("2010-05-03T00:00")}}
                    << Writes{{{{naissance, QStringLiteral("2010-05-03")}, {telephone, typed}}, {}}}
                    << Values{{naissance, QStringLiteral("2011-06-04")}}
                    << Values{{naissance, QStringLiteral("2011-06-04")}, {telephone, typed}};
                row("a column added after the edit")
                    << Values{} << Writes{{{{telephone, typed}}, {}}, {{}, {mere}}}
                    << Values{{mere, QStringLiteral("Marie Kabongo")}}
                    << Values{{mere, QStringLiteral("Marie Kabongo")}, {telephone, typed}};
                row("a column added after the edit and changed here since keeps its value")
                    << Values{} << Writes{{{{telephone, typed}}, {}}, {{{mere, QStringLiteral("Marie Ilunga")}}, {mere}}}
                    << Values{{mere, QStringLiteral("Marie Kabongo")}, {adresse, theirs}}
                    << Values{{mere, QStringLiteral("Marie Ilunga")}, {adresse, theirs}, {telephone, typed}};
                row("a text changed here beyond its blanks keeps its value")
                    << Values{{adresse, QStringLiteral(" Avenue de la Paix 3 ")}}
                    << Writes{{{{adresse, QStringLiteral("Avenue de la Paix 30")}}, {}}} << Values{{adresse, theirs}}
                    << Values{{adresse, QStringLiteral("Avenue de la Paix 30")}};
                row("the same column changed on both sides keeps the value typed here")
                    << Values{} << Writes{{{{telephone, typed}}, {}}}
                    << Values{{telephone, QStringLiteral("+243 820 000 002")}, {adresse, theirs}}
                    << Values{{telephone, typed}, {adresse, theirs}};
            }
        }
    }

    void aColumnNoWriteHereChangedTakesThePulledValue()
    {
        QFETCH(QString, action);
        QFETCH(bool, othersEdited);
        QFETCH(Values, received);
        QFETCH(Writes, writes);
        QFETCH(Values, pulled);
        QFETCH(Values, expected);
        addReceivedPupil(7);
        for (const auto& [column, value] : received)
            f.exec(QStringLiteral("UPDATE dorvel_eleve SET ") + column + QStringLiteral(" = COALESCE(?, '') WHERE uuid = 'e1'"),
                   {value.isEmpty() ? QVariant() : QVariant(value)});
        for (const WriteHere& change : writes)
            write(QStringLiteral("dorvel_eleve"), QStringLiteral("e1"), change);
        const QStringList others = othersEdited ? QStringList{QStringLiteral("e2"), QStringLiteral("e3")} : QStringList();
        for (const QString& other : others) {
            f.insert(QStringLiteral("dorvel_eleve"), SqlRow{{"uuid", other}, {"id", 2 + others.indexOf(other)},
                                                           {"sync", 8 + others.indexOf(other)}, {"nom", other}});
            write(QStringLiteral("dorvel_eleve"), other, {{{QStringLiteral("telephone_1"), other + QStringLiteral(" ici")}}, {}});
        }
        Json row = asAction(pulledRow(22, {}), action, 7);
        for (const auto& [column, value] : received)
            row[column.toStdString()] = value.toStdString();
        for (const auto& [column, value] : pulled)
            row[column.toStdString()] = value.toStdString();
        answerPull(row);
        f.env->server().answerJson(QStringLiteral("POST"), kBulk, 200, "[]");

        const QString log = f.runCycleLogged();
        QVERIFY(!log.isEmpty());

        QVERIFY(log.contains(QStringLiteral("PULL table dorvel_eleve : 1 ligne(s) locale(s) modifiée(s) conservée(s)")));
        const SqlRow local = f.rows(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = 'e1'")).first();
        const auto requests = f.env->server().requestsTo(kBulk);
        QCOMPARE(static_cast<int>(requests.size()), 1);
        const Json sent = SyncFixture::body(requests.first());
        QCOMPARE(static_cast<qsizetype>(sent.size()), 1 + others.size());
        const auto sentRow = std::find_if(sent.begin(), sent.end(), [](const Json& r) { return r["uuid"] == "e1"; });
        QVERIFY(sentRow != sent.end());
        for (const auto& [column, value] : expected) {
            QCOMPARE(local.textOr(column), value);
            QCOMPARE(QString::fromStdString((*sentRow)[column.toStdString()].get<std::string>()), value);
        }
        QCOMPARE(local.integer(QStringLiteral("sync")).value_or(0), qint64(-22));
        for (const QString& other : others)
            QCOMPARE(f.value(QStringLiteral("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ?"), {other}).toString(),
                     other + QStringLiteral(" ici"));
    }

    // A fee changed here goes back to 0 for the push, as new rows do; the server's later change
    // of it, whether an insert or an update of the stamp it had, merges into it and is counted.
    void aFeeChangedHereTakesTheServersLaterChange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("othersEdited");
        // Other fees edited here make the table keep more received values than one pulled row
        // brings: they are then read row by row.
        for (const int others : {0, 8}) {
            const QString suffix = others ? QStringLiteral(", others edited") : QString();
            QTest::newRow(qPrintable(QStringLiteral("insert") + suffix)) << QStringLiteral("I") << others;
            QTest::newRow(qPrintable(QStringLiteral("update of the stamp received") + suffix)) << QStringLiteral("U") << others;
        }
    }

    void aFeeChangedHereTakesTheServersLaterChange()
    {
        QFETCH(QString, action);
        QFETCH(int, othersEdited);
        for (int i = 0; i < othersEdited; ++i) {
            const QString other = QStringLiteral("g") + QString::number(i);
            f.insert(kFrais, {{"uuid", other}, {"id", 10 + i}, {"sync", 30 + i}, {"ecole_uuid", QStringLiteral("A")},
                              {"nom", other}});
            write(kFrais, other, {{{QStringLiteral("nom"), other + QStringLiteral(" ici")}}, {}});
        }
        f.insert(kFrais, {{"uuid", QStringLiteral("f1")}, {"id", 4}, {"sync", 7}, {"ecole_uuid", QStringLiteral("A")},
                          {"nom", QStringLiteral("Minerval")}});
        f.insert(QStringLiteral("dorvel_cout_frais"),
                 {{"uuid", QStringLiteral("c1")}, {"id", 4}, {"sync", 7}, {"frais_uuid", QStringLiteral("f1")},
                  {"cout", 100}, {"sigle_monnaie", QStringLiteral("USD")}});
        // The fee dialog writes the name it shows with the cost typed.
        await(AppDatabase::instance().updateFrais(
            {.cout = 120, .fraisUuid = QStringLiteral("f1"), .nom = QStringLiteral("Minerval"), .sigleMonnaie = QStringLiteral("USD")}));
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_frais WHERE uuid = 'f1'")).toLongLong(), qint64(0));
        answerPull(asAction(Json{{"uuid", "f1"}, {"id", 4}, {"sync", 22}, {"ecole_uuid", "A"}, {"nom", "Minerval 2026-2027"}},
                            action, 7),
                   kFrais);
        f.env->server().answerJson(QStringLiteral("POST"), kFraisBulk, 200, "[]");

        const QString log = f.runCycleLogged();
        QVERIFY(!log.isEmpty());

        QVERIFY2(log.contains(QStringLiteral("PULL table dorvel_frais : 1 ligne(s) locale(s) modifiée(s) conservée(s)")),
                 qPrintable(log));
        const SqlRow fee = f.rows(QStringLiteral("SELECT * FROM dorvel_frais WHERE uuid = 'f1'")).first();
        QCOMPARE(fee.textOr(QStringLiteral("nom")), QStringLiteral("Minerval 2026-2027"));
        QCOMPARE(fee.integer(QStringLiteral("sync")).value_or(-1), qint64(0));
        QCOMPARE(f.value(QStringLiteral("SELECT cout FROM dorvel_cout_frais WHERE uuid = 'c1'")).toLongLong(), qint64(120));
        const auto requests = f.env->server().requestsTo(kFraisBulk);
        QCOMPARE(static_cast<int>(requests.size()), 1);
        const Json sent = SyncFixture::body(requests.first());
        QCOMPARE(static_cast<int>(sent.size()), 1 + othersEdited);
        const auto sentFee = std::find_if(sent.begin(), sent.end(), [](const Json& r) { return r["uuid"] == "f1"; });
        QVERIFY(sentFee != sent.end());
        QCOMPARE(QString::fromStdString((*sentFee)["nom"].get<std::string>()), QStringLiteral("Minerval 2026-2027"));
        // What it received is the pulled row now: a second update of the new stamp merges as well.
        QCOMPARE(f.value(QStringLiteral("SELECT valeur FROM version_recue WHERE uuid = 'f1' AND colonne = 'sync'")).toLongLong(),
                 qint64(22));
    }

    // Marks typed here for some pupils and pulled for others, as a staff pull brings the whole
    // row: each pupil's mark changed here since it was received stays, every other one takes the
    // pulled value, a pupil only on one side is kept, and the push sends the merged marks.
    void aStaffPullMergesMarksPupilByPupil_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("received");
        QTest::addColumn<Cotes>("typedHere");
        QTest::addColumn<QString>("pulled");
        QTest::addColumn<QString>("expected");
        const QString received = QStringLiteral(R"({"p1":10.0,"p2":11.0,"p3":12.0})");
        for (const QString& action : {QStringLiteral("I"), QStringLiteral("U")}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(action + QLatin1Char(' ') + QLatin1String(name))) << action;
            };
            row("changed here keeps the local mark, changed there takes the pulled one")
                << received << Cotes{{QStringLiteral("p1"), 14.0}} << QStringLiteral(R"({"p1":10.0,"p2":15.5,"p3":12.0})")
                << QStringLiteral(R"({"p1":14.0,"p2":15.5,"p3":12.0})");
            row("only here and only pulled are both kept")
                << received << Cotes{{QStringLiteral("p4"), 9.0}}
                << QStringLiteral(R"({"p1":10.0,"p2":11.0,"p3":12.0,"p5":8.0})")
                << QStringLiteral(R"({"p1":10.0,"p2":11.0,"p3":12.0,"p4":9.0,"p5":8.0})");
            row("changed on both sides keeps the mark sent last, the local one")
                << received << Cotes{{QStringLiteral("p3"), 13.0}} << QStringLiteral(R"({"p1":10.0,"p2":11.0,"p3":16.0})")
                << QStringLiteral(R"({"p1":10.0,"p2":11.0,"p3":13.0})");
            row("a mark cleared here stays cleared")
                << received << Cotes{{QStringLiteral("p1"), std::nullopt}} << QStringLiteral(R"({"p1":10.0,"p2":17.0,"p3":12.0})")
                << QStringLiteral(R"({"p1":null,"p2":17.0,"p3":12.0})");
            // The store writes 12 as 12.0 when it saves another mark: still the mark received.
            row("a mark received as a whole number is not a change here")
                << QStringLiteral(R"({"p1":10,"p2":11})") << Cotes{{QStringLiteral("p2"), 18.0}}
                << QStringLiteral(R"({"p1":19,"p2":11})") << QStringLiteral(R"({"p1":19,"p2":18.0})");
            // Typed as a number over a value of another type that reads the same, it is a change.
            row("a number typed over a received true is a change here")
                << QStringLiteral(R"({"p1":true,"p2":11.0})") << Cotes{{QStringLiteral("p1"), 1.0}}
                << QStringLiteral(R"({"p1":15.0,"p2":11.0})") << QStringLiteral(R"({"p1":1.0,"p2":11.0})");
            // Saved again as it came, another client's value is not a change here either.
            row("a value that is no mark, kept as received, is not a change here")
                << QStringLiteral(R"({"p1":{"sur":20},"p2":11.0})") << Cotes{{QStringLiteral("p2"), 18.0}}
                << QStringLiteral(R"({"p1":{"sur":25},"p2":11.0})") << QStringLiteral(R"({"p1":{"sur":25},"p2":18.0})");
        }
    }

    void aStaffPullMergesMarksPupilByPupil()
    {
        QFETCH(QString, action);
        QFETCH(QString, received);
        QFETCH(Cotes, typedHere);
        QFETCH(QString, pulled);
        QFETCH(QString, expected);
        f.insert(QStringLiteral("dorvel_evaluation"), {{"uuid", QStringLiteral("ev1")}, {"id", 1}, {"sync", 4},
                                                       {"matiere", QStringLiteral("Fractions")}, {"maximum", 20.0}});
        f.insert(QStringLiteral("dorvel_cote"), {{"uuid", QStringLiteral("c1")}, {"id", 1}, {"sync", 5},
                                                 {"evaluation_uuid", QStringLiteral("ev1")}, {"cotes", received}});
        // The marks grid saves only the marks typed over.
        await(AppDatabase::instance().updateEvaluation({.cotes = typedHere, .evaluationUuid = QStringLiteral("ev1")}));
        const Json row = asAction(Json{{"uuid", "c1"}, {"id", 1}, {"sync", 9}, {"evaluation_uuid", "ev1"},
                                       {"cotes", pulled.toStdString()}},
                                  action, 5);
        f.answerOk(QStringLiteral("POST"), kTables, Json{{"dorvel_cote", Json::array({row})}});
        f.env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/api/cote/bulk"), 500, "{}");

        const QString log = f.runCycleLogged();

        QVERIFY2(log.contains(QStringLiteral("PULL table dorvel_cote : 1 ligne(s) locale(s) modifiée(s) conservée(s)")),
                 qPrintable(log));
        // Compared as maps, whatever the order of their keys.
        const auto asMap = [](const QString& text) { return nlohmann::json::parse(text.toStdString()); };
        const QString stored = f.value(QStringLiteral("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'")).toString();
        QVERIFY2(asMap(stored) == asMap(expected), qPrintable(stored));
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_cote WHERE uuid = 'c1'")).toLongLong(), qint64(-9));
        const auto requests = f.env->server().requestsTo(QStringLiteral("/demo/api/cote/bulk"));
        QCOMPARE(static_cast<int>(requests.size()), 1);
        const Json sent = SyncFixture::body(requests.first())[0];
        QVERIFY2(asMap(QString::fromStdString(sent["cotes"].get<std::string>())) == asMap(expected), sent.dump().c_str());
        // What it received is the pulled map: the next pull compares with it.
        QCOMPARE(f.value(QStringLiteral("SELECT valeur FROM version_recue WHERE uuid = 'c1' AND colonne = 'cotes'")).toString(),
                 pulled);
    }

    // A pulled text of marks wider than an evaluation may hold is refused alone, with its line in
    // the log: the row beside it is stored and the local row keeps its marks.
    void aPulledMarksTextBeyondTheBoundIsRefusedAlone()
    {
        f.insert(QStringLiteral("dorvel_cote"), {{"uuid", QStringLiteral("c1")}, {"id", 1}, {"sync", 5},
                                                 {"evaluation_uuid", QStringLiteral("ev1")}, {"cotes", QStringLiteral(R"({"p1":10.0})")}});
        const std::string wide = "{" + numberedMembers(10001).toStdString() + "}";
        const Json rows = Json::array({Json{{"action", "I"}, {"uuid", "c1"}, {"id", 1}, {"sync", 9}, {"evaluation_uuid", "ev1"}, {"cotes", wide}},
                                       Json{{"action", "I"}, {"uuid", "c2"}, {"id", 2}, {"sync", 10}, {"evaluation_uuid", "ev1"},
                                            {"cotes", R"({"p2":12.0})"}}});
        f.answerOk(QStringLiteral("POST"), kTables, Json{{"dorvel_cote", rows}});

        StdoutCapture capture;
        const CycleOutcome outcome = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        const QString log = capture.text();

        QVERIFY2(log.contains(QStringLiteral("Table dorvel_cote : 1 ligne(s) reçue(s) refusée(s), des cotes de plus de 10000 élèves.")),
                 qPrintable(log));
        // The cycle does not say it is done: the refused row is left behind.
        QCOMPARE(outcome.kind(), CycleOutcome::Kind::incomplete);
        QCOMPARE(outcome.leftBehind(), 1);
        QCOMPARE(f.value(QStringLiteral("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'")).toString(), QStringLiteral(R"({"p1":10.0})"));
        QCOMPARE(f.value(QStringLiteral("SELECT cotes FROM dorvel_cote WHERE uuid = 'c2'")).toString(), QStringLiteral(R"({"p2":12.0})"));
    }

    // A parent's pull speaks for the child it names: the marks it brings replace that child's
    // key (gone when it brings none) and leave the other pupils' keys as they are.
    void aChildsPullMergesItsMarksKeyByKey_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("pulled");
        QTest::addColumn<QString>("expected");
        for (const QString& action : {QStringLiteral("I"), QStringLiteral("U")}) {
            QTest::newRow(qPrintable(action + QStringLiteral(" a new mark of the child")))
                << action << QStringLiteral(R"({"p2":16.5})") << QStringLiteral(R"({"p1":12.0,"p3":null,"p2":16.5})");
            QTest::newRow(qPrintable(action + QStringLiteral(" the child's mark taken away")))
                << action << QStringLiteral("{}") << QStringLiteral(R"({"p1":12.0,"p3":null})");
        }
    }

    void aChildsPullMergesItsMarksKeyByKey()
    {
        QFETCH(QString, action);
        QFETCH(QString, pulled);
        QFETCH(QString, expected);
        // The parent's assignment alone: the administrator's pull would bring the whole row.
        f.exec(QStringLiteral("DELETE FROM dorvel_affectation"));
        f.addRole(QStringLiteral("d-parent"), QStringLiteral("Parent"));
        f.addAssignment(QStringLiteral("a2"), QStringLiteral("B"), QStringLiteral("d-parent"), true, QStringLiteral("p2"));
        f.insert(QStringLiteral("dorvel_cote"), {{"uuid", QStringLiteral("c1")}, {"id", 1}, {"sync", 5},
                                                 {"evaluation_uuid", QStringLiteral("ev1")},
                                                 {"cotes", QStringLiteral(R"({"p1":12.0,"p2":15,"p3":null})")}});
        const Json row = asAction(Json{{"uuid", "c1"}, {"id", 1}, {"sync", 9}, {"evaluation_uuid", "ev1"}, {"cotes", pulled.toStdString()}},
                                  action, 5);
        f.answerOk(QStringLiteral("POST"), kTables, Json{{"dorvel_cote", Json::array({row})}});

        QVERIFY(f.runCycle());

        // Compared as maps, whatever the order of their keys.
        const std::string stored = f.value(QStringLiteral("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'")).toString().toStdString();
        QVERIFY2(nlohmann::json::parse(stored) == nlohmann::json::parse(expected.toStdString()), stored.c_str());
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_cote WHERE uuid = 'c1'")).toLongLong(), qint64(9));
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
