/*
 * Exercises the SQLite layer against a real scratch database: error texts, value types,
 * transactions, generic writes and prepared statements, along with the rules that read received
 * numbers and unsent rows. Several tests use SQLite itself as the reference, storing a value,
 * reading it back with its typeof and comparing that with what the C++ rule says. init opens a
 * fresh table t before each test and data row, and cleanup closes it, so rows do not carry over.
 * Asynchronous calls are driven to their end by await, which also rethrows their failures into the
 * test.
 */
#include "received/absolute_value.h"
#include "received/received_number.h"
#include "received/sql_text_number.h"
#include "received/unsent_change.h"
#include "services/sync_json.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_error.h"
#include "sqlite/sqlite_statement.h"
#include "store/app_database.h"
#include "support/scratch_database.h"
#include "support/test_environment.h"

#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <variant>

#include <qcoro/qcorotimer.h>

class TestSqlLayer : public QObject {
    Q_OBJECT

private:
    // Declared before db so that, if cleanup has not run, reverse destruction still releases the
    // connection before the environment that holds its path.
    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<SqlConnection> db;

    QCoro::Task<std::shared_ptr<SqlConnection>> openScratch()
    {
        // The column types matter to the tests: INT turns number-like texts into numbers, TEXT and
        // BLOB keep what they get, and the primary key on uuid makes a repeated insert fail.
        return ScratchDatabase::open(env->path(QStringLiteral("scratch.db")),
                                     QStringLiteral("CREATE TABLE t (uuid TEXT PRIMARY KEY, id INT, nom TEXT, photo BLOB)"));
    }

    qint64 count()
    {
        const SqlRows rows = await(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM t")));
        // A COUNT(*) cannot be negative, so -1 marks a result without an integer and matches no
        // expected count.
        return rows.first().integer(QStringLiteral("n")).value_or(-1);
    }

private Q_SLOTS:
    // The user reads SQLite's failures in French, never with the statement; the statement stays
    // in the technical form for the debug output.
    void failuresInTheUsersWords_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString full = QStringLiteral("Espace disque insuffisant : l'enregistrement n'a pas été fait.");
        QTest::newRow("full disk") << SQLITE_FULL << "database or disk is full" << full;
        // SQLITE_IOERR_WRITE is an extended code, 778, whose low byte is the general SQLITE_IOERR,
        // 10. The message about writing depends on the full code reaching the error.
        QTest::newRow("write refused by the disk") << SQLITE_IOERR_WRITE << "disk I/O error"
                                                   << "Le disque a refusé l'écriture (plein ou défaillant) : "
                                                      "l'enregistrement n'a pas été fait.";
        QTest::newRow("read-only") << SQLITE_READONLY << "attempt to write a readonly database"
                                   << "La base de données locale refuse l'écriture : l'enregistrement n'a pas été fait.";
        QTest::newRow("damaged") << SQLITE_CORRUPT << "database disk image is malformed"
                                 << "La base de données locale est endommagée : l'opération n'a pas été faite.";
        // A code without a sentence of its own falls back to its number and SQLite's own message;
        // SQLITE_ERROR is 1.
        QTest::newRow("other") << SQLITE_ERROR << "no such table: dorvel_paiement"
                               << "Erreur de la base de données locale (code 1) : no such table: dorvel_paiement";
    }

