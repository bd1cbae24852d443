/*
 * Describes the local SQLite tables and indexes as data and turns them into CREATE statements. The
 * table list is built once, on first use, from shared column heads joined to each table's own
 * columns; the index list is then derived from it. Three further tables live outside that list,
 * each behind its own function, and are reached by name through table(). Callers that walk
 * tables() therefore do not meet them. Returned references point to static objects and stay valid
 * while the program runs.
 */
#include "store/schema_definition.h"

#include <stdexcept>

namespace {

using Column = SchemaDefinition::Column;
using Table = SchemaDefinition::Table;

// These strings are set up with the program's other globals, in no fixed order between source
// files. The first call of tables() must come after that, not from another global's initialiser,
// or columns could be built with empty types.
const QString kText = QStringLiteral("TEXT");
const QString kInt = QStringLiteral("INT");
const QString kReal = QStringLiteral("REAL");
const QString kBlob = QStringLiteral("BLOB");
// SQLite has no date type: DATE gives the column numeric affinity. A text such as 2024-01-05 is
// stored as text, but a bare 2024 would become an integer.
const QString kDate = QStringLiteral("DATE");
// The length is not enforced by SQLite, which treats VARCHAR(36) as text. No foreign key is
// declared either, so the database does not check that the row referred to exists.
const QString kRef = QStringLiteral("VARCHAR(36)");

// uuid VARCHAR(36) PRIMARY KEY, id INT, sync INT DEFAULT 0
QList<Column> commonHead()
{
    return {{"uuid", "VARCHAR(36) PRIMARY KEY"}, {"id", kInt}, {"sync", "INT DEFAULT 0"}};
}

// Differs from commonHead() only in the declared type of uuid; both declarations give the column
// text affinity.
QList<Column> textHead()
{
    return {{"uuid", "TEXT PRIMARY KEY"}, {"id", kInt}, {"sync", "INT DEFAULT 0"}};
}

// Here sync has no default, so an insert that leaves it out stores NULL instead of 0.
// tablesWithoutStampDefault() finds the tables built on this head.
QList<Column> statisticsHead()
{
    return {{"uuid", "TEXT PRIMARY KEY"}, {"id", kInt}, {"sync", kInt}};
}

// The key is id here, and uuid is an ordinary column that may be NULL or repeated. SQLite makes a
// key an alias of the rowid only when it is declared INTEGER, so this INT key has a unique index
// of its own.
QList<Column> geographicHead()
{
    return {{"uuid", kText}, {"id", "INT PRIMARY KEY"}, {"sync", "INT DEFAULT 0"}};
}

// The head is taken by value, so appending to it changes only this table's list. The head's
// columns come first, then the table's own, and the CREATE statement keeps that order.
Table make(const char* name, QList<Column> head, QList<Column> rest)
{
    head.append(rest);
    return Table{QString::fromLatin1(name), head};
}

QList<Table> buildTables()
{
    // A table's columns are its head and then its list: dorvel_droit gets uuid, id, sync, nom.
    // dorvel_pays has an empty head, and thus neither uuid nor sync. The statements use IF NOT
    // EXISTS, so a column added here reaches new databases but is not added to a table that
    // already exists.
    return {
        make("dorvel_utilisateur", commonHead(),
             {{"nom", kText}, {"adresse", kText}, {"email", kText}, {"telephone", kText}, {"mot_de_passe", kText},
              {"photo", kBlob}, {"code_validation", kText}, {"type_utilisateur", "INT DEFAULT 0"},
              {"date_enregistrement", kDate}}),
        make("dorvel_photo_utilisateur", textHead(), {{"chemin_photo", kText}, {"utilisateur_uuid", kText}}),
        make("dorvel_droit", commonHead(), {{"nom", kText}}),
        make("dorvel_ecole", commonHead(),
             {{"nom", kText}, {"sigle", kText}, {"devise", kText}, {"adresse", kText}, {"telephone", kText},
              {"date_creation", kDate}, {"pays_id", kInt}, {"province_id", kInt}, {"territoire_ville_id", kInt},
              {"secteur_chefferie_commune_id", kInt}, {"groupement_quartier_id", kInt}}),
        make("dorvel_section", commonHead(), {{"nom", kText}}),
        make("dorvel_affectation", commonHead(),
             {{"utilisateur_uuid", kRef}, {"ecole_uuid", kRef}, {"droit_uuid", kRef}, {"raison_affection", kText},
              {"date_affectation", kDate}, {"date_revocation", kDate}, {"code", kText}}),
        make("dorvel_classe", commonHead(), {{"section_uuid", kRef}, {"nom", kText}}),
        make("dorvel_section_ecole", commonHead(), {{"ecole_uuid", kRef}, {"section_uuid", kRef}}),
        make("dorvel_salle", commonHead(), {{"ecole_uuid", kRef}, {"classe_uuid", kRef}, {"num_salle", kText}}),
        make("dorvel_photo_ecole", textHead(), {{"chemin_photo", kText}, {"ecole_uuid", kText}}),
        make("dorvel_cours", commonHead(), {{"nom", kText}}),
        make("dorvel_annee_scolaire", commonHead(), {{"ecole_uuid", kRef}, {"annee", kText}}),
        make("dorvel_cours_classe", commonHead(),
             {{"cours_uuid", kRef}, {"classe_uuid", kRef}, {"annee_scolaire_uuid", kRef}, {"coefficient", kReal},
              {"salle_uuid", kText}, {"nom_professeur", kText}, {"nombre_heure_semaine", kInt},
              {"nombre_heure_total", kInt}}),
        make("dorvel_cours_salle_annee", commonHead(),
             {{"cours_classe_uuid", kRef}, {"salle_uuid", kText}, {"nom_professeur", kText},
              {"nombre_heure_semaine", kInt}, {"nombre_heure_total", kInt}}),
        make("dorvel_eleve", commonHead(),
             {{"nom", kText}, {"postnom", kText}, {"prenom", kText}, {"sexe", kText}, {"date_naissance", kDate},
              {"lieux_naissance", kText}, {"photo", kBlob}, {"nom_pere", kText}, {"nom_mere", kText},
              {"nom_tuteur", kText}, {"adresse", kText}, {"telephone_1", kText}, {"telephone_2", kText},
              {"email_tuteur", kText}, {"matricule_epst", kText}, {"province_origine_id", kInt},
              {"territoire_origine_id", kInt}, {"date_inscription", kDate}, {"date_enregistrement", kDate}}),
        make("dorvel_photo_eleve", textHead(), {{"eleve_uuid", kText}}),
        make("dorvel_eleve_salle_annee", commonHead(),
             {{"eleve_uuid", kRef}, {"annee_scolaire_uuid", kRef}, {"ecole_uuid", kRef}, {"classe_uuid", kRef},
              {"salle_uuid", kRef}}),
        make("dorvel_lecon", commonHead(),
             {{"cours_uuid", kRef}, {"ecole_uuid", kRef}, {"classe_uuid", kRef}, {"salle_uuid", kRef},
              {"annee_scolaire_uuid", kRef}, {"periode_uuid", kText}, {"titre", kText}, {"resume", kText},
              {"contennu", kText}, {"date_lecon", kDate}, {"date_enregistrement", kDate}, {"path_media_1", kText},
              {"path_media_2", kText}, {"path_media_3", kText}, {"path_media_4", kText}, {"path_media_5", kText}}),
        make("dorvel_periode", commonHead(), {{"nom", kText}}),
        make("dorvel_type_evaluation", commonHead(), {{"ecole_uuid", kRef}, {"nom", kText}}),
        make("dorvel_evaluation", commonHead(),
             {{"type_evaluation_uuid", kRef}, {"cours_uuid", kRef}, {"annee_scolaire_uuid", kRef},
              {"periode_uuid", kRef}, {"date_evaluation", kDate}, {"maximum", kReal}, {"matiere", kText}}),
        make("dorvel_cote", commonHead(), {{"evaluation_uuid", kRef}, {"cotes", kText}}),
        make("dorvel_personnel", commonHead(),
             {{"ecole_uuid", kRef}, {"nom", kText}, {"postnom", kText}, {"prenom", kText}, {"sexe", kText},
              {"date_naissance", kDate}, {"lieux_naissance", kText}, {"photo", kBlob}, {"adresse", kText},
              {"telephone_1", kText}, {"telephone_2", kText}, {"email", kText}, {"province_origine_id", kInt},
              {"territoire_origine_id", kInt}, {"date_enregistrement", kDate}}),
        make("dorvel_fonction", commonHead(), {{"ecole_uuid", kRef}, {"nom", kText}}),
        make("dorvel_frais", commonHead(), {{"ecole_uuid", kRef}, {"nom", kText}}),
        make("dorvel_cout_frais", textHead(),
             {{"annee_scolaire_uuid", kText}, {"frais_uuid", kText}, {"section_uuid", kText}, {"classe_uuid", kText},
              {"cout", kInt}, {"sigle_monnaie", kText}}),
        make("dorvel_personnel_fonction", commonHead(),
             {{"personnel_uuid", kRef}, {"fonction_uuid", kRef}, {"annee_scolaire_uuid", kRef}, {"salaire", kReal},
              {"date_modification", kDate}}),
        make("dorvel_paiement", commonHead(),
             {{"eleve_uuid", kRef}, {"frais_uuid", kRef}, {"annee_scolaire_uuid", kRef}, {"montant", kReal},
              {"date_paiement", kDate}, {"observation", kText}}),
        make("dorvel_raison_reduction", commonHead(), {{"ecole_uuid", kRef}, {"nom", kText}}),
        make("dorvel_reduction", commonHead(),
             {{"eleve_uuid", kRef}, {"frais_uuid", kRef}, {"annee_scolaire_uuid", kRef},
              {"raison_reduction_uuid", kRef}, {"montant", kReal}, {"detail", kText}}),
        make("dorvel_province", geographicHead(), {{"nom", kText}}),
        make("dorvel_territoire_ville", geographicHead(), {{"nom", kText}, {"province_id", kInt}, {"type", kText}}),
        make("dorvel_secteur_chafferie_commune", geographicHead(),
             {{"nom", kText}, {"territoire_ville_id", kInt}, {"type", kText}}),
        make("dorvel_pays", {}, {{"id", "INT PRIMARY KEY"}, {"nom", kText}}),
        make("dorvel_message", textHead(),
             {{"objet", kText}, {"message", kText}, {"date_message", kDate}, {"niveau_uuid", kText},
              {"annee_scolaire_uuid", kText}, {"point_retrancher", "INT DEFAULT 0"}}),
        make("info_ecole", statisticsHead(),
             {{"province", kText}, {"province_educationnelle", kText}, {"sous_province_educ", kText},
              {"type_ecole", kText}, {"id_dinacope", kText}, {"arrete", kText}, {"nom_etablissement", kText},
              {"adresse_etablissement", kText}, {"nom_chef_etab", kText}, {"numero_promoteur", kText},
              {"telephone", kText}, {"niveau_option", kText}, {"utilisateur_uuid", kText}, {"latitude", kReal},
              {"longitude", kReal}, {"altitude", kReal}, {"precision", kReal}, {"photo_1", kBlob},
              {"photo_2", kBlob}, {"photo_3", kBlob}}),
        make("statistiques_ecole", statisticsHead(),
             {{"info_ecole_uuid", kText}, {"annee_scoalire", kText}, {"trimestre", kText}, {"niveau_option", kText},
              {"nbre_eleve", kInt}, {"nbre_eleve_garcon", kInt}, {"nbre_eleve_fille", kInt},
              {"nbre_eleve_par_classe", kText}, {"nbre_salle", kText}, {"etape_saisie", "INT DEFAULT 0"},
              {"terminee", "INT DEFAULT 1"}}),
        make("statistiques_ecole_personnel", statisticsHead(),
             {{"info_ecole_uuid", kText}, {"annee_scoalire", kText}, {"trimestre", kText}, {"nbre_enseignant", kInt},
              {"nbre_enseignant_homme", kInt}, {"nbre_enseignant_femme", kInt}, {"nbre_administratif", kInt},
              {"nbre_administratif_h", kInt}, {"nbre_administratif_f", kInt}, {"nbre_ouvrier", kInt},
              {"nbre_ouvrier_h", kInt}, {"nbre_ouvrier_f", kInt}, {"etape_saisie", "INT DEFAULT 0"},
              {"terminee", "INT DEFAULT 1"}}),
    };
}

// The statistics rows' highest stamp is only ever asked sheet by sheet.
QStringList stampExpressions(const Table& table)
{
    // With the sheet's uuid leading the index, the entries of one sheet lie together in order of
    // ABS(sync), so its highest stamp is found at the end of that range without reading the
    // sheet's other rows.
    if (table.name == QLatin1String("statistiques_ecole") || table.name == QLatin1String("statistiques_ecole_personnel"))
        return {QStringLiteral("info_ecole_uuid"), QStringLiteral("ABS(sync)")};
    return {QStringLiteral("ABS(sync)")};
}

// Works from tables(), which must not in turn call indexes(): each list is a function static, and
// asking for one while it is still being built is undefined.
QList<SchemaDefinition::Index> buildIndexes()
{
    QList<SchemaDefinition::Index> all;
    for (const Table& table : SchemaDefinition::tables()) {
        const QStringList columns = table.columnNames();
        // Both columns are needed, since an index on a missing column would make its CREATE
        // statement fail. dorvel_pays, which has no sync, gets no index here.
        if (!columns.contains(QStringLiteral("id")) || !columns.contains(QStringLiteral("sync")))
            continue;
        const QStringList stamp = stampExpressions(table);
        // SQLite uses an index on an expression only for a query that writes the same expression:
        // a search on ABS(id) can use this one, a search on plain id cannot.
        all.append({QStringLiteral("idx_") + table.name + QStringLiteral("_abs_id"), table.name, {QStringLiteral("ABS(id)")}});
        // dorvel_droit gives idx_dorvel_droit_abs_sync, while statistiques_ecole, with its two
        // expressions, gives idx_statistiques_ecole_fiche_abs_sync.
        all.append({QStringLiteral("idx_") + table.name + (stamp.size() > 1 ? QStringLiteral("_fiche") : QString())
                        + QStringLiteral("_abs_sync"),
                    table.name, stamp});
    }
    return all;
}

} // namespace

