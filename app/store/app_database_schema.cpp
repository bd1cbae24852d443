// Schema creation and the conversions of older layouts, run at every open.
#include "store/app_database.h"

#include "received/absolute_value.h"
#include "sqlite/sqlite_error.h"
#include "store/schema_definition.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// 4-2-2-2-6 random bytes in lower-case hexadecimal, made by SQLite itself.
const QString kRandomIdentifier = QStringLiteral(
    "lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-' || lower(hex(randomblob(2))) || '-' || "
    "lower(hex(randomblob(2))) || '-' || lower(hex(randomblob(6)))");

bool hasColumn(SqliteDatabase& db, const QString& table, const QString& column)
{
    return db.columnsOf(table).contains(column);
}

void ensureColumnNow(SqliteDatabase& db, const QString& table, const QString& column, const QString& declaration)
{
    if (hasColumn(db, table, column))
        return;
    db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ')
               + declaration);
}

void convertOneTableStatistics(SqliteDatabase& db)
{
    db.execute(QStringLiteral("ALTER TABLE statistiques_ecole RENAME TO statistiques_ecole_legacy"));
    for (const char* table : {"info_ecole", "statistiques_ecole", "statistiques_ecole_personnel"})
        db.execute(SchemaDefinition::createStatement(QString::fromLatin1(table)));
    db.execute(QStringLiteral(
        "INSERT INTO info_ecole (uuid, id, sync, province, province_educationnelle, sous_province_educ, type_ecole, "
        "id_dinacope, nom_etablissement, adresse_etablissement, nom_chef_etab, numero_promoteur, telephone, "
        "niveau_option, utilisateur_uuid) "
        "SELECT uuid, id, 0, province, province_educationnelle, sous_province_educ, type_ecole, id_dinacope_arrete, "
        "nom_etablissement, adresse_etablissement, nom_chef_etab, numero_promoteur, telephone, "
        "'Enseignement primaire', utilisateur_uuid FROM statistiques_ecole_legacy"));
    db.execute(QStringLiteral(
        "INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, niveau_option, nbre_eleve, "
        "nbre_eleve_garcon, nbre_eleve_fille) "
        "SELECT uuid, id, 0, uuid, 'Enseignement primaire', COALESCE(nbre_eleve_garcon, 0) + "
        "COALESCE(nbre_eleve_fille, 0), nbre_eleve_garcon, nbre_eleve_fille FROM statistiques_ecole_legacy"));
    db.execute(QStringLiteral(
        "INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid, nbre_enseignant, "
        "nbre_enseignant_homme, nbre_enseignant_femme, nbre_administratif, nbre_administratif_h, "
        "nbre_administratif_f, nbre_ouvrier, nbre_ouvrier_h, nbre_ouvrier_f) "
        "SELECT ") + kRandomIdentifier + QStringLiteral(
        ", id, 0, uuid, COALESCE(nbre_enseignant_homme, 0) + COALESCE(nbre_enseignant_femme, 0), "
        "nbre_enseignant_homme, nbre_enseignant_femme, "
        "COALESCE(nbre_administratif_h, 0) + COALESCE(nbre_administratif_f, 0), nbre_administratif_h, "
        "nbre_administratif_f, COALESCE(nbre_ouvrier_h, 0) + COALESCE(nbre_ouvrier_f, 0), nbre_ouvrier_h, "
        "nbre_ouvrier_f FROM statistiques_ecole_legacy"));
    db.execute(QStringLiteral("DROP TABLE statistiques_ecole_legacy"));
}

