/*
 * Checks how local database rows become the JSON that a push sends: the endpoint and table list,
 * the column rules of a bulk row, and the conversion of single values to JSON and back to text.
 * Column types are first sorted into kinds, and the bulk row builder then takes a row together
 * with those kinds. The cases share no mutable state, so they can run in any order.
 */
#include "services/push_payload.h"
#include "services/sync_json.h"

#include <QTest>

class TestSyncPushPayload : public QObject {
    Q_OBJECT

private:
    // Builds the column kinds from rows shaped like a table description, with a name and a type
    // each. The mixed case of the types matters: a lowercase blob must be recognised too. Despite
    // its name, date_texte is declared DATETIME, which shows that the type decides whether a value
    // is cut.
    static PushPayload::ColumnKinds kinds()
    {
        const SqlRows info = {
            SqlRow{{"name", QStringLiteral("uuid")}, {"type", QStringLiteral("VARCHAR(36)")}},
            SqlRow{{"name", QStringLiteral("photo")}, {"type", QStringLiteral("blob")}},
            SqlRow{{"name", QStringLiteral("date_enregistrement")}, {"type", QStringLiteral("DATE")}},
            SqlRow{{"name", QStringLiteral("date_texte")}, {"type", QStringLiteral("DATETIME")}},
        };
        return PushPayload::columnKinds(info);
    }

private Q_SLOTS:
    void bulkEndpointsFollowTheTableNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("path");
        QTest::newRow("simple") << "dorvel_salle" << "/salle/bulk";
        QTest::newRow("underscores") << "dorvel_eleve_salle_annee" << "/eleve-salle-annee/bulk";
        QTest::newRow("fee costs") << "dorvel_cout_frais" << "/cout-frais/bulk";
    }

    // The path comes from dropping the dorvel_ prefix, turning underscores into hyphens and
    // appending /bulk: dorvel_cout_frais gives /cout-frais/bulk.
    void bulkEndpointsFollowTheTableNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, path);
        QCOMPARE(PushPayload::bulkEndpoint(table), path);
    }

    // The size and both ends pin the list, so adding a table or moving the first or last one must
    // be reflected here.
    void nineteenBulkTablesInOrder()
    {
        const QStringList& tables = PushPayload::bulkTables();
        QCOMPARE(tables.size(), 19);
        QCOMPARE(tables.first(), QStringLiteral("dorvel_section_ecole"));
        QCOMPARE(tables.last(), QStringLiteral("dorvel_cours_salle_annee"));
        QVERIFY(!tables.contains(QStringLiteral("dorvel_utilisateur")));
    }

    void bulkRowSendsBlobAsNullAndCutsDates()
    {
        const SqlRow row{{"uuid", QStringLiteral("l1")},
                         {"photo", QByteArray("\x01\x02", 2)},
                         {"date_enregistrement", QStringLiteral("2024-03-05T10:11:12.123")},
                         {"date_texte", QStringLiteral("2024-03-05T10:11:12.123")},
                         {"sync", qint64(0)}};
        // Only the DATE column loses its time, keeping the first ten characters. The sync column
        // has no declared kind and passes through as a number. The uuid must stay the first key,
        // which alphabetical ordering would break by putting date_enregistrement ahead of it.
        const Json body = PushPayload::bulkRow(row, kinds());
        QVERIFY(body["photo"].is_null());
        QVERIFY(body["date_enregistrement"] == Json("2024-03-05"));
        QVERIFY(body["date_texte"] == Json("2024-03-05T10:11:12.123"));
        QVERIFY(body["sync"] == Json(0));
        QVERIFY(body.begin().key() == "uuid");
    }

    void shortOrMissingDatesTravelUnchanged()
    {
        // This date has eight characters, fewer than the ten of a full date, so there is nothing
        // to cut and no padding is added.
        const SqlRow row{{"date_enregistrement", QStringLiteral("2024-3-5")}, {"photo", QVariant()}};
        const Json body = PushPayload::bulkRow(row, kinds());
        QVERIFY(body["date_enregistrement"] == Json("2024-3-5"));
        QVERIFY(body["photo"].is_null());
        const Json none = PushPayload::bulkRow(SqlRow{{"date_enregistrement", QVariant()}}, kinds());
        QVERIFY(none["date_enregistrement"].is_null());
    }

    // A stored value travels as itself: bytes as their values, a number whole, an unsigned one
    // beyond the 64-bit integers too, never wrapped to a negative one; in a bulk row as well.
    void storedValuesTravelAsTheyAre()
    {
        const quint64 beyond = 18446744073709551615ULL;
        // The explicit length of 2 keeps the leading zero byte, which would otherwise end the
        // string at once. The byte 0xff must come out as 255, not -1.
        const SqlRow row{{"uuid", QStringLiteral("u1")}, {"photo", QByteArray("\x00\xff", 2)}, {"id", qint64(3)},
                         {"nom", QVariant()}, {"grand", QVariant::fromValue(beyond)}, {"moyenne", 12.5}};
        const Json body = SyncJson::fromRow(row);
        QVERIFY(body["photo"] == Json::array({0, 255}));
        QVERIFY(body["id"] == Json(3));
        QVERIFY(body["nom"].is_null());
        // Comparing the printed digits exposes a wrapped value, which would read -1.
        QCOMPARE(body["grand"].dump(), std::string("18446744073709551615"));
        QVERIFY(body["moyenne"] == Json(12.5));
        QCOMPARE(PushPayload::bulkRow(row, kinds())["grand"].dump(), std::string("18446744073709551615"));
        QCOMPARE(SyncJson::fromRows({row, row}).size(), 2u);
    }

    // A member that may come as a text or a number is read as text one way: an integer keeps its
    // digits, beyond the 64-bit integers too; a list or an object is no text.
    void membersReadAsTextKeepTheirDigits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("text");
        // The surrounding spaces are expected back, so reading as text does not trim.
        QTest::newRow("text") << QByteArray(R"(" m1 ")") << QVariant(" m1 ");
        QTest::newRow("integer") << QByteArray("42") << QVariant("42");
        QTest::newRow("negative") << QByteArray("-42") << QVariant("-42");
        QTest::newRow("unsigned beyond the integers") << QByteArray("18446744073709551615")
                                                      << QVariant("18446744073709551615");
        QTest::newRow("decimal") << QByteArray("2.5") << QVariant("2.5");
        QTest::newRow("boolean") << QByteArray("true") << QVariant("true");
        QTest::newRow("null") << QByteArray("null") << QVariant();
        QTest::newRow("list") << QByteArray("[1]") << QVariant();
        QTest::newRow("object") << QByteArray(R"({"a":1})") << QVariant();
    }

    void membersReadAsTextKeepTheirDigits()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, text);
        const std::optional<QString> read = SyncJson::textOf(Json::parse(value.toStdString()));
        // A null expected value stands for no text at all, so presence is compared before the
        // content is read.
        QCOMPARE(read.has_value(), !text.isNull());
        if (read)
            QCOMPARE(*read, text.toString());
    }
};

QTEST_GUILESS_MAIN(TestSyncPushPayload)
#include "test_sync_push_payload.moc"
