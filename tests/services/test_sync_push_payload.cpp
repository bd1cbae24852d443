#include "services/push_payload.h"

#include <QTest>

class TestSyncPushPayload : public QObject {
    Q_OBJECT

private:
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

    void bulkEndpointsFollowTheTableNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, path);
        QCOMPARE(PushPayload::bulkEndpoint(table), path);
    }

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
        const Json body = PushPayload::bulkRow(row, kinds());
        QVERIFY(body["photo"].is_null());
        QVERIFY(body["date_enregistrement"] == Json("2024-03-05"));
        QVERIFY(body["date_texte"] == Json("2024-03-05T10:11:12.123"));
        QVERIFY(body["sync"] == Json(0));
        QVERIFY(body.begin().key() == "uuid");
    }

    void shortOrMissingDatesTravelUnchanged()
    {
        const SqlRow row{{"date_enregistrement", QStringLiteral("2024-3-5")}, {"photo", QVariant()}};
        const Json body = PushPayload::bulkRow(row, kinds());
        QVERIFY(body["date_enregistrement"] == Json("2024-3-5"));
        QVERIFY(body["photo"].is_null());
        const Json none = PushPayload::bulkRow(SqlRow{{"date_enregistrement", QVariant()}}, kinds());
        QVERIFY(none["date_enregistrement"].is_null());
    }

    void bucketRowSendsBlobAsByteValues()
    {
        const SqlRow row{{"uuid", QStringLiteral("u1")}, {"photo", QByteArray("\x00\xff", 2)}, {"id", qint64(3)},
                         {"nom", QVariant()}};
        const Json body = PushPayload::rowToJson(row);
        QVERIFY(body["photo"] == Json::array({0, 255}));
        QVERIFY(body["id"] == Json(3));
        QVERIFY(body["nom"].is_null());
    }
};

QTEST_GUILESS_MAIN(TestSyncPushPayload)
#include "test_sync_push_payload.moc"
