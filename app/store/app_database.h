#pragma once

#include "models/eleve_champs.h"
#include "models/evaluation_item.h"
#include "sqlite/sql_connection.h"
#include "store/import_eleves_result.h"
#include "store/import_lignes.h"
#include "store/insert_affectation_result.h"
#include "store/insert_utilisateur_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

// The single owner of the local database. Every operation is asynchronous; rows come back as
// column -> value maps. Operations catch nothing: SQLite, file and JSON errors reach the caller.
class AppDatabase {
public:
    static AppDatabase& instance();

    QCoro::Task<void> initialize();
    QCoro::Task<std::shared_ptr<SqlConnection>> database();
    // Closes the connection and gives the file its dated demonstration name; answers that path.
    QCoro::Task<QString> fermerEtRenommer();
    // Closes the connection once the statements queued before it have run; calls made meanwhile
    // are refused (StateError), and the next operation after it opens the file again.
    QCoro::Task<void> fermer();
    static QString databasesFolder();
    static QString databasePath();
    static QString demoCopyName(const QDateTime& localTime);

    // Marks a local change of a row for the next push (positive sync -> negative, NULL -> 0).
    // A change of a row that may hold what the server sent goes through ReceivedRowEdit, which
    // also keeps what the row received before writing it, so that a pull can merge into it.
    static QCoro::Task<void> _markRowPendingSync(SqlExecutor& executor, QString table, QString uuid);

    // A locally created row: new v4 uuid, next id (nextId), sync 0.
    struct NewRow {
        QString uuid;
        qint64 id = 0;
    };
    static QCoro::Task<NewRow> insertNewRow(SqlExecutor& executor, QString table, SqlRow values);
    // Worker side: the id is read and the row written in the same job, so two inserts never
    // share an id.
    static NewRow insertNewRowNow(SqliteDatabase& db, const QString& table, SqlRow values);
    // The next id of a new row: one that no row of the table holds and that every installation
    // takes (it has an absolute value and a successor). Throws AppError (noFreeIdText) when
    // none is left.
    static qint64 nextId(SqliteDatabase& db, const QString& table);
    // The same, none when no id is left.
    static std::optional<qint64> freeId(SqliteDatabase& db, const QString& table);
    // The SELECT of that next id, as next_id (NULL when none is left). An id without successor
    // or without absolute value (written before the pull refused them) is passed over.
    static QString nextIdQuery(const QString& table);
    // The run of free ids that starts at the next id, for a writer that numbers many rows.
    struct FreeIds {
        qint64 first = 0;
        qint64 last = 0;
    };
    static FreeIds nextIds(SqliteDatabase& db, const QString& table);
    static QString noFreeIdText(const QString& table);
    static QString newUuid();

    // Credential columns never hold a plain value.
    static bool isCredentialColumn(const QString& table, const QString& column);
    static SqlRow protectCredentials(const QString& table, SqlRow row);
    static SqlRow unprotectCredentials(const QString& table, SqlRow row);

    // Schema and its compatibility steps, run at every open unless the file's layout is
    // already the current one (the steps would then change nothing).
    static QCoro::Task<bool> _schemaIsCurrent(SqlExecutor& executor);
    // A fingerprint of the layout the store writes (creation texts and compatibility steps),
    // kept in the file's header once the file has been brought to that layout: a later open of
    // a file that bears it skips the checks. Any change of the layout changes it, and a file
    // bearing another one (or none, as older files) goes through every check again.
    static qint32 layoutStamp();
    static bool bearsLayoutStamp(SqliteDatabase& db);
    static QCoro::Task<void> _stampLayout(SqlExecutor& executor);
    static QCoro::Task<void> _createSchema(SqlExecutor& executor);
    static QCoro::Task<void> _ensureSchemaCompatibility(SqlExecutor& executor);
    static QCoro::Task<void> _ensureStatistiquesSchema(SqlExecutor& executor);
    static QCoro::Task<void> _migratePersonnelStatistiques(SqlExecutor& executor);
    static QCoro::Task<void> _ensureColumnExists(SqlExecutor& executor, QString table, QString column,
                                                 QString declaration);

    // ---- Users, code validation and assignments ----