// Gives for instance CREATE INDEX IF NOT EXISTS idx_dorvel_droit_abs_sync ON dorvel_droit
// (ABS(sync)). The check goes by name alone: if the expressions change under the same name, a
// database that has the index keeps the old one.
QString SchemaDefinition::Index::createStatement() const
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + name + QStringLiteral(" ON ") + table + QStringLiteral(" (")
        + expressions.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Names are written without quotes, so a table or column name must be a plain identifier that
// SQLite does not reserve. dorvel_droit gives CREATE TABLE IF NOT EXISTS dorvel_droit (uuid
// VARCHAR(36) PRIMARY KEY, id INT, sync INT DEFAULT 0, nom TEXT).
QString SchemaDefinition::Table::createStatement() const
{
    QStringList definitions;
    for (const Column& column : columns)
        definitions.append(column.name + QLatin1Char(' ') + column.declaration);
    // SQL wants table constraints after the last column, so this is appended once the loop is
    // done.
    if (!constraint.isEmpty())
        definitions.append(constraint);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name + QStringLiteral(" (")
        + definitions.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList SchemaDefinition::Table::columnNames() const
{
    QStringList names;
    for (const Column& column : columns)
        names.append(column.name);
    return names;
}

const QList<SchemaDefinition::Table>& SchemaDefinition::tables()
{
    static const QList<Table> all = buildTables();
    return all;
}

const QList<SchemaDefinition::Index>& SchemaDefinition::indexes()
{
    static const QList<Index> all = buildIndexes();
    return all;
}

// The name must match exactly, case included. An unknown name throws instead of giving an empty
// table, so a misspelling shows at once.
const SchemaDefinition::Table& SchemaDefinition::table(const QString& name)
{
    for (const Table& t : tables())
        if (t.name == name)
            return t;
    // The three tables below are not in tables(), so the loop above cannot find them and each
    // needs its own test. A further table kept outside the list must be added here to be found by
    // name.
    if (name == mediaLecon().name)
        return mediaLecon();
    if (name == curseurSync().name)
        return curseurSync();
    if (name == versionRecue().name)
        return versionRecue();
    throw std::invalid_argument("unknown table: " + name.toStdString());
}

QString SchemaDefinition::createStatement(const QString& name)
{
    return table(name).createStatement();
}

// Looks for the word DEFAULT in the declaration of sync: "INT DEFAULT 0" is passed over, plain
// "INT" is taken. With the present tables that gives info_ecole, statistiques_ecole and
// statistiques_ecole_personnel. A table without a sync column is not named.
QSet<QString> SchemaDefinition::tablesWithoutStampDefault()
{
    QSet<QString> names;
    for (const Table& t : tables())
        for (const Column& column : t.columns)
            if (column.name == QLatin1String("sync")
                && !column.declaration.contains(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
                names.insert(t.name);
    return names;
}

// Has id and sync like the listed tables, but buildIndexes() walks only tables(), so no index is
// derived for it.
const SchemaDefinition::Table& SchemaDefinition::mediaLecon()
{
    static const Table media = make("media_lecon", textHead(),
                                    {{"lecon_uuid", kText}, {"range_media", kInt}, {"path_media", kText}});
    return media;
}

// One row for each portee, as it is the key. NOT NULL with a default of 0 means a row inserted
// with its portee alone starts at 0, and a comparison on sync never meets NULL.
const SchemaDefinition::Table& SchemaDefinition::curseurSync()
{
    static const Table cursors = make("curseur_sync", {}, {{"portee", "TEXT PRIMARY KEY"}, {"sync", "INT NOT NULL DEFAULT 0"}});
    return cursors;
}

const SchemaDefinition::Table& SchemaDefinition::versionRecue()
{
    // A value declared BLOB keeps the type it was written with, so that it compares with the
    // column it came from exactly.
    static const Table versions = [] {
        // The head is empty because no single column identifies a row: the same uuid returns for
        // each colonne, and a uuid column declared as the key would refuse the second one.
        Table table = make("version_recue", {},
                           {{"nom_table", kText}, {"uuid", kText}, {"colonne", kText}, {"valeur", kBlob}});
        // A key over several columns can only be declared for the table as a whole. It allows one
        // valeur for each table, row and column, so a plain insert for a triple already present
        // fails.
        table.constraint = QStringLiteral("PRIMARY KEY (nom_table, uuid, colonne)");
        return table;
    }();
    return versions;
}