void movePersonnelCounts(SqliteDatabase& db)
{
    db.execute(SchemaDefinition::createStatement(QStringLiteral("statistiques_ecole_personnel")));
    db.execute(QStringLiteral(
        "INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, "
        "nbre_enseignant, nbre_enseignant_homme, nbre_enseignant_femme, nbre_administratif, nbre_administratif_h, "
        "nbre_administratif_f, nbre_ouvrier, nbre_ouvrier_h, nbre_ouvrier_f, etape_saisie, terminee) "
        "SELECT ") + kRandomIdentifier + QStringLiteral(
        ", id, sync, info_ecole_uuid, annee_scoalire, trimestre, nbre_enseignant, nbre_enseignant_homme, "
        "nbre_enseignant_femme, nbre_administratif, nbre_administratif_h, nbre_administratif_f, nbre_ouvrier, "
        "nbre_ouvrier_h, nbre_ouvrier_f, etape_saisie, terminee FROM statistiques_ecole"));
    db.execute(QStringLiteral("ALTER TABLE statistiques_ecole RENAME TO statistiques_ecole_old"));
    db.execute(SchemaDefinition::createStatement(QStringLiteral("statistiques_ecole")));
    db.execute(QStringLiteral(
        "INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, niveau_option, "
        "nbre_eleve, nbre_eleve_garcon, nbre_eleve_fille, nbre_eleve_par_classe, nbre_salle, etape_saisie, terminee) "
        "SELECT uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, niveau_option, nbre_eleve, "
        "nbre_eleve_garcon, nbre_eleve_fille, NULL, nbre_salle, MIN(etape_saisie, 2), terminee "
        "FROM statistiques_ecole_old"));
    db.execute(QStringLiteral("DROP TABLE statistiques_ecole_old"));
}

// A step without a column runs the table's creation statement.
struct ColumnStep {
    const char* table;
    const char* column;
    const char* declaration;
};

// Columns and tables that older files lack, in the order they are brought in.
const ColumnStep kColumnSteps[] = {
    {"info_ecole", "latitude", "REAL"},
    {"info_ecole", "longitude", "REAL"},
    {"info_ecole", "altitude", "REAL"},
    {"info_ecole", "precision", "REAL"},
    {"info_ecole", "photo_1", "BLOB"},
    {"info_ecole", "photo_2", "BLOB"},
    {"info_ecole", "photo_3", "BLOB"},
    {"statistiques_ecole", "nbre_eleve_par_classe", "TEXT"},
    {"statistiques_ecole", "etape_saisie", "INT DEFAULT 0"},
    {"statistiques_ecole", "terminee", "INT DEFAULT 1"},
    {"dorvel_utilisateur", "adresse", "TEXT"},
    {"dorvel_utilisateur", "photo", "BLOB"},
    {"dorvel_utilisateur", "code_validation", "TEXT"},
    {"dorvel_utilisateur", "type_utilisateur", "INT DEFAULT 0"},
    {"dorvel_cours_classe", "salle_uuid", "TEXT"},
    {"dorvel_cours_classe", "nom_professeur", "TEXT"},
    {"dorvel_cout_frais", "sigle_monnaie", "TEXT"},
    {"dorvel_cours_classe", "nombre_heure_semaine", "INT"},
    {"dorvel_cours_classe", "nombre_heure_total", "INT"},
    {"dorvel_cours_salle_annee", nullptr, nullptr},
    {"dorvel_lecon", "periode_uuid", "TEXT"},
    {"dorvel_message", nullptr, nullptr},
    {"dorvel_message", "point_retrancher", "INT DEFAULT 0"},
    {"dorvel_ecole", "pays_id", "INT"},
    {"dorvel_ecole", "province_id", "INT"},
    {"dorvel_ecole", "territoire_ville_id", "INT"},
    {"dorvel_ecole", "secteur_chefferie_commune_id", "INT"},
    {"dorvel_ecole", "groupement_quartier_id", "INT"},
    {"dorvel_province", "uuid", "TEXT"},
    {"dorvel_province", "sync", "INT DEFAULT 0"},
    {"dorvel_territoire_ville", "uuid", "TEXT"},
    {"dorvel_territoire_ville", "sync", "INT DEFAULT 0"},
    {"dorvel_secteur_chafferie_commune", "uuid", "TEXT"},
    {"dorvel_secteur_chafferie_commune", "sync", "INT DEFAULT 0"},
    {"dorvel_pays", nullptr, nullptr},
    {"curseur_sync", nullptr, nullptr},
    {"version_recue", nullptr, nullptr},
};

// The creation text SQLite keeps for each table, and the names of the indexes, in one read of
// the file.
struct StoredSchema {
    QHash<QString, QString> tables;
    QSet<QString> indexes;
};