    struct NouvelUtilisateur {
        QString nom;
        QString adresse;
        QString telephone;
        QString email;
        std::optional<QByteArray> photo;
    };
    // Registers the local user. An installation keeps one local user: a repeated registration
    // updates that row in place and keeps its uuid.
    QCoro::Task<InsertUtilisateurResult> insertUtilisateur(NouvelUtilisateur utilisateur);
    // Store the stamps that the server answers.
    QCoro::Task<void> updateUtilisateurSync(QString uuid, qint64 sync);
    QCoro::Task<void> updatePhotoUtilisateurSync(QString uuid, qint64 sync);
    QCoro::Task<void> updateAffectationSync(QString uuid, qint64 sync);

    // Any user row counts, local or not.
    QCoro::Task<bool> hasUtilisateur();
    // True when the local user has no code, a blank one or one the credential key cannot open;
    // false without a local user.
    QCoro::Task<bool> needsCodeValidation();
    // True when the local user holds a protected code that the credential key cannot open.
    QCoro::Task<bool> hasUnreadableCodeValidation();
    QCoro::Task<std::optional<QString>> getUtilisateurUuid();
    QCoro::Task<std::optional<QString>> getUtilisateurTelephone();
    // The plain code, untrimmed; nothing when it is missing or blank.
    QCoro::Task<std::optional<QString>> getUtilisateurCodeValidation();
    QCoro::Task<void> updateCodeValidation(QString uuid, QString telephone, QString code);

    // The local user's live assignments with their schools, by school name.
    QCoro::Task<SqlRows> getEcolesAvecRole();
    // The live assignments of a school with their users, by role then user name. The child an
    // assignment names (its code) comes with its names and its latest class here, all NULL when
    // the store holds no such pupil.
    QCoro::Task<SqlRows> getUtilisateursByEcole(QString ecoleUuid);
    QCoro::Task<void> approuverAffectation(QString uuid);
    // Leaves the assignment as a tombstone until the server has the refusal.
    QCoro::Task<void> refuserAffectation(QString uuid);

    // A request to join a school found by the server's search.
    struct DemandeAffectation {
        std::optional<QString> eleveUuid;  // the child, for a parent
        std::optional<QString> adresse;
        std::optional<QString> devise;
        std::optional<qint64> id;
        std::optional<QString> nom;
        std::optional<QString> sigle;
        std::optional<qint64> sync;
        QString uuid;
        QString role;  // the role's label
    };
    QCoro::Task<InsertAffectationResult> insertAffectation(DemandeAffectation demande);

    // ---- Schools and reference lookups ----

    QCoro::Task<SqlRows> getProvinces();
    QCoro::Task<SqlRows> getTerritoiresParProvince(qint64 provinceId);
    QCoro::Task<SqlRows> getSecteursByTerritoire(qint64 territoireId);
    QCoro::Task<SqlRows> getSections();
    QCoro::Task<SqlRows> getSectionsByEcole(QString ecoleUuid);
    QCoro::Task<SqlRows> getClassesBySection(QString sectionUuid);
    // An empty list answers an empty list without a statement.
    QCoro::Task<SqlRows> getClassesBySections(QStringList sectionUuids);
    QCoro::Task<SqlRows> getSallesByClasseAndEcole(QString classeUuid, QString ecoleUuid);
    // Newest year first (text order).
    QCoro::Task<SqlRows> getAnneesScolaires();
    QCoro::Task<SqlRows> getAnneesScolairesByEcole(QString ecoleUuid);
    QCoro::Task<SqlRows> getPeriodes();
    QCoro::Task<std::optional<SqlRow>> getEcoleByUuid(QString uuid);

    // Answers the new room's uuid.
    QCoro::Task<QString> insertSalle(QString classeUuid, QString ecoleUuid, QString numSalle);

    struct NouvelleEcole {
        QString nom;
        QString sigle;
        QString adresse;
        QString devise;
        QString telephone;  // not stored when empty
        std::optional<QDateTime> dateCreation;
        std::optional<QByteArray> photo;
        std::optional<qint64> provinceId;
        std::optional<qint64> territoireId;
        std::optional<qint64> secteurId;
        QStringList sectionUuids;
        // Class key ("section uuid|class uuid") with the labels of its rooms, in entry order.
        QList<std::pair<QString, QStringList>> salles;
    };
    // The school, its photo, sections, rooms and the creator's approved assignment, all together
    // or not at all.
    QCoro::Task<void> insertEcoleAvecSectionsEtSalles(NouvelleEcole ecole);

