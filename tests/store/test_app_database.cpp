/*
 * Runs the application's SQLite store on a real file in an environment built anew for each test.
 * Raw SQL plants rows or reads them back, while the calls under test create, number, mark, close,
 * rename and reopen. Since the SQL helpers go through the store too, a plain query after a close
 * opens the file again, and several tests use that as their reopen. The expected numbers rest on
 * one convention: an id or stamp counts by its absolute value, and a negative one marks a
 * tombstone or a change waiting to be sent.
 */
#include "platform/core/credential_protector.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/schema_definition.h"
#include "store/state_error.h"
#include "support/store_hold.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <functional>
#include <limits>

using StoreSql::execute;
using StoreSql::query;

namespace {

// Ordering by rowid gives the tables in creation order, so a comparison with this list checks the
// order as well as the names.
QStringList tableNames()
{
    QStringList names;
    for (const SqlRow& row : query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")))
        names << row.textOr(QStringLiteral("name"));
    return names;
}

// The indexes the store made, not those SQLite makes for a primary key.
QStringList indexNames()
{
    QStringList names;
    // ORDER BY name compares ASCII names the way QStringList::sort does, which lets a sorted
    // expected list be compared directly.
    for (const SqlRow& row : query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                  "AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name")))
        names << row.textOr(QStringLiteral("name"));
    return names;
}

