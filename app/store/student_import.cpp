/*
 * Writes the rows of a student list into the student and enrolment tables and counts what became
 * of them. A row passes through StudentImportRules::read, a lookup by name hash and an SQL test of
 * the imported columns, then adds a student with an enrolment, an enrolment alone, or nothing. The
 * name map, the enrolment map and the free numbers outlive a run, and total_changes() tells
 * whether they still match the database. The prepared inserts last for one run, and their
 * parameters follow the column order set where they are built.
 */
#include "store/student_import.h"

#include "sqlite/sqlite_database.h"
#include "sqlite/sqlite_row_reader.h"
#include "sqlite/sqlite_statement.h"
#include "store/app_database.h"

#include <algorithm>
#include <limits>

namespace {

const QString kStudents = QStringLiteral("dorvel_eleve");
const QString kEnrolments = QStringLiteral("dorvel_eleve_salle_annee");

// IS rather than = lets a NULL in the store match an empty field of the list. The parameters are
// the rowid, then the values in the order of StudentImportRules::columns().
QString sameStudentQuery()
{
    QStringList tests{QStringLiteral("rowid = ?")};
    for (const QString& column : StudentImportRules::columns())
        tests.append(column + QStringLiteral(" IS ?"));
    return QStringLiteral("SELECT uuid FROM dorvel_eleve WHERE ") + tests.join(QStringLiteral(" AND "));
}

// Only the room is compared with IS, because it alone may be absent from the target: no room then
// matches a stored NULL.
const QString kSameEnrolment = QStringLiteral(
    "SELECT uuid FROM dorvel_eleve_salle_annee WHERE rowid = ? AND eleve_uuid = ? AND annee_scolaire_uuid = ? "
    "AND ecole_uuid = ? AND classe_uuid = ? AND salle_uuid IS ?");

// A value of the store as the rows of a query read it: null as empty, numbers as their text.
QString asText(const PackedRows::Value& value)
{
    switch (value.type) {
    case PackedRows::Type::text:
        return QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
    case PackedRows::Type::integer:
        return QString::number(value.integer);
    case PackedRows::Type::real:
        return QVariant(value.real).toString();
    case PackedRows::Type::null:
        break;
    }
    return {};
}

QString fullName(const SqlRow& values)
{
    return values.textOr(QStringLiteral("nom")) + u' ' + values.textOr(QStringLiteral("postnom")) + u' '
        + values.textOr(QStringLiteral("prenom"));
}

// These columns are named in the insert whatever they hold; the others only when they have a
// value.
bool isMandatory(const QString& column)
{
    return column == QLatin1String("nom") || column == QLatin1String("postnom") || column == QLatin1String("prenom")
        || column == QLatin1String("sexe");
}

} // namespace

StudentImport::StudentImport(Target target, QString registeredAt, QDate today)
    : m_target(std::move(target)), m_registeredAt(std::move(registeredAt)), m_today(today)
{
    // From here on an empty room and no room are one case, so the duplicate test and the insert
    // need to check only whether the optional is set.
    if (m_target.salleUuid && m_target.salleUuid->isEmpty())
        m_target.salleUuid.reset();
}

// SQLite counts here the rows inserted, updated or deleted through this connection since it was
// opened; writes made through another connection do not move it.
qint64 StudentImport::totalChanges(SqliteDatabase& db)
{
    return db.query(QStringLiteral("SELECT total_changes() AS n")).first().integer(QStringLiteral("n")).value_or(0);
}

void StudentImport::refresh()
{
    m_studentRowsByName.clear();
    // Enrolments are only dropped here; isEnrolled reads them again if a row of the list matches a
    // stored student.
    m_enrolmentRowsByStudent.reset();
    // Other writes may have used these numbers, so the next takeId asks for a new run of them.
    m_freeIds.clear();
    // A piece at a time: the students already stored are never all held as rows.
    SqliteRowReader reader(*m_db, QStringLiteral("SELECT rowid, nom, postnom, prenom FROM dorvel_eleve ORDER BY rowid"),
                           {});
    while (!reader.atEnd()) {
        const PackedRows students = reader.next(4096);
        for (qsizetype r = 0; r < students.rowCount(); ++r) {
            // The cursor hands out the cells in the order of the SELECT: rowid first, then the
            // three names.
            PackedRows::Cursor cursor = students.row(r);
            const qint64 rowId = cursor.next().integer;
            const QString nom = asText(cursor.next());
            const QString postnom = asText(cursor.next());
            const QString prenom = asText(cursor.next());
            m_studentRowsByName.emplace(nameKey(nom, postnom, prenom), rowId);
        }
    }
}

std::size_t StudentImport::nameKey(const QString& nom, const QString& postnom, const QString& prenom)
{
    // Only narrows the candidates: a collision costs one more SQL test, never a wrong answer.
    // Hashed name by name: joining them would copy a long name, with room to grow, twice a row.
    return qHashMulti(0, nom, postnom, prenom);
}