    // ---- Students, enrolment and import ----

    struct FiltresEleves {
        QString anneeScolaireUuid;
        QString classeUuid;
        QString ecoleUuid;
        QString sectionUuid;
        std::optional<QString> salleUuid;  // none: the whole class
    };
    // Students with their enrolment and the points their messages of the year deduct
    // (total_points_retranches).
    QCoro::Task<SqlRows> getElevesByFiltres(FiltresEleves filtres);
    // The same students read a piece at a time, so that a class of many thousands holds neither
    // the connection nor the event loop for long: the worker makes each piece (its column names
    // and rows) into what the caller keeps (preparer), which goes to recevoir on the event loop as
    // soon as it is ready; recevoir answers false to stop reading.
    using PreparerEleves = std::function<std::any(const QStringList& colonnes, const PackedRows& lignes)>;
    using RecevoirEleves = std::function<bool(std::any morceau)>;
    QCoro::Task<void> getElevesByFiltresParMorceaux(FiltresEleves filtres, PreparerEleves preparer,
                                                    RecevoirEleves recevoir);

    struct ClasseAnnee {
        QString anneeScolaireUuid;
        QString classeUuid;
        std::optional<QString> salleUuid;
    };
    QCoro::Task<SqlRows> getElevesByClasseEtAnnee(ClasseAnnee filtres);

    struct NouvelEleve {
        DORVEL_ELEVE_IDENTITE(DORVEL_ELEVE_TEXTE)
        std::optional<QDateTime> dateNaissance;
        std::optional<QDateTime> dateInscription;
        DORVEL_ELEVE_COORDONNEES(DORVEL_ELEVE_TEXTE_FACULTATIF)
        std::optional<qint64> provinceOrigineId;
        std::optional<qint64> territoireOrigineId;
        std::optional<QByteArray> photo;
        QString ecoleUuid;
        QString anneeScolaireUuid;
        QString classeUuid;
        std::optional<QString> salleUuid;
    };
    // The student and the enrolment together; answers the student's uuid.
    QCoro::Task<QString> insertEleve(NouvelEleve eleve);
    // Tells the synchronisation that the student's photo must be sent.
    QCoro::Task<void> _markElevePhotoPending(QString eleveUuid);

    // The fields the user changed: a field left unset is not written and keeps what the store
    // holds by then; one set to none clears the column.
    struct ModificationEleve {
        QString uuid;
        DORVEL_ELEVE_IDENTITE(DORVEL_ELEVE_CHANGEMENT)
        std::optional<std::optional<QString>> dateNaissance;  // as shown, dd/MM/yyyy
        DORVEL_ELEVE_COORDONNEES(DORVEL_ELEVE_CHANGEMENT_FACULTATIF)
        std::optional<QByteArray> photo;  // none keeps the stored one
    };
    // Nothing set and no photo: nothing is written nor marked.
    QCoro::Task<void> updateEleve(ModificationEleve eleve);

    struct AffectationSalle {
        QString anneeScolaireUuid;
        QString classeUuid;
        QString ecoleUuid;
        QString eleveUuid;
        std::optional<QString> salleUuid;
    };
    // Moves the student's enrolments of that year and class to the room, marked for the push.
    QCoro::Task<void> updateEleveSalleAnnee(AffectationSalle affectation);

    using LigneImport = QMap<QString, QString>;
    struct ImportElevesDemande {
        QString anneeScolaireUuid;
        QString classeUuid;
        QString ecoleUuid;
        ImportLignes lignes;  // column name -> text, as read from the file
        std::optional<QString> salleUuid;
    };
    // Each row is written in a transaction of its own; a failure keeps the rows before it.
    QCoro::Task<ImportElevesResult> importEleves(ImportElevesDemande demande);

    // ---- Fees, payments, reductions and messages ----

    // An absent year, section or class matches no cost row at the levels that compare it.
    struct FraisFiltres {
        std::optional<QString> anneeScolaireUuid;
        std::optional<QString> classeUuid;
        QString ecoleUuid;
        std::optional<QString> sectionUuid;
    };
    // One row per fee of the school: uuid, nom, and the cost and currency of the most specific
    // level that has one, each chosen on its own.
    QCoro::Task<SqlRows> getFraisByFiltres(FraisFiltres filtres);