StoredSchema storedSchema(SqliteDatabase& db)
{
    StoredSchema stored;
    const SqlRows rows = db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'index')"));
    for (const SqlRow& row : rows) {
        const QString name = row.value(QStringLiteral("name")).toString();
        if (row.value(QStringLiteral("type")).toString() == QLatin1String("index"))
            stored.indexes.insert(name);
        else
            stored.tables.insert(name, row.value(QStringLiteral("sql")).toString());
    }
    return stored;
}

// The column an indexed expression reads: ABS(sync) reads sync.
QString columnOf(const QString& expression)
{
    const QString abs = QStringLiteral("ABS(");
    return expression.startsWith(abs) ? expression.mid(abs.size(), expression.size() - abs.size() - 1) : expression;
}

// Whether a column indexed by its absolute value holds the one integer that has none.
bool holdsValueWithoutAbsolute(SqliteDatabase& db, const SchemaDefinition::Index& index)
{
    for (const QString& expression : index.expressions) {
        if (!expression.startsWith(QStringLiteral("ABS(")))
            continue;
        const QString column = SqliteDatabase::quoteIdentifier(columnOf(expression));
        if (!db.query(QStringLiteral("SELECT 1 FROM ") + SqliteDatabase::quoteIdentifier(index.table)
                          + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ? LIMIT 1"),
                      {AbsoluteValue::kLacking})
                 .isEmpty())
            return true;
    }
    return false;
}

// Created last, once every column they read is there. A table that still lacks one (a file
// this store never wrote) is left without: an index only spares reading the whole table. So is
// a table holding a number without an absolute value, written before the indexes were made:
// the store opens, that value left as it is.
void createIndexesNow(SqliteDatabase& db)
{
    for (const SchemaDefinition::Index& index : SchemaDefinition::indexes()) {
        const QStringList columns = db.columnsOf(index.table);
        const bool readable = std::all_of(index.expressions.cbegin(), index.expressions.cend(),
                                          [&](const QString& expression) { return columns.contains(columnOf(expression)); });
        if (!readable)
            continue;
        try {
            db.execute(index.createStatement());
        } catch (const SqliteError&) {
            if (!holdsValueWithoutAbsolute(db, index))
                throw;
            qWarning().noquote() << QStringLiteral("Index %1 non créé : la table %2 contient un id ou un sync égal à "
                                                   "-9223372036854775808, sans valeur absolue.")
                                        .arg(index.name, index.table);
        }
    }
}

// What the creation and every compatibility step look for: all tables there, no older
// statistics layout, every added column present, every index there. A table whose stored text
// is the one the store writes has all of its columns; only the others (older files, brought up
// to date by added columns) are asked for theirs.
bool layoutIsCurrent(SqliteDatabase& db)
{
    const StoredSchema schema = storedSchema(db);
    const QHash<QString, QString>& stored = schema.tables;
    QSet<QString> asWritten;
    for (const SchemaDefinition::Table& table : SchemaDefinition::tables()) {
        const auto text = stored.constFind(table.name);
        if (text == stored.constEnd())
            return false;
        if (*text == QString(table.createStatement()).replace(QStringLiteral(" IF NOT EXISTS"), QString()))
            asWritten.insert(table.name);
    }
    const auto columnThere = [&](const QString& table, const QString& column) {
        return asWritten.contains(table) ? SchemaDefinition::table(table).columnNames().contains(column)
                                         : db.columnsOf(table).contains(column);
    };
    const QString statistics = QStringLiteral("statistiques_ecole");
    if (columnThere(statistics, QStringLiteral("nom_etablissement")) || columnThere(statistics, QStringLiteral("nbre_enseignant")))
        return false;
    for (const ColumnStep& step : kColumnSteps) {
        const QString table = QString::fromLatin1(step.table);
        if (!stored.contains(table) || (step.column && !columnThere(table, QString::fromLatin1(step.column))))
            return false;
    }
    for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
        if (!schema.indexes.contains(index.name))
            return false;
    return true;
}

} // namespace

