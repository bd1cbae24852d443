#pragma once

#include "sqlite/sql_row.h"
#include "sqlite/sqlite_statement.h"
#include "store/app_database.h"
#include "store/import_eleves_result.h"
#include "store/student_import_rules.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

class SqliteDatabase;

// Imports rows of a student list on the worker, each row in a transaction of its own.
// It reads the students (and, when needed, the enrolments) once and keeps that picture up to
// date with what it writes, as long as nothing else writes to the connection; the picture only
// narrows down the rows that the duplicate tests then check in SQL, and the next numbers of the
// two tables are counted on from it instead of scanning the tables for every row.
class StudentImport {
public:
    struct Target {
        QString anneeScolaireUuid;
        QString classeUuid;
        QString ecoleUuid;
        std::optional<QString> salleUuid;  // none or empty: no room
    };

    // today: what a two-digit year of the file is read against.
    StudentImport(Target target, QString registeredAt, QDate today);

    // Imports a batch of rows, adding their outcomes to result; a failing row ends the run with
    // its error, the rows before it staying written. Batches may come in several worker jobs:
    // when anything else has written in between, the picture is read again.
    void run(SqliteDatabase& db, const QList<StudentImportRules::Row>& rows, ImportElevesResult& result);

private:
    enum class Outcome { inserted, duplicate, missing };

    void refresh();
    static qint64 totalChanges(SqliteDatabase& db);
    Outcome importStudent(const SqlRow& values);
    std::optional<QString> findStudent(const SqlRow& values);
    bool isEnrolled(const QString& studentUuid);
    QString insertStudent(const SqlRow& values);
    SqliteStatement& studentInsert(quint32 present);
    SqliteStatement& enrolmentInsert();
    static void bind(SqliteStatement& statement, int index, const QVariant& value);
    static QString insertSql(const QString& table, const QStringList& columns);
    void enrol(const QString& studentUuid);
    qint64 takeId(const QString& table);
    void loadEnrolments();

    static std::size_t nameKey(const QString& nom, const QString& postnom, const QString& prenom);
    static std::size_t nameKey(const SqlRow& values);

    SqliteDatabase* m_db = nullptr;
    Target m_target;
    QString m_registeredAt;
    QDate m_today;
    // By a hash of the three names: a class of hundreds of thousands costs a few words a student.
    std::unordered_multimap<std::size_t, qint64> m_studentRowsByName;
    std::optional<QHash<QString, QList<qint64>>> m_enrolmentRowsByStudent;
    QHash<QString, AppDatabase::FreeIds> m_freeIds;
    std::optional<qint64> m_changesSeen;
    // Prepared once for a run and dropped at its end, on the worker: the rows of a batch only bind.
    QHash<quint32, std::shared_ptr<SqliteStatement>> m_studentInserts;
    std::unique_ptr<SqliteStatement> m_enrolmentInsert;
};
