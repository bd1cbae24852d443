#include "services/json.h"
#include "services/sync_batch.h"
#include "services/sync_service.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/schema_definition.h"
#include "support/stdout_capture.h"
#include "support/test_environment.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// The text of every statement the store's connection runs while recording, as SQLite prepared it.
class StatementLog {
public:
    static StatementLog& instance()
    {
        static StatementLog log;
        return log;
    }

    // Watches every connection opened from now on.
    static void watchNewConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(watch)); }

    void start()
    {
        QMutexLocker lock(&m_mutex);
        m_statements.clear();
        m_recording = true;
    }

    QStringList stop()
    {
        QMutexLocker lock(&m_mutex);
        m_recording = false;
        return m_statements;
    }

private:
    static int watch(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, nullptr);
        return SQLITE_OK;
    }

    static int trace(unsigned type, void*, void* statement, void*)
    {
        if (type == SQLITE_TRACE_STMT)
            instance().record(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
        return 0;
    }

    void record(const QString& sql)
    {
        QMutexLocker lock(&m_mutex);
        if (m_recording)
            m_statements.append(sql);
    }

    QMutex m_mutex;
    QStringList m_statements;
    bool m_recording = false;
};

// The plan SQLite makes for a statement of the store, its parameters left unbound: one line per
// table or index it reads.
QStringList planOf(const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(AppDatabase::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QStringList lines;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    else
        lines << QStringLiteral("not prepared: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return lines;
}

bool hasIdAndStamp(const SchemaDefinition::Table& table)
{
    const QStringList columns = table.columnNames();
    return columns.contains(QStringLiteral("id")) && columns.contains(QStringLiteral("sync"));
}

bool isStatistics(const QString& table)
{
    return table == QLatin1String("info_ecole") || table.startsWith(QLatin1String("statistiques_ecole"));
}

} // namespace

// Every look-up of a row by its stamp or its number, whatever their sign, searches an index:
// a pulled update or deletion, the next local number and the highest stamp held never read a
// whole table, which on a large store holds the one worker (and every screen) for minutes.
class TestSyncLookups : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<SqlConnection> db;

    // The lines of the plans of the statements naming table that read it whole.
    QStringList scansOf(const QString& table, const QStringList& statements)
    {
        QStringList scans;
        const QString scan = QStringLiteral("SCAN ") + table;
        for (const QString& sql : statements) {
            if (!sql.contains(table))
                continue;
            for (const QString& detail : planOf(sql))
                if (detail == scan || detail.startsWith(scan + QLatin1Char(' ')) || detail.startsWith(QLatin1String("not prepared")))
                    scans << sql + QStringLiteral(" -> ") + detail;
        }
        return scans;
    }

private Q_SLOTS:
    void initTestCase() { StatementLog::watchNewConnections(); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = await(AppDatabase::instance().database());
    }

    void cleanup()
    {
        db.reset();
        env.reset();
    }

    void pulledUpdatesAndDeletionsSearchAnIndex_data()
    {
        QTest::addColumn<QString>("table");
        for (const SchemaDefinition::Table& table : SchemaDefinition::tables())
            if (hasIdAndStamp(table) && !isStatistics(table.name))
                QTest::newRow(qPrintable(table.name)) << table.name;
    }

    void pulledUpdatesAndDeletionsSearchAnIndex()
    {
        QFETCH(QString, table);
        // One row as received, one changed and deleted here and not yet sent.
        await(db->execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (uuid, id, sync) VALUES ('a', 1, 3), ('b', -2, -4)")));

        StatementLog::instance().start();
        SyncBatch batch;
        SyncService::_applyActions(batch,
                                   Json::parse(R"([{"action":"U|3","id":1},{"action":"U|4","id":-2},
                                                   {"action":"D|1|3"},{"action":"D|2|4"}])"),
                                   table);
        await(batch.commit(db, SyncBatch::LocalChanges::keepUnsent));
        const qint64 next = await(db->run([table](SqliteDatabase& d) { return AppDatabase::nextId(d, table); }));
        const QStringList statements = StatementLog::instance().stop();

        // The statements ran: the received row is gone, the unsent one kept for the push.
        QCOMPARE(await(db->query(QStringLiteral("SELECT uuid FROM ") + table)).size(), 1);
        QCOMPARE(next, 3);
        QVERIFY(statements.filter(QStringLiteral("ABS(")).size() >= 3);
        const QStringList scans = scansOf(table, statements);
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
    }

    // Each pulled update or deletion counts the unsent rows it leaves, even when several meet
    // the same row or one meets none.
    void pulledActionsCountEveryUnsentRowTheyLeave_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("left");
        const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        QTest::newRow("updates") << QStringLiteral(R"([{"action":"U|3","id":1},{"action":"U|4","id":2},
            {"action":"U|4","id":2},{"action":"U|6","id":5},{"action":"U|9","id":9}])") << 3 << all;
        QTest::newRow("deletions") << QStringLiteral(R"([{"action":"D|1|3"},{"action":"D|2|4"},{"action":"D|2|4"},
            {"action":"D|5|6"},{"action":"D|7|6"},{"action":"D|7|8"}])") << 3
                                   << QStringList{QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("nothing unsent met") << QStringLiteral(R"([{"action":"U|3","id":1},{"action":"D|7|8"}])") << 0
                                            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }

    void pulledActionsCountEveryUnsentRowTheyLeave()
    {
        QFETCH(QString, actions);
        QFETCH(int, kept);
        QFETCH(QStringList, left);
        // Two rows as received, one deleted here and one changed here, neither sent.
        await(db->execute(QStringLiteral(
            "INSERT INTO dorvel_eleve (uuid, id, sync) VALUES ('a', 1, 3), ('b', -2, -4), ('c', 5, -6), ('d', 7, 8)")));

        QString log;
        {
            StdoutCapture capture;
            SyncBatch batch;
            SyncService::_applyActions(batch, Json::parse(actions.toStdString()), QStringLiteral("dorvel_eleve"));
            await(batch.commit(db, SyncBatch::LocalChanges::keepUnsent));
            log = capture.text();
        }

        QStringList uuids;
        for (const SqlRow& row : await(db->query(QStringLiteral("SELECT uuid FROM dorvel_eleve ORDER BY uuid"))))
            uuids << row.text(QStringLiteral("uuid")).value_or(QString());
        QCOMPARE(uuids, left);
        const QString line = QStringLiteral("PULL table dorvel_eleve : ") + QString::number(kept)
            + QStringLiteral(" ligne(s) locale(s) modifiée(s) conservée(s) en attente d'envoi.");
        QCOMPARE(log.contains(line), kept > 0);
        QCOMPARE(log.contains(QStringLiteral("en attente d'envoi")), kept > 0);
    }

    // The statistics rows are written by their own service; their next number and the highest
    // stamp of a zone or a sheet are looked up all the same.
    void statisticsNumbersAndStampsSearchAnIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("info_ecole") << QStringLiteral("info_ecole");
        QTest::newRow("statistiques_ecole") << QStringLiteral("statistiques_ecole");
        QTest::newRow("statistiques_ecole_personnel") << QStringLiteral("statistiques_ecole_personnel");
    }

    void statisticsNumbersAndStampsSearchAnIndex()
    {
        QFETCH(QString, table);
        await(db->execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (uuid, id, sync) VALUES ('a', 1, 3), ('b', -2, -4)")));
        if (table == QLatin1String("info_ecole"))
            await(db->execute(QStringLiteral("UPDATE info_ecole SET province = 'Kinshasa'")));
        else
            await(db->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET info_ecole_uuid = 'f'")));

        StatementLog::instance().start();
        const qint64 next = await(db->run([table](SqliteDatabase& d) { return AppDatabase::nextId(d, table); }));
        qint64 highest = 0;
        if (table == QLatin1String("info_ecole")) {
            AppDatabase::ZoneStatistiques zone;
            highest = await(AppDatabase::instance().getInfoEcoleMaxSync(zone));
            zone.province = QStringLiteral("Kinshasa");
            QCOMPARE(await(AppDatabase::instance().getInfoEcoleMaxSync(zone)), highest);
        } else if (table == QLatin1String("statistiques_ecole")) {
            highest = await(AppDatabase::instance().getStatistiquesEcoleMaxSync(QStringLiteral("f")));
        } else {
            highest = await(AppDatabase::instance().getStatistiquesEcolePersonnelMaxSync(QStringLiteral("f")));
        }
        const QStringList statements = StatementLog::instance().stop();

        QCOMPARE(next, 3);
        QCOMPARE(highest, 4);
        const QStringList scans = scansOf(table, statements);
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestSyncLookups)
#include "test_sync_lookups.moc"