    struct NouveauFrais {
        std::optional<QString> anneeScolaireUuid;
        std::optional<QString> classeUuid;
        std::optional<qint64> cout;
        QString ecoleUuid;
        QString nom;
        std::optional<QString> sectionUuid;
        std::optional<QString> sigleMonnaie;
    };
    QCoro::Task<void> insertFrais(NouveauFrais frais);

    // Only what is given is written: none leaves the name, the cost or the currency as stored.
    struct FraisModifie {
        std::optional<QString> anneeScolaireUuid;
        std::optional<QString> classeUuid;
        std::optional<qint64> cout;
        QString fraisUuid;
        std::optional<QString> nom;
        std::optional<QString> sectionUuid;
        std::optional<QString> sigleMonnaie;
    };
    // False, with nothing written, when the currency given empty shows from a level above only.
    QCoro::Task<bool> updateFrais(FraisModifie frais);

    struct EleveEtAnnee {
        QString anneeScolaireUuid;
        QString eleveUuid;
    };
    QCoro::Task<SqlRows> getPaiementsByEleveEtAnnee(EleveEtAnnee cle);

    struct EleveAnneeEcole {
        QString anneeScolaireUuid;
        QString eleveUuid;
        QString ecoleUuid;
    };
    // The school's fees as getFraisByFiltres gives them for the class the student is enrolled in
    // that year there; with no enrolment, the school-wide costs only.
    QCoro::Task<SqlRows> getFraisByEleveEtAnnee(EleveAnneeEcole cle);

    struct NouveauPaiement {
        QString anneeScolaireUuid;
        std::optional<QString> datePaiement;
        QString eleveUuid;
        QString fraisUuid;
        double montant = 0;
        std::optional<QString> observation;
    };
    QCoro::Task<void> insertPaiement(NouveauPaiement paiement);

    QCoro::Task<SqlRows> getRaisonsReductionByEcole(QString ecoleUuid);
    QCoro::Task<QString> insertRaisonReduction(QString ecoleUuid, QString nom);
    QCoro::Task<SqlRows> getReductionsByEleveEtAnnee(EleveEtAnnee cle);

    struct NouvelleReduction {
        QString anneeScolaireUuid;
        QString eleveUuid;
        QString fraisUuid;
        double montant = 0;
        QString raisonReductionUuid;
    };
    QCoro::Task<void> insertReduction(NouvelleReduction reduction);

    // Only the fields given are written: a field left alone keeps what another installation
    // may have sent meanwhile, and none given writes nothing.
    struct ReductionModifiee {
        std::optional<double> montant;
        std::optional<QString> raisonReductionUuid;
        QString reductionUuid;
    };
    // False when the reduction is no longer there (deleted here or by a pull): nothing written.
    QCoro::Task<bool> updateReduction(ReductionModifiee reduction);
    // A reduction never sent is removed; one the server has stays as a tombstone.
    QCoro::Task<void> deleteReduction(QString reductionUuid);

    struct NouveauMessage {
        std::optional<QString> anneeScolaireUuid;
        QString message;
        QString niveauUuid;
        QString objet;
        qint64 pointRetrancher = 0;
    };
    QCoro::Task<void> insertMessage(NouveauMessage message);
    QCoro::Task<SqlRows> getMessagesByNiveau(QString niveauUuid);

    // The children the local user follows as parent or tutor in the school.
    QCoro::Task<SqlRows> getEnfantsParentByEcole(QString ecoleUuid, std::optional<QString> anneeScolaireUuid = {});
    QCoro::Task<SqlRows> getResultatsEleveByAnnee(EleveEtAnnee cle);

    // ---- Courses, lessons, evaluations and marks ----

    struct CoursFiltres {
        QString anneeScolaireUuid;
        QString classeUuid;
        std::optional<QString> salleUuid;
    };
    // One row per course linked to the class for the year, with the room's own settings when a
    // room is given.
    QCoro::Task<SqlRows> getCoursByClasseAndAnnee(CoursFiltres filtres);
    // A total given as none inside clears the stored one.
    QCoro::Task<void> updateHeuresCours(QString coursClasseUuid, std::optional<qint64> nombreHeureSemaine,
                                        std::optional<std::optional<qint64>> nombreHeureTotal,
                                        std::optional<QString> salleUuid = {});
    QCoro::Task<void> updateNomProfesseur(QString coursClasseUuid, QString nomProfesseur,
                                          std::optional<QString> salleUuid = {});