    void failuresInTheUsersWords()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const QString sql = QStringLiteral("INSERT INTO \"dorvel_paiement\" (uuid) VALUES (?)");
        const SqliteError error(code, message, sql);
        // An exact comparison, so a statement slipping into the displayed text fails here, while
        // the two checks below require it in the technical text.
        QCOMPARE(error.displayText(), shown);
        QVERIFY(error.technicalText().contains(sql));
        QVERIFY(error.technicalText().contains(message));
    }

    // Qt Test calls this before each data row too, which is why the data-driven tests can insert
    // the uuid 'a' every time without a clash.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = await(openScratch());
    }

    void cleanup()
    {
        // The close has to finish before the connection is released, and the environment goes last
        // because the database file lies under its path.
        await(db->close());
        db.reset();
        env.reset();
    }

    void valuesRoundTripWithTheirTypes()
    {
        // The blob begins with a zero byte, so its length is given: read as a C string it would be
        // empty.
        await(db->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                          {QStringLiteral("a"), 7, QStringLiteral("Élève"), QByteArray("\x00\x01", 2)}));
        const SqlRows rows = await(db->query(QStringLiteral("SELECT uuid, id, nom, photo, NULL AS rien FROM t")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().columns(), QStringList({"uuid", "id", "nom", "photo", "rien"}));
        QCOMPARE(rows.first().integer("id"), 7);
        QCOMPARE(rows.first().text("nom"), QStringLiteral("Élève"));
        QCOMPARE(rows.first().value("photo").toByteArray(), QByteArray("\x00\x01", 2));
        QVERIFY(rows.first().isNull("rien"));
    }

    // A received id or stamp written as a text is judged as SQLite stores it: each text is stored
    // into an integer column and read back beside what the rule says of it.
    void textsReadAsAnIntegerColumnStoresThem_data()
    {
        QTest::addColumn<QString>("text");
        // The cases sit on the edges of SQLite's conversion: 12.0 and 3.0e+5 become the integers
        // 12 and 300000, 1.5 stays real, 9223372036854775808 is one past the largest integer and
        // becomes real, and 12abc or 0x10 stay texts.
        for (const char* text : {"12", " +0012 ", "-9223372036854775808", "9223372036854775807", "9223372036854775808",
                                 "-9223372036854775809", "9223372036854775807.0", "12.0", "3.0e+5", "1.5", ".5", "5.",
                                 "1e19", "-1e400", "1e-400", "1e", "abc", "12abc", "", " ", "+", "0x10", "1 2",
                                 "-0", "9223372036854775806.0"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void textsReadAsAnIntegerColumnStoresThem()
    {
        QFETCH(QString, text);
        // The value is bound as a text, so the conversion is done by the column's INT affinity and
        // not by the binding.
        await(db->execute(QStringLiteral("INSERT INTO t (uuid, id) VALUES ('a', ?)"), {text}));
        const SqlRow stored = await(db->query(QStringLiteral("SELECT typeof(id) AS type, id FROM t"))).first();
        const SqlTextNumber::Stored read = SqlTextNumber::read(text.toStdString());
        const QString type = stored.textOr(QStringLiteral("type"));
        if (const qint64* integer = std::get_if<qint64>(&read)) {
            QCOMPARE(type, QStringLiteral("integer"));
            QCOMPARE(stored.integer(QStringLiteral("id")), *integer);
        } else if (const double* real = std::get_if<double>(&read)) {
            QCOMPARE(type, QStringLiteral("real"));
            QCOMPARE(stored.value(QStringLiteral("id")).toDouble(), *real);
        } else {
            // Neither number was read, so the column must have kept the text as it was, as with
            // 12abc.
            QCOMPARE(type, QStringLiteral("text"));
        }
    }

    // Every received number is read as the store holds the value in an integer column: each
    // JSON value is stored as a pulled row's is and read back beside what the reader says of it.
    void receivedNumbersReadAsTheStoreHoldsThem_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Plain and quoted numbers both appear because a quoted one reaches the column as a text:
        // "250" is converted there, while "vingt" stays a text.
        for (const char* json : {"12", "-12", "true", "12.9", "-12.9", "1e20", "-1e20", "9223372036854775807",
                                 "-9223372036854775808", "9223372036854775808", "18446744073709551615",
                                 "9.2233720368547758e18", "\"250\"", "\" 30 \"", "\"12.5\"", "\"9223372036854775808\"",
                                 "\"vingt\"", "[5]", "{}", "null"})
            QTest::newRow(json) << QByteArray(json);
    }

    void receivedNumbersReadAsTheStoreHoldsThem()
    {
        QFETCH(QByteArray, json);
        const Json value = Json::parse(json.toStdString());
        await(db->execute(QStringLiteral("INSERT INTO t (uuid, id) VALUES ('a', ?)"), {SyncJson::toVariant(value)}));
        const SqlRow stored = await(db->query(QStringLiteral("SELECT typeof(id) AS type, id FROM t"))).first();
        const ReceivedNumber read = ReceivedNumber::of(value);
        const QString type = stored.textOr(QStringLiteral("type"));
        if (type == QLatin1String("integer")) {
            QCOMPARE(read.integer(), stored.integer(QStringLiteral("id")));
        } else if (type == QLatin1String("real")) {
            const double real = stored.value(QStringLiteral("id")).toDouble();
            // The bound is 2^63, the first value past the qint64 range. Below it the cast is
            // defined and the fraction is cut towards zero, so -12.9 reads as -12; from it on, as
            // with 1e20, the number must be reported as beyond.
            if (std::abs(real) < 9223372036854775808.0)
                QCOMPARE(read.integer(), std::optional<qint64>(static_cast<qint64>(std::trunc(real))));
            else
                QCOMPARE(read.kind(), ReceivedNumber::Kind::beyond);
        } else if (type == QLatin1String("null")) {
            QVERIFY(read.absent());
        } else {
            QCOMPARE(read.kind(), ReceivedNumber::Kind::text);
        }
        // Beyond the integers a number is refused as an id or a stamp, never taken for another.
        QCOMPARE(read.refusedAsKey(), read.kind() == ReceivedNumber::Kind::beyond
                                          || (read.integer() && AbsoluteValue::refused(*read.integer())));
    }

    // "Unsent" is one rule, the same in SQL and over a row read back: a NULL stamp is unsent where
    // the table's new rows have no default stamp (the statistics), nothing pending elsewhere.
    void unsentIsOneRuleInSqlAndOverARow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("unsent");
        QTest::newRow("statistics sheets") << QStringLiteral("info_ecole") << QStringLiteral("deleted new null changed");
        QTest::newRow("pupil statistics") << QStringLiteral("statistiques_ecole")
                                          << QStringLiteral("deleted new null changed");
        QTest::newRow("lessons") << QStringLiteral("dorvel_lecon") << QStringLiteral("deleted new changed");
    }

    void unsentIsOneRuleInSqlAndOverARow()
    {
        QFETCH(QString, table);
        QFETCH(QString, unsent);
        // The store, once reached, has handed the rule its tables' shapes.
        AppDatabase::instance();
        // The table takes its real name because the rule looks at the name to decide how a NULL
        // stamp counts; the three columns are enough for it.
        await(db->execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (uuid TEXT, id INT, sync INT)")));
        // Each row is named after its case: a negative id is deleted, a stamp of 0 is new, a
        // negative stamp is changed. The row with a NULL id and a positive stamp must not count as
        // unsent.
        await(db->execute(QStringLiteral("INSERT INTO ") + table
                          + QStringLiteral(" VALUES ('sent', 3, 5), ('deleted', -3, 5), ('new', 3, 0), ('null', 3, NULL), "
                                           "('changed', 3, -5), ('null id', NULL, 5)")));
        // The rule is given the alias x here and no alias in the noneHeld query below, so both
        // forms are run. Ordering by rowid keeps insertion order, which the expected string relies
        // on.
        const SqlRows held = await(db->query(QStringLiteral("SELECT uuid FROM ") + table + QStringLiteral(" x WHERE ")
                                             + UnsentChange::held(table, QStringLiteral("x")) + QStringLiteral(" ORDER BY rowid")));
        QStringList bySql;
        for (const SqlRow& row : held)
            bySql.append(row.textOr(QStringLiteral("uuid")));
        QStringList byRow;
        for (const SqlRow& row : await(db->query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"))))
            if (UnsentChange::heldBy(table, row))
                byRow.append(row.textOr(QStringLiteral("uuid")));
        QCOMPARE(bySql.join(QLatin1Char(' ')), unsent);
        QCOMPARE(byRow, bySql);
        // The opposite condition must pick exactly the remaining rows: 6 - 4 = 2 for the
        // statistics, 6 - 3 = 3 for the lessons. A bare NOT would fall short, since a comparison
        // with NULL gives NULL and WHERE drops such a row from both sides.
        const SqlRows none = await(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + QStringLiteral(" WHERE ")
                                             + UnsentChange::noneHeld(table)));
        QCOMPARE(none.first().integer(QStringLiteral("n")), 6 - bySql.size());
    }

    // A name the query gives twice keeps its first place and takes the later value, on every row.
    void repeatedColumnNameKeepsOneEntry()
    {
        // UNION ALL takes its column names from the first SELECT, so 4, 5, 6 also arrive as a, b,
        // a, and a ends as 6.
        const SqlRows rows = await(db->query(QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS a UNION ALL SELECT 4, 5, 6")));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).columns(), QStringList({"a", "b"}));
        QCOMPARE(rows.at(0).integer("a"), 3);
        QCOMPARE(rows.at(1).integer("a"), 6);
        QCOMPARE(rows.at(1).integer("b"), 5);
    }

    void failedTransactionRollsBackEverything()
    {
        bool failed = false;
        try {
            // The second insert repeats the primary key and throws out of the callback. The first
            // had succeeded, so a count of 0 afterwards shows that it was undone.
            await(db->transaction([](SqlTransaction& txn) -> QCoro::Task<void> {
                co_await txn.execute(QStringLiteral("INSERT INTO t (uuid) VALUES ('a')"));
                co_await txn.execute(QStringLiteral("INSERT INTO t (uuid) VALUES ('a')"));
            }));
        } catch (const SqliteError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(count(), 0);
    }

    // A COMMIT refused by a deferred constraint rolls everything back, reports its own error, and
    // leaves the connection ready for the next transaction, through either helper.
    void failedCommitRollsBackAndTheNextTransactionRuns()
    {
        await(db->execute(QStringLiteral("PRAGMA foreign_keys = ON")));
        await(db->execute(QStringLiteral("CREATE TABLE parent (uuid TEXT PRIMARY KEY)")));
        // Deferring the check lets the orphan insert succeed and moves the failure to COMMIT. With
        // an immediate constraint the insert itself would fail and the refused COMMIT would go
        // untested.
        await(db->execute(QStringLiteral("CREATE TABLE enfant (uuid TEXT PRIMARY KEY, parent_uuid TEXT "
                                         "REFERENCES parent(uuid) DEFERRABLE INITIALLY DEFERRED)")));
        const QString orphan = QStringLiteral("INSERT INTO enfant VALUES ('e', 'absent')");
        const QString row = QStringLiteral("INSERT INTO t (uuid) VALUES ('a')");
        // Gives the error's message, or an empty string when the task succeeds, which then fails
        // the FOREIGN KEY checks. The task is finished before this returns, so the lambdas and
        // strings it refers to are still alive while it runs.
        const auto failureOf = [](auto task) {
            try {
                await(std::move(task));
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
            return QString();
        };

        // First helper: the transaction is opened on the SqliteDatabase inside one run job, with
        // plain calls and no suspension.
        const QString onWorker = failureOf(db->run([&](SqliteDatabase& d) {
            d.transaction([&] {
                d.execute(row);
                d.execute(orphan);
            });
        }));
        QVERIFY2(onWorker.contains(QStringLiteral("FOREIGN KEY")), qPrintable(onWorker));
        QCOMPARE(count(), 0);
        // SQLite keeps a transaction open when a deferred constraint refuses its COMMIT, so only
        // an explicit rollback makes this false.
        QVERIFY(!await(db->run([](SqliteDatabase& d) { return d.inTransaction(); })));

        // Second helper: the same two inserts through the connection's own transaction, whose
        // callback is a coroutine.
        const QString onConnection = failureOf(db->transaction([&](SqlTransaction& txn) -> QCoro::Task<void> {
            co_await txn.execute(row);
            co_await txn.execute(orphan);
        }));
        QVERIFY2(onConnection.contains(QStringLiteral("FOREIGN KEY")), qPrintable(onConnection));
        QCOMPARE(count(), 0);

        // Inserts the same uuid 'a' once more, which would break the primary key had either
        // earlier transaction left its row behind.
        await(db->run([&](SqliteDatabase& d) { d.transaction([&] { d.execute(row); }); }));
        QCOMPARE(count(), 1);
    }

    void statementsFromOutsideWaitForTheTransaction()
    {
        QStringList order;
        // Both lambdas are kept in named variables because a coroutine lambda reads its captures
        // from the lambda object, which must outlive the suspended coroutine.
        auto outside = [&]() -> QCoro::Task<void> {
            co_await db->execute(QStringLiteral("INSERT INTO t (uuid) VALUES ('outside')"));
            order << QStringLiteral("outside");
        };
        auto inside = [&]() -> QCoro::Task<void> {
            co_await db->transaction([&](SqlTransaction& txn) -> QCoro::Task<void> {
                co_await txn.execute(QStringLiteral("INSERT INTO t (uuid) VALUES ('inside')"));
                QTimer timer;
                timer.start(50);
                // Suspending here hands control back to the event loop for 50 ms with the
                // transaction still open, giving the outside insert a real chance to run too
                // early.
                co_await timer;
                // Still alone in the table: the outside insert has not run.
                const SqlRows rows = co_await txn.query(QStringLiteral("SELECT uuid FROM t"));
                order << QStringLiteral("inside:%1").arg(rows.size());
            });
        };
        // A QCoro task starts running when it is called, so the transaction is requested first and
        // the outside insert is issued while it is pending. Awaiting first before creating second
        // would remove the overlap under test.
        auto first = inside();
        auto second = outside();
        await(std::move(first));
        await(std::move(second));
        // inside:1 means the transaction saw only its own row; the outside insert completes
        // afterwards, and both rows remain.
        QCOMPARE(order, QStringList({"inside:1", "outside"}));
        QCOMPARE(count(), 2);
    }

    void genericWritesDropUnknownAndQuoteKnownColumns()
    {
        // Column names cannot be bound like values and have to be written into the statement, so
        // keys that are not columns of t must be dropped: one here carries SQL of its own, another
        // is simply unknown.
        SqlRow row{{"uuid", "a"}, {"nom", "x"}, {"nom) VALUES ('pirate'); --", "y"}, {"absent", 1}};
        await(db->insert(QStringLiteral("t"), row));
        // Pasted in unquoted, the second key would set id to 99; the NULL id checked at the end
        // shows that it was left out.
        await(db->update(QStringLiteral("t"), SqlRow{{"nom", "z"}, {"id = 99, nom", "w"}}, QStringLiteral("uuid = ?"),
                         {QStringLiteral("a")}));
        const SqlRows rows = await(db->query(QStringLiteral("SELECT * FROM t")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().text("nom"), QStringLiteral("z"));
        QVERIFY(rows.first().isNull("id"));
    }

    void preparedStatementRunsAgainWithFreshValues()
    {
        // Answers each run's changed rows; -1 for the run that failed.
        auto job = [](SqliteDatabase& d) {
            QList<int> changed;
            // One statement serves all four runs, so whatever a run leaves behind, bindings or an
            // error, would show in the next.
            SqliteStatement insert(d, QStringLiteral("INSERT INTO t (uuid, id, nom, photo) VALUES (?, ?, ?, ?)"));
            const std::string name = "Élève";
            insert.bindText(1, std::string_view("a"));
            insert.bindInteger(2, 7);
            insert.bindText(3, name);
            insert.bindBlob(4, QByteArrayView("\x00\x01", 2));
            changed.append(insert.run());
            // What a run leaves unbound is NULL, not the value of the run before.
            insert.bindText(1, QStringLiteral("b"));
            // An empty view must be stored as an empty text and not as NULL. Its data pointer is
            // null, which SQLite's own bind call would take for NULL, hence the typeof checks
            // below; the empty blob on the next line is the same case.
            insert.bindText(3, std::string_view());
            insert.bindBlob(4, QByteArrayView());
            changed.append(insert.run());
            // The uuid 'a' is already stored, so this run breaks the primary key. The run for 'c'
            // then shows that the statement can still be used after a failure.
            insert.bindText(1, std::string_view("a"));
            try {
                changed.append(insert.run());
            } catch (const SqliteError&) {
                changed.append(-1);
            }
            insert.bindText(1, std::string_view("c"));
            // 2.5 has a fraction, so the INT column keeps it as a real instead of converting it.
            insert.bindReal(2, 2.5);
            insert.bindNull(3);
            changed.append(insert.run());
            return changed;
        };
        // Three runs change one row and the third fails, so three rows are left: a, b and c in
        // uuid order.
        QCOMPARE(await(db->run(job)), QList<int>({1, 1, -1, 1}));
        const SqlRows rows = await(db->query(
            QStringLiteral("SELECT uuid, id, nom, typeof(nom) AS nom_type, photo, typeof(photo) AS photo_type FROM t "
                           "ORDER BY uuid")));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).integer("id"), 7);
        QCOMPARE(rows.at(0).text("nom"), QStringLiteral("Élève"));
        QCOMPARE(rows.at(0).value("photo").toByteArray(), QByteArray("\x00\x01", 2));
        // Run b did not bind id; a 7 here would be the value left over from run a.
        QVERIFY(rows.at(1).isNull("id"));
        QCOMPARE(rows.at(1).text("nom_type"), QStringLiteral("text"));
        QCOMPARE(rows.at(1).text("photo_type"), QStringLiteral("blob"));
        QCOMPARE(rows.at(2).real("id"), 2.5);
        QVERIFY(rows.at(2).isNull("nom"));
    }
};

// Runs with a QCoreApplication, so no display is needed, while the event loop that the timer and
// the awaited tasks depend on is still there.
QTEST_GUILESS_MAIN(TestSqlLayer)
#include "test_sql_layer.moc"
