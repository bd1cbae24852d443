/*
 * Checks how far a stored sync cursor may move and how it is read back, with a new scratch
 * database for each data row. A row may plant a stamp in curseur_sync; a list of stamps is then
 * advanced through SyncCursors and the cursor is read back within the same run call. The outcome
 * is compared twice, with what readNow makes of the stamp and with the raw column, since the two
 * may differ.
 */
#include "received/absolute_value.h"
#include "received/sync_cursors.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/schema_definition.h"
#include "support/scratch_database.h"
#include "support/test_environment.h"

#include <QTest>

class TestSyncCursors : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<SqlConnection> db;

    QCoro::Task<std::shared_ptr<SqlConnection>> openScratch()
    {
        // The table comes from the statement of SchemaDefinition, so a change to that definition
        // reaches this test.
        return ScratchDatabase::open(env->path(QStringLiteral("cursors.db")),
                                     SchemaDefinition::curseurSync().createStatement());
    }

    // The stamp as stored, whatever reading it would make of it.
    QVariant stored(const QString& scope)
    {
        const SqlRows rows = await(db->query(QStringLiteral("SELECT sync FROM curseur_sync WHERE portee = ?"), {scope}));
        return rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("sync"));
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = await(openScratch());
    }

    void cleanup()
    {
        // The connection goes before the environment that gave its file a path, the reverse of the
        // order in init.
        db.reset();
        env.reset();
    }

    // A cursor never moves past the highest stamp a successor follows, never down, and one an
    // earlier version left past that bound is read as a scope never pulled and moves from there.
    void aCursorStaysWhereASuccessorFollows_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QList<qint64>>("advances");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<qint64>("kept");
        const qint64 last = AbsoluteValue::kLast;
        const qint64 highest = AbsoluteValue::kHighest;
        QTest::newRow("new scope to the last integer") << QVariant() << QList<qint64>{last} << highest << highest;
        QTest::newRow("scope to the last integer") << QVariant(qint64(5)) << QList<qint64>{last} << highest << highest;
        QTest::newRow("never down") << QVariant() << QList<qint64>{9, 5} << qint64(9) << qint64(9);
        // Reading repairs nothing: the scope reads as 0 while the column still holds the last
        // integer. In the next row the advance to 7 replaces it, although 7 is the lower number.
        QTest::newRow("left past the bound, read from its start") << QVariant(last) << QList<qint64>{} << qint64(0)
                                                                  << last;
        QTest::newRow("left past the bound, moves from its start") << QVariant(last) << QList<qint64>{7} << qint64(7)
                                                                   << qint64(7);
    }

    void aCursorStaysWhereASuccessorFollows()
    {
        QFETCH(QVariant, left);
        QFETCH(QList<qint64>, advances);
        QFETCH(qint64, read);
        QFETCH(qint64, kept);
        const QString scope = SyncCursors::elevePhotosScope(QStringLiteral("A"), QStringLiteral("Enseignant"), std::nullopt);
        // An invalid variant inserts no row, so the first advance has to create the scope itself.
        if (left.isValid())
            await(db->execute(QStringLiteral("INSERT INTO curseur_sync (portee, sync) VALUES (?, ?)"), {scope, left}));
        const qint64 readBack = await(db->run([scope, advances](SqliteDatabase& d) {
            for (const qint64 stamp : advances)
                SyncCursors::advanceNow(d, scope, stamp);
            return SyncCursors::readNow(d, scope);
        }));
        QCOMPARE(readBack, read);
        QCOMPARE(stored(scope).toLongLong(), kept);
    }
};

QTEST_GUILESS_MAIN(TestSyncCursors)
#include "test_sync_cursors.moc"