    struct CoursSalleAnneeValeurs {
        std::optional<QString> nomProfesseur;
        std::optional<qint64> nombreHeureSemaine;
        std::optional<std::optional<qint64>> nombreHeureTotal;  // none inside: cleared
    };
    // Writes the given values into the course link's settings for the room (or no room).
    static QCoro::Task<void> _upsertCoursSalleAnnee(SqlExecutor& executor, QString coursClasseUuid,
                                                    std::optional<QString> salleUuid,
                                                    CoursSalleAnneeValeurs valeurs);

    struct LeconFiltres {
        QString anneeScolaireUuid;
        QString classeUuid;
        QString coursUuid;
        QString ecoleUuid;
        std::optional<QString> periodeUuid;
        std::optional<QString> salleUuid;
    };
    QCoro::Task<SqlRows> getLeconsByCours(LeconFiltres filtres);

    // Up to five media paths; an absent slot is std::nullopt.
    using MediasLecon = QList<std::optional<QString>>;

    struct NouvelleLecon {
        QString anneeScolaireUuid;
        QString classeUuid;
        std::optional<QString> contennu;
        QString coursUuid;
        std::optional<QString> date;  // as shown, dd/MM/yyyy
        QString ecoleUuid;
        MediasLecon medias;
        std::optional<QString> periodeUuid;
        std::optional<QString> resume;
        std::optional<QString> salleUuid;
        QString titre;
    };
    // Copies the media into the lesson's folder, then writes the lesson; answers its uuid.
    QCoro::Task<QString> insertLecon(NouvelleLecon lecon);

    // Only what is given is written: a text, date or period left none, or an empty media list,
    // keeps what the store holds when the edit lands. A given text is written as it is.
    struct LeconModifiee {
        QString anneeScolaireUuid;
        std::optional<QString> contennu;
        std::optional<QString> date;
        QString ecoleUuid;
        QString leconUuid;
        MediasLecon medias;
        std::optional<QString> periodeUuid;
        std::optional<QString> resume;
        std::optional<QString> salleUuid;
        std::optional<QString> titre;
    };
    QCoro::Task<void> updateLecon(LeconModifiee lecon);

    // databases folder / media / school / year / room or "_" / lesson
    static QString _mediaTargetDir(const QString& ecoleUuid, const QString& anneeScolaireUuid,
                                   const std::optional<QString>& salleUuid, const QString& leconUuid);
    // Copies one media file into the folder under its base name; none for a blank source.
    static QCoro::Task<std::optional<QString>> _copyMediaToTarget(std::optional<QString> source, QString folder);
    // dd/MM/yyyy -> yyyy-MM-dd, parts kept as typed; none for any other shape.
    static std::optional<QString> _displayDateToIso(const QString& displayed);

    struct EvaluationFiltres {
        QString anneeScolaireUuid;
        QString coursUuid;
        std::optional<QString> periodeUuid;
    };
    QCoro::Task<SqlRows> getEvaluationsByCours(EvaluationFiltres filtres);
    // An absent school has no types.
    QCoro::Task<SqlRows> getTypesEvaluationByEcole(std::optional<QString> ecoleUuid);
    QCoro::Task<void> insertTypeEvaluation(QString ecoleUuid, QString nom);

    struct NouvelleEvaluation {
        QString anneeScolaireUuid;
        Cotes cotes;
        QString coursUuid;
        std::optional<QString> date;
        QString matiere;
        double maximum = 20;
        std::optional<QString> periodeUuid;
        std::optional<QString> typeEvaluationUuid;
    };
    // The evaluation and its marks row land together; a mark or maximum that is not a finite
    // number is refused before anything is written.
    QCoro::Task<QString> insertEvaluation(NouvelleEvaluation evaluation);