std::size_t StudentImport::nameKey(const SqlRow& values)
{
    return nameKey(values.value(QStringLiteral("nom")).toString(), values.value(QStringLiteral("postnom")).toString(),
                   values.value(QStringLiteral("prenom")).toString());
}

void StudentImport::run(SqliteDatabase& db, const QList<StudentImportRules::Row>& rows, ImportElevesResult& result)
{
    m_db = &db;
    // An empty m_changesSeen differs from any count, so the first run, and one following a failed
    // run, read the students again.
    if (m_changesSeen != totalChanges(db))
        refresh();
    // The picture is only trusted again if this run completes.
    m_changesSeen.reset();
    // The destructor also runs when a row throws, so no statement prepared on this connection is
    // kept past the run.
    struct DropStatements {
        StudentImport& import;
        ~DropStatements()
        {
            import.m_studentInserts.clear();
            import.m_enrolmentInsert.reset();
        }
    } dropStatements{*this};
    for (const StudentImportRules::Row& row : rows) {
        const std::optional<StudentImportRules::Values> values = StudentImportRules::read(row, m_today);
        // A row that read() refused counts as missing, and its empty values are not touched.
        switch (values ? importStudent(values->columns) : Outcome::missing) {
        case Outcome::inserted:
            ++result.inseres;
            // The student is stored all the same, without a birth date; the list gives the name
            // and the text as it was written.
            if (values->unreadableBirthDate)
                result.datesNonReconnues.append({fullName(values->columns), *values->unreadableBirthDate});
            break;
        case Outcome::duplicate:
            ++result.doublons;
            break;
        case Outcome::missing:
            ++result.manquants;
            break;
        }
    }
    // Reached only when no row threw. The count includes this run's own writes, which the maps
    // already hold, so the next batch can go on without a refresh.
    m_changesSeen = totalChanges(db);
}

// A known student with a new enrolment counts as inserted, just like a new student.
StudentImport::Outcome StudentImport::importStudent(const SqlRow& values)
{
    if (const auto existing = findStudent(values)) {
        if (isEnrolled(*existing))
            return Outcome::duplicate;
        m_db->transaction([&] { enrol(*existing); });
        return Outcome::inserted;
    }
    // Both inserts share one transaction, so a failing enrolment does not leave a student without
    // one.
    m_db->transaction([&] { enrol(insertStudent(values)); });
    return Outcome::inserted;
}

// All imported columns must agree, not just the names: a row that adds a phone number to a student
// stored without one finds no match and becomes a new student.
std::optional<QString> StudentImport::findStudent(const SqlRow& values)
{
    const auto [first, last] = m_studentRowsByName.equal_range(nameKey(values));
    if (first == last)
        return std::nullopt;
    // Oldest first, as the rows were read.
    QList<qint64> candidates;
    for (auto it = first; it != last; ++it)
        candidates.append(it->second);
    // The multimap gives equal keys in no set order; sorting makes the lowest rowid win when
    // several stored students match.
    std::sort(candidates.begin(), candidates.end());
    static const QString query = sameStudentQuery();
    for (const qint64 rowId : candidates) {
        QVariantList args{rowId};
        // read() filled the values in the order of columns(), which is the order of the
        // placeholders after the rowid.
        for (const auto& [column, value] : values)
            args.append(value);
        const SqlRows found = m_db->query(query, args);
        if (!found.isEmpty())
            return found.first().textOr(QStringLiteral("uuid"));
    }
    return std::nullopt;
}

void StudentImport::loadEnrolments()
{
    // The map is set even if the table turns out empty, so it is not loaded again for the next
    // student.
    m_enrolmentRowsByStudent.emplace();
    const SqlRows enrolments = m_db->query(
        QStringLiteral("SELECT rowid AS row_id, eleve_uuid FROM dorvel_eleve_salle_annee WHERE eleve_uuid IS NOT NULL "
                       "ORDER BY rowid"));
    for (const SqlRow& enrolment : enrolments)
        (*m_enrolmentRowsByStudent)[enrolment.textOr(QStringLiteral("eleve_uuid"))].append(
            enrolment.integer(QStringLiteral("row_id")).value_or(0));
}

// The same student in another year, class, school or room is not enrolled for this target, and
// gets a further enrolment.
bool StudentImport::isEnrolled(const QString& studentUuid)
{
    if (!m_enrolmentRowsByStudent)
        loadEnrolments();
    const QVariant room = m_target.salleUuid ? QVariant(*m_target.salleUuid) : QVariant();
    // A student without enrolments yields an empty list, hence false without a query.
    for (const qint64 rowId : m_enrolmentRowsByStudent->value(studentUuid)) {
        const SqlRows found = m_db->query(kSameEnrolment, {rowId, studentUuid, m_target.anneeScolaireUuid,
                                                          m_target.ecoleUuid, m_target.classeUuid, room});
        if (!found.isEmpty())
            return true;
    }
    return false;
}