QCoro::Task<bool> AppDatabase::_schemaIsCurrent(SqlExecutor& executor)
{
    co_return co_await executor.run([](SqliteDatabase& db) { return layoutIsCurrent(db); });
}

qint32 AppDatabase::layoutStamp()
{
    // Raised by hand when a conversion changes while the texts stay the same.
    constexpr QByteArrayView revision = "layout 1";
    static const qint32 stamp = [revision] {
        quint32 hash = 2166136261u;  // FNV-1a: the same on every machine and every build
        const auto add = [&hash](QByteArrayView bytes) {
            for (const char byte : bytes) {
                hash ^= quint8(byte);
                hash *= 16777619u;
            }
            hash ^= 0xffu;  // ends each piece, so that "ab"+"c" and "a"+"bc" differ
            hash *= 16777619u;
        };
        add(revision);
        for (const SchemaDefinition::Table& table : SchemaDefinition::tables())
            add(table.createStatement().toUtf8());
        for (const ColumnStep& step : kColumnSteps) {
            add(step.table);
            add(step.column ? step.column : "");
            add(step.declaration ? step.declaration : "");
        }
        for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
            add(index.createStatement().toUtf8());
        // 0 is what every file bears before anything is written there.
        return hash == 0 ? qint32(1) : qint32(hash);
    }();
    return stamp;
}

bool AppDatabase::bearsLayoutStamp(SqliteDatabase& db)
{
    const SqlRows rows = db.query(QStringLiteral("PRAGMA application_id"));
    return !rows.isEmpty() && rows.first().integer(QStringLiteral("application_id")) == layoutStamp();
}

QCoro::Task<void> AppDatabase::_stampLayout(SqlExecutor& executor)
{
    co_await executor.run([](SqliteDatabase& db) {
        try {
            db.execute(QStringLiteral("PRAGMA application_id = %1").arg(layoutStamp()));
        } catch (const SqliteError&) {
            // Only the next start's shortcut is lost: it checks the layout again.
        }
    });
}

QCoro::Task<void> AppDatabase::_createSchema(SqlExecutor& executor)
{
    for (const SchemaDefinition::Table& table : SchemaDefinition::tables())
        co_await executor.execute(table.createStatement());
    co_await executor.execute(SchemaDefinition::curseurSync().createStatement());
    co_await executor.execute(SchemaDefinition::versionRecue().createStatement());
}

QCoro::Task<void> AppDatabase::_ensureColumnExists(SqlExecutor& executor, QString table, QString column,
                                                   QString declaration)
{
    co_await executor.run([table, column, declaration](SqliteDatabase& db) {
        ensureColumnNow(db, table, column, declaration);
    });
}

// Each conversion runs in one transaction: an interrupted one leaves the old layout whole and
// is tried again at the next open.
QCoro::Task<void> AppDatabase::_ensureStatistiquesSchema(SqlExecutor& executor)
{
    co_await executor.run([](SqliteDatabase& db) {
        if (!hasColumn(db, QStringLiteral("statistiques_ecole"), QStringLiteral("nom_etablissement")))
            return;
        db.transaction([&] { convertOneTableStatistics(db); });
    });
}

QCoro::Task<void> AppDatabase::_migratePersonnelStatistiques(SqlExecutor& executor)
{
    co_await executor.run([](SqliteDatabase& db) {
        if (!hasColumn(db, QStringLiteral("statistiques_ecole"), QStringLiteral("nbre_enseignant")))
            return;
        db.transaction([&] { movePersonnelCounts(db); });
    });
}

// Ends with the indexes: they read columns that the steps bring in.
QCoro::Task<void> AppDatabase::_ensureSchemaCompatibility(SqlExecutor& executor)
{
    co_await _ensureStatistiquesSchema(executor);
    co_await _migratePersonnelStatistiques(executor);
    co_await executor.run([](SqliteDatabase& db) {
        for (const ColumnStep& step : kColumnSteps) {
            const QString table = QString::fromLatin1(step.table);
            if (!step.column)
                db.execute(SchemaDefinition::createStatement(table));
            else
                ensureColumnNow(db, table, QString::fromLatin1(step.column), QString::fromLatin1(step.declaration));
        }
        createIndexesNow(db);
    });
}