    // Only what is given is written; the rest keeps what the store holds when the edit lands.
    struct EvaluationModifiee {
        Cotes cotes;  // the marks changed, each written over the stored one of its key
        std::optional<QString> date;
        QString evaluationUuid;
        std::optional<QString> matiere;
        std::optional<double> maximum;
        std::optional<std::optional<QString>> periodeUuid;  // set to none: no period
        std::optional<QString> typeEvaluationUuid;
    };
    // Marks given are merged key by key into the stored ones, whose other keys (another
    // pupil's mark, one received since the form was filled) stay; an empty list keeps them all.
    QCoro::Task<void> updateEvaluation(EvaluationModifiee evaluation);
    QCoro::Task<Cotes> getCotesByEvaluation(QString evaluationUuid);

    // ---- Statistics tables ----

    // Reads leave out tombstones (negative id).
    QCoro::Task<SqlRows> getInfosEcole();
    QCoro::Task<SqlRows> getStatistiquesEcole(QString infoEcoleUuid);
    QCoro::Task<SqlRows> getStatistiquesEcolePersonnel(QString infoEcoleUuid);

    struct StatistiquesPrecedentesCle {
        QString anneeScolaire;
        QString infoEcoleUuid;
        QString niveauOption;
        QString trimestre;
    };
    // The pupil row of the trimester before the given one, for carrying its figures over.
    QCoro::Task<std::optional<SqlRow>> getStatistiquesPrecedentes(StatistiquesPrecedentesCle cle);

    // The sheet always belongs to the local user.
    QCoro::Task<QString> insertInfoEcole(SqlRow valeurs);
    QCoro::Task<void> updateInfoEcole(QString infoEcoleUuid, SqlRow valeurs);
    QCoro::Task<QString> insertStatistiquesEcole(QString infoEcoleUuid, SqlRow valeurs);
    QCoro::Task<void> updateStatistiquesEcole(QString uuid, SqlRow valeurs);
    QCoro::Task<QString> insertStatistiquesEcolePersonnel(QString infoEcoleUuid, SqlRow valeurs);
    QCoro::Task<void> updateStatistiquesEcolePersonnel(QString uuid, SqlRow valeurs);
    // Tombstones the sheet's statistics rows, and the sheet itself when it is the local user's.
    QCoro::Task<void> supprimerInfoEcole(QString infoEcoleUuid);

    // An empty text means no filter; only the most specific non-empty one applies.
    struct ZoneStatistiques {
        QString province;
        QString provinceEducationnelle;
        QString sousProvinceEduc;
    };
    QCoro::Task<qint64> getInfoEcoleMaxSync(ZoneStatistiques zone);
    QCoro::Task<qint64> getStatistiquesEcoleMaxSync(QString infoEcoleUuid);
    QCoro::Task<qint64> getStatistiquesEcolePersonnelMaxSync(QString infoEcoleUuid);
    QCoro::Task<SqlRows> getInfosEcolePourSynchronisation(ZoneStatistiques zone);

    // Apply the server's rows (a JSON list) in one transaction; answer the number applied.
    // A row whose local copy holds a change not yet sent is kept as it is: not applied, and
    // counted in kept when given. The cursor of the download's scope, when given, moves to the
    // rows' highest stamp in the same transaction. A row whose id or stamp has no absolute value
    // (AbsoluteValue) is refused alone, counted in refused when given.
    QCoro::Task<int> applyInfoEcoleActions(nlohmann::json rows, int* kept = nullptr,
                                           std::optional<QString> curseur = std::nullopt, int* refused = nullptr);
    QCoro::Task<int> applyStatistiquesEcoleActions(QString infoEcoleUuid, nlohmann::json rows, int* kept = nullptr,
                                                   std::optional<QString> curseur = std::nullopt,
                                                   int* refused = nullptr);
    QCoro::Task<int> applyStatistiquesEcolePersonnelActions(QString infoEcoleUuid, nlohmann::json rows,
                                                            int* kept = nullptr,
                                                            std::optional<QString> curseur = std::nullopt,
                                                            int* refused = nullptr);
    // A sheet photo as the server sends it (base64 text, possibly behind a data-address prefix,
    // or a list of byte values) -> bytes; NULL for nothing, blanks or text that is not base64.
    static QVariant _decodeBase64Blob(const nlohmann::json& value);

private:
    AppDatabase() = default;
    QCoro::Task<void> open();

    std::shared_ptr<SqlConnection> m_connection;
    std::optional<QFuture<void>> m_opening;
    std::optional<QFuture<void>> m_closing;
};