QString layoutOf(const QString& table)
{
    QStringList columns;
    for (const SqlRow& row : query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        columns << row.textOr(QStringLiteral("name")) + QLatin1Char(' ') + row.textOr(QStringLiteral("type"))
                + QLatin1Char('|') + row.textOr(QStringLiteral("dflt_value")) + QLatin1Char('|')
                + QString::number(row.integer(QStringLiteral("pk")).value_or(0));
    return columns.join(QLatin1Char(','));
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file format's write version (header byte 18): 1 for the rollback journal, 2 for WAL.
int journalModeByte(const QString& path)
{
    const QByteArray bytes = fileBytes(path);
    // Byte 18 exists only from a size of 19 up; a shorter or missing file gives -1, which matches
    // neither journal mode.
    return bytes.size() > 18 ? static_cast<unsigned char>(bytes.at(18)) : -1;
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each one and around each
// data row. A slot ending in _data only supplies rows to the slot of the same name, so the two
// must be renamed together.
class TestAppDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    // Emptying the pointer here matters: the assignment in init would otherwise build the new
    // environment before destroying the old one.
    void cleanup() { env.reset(); }

    void firstOpenCreatesExactlyTheSchema()
    {
        await(AppDatabase::instance().initialize());
        QVERIFY(QFile::exists(env->path(QStringLiteral("var/dorvel/databases/dorvel.db"))));
        QStringList expected;
        for (const auto& table : SchemaDefinition::tables())
            expected << table.name;
        // Pins the size of the schema. The 40 expected in later tests is these 38 tables plus the
        // two local ones added below, so a new table changes both numbers.
        QCOMPARE(expected.size(), 38);
        // Beside them, the local record of how far each pull has come.
        expected << QStringLiteral("curseur_sync");
        // And what each row changed here and not yet sent last received.
        expected << QStringLiteral("version_recue");
        QCOMPARE(tableNames(), expected);
        QVERIFY(!tableNames().contains(QStringLiteral("media_lecon")));
        // Sections 0 to 2 keep the first three columns, so columns added further along do not
        // disturb this check.
        QCOMPARE(layoutOf(QStringLiteral("dorvel_utilisateur")).section(QLatin1Char(','), 0, 2),
                 QStringLiteral("uuid VARCHAR(36)||1,id INT||0,sync INT|0|0"));
        // Here the key is the number and uuid is an ordinary column, the reverse of
        // dorvel_utilisateur.
        QCOMPARE(layoutOf(QStringLiteral("dorvel_province")).section(QLatin1Char(','), 0, 2),
                 QStringLiteral("uuid TEXT||0,id INT||1,sync INT|0|0"));
        // The whole layout is compared: this table has neither uuid nor sync, which is why the
        // index loop below skips it.
        QCOMPARE(layoutOf(QStringLiteral("dorvel_pays")), QStringLiteral("id INT||1,nom TEXT||0"));
        QVERIFY(layoutOf(QStringLiteral("statistiques_ecole")).contains(QStringLiteral("annee_scoalire TEXT")));
        // Every table holding a number and a stamp finds a row by either, whatever its sign.
        QStringList indexes;
        // For example, dorvel_frais expects idx_dorvel_frais_abs_id and idx_dorvel_frais_abs_sync,
        // while statistiques_ecole expects idx_statistiques_ecole_abs_id and
        // idx_statistiques_ecole_fiche_abs_sync.
        for (const auto& table : SchemaDefinition::tables())
            if (table.name != QLatin1String("dorvel_pays"))
                indexes << QStringLiteral("idx_") + table.name + QStringLiteral("_abs_id")
                        << QStringLiteral("idx_") + table.name
                               + (table.name.startsWith(QLatin1String("statistiques_")) ? QStringLiteral("_fiche") : QString())
                               + QStringLiteral("_abs_sync");
        indexes.sort();
        QCOMPARE(indexNames(), indexes);
    }

    // Takes a snapshot of indexes and column layouts, repeats both schema steps on the open
    // connection, then reopens the file. The same snapshot must come out, so each step has to
    // tolerate finding its work already done.
    void stepsRunAgainAndReopenAddNothing()
    {
        await(AppDatabase::instance().initialize());
        QStringList before = indexNames();
        for (const auto& table : SchemaDefinition::tables())
            before << layoutOf(table.name);
        auto db = await(AppDatabase::instance().database());
        await(AppDatabase::_createSchema(*db));
        await(AppDatabase::_ensureSchemaCompatibility(*db));
        await(AppDatabase::instance().fermerEtRenommer());
        // The renamed copy is moved back so the reopen finds the same file.
        const QString folder = AppDatabase::databasesFolder();
        const QStringList copies = QDir(folder).entryList({QStringLiteral("dorvel_demo_*.db")});
        QCOMPARE(copies.size(), 1);
        // QFile::rename does not overwrite, so this succeeds only because the store has let go of
        // its usual path. It must come before initialize, which would otherwise create a fresh
        // file there and prove nothing about reopening.
        QVERIFY(QFile::rename(folder + QLatin1Char('/') + copies.first(), AppDatabase::databasePath()));
        await(AppDatabase::instance().initialize());
        QStringList after = indexNames();
        for (const auto& table : SchemaDefinition::tables())
            after << layoutOf(table.name);
        QCOMPARE(after, before);
    }

    // The two tables differ on purpose: a row inserted without sync gets 0 in dorvel_ecole but
    // NULL in info_ecole, so code reading the stamp must cope with both.
    void defaultSyncOfNewRows()
    {
        execute(QStringLiteral("INSERT INTO dorvel_ecole (uuid, id) VALUES ('e', 1)"));
        execute(QStringLiteral("INSERT INTO info_ecole (uuid, id) VALUES ('i', 1)"));
        QCOMPARE(query(QStringLiteral("SELECT sync FROM dorvel_ecole")).first().integer("sync"), 0);
        QVERIFY(query(QStringLiteral("SELECT sync FROM info_ecole")).first().isNull("sync"));
    }

    void nextIdCountsTombstones_data()
    {
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty") << QVariantList{} << qint64(1);
        // The tombstone -3 counts as 3, so the next id is 4 and the number of a deleted row is not
        // given out again.
        QTest::newRow("1, 2, -3") << QVariantList{1, 2, -3} << qint64(4);
        QTest::newRow("NULL and 5") << QVariantList{QVariant(), 5} << qint64(6);
        // An id without successor, held from before the pull refused them, is passed over:
        // the next id never overflows.
        QTest::newRow("the largest integer and 7") << QVariantList{std::numeric_limits<qint64>::max(), 7} << qint64(8);
        QTest::newRow("its tombstone and 7") << QVariantList{-std::numeric_limits<qint64>::max(), 7} << qint64(8);
        // 1e19 is above the largest 64-bit integer, about 9.22e18, so it can only be held as a
        // decimal.
        QTest::newRow("a decimal beyond the integers and 7") << QVariantList{1e19, 7} << qint64(8);
        // The one above it has no successor: no installation would take it.
        QTest::newRow("the one below the largest") << QVariantList{std::numeric_limits<qint64>::max() - 1} << qint64(1);
    }

    void nextIdCountsTombstones()
    {
        QFETCH(QVariantList, ids);
        QFETCH(qint64, expected);
        // The ids go in by plain SQL, bypassing the numbering under test, and a null QVariant
        // becomes a NULL id.
        for (int i = 0; i < ids.size(); ++i)
            execute(QStringLiteral("INSERT INTO dorvel_frais (uuid, id) VALUES (?, ?)"),
                    {QStringLiteral("f%1").arg(i), ids.at(i)});
        auto db = await(AppDatabase::instance().database());
        // Only the name is given; the uuid, id and sync checked below are filled in by
        // insertNewRow.
        const auto created = await(AppDatabase::insertNewRow(*db, QStringLiteral("dorvel_frais"),
                                                             SqlRow{{"nom", "Minerval"}}));
        QCOMPARE(created.id, expected);
        QCOMPARE(created.uuid.size(), 36);
        // In the 36-character form the character at index 14 is the version digit, so a random,
        // version 4 uuid is required.
        QCOMPARE(created.uuid.at(14), QLatin1Char('4'));
        const SqlRow row = query(QStringLiteral("SELECT * FROM dorvel_frais WHERE uuid = ?"), {created.uuid}).first();
        QCOMPARE(row.integer("sync"), 0);
        QCOMPARE(row.text("nom"), QStringLiteral("Minerval"));
    }

    // A file written before the refusal may hold the smallest integer as an id (its table then
    // has no index on the absolute id): new rows of that table are numbered all the same.
    void nextIdPassesOverAnIdWithoutAbsoluteValue()
    {
        // SQLite's abs() raises an overflow error on the smallest integer, because its positive
        // counterpart does not fit. With the index in place the insert below would fail.
        execute(QStringLiteral("DROP INDEX IF EXISTS idx_dorvel_frais_abs_id"));
        execute(QStringLiteral("INSERT INTO dorvel_frais (uuid, id) VALUES ('f1', ?), ('f2', 7)"),
                {std::numeric_limits<qint64>::min()});
        auto db = await(AppDatabase::instance().database());
        QCOMPARE(await(AppDatabase::insertNewRow(*db, QStringLiteral("dorvel_frais"), SqlRow{})).id, qint64(8));
    }

    // Every installation refuses an id no successor follows: a new row takes one above every id
    // while one is left there, else one above the highest id that has a free one above it.
    void nextIdIsOneEveryInstallationTakes_data()
    {
        QTest::addColumn<QList<qint64>>("held");
        QTest::addColumn<qint64>("runFirst");
        QTest::addColumn<qint64>("runLast");
        QTest::addColumn<QList<qint64>>("next");
        // This value has no successor, so the highest id that may be given out is last - 1.
        constexpr qint64 last = std::numeric_limits<qint64>::max();
        QTest::newRow("none held") << QList<qint64>{} << qint64(1) << last - 1 << QList<qint64>{1, 2};
        QTest::newRow("above the largest absolute id") << QList<qint64>{4, -7} << qint64(8) << last - 1
                                                       << QList<qint64>{8, 9};
        // The planted last - 1 leaves nothing usable above it, so numbering goes on from 3, and
        // the run 4 to last - 2 stops just short of the planted id.
        QTest::newRow("one planted below the last integer")
            << QList<qint64>{3, last - 1} << qint64(4) << last - 2 << QList<qint64>{4, 5};
        // The middle id is planted as a tombstone and still blocks its number: three ids in a row
        // are taken, so the run ends at last - 4.
        QTest::newRow("a run planted up to the last integer")
            << QList<qint64>{3, last - 3, -(last - 2), last - 1} << qint64(4) << last - 4 << QList<qint64>{4, 5};
        // The run holds the single id last - 1. Once the first new row takes it nothing is left
        // above, and the second falls back to 1, the lowest free id.
        QTest::newRow("the last id a successor follows, then the first")
            << QList<qint64>{last - 2} << last - 1 << last - 1 << QList<qint64>{last - 1, 1};
        QTest::newRow("only a planted one") << QList<qint64>{last - 1} << qint64(1) << last - 2 << QList<qint64>{1, 2};
        QTest::newRow("planted ones without successor passed over")
            << QList<qint64>{2, last, -last} << qint64(3) << last - 1 << QList<qint64>{3, 4};
    }

    void nextIdIsOneEveryInstallationTakes()
    {
        QFETCH(QList<qint64>, held);
        QFETCH(qint64, runFirst);
        QFETCH(qint64, runLast);
        QFETCH(QList<qint64>, next);
        for (int n = 0; n < held.size(); ++n)
            execute(QStringLiteral("INSERT INTO dorvel_salle (uuid, id, sync) VALUES (?, ?, 1)"),
                    {QStringLiteral("planted-%1").arg(n), held.at(n)});
        auto db = await(AppDatabase::instance().database());
        // The run is read before any insert, because each new row takes its first id and so moves
        // its start.
        const AppDatabase::FreeIds run = await(db->run(
            [](SqliteDatabase& d) { return AppDatabase::nextIds(d, QStringLiteral("dorvel_salle")); }));
        QCOMPARE(run.first, runFirst);
        QCOMPARE(run.last, runLast);
        QList<qint64> taken;
        // Each insert is awaited before the next, so the second one sees the row the first has
        // written.
        for (int n = 0; n < next.size(); ++n)
            taken.append(await(AppDatabase::insertNewRow(*db, QStringLiteral("dorvel_salle"), SqlRow{})).id);
        QCOMPARE(taken, next);
    }

    void concurrentInsertsNeverShareAnId()
    {
        auto db = await(AppDatabase::instance().database());
        // The coroutine reads db from the lambda's own capture, so insertOne has to outlive the
        // three tasks; as a local of the test it does.
        auto insertOne = [db]() -> QCoro::Task<qint64> {
            const auto created = co_await AppDatabase::insertNewRow(*db, QStringLiteral("dorvel_frais"), SqlRow{});
            co_return created.id;
        };
        // A QCoro task starts running when it is called, so all three inserts are under way before
        // the first is awaited.
        auto a = insertOne();
        auto b = insertOne();
        auto c = insertOne();
        QSet<qint64> ids{await(std::move(a)), await(std::move(b)), await(std::move(c))};
        // Comparing sets leaves open which insert got which number, while a shared id would shrink
        // the set and fail.
        QCOMPARE(ids, (QSet<qint64>{1, 2, 3}));
    }

    // A positive stamp is negated to mark the row as waiting. Marking again must not flip -12 back
    // to 12, and a row never sent stays at 0, which NULL also becomes.
    void markingRule_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("stamp") << QVariant(12) << QVariant(-12);
        QTest::newRow("never sent") << QVariant(0) << QVariant(0);
        QTest::newRow("already marked") << QVariant(-12) << QVariant(-12);
        QTest::newRow("null") << QVariant() << QVariant(0);
    }

    void markingRule()
    {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        execute(QStringLiteral("INSERT INTO dorvel_eleve (uuid, id, sync) VALUES ('u', 1, ?)"), {before});
        auto db = await(AppDatabase::instance().database());
        await(AppDatabase::_markRowPendingSync(*db, QStringLiteral("dorvel_eleve"), QStringLiteral("u")));
        // Marking a uuid that no row holds must neither throw nor touch the row that is there.
        await(AppDatabase::_markRowPendingSync(*db, QStringLiteral("dorvel_eleve"), QStringLiteral("absent")));
        const SqlRow row = query(QStringLiteral("SELECT sync FROM dorvel_eleve")).first();
        QCOMPARE(row.integer("sync"), after.toLongLong());
    }

    // The copy's name comes from the clock to the second, so the test fixes the time and moves it
    // on before each further rename, keeping the names distinct.
    void fermerEtRenommerNamesTheDemoCopy()
    {
        env->fixClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)));
        execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d', 1, 'Parent')"));
        const QString copy = await(AppDatabase::instance().fermerEtRenommer());
        const QString expected = AppDatabase::databasesFolder() + QStringLiteral("/dorvel_demo_2025-03-07_09-05-02.db");
        QCOMPARE(copy, expected);
        QVERIFY(QFile::exists(copy));
        QVERIFY(!QFile::exists(AppDatabase::databasePath()));
        // Nothing else than the one file is left beside it.
        QCOMPARE(QDir(AppDatabase::databasesFolder()).entryList(QDir::Files).join(QLatin1Char(' ')),
                 QFileInfo(copy).fileName());

        // The copy holds what was written before the switch.
        {
            // Opens the copy directly, beside the store, and the block ends that connection before
            // the test goes on.
            SqliteDatabase demo(copy);
            QCOMPARE(demo.query(QStringLiteral("SELECT nom FROM dorvel_droit")).value(0).text("nom"), QStringLiteral("Parent"));
        }

        // The next access opens a new, empty database with the full schema.
        QCOMPARE(tableNames().size(), 40);
        QVERIFY(query(QStringLiteral("SELECT * FROM dorvel_droit")).isEmpty());

        // Without a file no file moves, and the same kind of path comes back.
        env->fixClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3)));
        // This call moves away the database that the two reads above created, so the next one
        // finds no file at all.
        await(AppDatabase::instance().fermerEtRenommer());
        env->fixClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 4)));
        const QString second = await(AppDatabase::instance().fermerEtRenommer());
        QVERIFY(second.endsWith(QStringLiteral("/dorvel_demo_2025-03-07_09-05-04.db")));
        QVERIFY(!QFile::exists(second));
    }

    void closeLeavesOneFileThatTheNextStartDoesNotWrite()
    {
        execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d', 1, 'Parent')"));
        await(AppDatabase::instance().fermer());
        const QDir folder(AppDatabase::databasesFolder());
        // The journal is folded into the file and removed: one file, whole on its own.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')), QStringLiteral("dorvel.db"));
        // Kept to compare with the file after another open and close: the schema steps of a start
        // must write nothing when the schema is already there.
        const QByteArray closed = fileBytes(AppDatabase::databasePath());

        // A start on that file reads it and leaves it byte for byte as it was.
        QCOMPARE(query(QStringLiteral("SELECT nom FROM dorvel_droit")).value(0).text("nom"), QStringLiteral("Parent"));
        await(AppDatabase::instance().fermer());
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')), QStringLiteral("dorvel.db"));
        QVERIFY(fileBytes(AppDatabase::databasePath()) == closed);
    }

    // Both settings hold for the statements after the opening, on a new file and on a reopened one.
    void storeRunsInWalWithNormalSynchronous()
    {
        // The first pass opens a new file and the second the one just closed. WAL mode is recorded
        // in the file, but synchronous belongs to the connection and has to be set at each open; 1
        // means NORMAL.
        for (int open = 0; open < 2; ++open) {
            QCOMPARE(query(QStringLiteral("PRAGMA journal_mode")).value(0).text("journal_mode"), QStringLiteral("wal"));
            QCOMPARE(query(QStringLiteral("PRAGMA synchronous")).value(0).integer("synchronous"), 1);
            await(AppDatabase::instance().fermer());
        }
    }

    void fileLeftWithARollbackJournalStillOpens()
    {
        execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d', 1, 'Parent')"));
        // The store must be closed first: SQLite leaves WAL mode only when no other connection has
        // the file open.
        await(AppDatabase::instance().fermer());
        // Earlier versions left the file in the rollback-journal mode.
        {
            SqliteDatabase older(AppDatabase::databasePath());
            older.query(QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        // Confirms the switch took effect, since otherwise the rest would pass on a file still in
        // WAL mode.
        QCOMPARE(journalModeByte(AppDatabase::databasePath()), 1);

        QCOMPARE(query(QStringLiteral("SELECT nom FROM dorvel_droit")).value(0).text("nom"), QStringLiteral("Parent"));
        QCOMPARE(tableNames().size(), 40);
        await(AppDatabase::instance().fermer());
        // The file now keeps the write-ahead journal mode, and still stands alone.
        QCOMPARE(journalModeByte(AppDatabase::databasePath()), 2);
        QCOMPARE(QDir(AppDatabase::databasesFolder()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
                 QStringLiteral("dorvel.db"));
        QCOMPARE(query(QStringLiteral("SELECT nom FROM dorvel_droit")).value(0).text("nom"), QStringLiteral("Parent"));
    }

    // Both calls start before either is awaited. They must end on one connection, as the equal
    // pointers show, with the schema made once.
    void concurrentInitializeSharesOneOpen()
    {
        auto first = AppDatabase::instance().initialize();
        auto second = AppDatabase::instance().initialize();
        await(std::move(first));
        await(std::move(second));
        auto a = await(AppDatabase::instance().database());
        auto b = await(AppDatabase::instance().database());
        QCOMPARE(a.get(), b.get());
        QCOMPARE(tableNames().size(), 40);
    }

    // A row goes in with a readable code, and the raw column is then read by plain SQL, so what
    // the file really holds is checked and not what the store gives back.
    void credentialsAreStoredProtected()
    {
        auto db = await(AppDatabase::instance().database());
        const auto created = await(AppDatabase::insertNewRow(
            *db, QStringLiteral("dorvel_utilisateur"),
            SqlRow{{"nom", "Kabasele"}, {"code_validation", "AB12CD3"}, {"type_utilisateur", 1}}));
        const SqlRow stored =
            query(QStringLiteral("SELECT code_validation FROM dorvel_utilisateur WHERE uuid = ?"), {created.uuid}).first();
        const QString text = stored.textOr(QStringLiteral("code_validation"));
        QVERIFY(text != QStringLiteral("AB12CD3"));
        // Also rules out a stored form that merely wraps the readable code in a prefix or suffix.
        QVERIFY(!text.contains(QStringLiteral("AB12CD3")));
        QCOMPARE(AppDatabase::unprotectCredentials(QStringLiteral("dorvel_utilisateur"), stored).text("code_validation"),
                 QStringLiteral("AB12CD3"));
        // A value written before protection existed reads as itself; a sealed one the key cannot
        // open is no value.
        QCOMPARE(CredentialProtector::unprotect(QStringLiteral("ZZ99ZZ9")), std::optional<QString>(QStringLiteral("ZZ99ZZ9")));
        // The dvp1: prefix marks a value as sealed, so a failure to open it gives nothing instead
        // of passing the raw text through as the code.
        QCOMPARE(CredentialProtector::unprotect(QStringLiteral("dvp1:not-base64")), std::optional<QString>());
        // The insert above needed the key, so its file must exist by now. The mask looks only at
        // the read rights of group and others, and neither may be set.
        QFile key(CredentialProtector::keyPath());
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    }

    // While the store closes, behind statements still queued, every call is refused; once closed,
    // the next call opens the file again on a connection of its own, never on the closed one.
    void callsDuringACloseAreRefusedAndTheNextOneReopens()
    {
        AppDatabase& store = AppDatabase::instance();
        execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d', 1, 'Parent')"));
        const std::shared_ptr<SqlConnection> before = await(store.database());
        // The calls are wrapped in functions because a task starts as soon as it is made; building
        // the tasks here would run them before the close begins.
        const QList<std::pair<const char*, std::function<QCoro::Task<void>()>>> calls{
            {"initialize", [&store]() -> QCoro::Task<void> { co_await store.initialize(); }},
            {"database", [&store]() -> QCoro::Task<void> { co_await store.database(); }},
            {"a read", [&store]() -> QCoro::Task<void> { co_await store.hasUtilisateur(); }},
        };

        // The order matters: the hold comes first, then a read is queued behind it, then the close
        // behind that read. The store therefore stays in the closing state for the whole loop.
        auto hold = std::make_unique<StoreHold>();
        auto queuedBefore = store.hasUtilisateur();
        auto closing = store.fermer();
        for (const auto& [name, call] : calls) {
            bool refused = false;
            try {
                // The refusal must come while the hold still lasts. A call that waited its turn in
                // the queue would never return here.
                await(call());
            } catch (const StateError&) {
                refused = true;
            }
            QVERIFY2(refused, name);
        }
        hold.reset();
        // The read accepted before the close still gets its answer, false because no user row
        // exists, instead of being dropped.
        QCOMPARE(await(std::move(queuedBefore)), false);
        await(std::move(closing));
        // Holding this pointer keeps the closed connection object alive, so it can still be asked,
        // and its address cannot be reused by the new one compared below.
        QVERIFY(!before->isOpen());
        QCOMPARE(QDir(AppDatabase::databasesFolder()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
                 QStringLiteral("dorvel.db"));

        const std::shared_ptr<SqlConnection> after = await(store.database());
        QVERIFY(after->isOpen());
        QVERIFY(after.get() != before.get());
        QCOMPARE(query(QStringLiteral("SELECT nom FROM dorvel_droit")).value(0).text("nom"), QStringLiteral("Parent"));
    }

    // A close asked while the file is being opened closes what that open made.
    void closeDuringAnOpenClosesItsConnection()
    {
        AppDatabase& store = AppDatabase::instance();
        auto opening = store.initialize();
        auto closing = store.fermer();
        await(std::move(opening));
        await(std::move(closing));
        QCOMPARE(QDir(AppDatabase::databasesFolder()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
                 QStringLiteral("dorvel.db"));
        QVERIFY(await(store.database())->isOpen());
        QCOMPARE(tableNames().size(), 40);
    }

    void missingConnectionIsAStateError()
    {
        // A folder where the database file should be makes the open fail; every access retries.
        QDir().mkpath(AppDatabase::databasePath());
        bool failed = false;
        try {
            await(AppDatabase::instance().database());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // rmdir removes only an empty folder. With the obstacle gone, the next access must
        // succeed, so a failed open may not be remembered.
        QDir().rmdir(AppDatabase::databasePath());
        QCOMPARE(tableNames().size(), 40);
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAppDatabase)
#include "test_app_database.moc"