qint64 StudentImport::takeId(const QString& table)
{
    // Nothing else writes meanwhile: the ids of a free run are given in turn, and the next run
    // is looked for once this one is spent.
    auto it = m_freeIds.find(table);
    // Both ends of a run are included: from 5 to 7 it gives 5, 6 and 7, then first is 8, past
    // last, and a new run is fetched.
    if (it == m_freeIds.end() || it->first > it->last)
        it = m_freeIds.insert(table, AppDatabase::nextIds(*m_db, table));
    return it->first++;
}

QString StudentImport::insertSql(const QString& table, const QStringList& columns)
{
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names.append(SqliteDatabase::quoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO ") + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

// The columns present in a row select one of a few statements, each prepared once a run.
SqliteStatement& StudentImport::studentInsert(quint32 present)
{
    // Bit i of present stands for column i of columns(). A row with only the three names and the
    // sex gives binary 1111, or 15, and its statement leaves the other thirteen columns to their
    // defaults.
    auto it = m_studentInserts.constFind(present);
    if (it != m_studentInserts.constEnd())
        return **it;
    QStringList columns{QStringLiteral("uuid"), QStringLiteral("id"), QStringLiteral("sync")};
    const QStringList& all = StudentImportRules::columns();
    for (int i = 0; i < all.size(); ++i)
        if (present & (1u << i))
            columns.append(all.at(i));
    columns.append(QStringLiteral("date_enregistrement"));
    auto statement = std::make_shared<SqliteStatement>(*m_db, insertSql(kStudents, columns));
    // The hash holds pointers, so the returned reference stays good when a later insertion makes
    // the hash grow.
    return *m_studentInserts.insert(present, std::move(statement)).value();
}

SqliteStatement& StudentImport::enrolmentInsert()
{
    if (!m_enrolmentInsert) {
        QStringList columns{QStringLiteral("uuid"),        QStringLiteral("id"),
                            QStringLiteral("sync"),        QStringLiteral("eleve_uuid"),
                            QStringLiteral("annee_scolaire_uuid"), QStringLiteral("ecole_uuid"),
                            QStringLiteral("classe_uuid")};
        // The eighth parameter exists only with a room; enrol() binds it under the same condition.
        if (m_target.salleUuid)
            columns.append(QStringLiteral("salle_uuid"));
        m_enrolmentInsert = std::make_unique<SqliteStatement>(*m_db, insertSql(kEnrolments, columns));
    }
    return *m_enrolmentInsert;
}

void StudentImport::bind(SqliteStatement& statement, int index, const QVariant& value)
{
    // Null is tested first, as a null value has no type to choose by. What is neither text nor
    // double is bound as a 64-bit integer.
    if (value.isNull())
        statement.bindNull(index);
    else if (value.metaType().id() == QMetaType::QString)
        statement.bindText(index, *static_cast<const QString*>(value.constData()));
    else if (value.metaType().id() == QMetaType::Double)
        statement.bindReal(index, value.toDouble());
    else
        statement.bindInteger(index, value.toLongLong());
}

QString StudentImport::insertStudent(const SqlRow& values)
{
    const QString uuid = AppDatabase::newUuid();
    quint32 present = 0;
    int index = 0;
    for (const auto& [column, value] : values) {
        // The bit is the position in values, which has to be the position in columns() for
        // studentInsert to name the right column.
        if (isMandatory(column) || !value.isNull())
            present |= 1u << index;
        ++index;
    }
    SqliteStatement& insert = studentInsert(present);
    int parameter = 1;
    insert.bindText(parameter++, uuid);
    insert.bindInteger(parameter++, takeId(kStudents));
    insert.bindInteger(parameter++, 0);
    index = 0;
    for (const auto& [column, value] : values)
        if (present & (1u << index++))
            bind(insert, parameter++, value);
    insert.bindText(parameter, m_registeredAt);
    insert.run();
    // Must come before the enrolment insert, which changes the last rowid. With this entry, a
    // later row of the list repeating the student is found as a duplicate.
    m_studentRowsByName.emplace(nameKey(values), m_db->lastInsertRowId());
    return uuid;
}

void StudentImport::enrol(const QString& studentUuid)
{
    SqliteStatement& insert = enrolmentInsert();
    insert.bindText(1, AppDatabase::newUuid());
    insert.bindInteger(2, takeId(kEnrolments));
    insert.bindInteger(3, 0);
    insert.bindText(4, studentUuid);
    insert.bindText(5, m_target.anneeScolaireUuid);
    insert.bindText(6, m_target.ecoleUuid);
    insert.bindText(7, m_target.classeUuid);
    if (m_target.salleUuid)
        insert.bindText(8, *m_target.salleUuid);
    insert.run();
    // If the map is not loaded yet there is nothing to update: loadEnrolments will read this row
    // from the table.
    if (m_enrolmentRowsByStudent)
        (*m_enrolmentRowsByStudent)[studentUuid].append(m_db->lastInsertRowId());
}
