/*
 * Exercises the calls of AppDatabase that deal with the user of this installation, the validation
 * code, schools and role assignments. Small helpers write rows straight into the tables to set up
 * a state, then the tests call the store and check its answer, the tables or both. Several rules
 * run through the tests: type_utilisateur 1 marks the local user, a negative sync marks a local
 * change to a row already stamped, and a negative id marks a refused assignment. Each test gets
 * its own TestEnvironment with a fixed clock, while the AppDatabase singleton is shared.
 */
#include "platform/core/credential_protector.h"
#include "platform/core/error_text.h"
#include "store/app_database.h"
#include "store/state_error.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

using StoreSql::execute;
using StoreSql::query;

// Needed so that the optional can be a QTest data column, as in codeValidationNeed_data().
Q_DECLARE_METATYPE(std::optional<QString>)

class TestUsers : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup(), so each test and each data row has its own.
    std::unique_ptr<TestEnvironment> env;
    AppDatabase& store = AppDatabase::instance();



    // The table name is joined into the text because SQL parameters can stand for values but not
    // for table names; callers pass fixed names. A missing number gives -1, which cannot be
    // mistaken for an empty table.
    qint64 count(const QString& table)
    {
        return query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().integer("n").value_or(-1);
    }

    // Type 1 makes the row the local user, and type 0 makes it somebody else. The code is bound as
    // given, so a test that wants a readable code must protect it first; by default it is NULL.
    // Stamp 3 is a non-zero start that shows whether a call touched sync.
    void addUser(const QString& uuid, int type, const QVariant& code = {}, const QString& telephone = "0990000000")
    {
        execute("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, telephone, type_utilisateur, code_validation) "
                "VALUES (?, 1, 3, 'Kabongo', ?, ?, ?)",
                {uuid, telephone, type, code});
    }

    // insertAffectation looks roles up by this name. The id is fixed at 1, so a test that wants a
    // second role with another id inserts it with its own SQL.
    void addRole(const QString& uuid, const QString& nom)
    {
        execute("INSERT INTO dorvel_droit (uuid, id, sync, nom) VALUES (?, 1, 1, ?)", {uuid, nom});
    }

    // Schools added here all share id 1, so tests tell them apart by uuid.
    void addSchool(const QString& uuid, const QString& nom)
    {
        execute("INSERT INTO dorvel_ecole (uuid, id, sync, nom) VALUES (?, 1, 1, ?)", {uuid, nom});
    }

    // id and sync are variants so that a test can store NULL in them. Mind the order of the last
    // two arguments: the revocation date comes before the approval date.
    void addAssignment(const QString& uuid, const QString& user, const QString& school, const QString& role,
                       const QVariant& id, const QVariant& sync, const QVariant& revokedAt = {},
                       const QVariant& approvedAt = {})
    {
        execute("INSERT INTO dorvel_affectation (uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, "
                "date_revocation, date_affectation) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {uuid, id, sync, user, school, role, revokedAt, approvedAt});
    }

    // Carries a complete school besides the role, because insertAffectation stores the school as
    // well. Its id 40 and sync 77 are unlike anything the store would number itself, so a test can
    // see that they are copied as they are.
    AppDatabase::DemandeAffectation request(const QString& role, std::optional<QString> child = std::nullopt)
    {
        AppDatabase::DemandeAffectation demande;
        demande.eleveUuid = child;
        demande.adresse = "Av. de la Paix";
        demande.devise = "Savoir";
        demande.id = 40;
        demande.nom = "Institut Umoja";
        demande.sigle = "IU";
        demande.sync = 77;
        demande.uuid = "ecole-1";
        demande.role = role;
        return demande;
    }

    // Returns the message of a StateError, or an empty string when the call succeeds. Other
    // exceptions are not caught and so fail the test instead of passing for the expected error.
    QString stateErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const StateError& error) {
            return errorText(error);
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        // The right-hand side is built before the old environment is released, so this relies on
        // cleanup() having emptied env.
        env = std::make_unique<TestEnvironment>();
        // Timestamps can be compared exactly: 2024-05-06T07:08:09.123 in full, or 2024-05-06 where
        // only the date is kept.
        env->fixClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
    }

    void cleanup() { env.reset(); }

    // NULL, an empty code and a code of blanks all count as no code. Blanks matter only for that
    // decision: " AB1 " is a code and is returned with its blanks.
    void codeValidationNeed_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::newRow("NULL") << QVariant() << true << std::optional<QString>();
        QTest::newRow("empty") << QVariant("") << true << std::optional<QString>();
        QTest::newRow("blanks") << QVariant(" \t ") << true << std::optional<QString>();
        QTest::newRow("code") << QVariant("AB12CD3") << false << std::optional<QString>("AB12CD3");
        QTest::newRow("code with blanks, kept untrimmed")
            << QVariant(" AB1 ") << false << std::optional<QString>(" AB1 ");
    }

    void codeValidationNeed()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, needed);
        QFETCH(std::optional<QString>, code);
        // The column holds protected text, so a value is protected before it is inserted. That
        // includes the empty and blank ones, which means the store can see they are blank only
        // after undoing the protection. NULL goes in as it is.
        addUser("u-1", 1, stored.isNull() ? stored : QVariant(CredentialProtector::protect(stored.toString())));
        QCOMPARE(await(store.needsCodeValidation()), needed);
        QCOMPARE(await(store.getUtilisateurCodeValidation()), code);
    }

    void withoutLocalUserNothingIsNeededOrFound()
    {
        // With no user at all, no code is asked for: a missing user is not the same as a user
        // without a code.
        QVERIFY(!await(store.hasUtilisateur()));
        QVERIFY(!await(store.needsCodeValidation()));
        // A type 0 row satisfies hasUtilisateur(), which looks at any user, but the other calls
        // must still find no local user.
        addUser("server-user", 0);
        QVERIFY(await(store.hasUtilisateur()));
        QVERIFY(!await(store.needsCodeValidation()));
        QCOMPARE(await(store.getUtilisateurUuid()), std::nullopt);
        QCOMPARE(await(store.getUtilisateurTelephone()), std::nullopt);
        QCOMPARE(await(store.getUtilisateurCodeValidation()), std::nullopt);
    }

    void codeIsStoredProtectedAndReadPlain()
    {
        addUser("u-1", 1);
        await(store.updateCodeValidation("u-1", "0990000000", "QX7P2LM"));
        // Reads the column directly, since the getter would return the plain code and hide how it
        // is stored.
        const QString stored = query("SELECT code_validation FROM dorvel_utilisateur").first().textOr("code_validation");
        QVERIFY(!stored.contains("QX7P2LM"));
        QVERIFY(CredentialProtector::isProtected(stored));
        QCOMPARE(await(store.getUtilisateurCodeValidation()), QStringLiteral("QX7P2LM"));
        QVERIFY(!await(store.needsCodeValidation()));
        // Storing a code does not mark the user as changed: the stamp stays 3 instead of turning
        // to -3.
        QCOMPARE(query("SELECT sync FROM dorvel_utilisateur").first().integer("sync"), 3);
    }

    // Both keys must match. addUser() stores u-1 with 0990000000, so each failing row differs from
    // it in one value only.
    void codeUpdateNeedsUuidAndTelephone_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<bool>("stored");
        QTest::newRow("both match") << "u-1" << "0990000000" << true;
        QTest::newRow("other telephone") << "u-1" << "0811111111" << false;
        QTest::newRow("other uuid") << "u-2" << "0990000000" << false;
    }

    void codeUpdateNeedsUuidAndTelephone()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, telephone);
        QFETCH(bool, stored);
        addUser("u-1", 1);
        // A mismatch raises no error; it shows only in the code still being absent afterwards.
        await(store.updateCodeValidation(uuid, telephone, "QX7P2LM"));
        QCOMPARE(await(store.getUtilisateurCodeValidation()).has_value(), stored);
    }

    void registrationWithoutPhoto()
    {
        const InsertUtilisateurResult result =
            await(store.insertUtilisateur({.nom = "Kabongo", .adresse = "Gombe", .telephone = "0990000000",
                                           .email = "k@example.cd"}));
        QCOMPARE(result.dateEnregistrement, QStringLiteral("2024-05-06T07:08:09.123"));
        QCOMPARE(result.id, 1);
        // Without a photo, both photo keys are absent from the result, not zero or empty.
        QCOMPARE(result.photoId, std::nullopt);
        QCOMPARE(result.photoUuid, std::nullopt);
        const SqlRow row = query("SELECT * FROM dorvel_utilisateur").first();
        QCOMPARE(row.text("uuid"), result.uuid);
        QCOMPARE(row.integer("sync"), 0);
        // This type is what lets getUtilisateurUuid() and getUtilisateurTelephone() find the new
        // user below.
        QCOMPARE(row.integer("type_utilisateur"), 1);
        QVERIFY(row.isNull("photo"));
        QCOMPARE(row.text("date_enregistrement"), result.dateEnregistrement);
        QCOMPARE(await(store.getUtilisateurUuid()), result.uuid);
        QCOMPARE(await(store.getUtilisateurTelephone()), QStringLiteral("0990000000"));
        // A new registration has no code yet, so one is needed straight away.
        QVERIFY(await(store.needsCodeValidation()));
        // The photo folder must not be created when there is nothing to put in it.
        QVERIFY(!QDir(AppDatabase::databasesFolder() + "/photo_utilisateur").exists());
    }

    void registrationWithPhotoWritesTheFileAndItsRow()
    {
        // The length 17 covers the whole literal without its closing zero. The first byte, 0x89,
        // is not valid UTF-8 on its own, so a detour through text would damage the data and show
        // up in the comparisons.
        const QByteArray png("\x89PNG fake picture", 17);
        const InsertUtilisateurResult result = await(store.insertUtilisateur(
            {.nom = "Kabongo", .adresse = "Gombe", .telephone = "0990000000", .email = "", .photo = png}));
        // The file is named after the user, not the photo, and ends in .jpg whatever the bytes
        // contain. The photo row must hold this same absolute path.
        const QString path = QDir(AppDatabase::databasesFolder()).absoluteFilePath("photo_utilisateur/" + result.uuid
                                                                                   + ".jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
        const SqlRow photo = query("SELECT * FROM dorvel_photo_utilisateur").first();
        QCOMPARE(photo.text("uuid"), result.photoUuid);
        QCOMPARE(photo.integer("id"), result.photoId);
        QCOMPARE(photo.integer("sync"), 0);
        QCOMPARE(photo.text("chemin_photo"), path);
        QCOMPARE(photo.text("utilisateur_uuid"), result.uuid);
        // The bytes are kept twice, in the file and in the user row.
        QCOMPARE(query("SELECT photo FROM dorvel_utilisateur").first().value("photo").toByteArray(), png);
    }

    // A second registration overwrites the local user instead of adding one. The uuid, the id and
    // the photo's uuid stay the same, while name and telephone take the new values.
    void repeatedRegistrationKeepsOneLocalUser()
    {
        const auto first = await(store.insertUtilisateur(
            {.nom = "Kabongo", .adresse = "Gombe", .telephone = "0990000000", .email = "", .photo = QByteArray("a")}));
        // Gives user and photo different non-zero stamps, as if both had been sent. The second
        // registration must then turn 12 into -12 and 13 into -13, each on its own row.
        await(store.updateUtilisateurSync(first.uuid, 12));
        // The photo uuid can be dereferenced only because the first registration included a photo.
        await(store.updatePhotoUtilisateurSync(*first.photoUuid, 13));
        const auto second = await(store.insertUtilisateur(
            {.nom = "Kabongo J.", .adresse = "Limete", .telephone = "0811111111", .email = "", .photo = QByteArray("b")}));
        QCOMPARE(second.uuid, first.uuid);
        QCOMPARE(second.id, first.id);
        QCOMPARE(second.photoUuid, first.photoUuid);
        QCOMPARE(count("dorvel_utilisateur"), 1);
        QCOMPARE(count("dorvel_photo_utilisateur"), 1);
        const SqlRow user = query("SELECT nom, telephone, sync FROM dorvel_utilisateur").first();
        QCOMPARE(user.text("nom"), QStringLiteral("Kabongo J."));
        QCOMPARE(user.text("telephone"), QStringLiteral("0811111111"));
        QCOMPARE(user.integer("sync"), -12);
        QCOMPARE(query("SELECT sync FROM dorvel_photo_utilisateur").first().integer("sync"), -13);
        QCOMPARE(await(store.getUtilisateurUuid()), first.uuid);
    }

    // These calls store the stamp as given, without changing its sign: 0 becomes 42, not -42. That
    // sets them apart from an edit, which marks a row as changed.
    void stampsOfTheServerAreStored()
    {
        addUser("u-1", 1);
        addAssignment("a-1", "u-1", "e-1", "d-1", 1, 0);
        await(store.updateUtilisateurSync("u-1", 41));
        await(store.updateAffectationSync("a-1", 42));
        // An unknown uuid is accepted without error and must leave the existing row at 42.
        await(store.updateAffectationSync("nobody", 43));
        QCOMPARE(query("SELECT sync FROM dorvel_utilisateur").first().integer("sync"), 41);
        QCOMPARE(query("SELECT sync FROM dorvel_affectation").first().integer("sync"), 42);
    }

    // "PARENT" must find the role stored as "Parent". The request writes two rows: the school,
    // copied from the request, and an assignment with stamp 0.
    void assignmentRequestFindsTheRoleWithoutRegardToCase()
    {
        addUser("u-1", 1);
        addRole("d-parent", "Parent");
        const InsertAffectationResult result = await(store.insertAffectation(request("PARENT")));
        QVERIFY(!result.dejaPresente);
        QCOMPARE(result.droitUuid, QStringLiteral("d-parent"));
        QCOMPARE(result.id, 1);
        const SqlRow row = query("SELECT * FROM dorvel_affectation").first();
        QCOMPARE(row.text("uuid"), result.uuid);
        QCOMPARE(row.integer("sync"), 0);
        QCOMPARE(row.text("utilisateur_uuid"), QStringLiteral("u-1"));
        QCOMPARE(row.text("ecole_uuid"), QStringLiteral("ecole-1"));
        // A request is only pending until it is approved, so it has no assignment date.
        QVERIFY(row.isNull("date_affectation"));
        // The code column holds the child's uuid, and this request names no child.
        QVERIFY(row.isNull("code"));
        const SqlRow school = query("SELECT * FROM dorvel_ecole").first();
        QCOMPARE(school.integer("id"), 40);
        QCOMPARE(school.integer("sync"), 77);
        QCOMPARE(school.text("nom"), QStringLiteral("Institut Umoja"));
        QCOMPARE(school.text("sigle"), QStringLiteral("IU"));
        QCOMPARE(school.text("devise"), QStringLiteral("Savoir"));
        QCOMPARE(school.text("adresse"), QStringLiteral("Av. de la Paix"));
    }

    // In the second row both the user and the role "Préfet" are missing, so its message also fixes
    // the order of the checks: user first, then role.
    void assignmentRequestFailures_data()
    {
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("error");
        QTest::newRow("no role") << true << "Bad state: Rôle \"Préfet\" introuvable dans dorvel_droit.";
        QTest::newRow("no local user") << false << "Bad state: Aucun utilisateur enregistré.";
    }

    void assignmentRequestFailures()
    {
        QFETCH(bool, withUser);
        QFETCH(QString, error);
        if (withUser)
            addUser("u-1", 1);
        addRole("d-1", "Enseignant");
        QCOMPARE(stateErrorOf([&] { await(store.insertAffectation(request("Préfet"))); }), error);
        // A refused call must not leave the school behind, although the school data itself was
        // valid.
        QCOMPARE(count("dorvel_ecole"), 0);
        QCOMPARE(count("dorvel_affectation"), 0);
    }

    void repeatedRequestAnswersTheFirstRow()
    {
        addUser("u-1", 1);
        addRole("d-1", "Enseignant");
        const auto first = await(store.insertAffectation(request("Enseignant")));
        // The lower-case role resolves to the same role, so this counts as a repeat and answers
        // with the first row's id and uuid.
        const auto second = await(store.insertAffectation(request("enseignant")));
        QVERIFY(second.dejaPresente);
        QCOMPARE(second.id, first.id);
        QCOMPARE(second.uuid, first.uuid);
        QCOMPARE(count("dorvel_affectation"), 1);
        // A refused request still counts as present.
        await(store.refuserAffectation(first.uuid));
        QVERIFY(await(store.insertAffectation(request("Enseignant"))).dejaPresente);
    }

    // For requests that name a child, the child is part of what makes a request a repeat. Another
    // child at the same school gives a new assignment with the next id, while the school is stored
    // once; the first child again gives dejaPresente.
    void parentGetsOneRowPerChild()
    {
        addUser("u-1", 1);
        addRole("d-1", "Parent");
        const auto first = await(store.insertAffectation(request("Parent", QStringLiteral("eleve-1"))));
        const auto second = await(store.insertAffectation(request("Parent", QStringLiteral("eleve-2"))));
        QVERIFY(!second.dejaPresente);
        QCOMPARE(second.id, first.id + 1);
        QCOMPARE(query("SELECT code FROM dorvel_affectation ORDER BY id").size(), 2);
        QCOMPARE(query("SELECT code FROM dorvel_affectation ORDER BY id").at(1).text("code"),
                 QStringLiteral("eleve-2"));
        QCOMPARE(count("dorvel_ecole"), 1);
        QVERIFY(await(store.insertAffectation(request("Parent", QStringLiteral("eleve-1")))).dejaPresente);
    }

    // Approval turns the stamp negative, and refusal does the same to stamp and id: 7 becomes -7
    // and 5 becomes -5. Values already negative stay as they are, so repeating the step does not
    // flip them back. Stamp 0 stays 0, and a NULL stamp becomes 0.
    void approvalAndRefusalStamps_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("sync");
        QTest::addColumn<QVariant>("approvedSync");
        QTest::addColumn<QVariant>("refusedId");
        QTest::addColumn<QVariant>("refusedSync");
        QTest::newRow("server stamp") << QVariant(5) << QVariant(7) << QVariant(-7) << QVariant(-5) << QVariant(-7);
        QTest::newRow("already marked") << QVariant(5) << QVariant(-7) << QVariant(-7) << QVariant(-5)
                                        << QVariant(-7);
        QTest::newRow("never sent") << QVariant(5) << QVariant(0) << QVariant(0) << QVariant(-5) << QVariant(0);
        QTest::newRow("NULL stamp") << QVariant(5) << QVariant() << QVariant(0) << QVariant(-5) << QVariant(0);
        QTest::newRow("already a tombstone")
            << QVariant(-5) << QVariant(-7) << QVariant(-7) << QVariant(-5) << QVariant(-7);
        // Without an id there is nothing to negate, so refusal writes -1 to make the row a
        // tombstone all the same.
        QTest::newRow("no number") << QVariant() << QVariant(7) << QVariant(-7) << QVariant(-1) << QVariant(-7);
    }

    void approvalAndRefusalStamps()
    {
        QFETCH(QVariant, id);
        QFETCH(QVariant, sync);
        QFETCH(QVariant, approvedSync);
        QFETCH(QVariant, refusedId);
        QFETCH(QVariant, refusedSync);
        // Two rows with the same id and stamp, one for each call. The uuid is all that tells them
        // apart, so each call must select by it.
        addAssignment("a-approved", "u-1", "e-1", "d-1", id, sync);
        addAssignment("a-refused", "u-1", "e-1", "d-1", id, sync);
        await(store.approuverAffectation("a-approved"));
        await(store.refuserAffectation("a-refused"));
        const SqlRow approved = query("SELECT * FROM dorvel_affectation WHERE uuid = 'a-approved'").first();
        // Approval stores the date alone, without the fixed clock's time.
        QCOMPARE(approved.text("date_affectation"), QStringLiteral("2024-05-06"));
        QCOMPARE(approved.integer("sync"), approvedSync.isNull() ? std::nullopt : std::optional(approvedSync.toLongLong()));
        // Approval leaves the id alone, even when it is NULL.
        QCOMPARE(approved.value("id"), id.isNull() ? QVariant() : QVariant::fromValue(id.toLongLong()));
        const SqlRow refused = query("SELECT * FROM dorvel_affectation WHERE uuid = 'a-refused'").first();
        QCOMPARE(refused.integer("id"), refusedId.toLongLong());
        QCOMPARE(refused.integer("sync"), refusedSync.toLongLong());
        // Refusal must not fill in an assignment date, or the row would look approved.
        QVERIFY(refused.isNull("date_affectation"));
    }

    // Six assignments, of which three must remain for the local user: a-1, a-2 and a-6. The others
    // drop out for one reason each: a-3 is revoked, a-4 has a negative id, and a-5 belongs to
    // another user.
    void schoolsOfTheLocalUserSkipRevokedAndTombstones()
    {
        addUser("u-1", 1);
        execute("INSERT INTO dorvel_utilisateur (uuid, id, nom, type_utilisateur) VALUES ('u-other', 2, 'Autre', 0)");
        addRole("d-ens", "Enseignant");
        execute("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d-adm', 2, 'Administrateur')");
        addSchool("e-b", "Bosangani");
        addSchool("e-a", "Athénée");
        addSchool("e-c", "Collège");
        addSchool("e-d", "Dorcas");
        execute("INSERT INTO dorvel_photo_ecole (uuid, id, chemin_photo, ecole_uuid) VALUES ('p', 1, '/p.jpg', 'e-a')");
        addAssignment("a-1", "u-1", "e-b", "d-ens", 1, 1, {}, "2024-01-01");
        // A NULL id and an empty revocation date both count as active, so a test for "id >= 0" or
        // "IS NULL" alone would lose this row.
        addAssignment("a-2", "u-1", "e-a", "d-adm", QVariant(), 1, "");
        addAssignment("a-3", "u-1", "e-c", "d-ens", 3, 1, "2024-02-02");
        addAssignment("a-4", "u-1", "e-d", "d-ens", -4, -1);
        addAssignment("a-5", "u-other", "e-c", "d-ens", 5, 1);
        addAssignment("a-6", "u-1", "e-b", "d-adm", 6, 1);
        const SqlRows rows = await(store.getEcolesAvecRole());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first().columns(), QStringList({"uuid", "id", "sync", "nom", "sigle", "devise", "adresse",
                                                      "role_nom", "date_affectation", "chemin_photo"}));
        // Athénée comes before Bosangani although e-b was added first, so the order follows the
        // name and not insertion.
        QCOMPARE(rows.at(0).text("uuid"), QStringLiteral("e-a"));
        QCOMPARE(rows.at(0).text("chemin_photo"), QStringLiteral("/p.jpg"));
        QCOMPARE(rows.at(0).text("role_nom"), QStringLiteral("Administrateur"));
        // One row per assignment: e-b appears twice because the user holds two roles there.
        QCOMPARE(rows.at(1).text("uuid"), QStringLiteral("e-b"));
        QCOMPARE(rows.at(2).text("uuid"), QStringLiteral("e-b"));

        // Here users of any type count, so u-other is listed. The local user's a-3 at the same
        // school is left out because it is revoked.
        const SqlRows users = await(store.getUtilisateursByEcole("e-c"));
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().text("affectation_uuid"), QStringLiteral("a-5"));
        QCOMPARE(users.first().columns(),
                 QStringList({"uuid", "nom", "telephone", "email", "photo", "affectation_uuid", "affectation_id",
                              "affectation_sync", "date_affectation", "role_nom", "eleve_code", "eleve_uuid",
                              "eleve_nom", "eleve_postnom", "eleve_prenom", "eleve_classe_nom"}));
        const SqlRows ofB = await(store.getUtilisateursByEcole("e-b"));
        QCOMPARE(ofB.size(), 2);
        // Administrateur is listed first although the Enseignant assignment a-1 was inserted
        // before it.
        QCOMPARE(ofB.at(0).text("role_nom"), QStringLiteral("Administrateur"));
        // The only assignment at e-d is the tombstone a-4.
        QVERIFY(await(store.getUtilisateursByEcole("e-d")).isEmpty());
    }

    // Each assignment of a parent comes with the child it names: the names, the class of the
    // latest year at this school (not another school's), or nothing for a pupil not held here.
    void schoolUsersNameTheChildOfEachRequest()
    {
        // Type 0 is enough here, since the listing by school does not ask for the local user.
        addUser("u-p", 0);
        addRole("d-par", "Parent");
        addSchool("e-1", "Umoja");
        execute("INSERT INTO dorvel_eleve (uuid, id, nom, postnom, prenom) VALUES ('el-a', 1, 'Mbuyi', 'Kasongo', 'Anne'), "
                "('el-b', 2, 'Mbuyi', NULL, 'Paul')");
        execute("INSERT INTO dorvel_annee_scolaire (uuid, id, annee) VALUES ('an-1', 1, '2023-2024'), ('an-2', 2, '2024-2025')");
        execute("INSERT INTO dorvel_classe (uuid, id, nom) VALUES ('k-5', 1, '5e A'), ('k-6', 2, '6e A'), ('k-x', 3, 'Ailleurs')");
        // For el-a the older year has the higher enrolment id, 10 against 9, so picking the latest
        // row by id would give 5e A instead of 6e A. The only enrolment of el-b is at e-2, so its
        // class must not appear in the listing for e-1.
        execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, eleve_uuid, annee_scolaire_uuid, ecole_uuid, classe_uuid) "
                "VALUES ('esa-1', 9, 'el-a', 'an-2', 'e-1', 'k-6'), ('esa-2', 10, 'el-a', 'an-1', 'e-1', 'k-5'), "
                "('esa-3', 11, 'el-b', 'an-2', 'e-2', 'k-x')");
        // One case per assignment: a pupil enrolled at this school, a pupil enrolled elsewhere, a
        // uuid with no pupil row, and no child at all.
        const std::pair<const char*, QVariant> requests[] = {{"a-anne", "el-a"}, {"a-paul", "el-b"}, {"a-absent", "el-z"}, {"a-none", {}}};
        for (const auto& [uuid, code] : requests)
            execute("INSERT INTO dorvel_affectation (uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, code) "
                    "VALUES (?, 1, 0, 'u-p', 'e-1', 'd-par', ?)",
                    {QString::fromLatin1(uuid), code});
        // Keyed by assignment uuid, so the checks do not depend on row order. The fallback "NULL"
        // for the pupil's uuid and class keeps a missing value apart from an empty one; for the
        // names both read as empty.
        QMap<QString, QStringList> read;
        for (const SqlRow& row : await(store.getUtilisateursByEcole("e-1")))
            read[row.textOr("affectation_uuid")] = {row.textOr("eleve_code"), row.textOr("eleve_uuid", "NULL"),
                                                     row.textOr("eleve_nom"), row.textOr("eleve_postnom"),
                                                     row.textOr("eleve_prenom"), row.textOr("eleve_classe_nom", "NULL")};
        QCOMPARE(read.size(), 4);
        QCOMPARE(read["a-anne"], QStringList({"el-a", "el-a", "Mbuyi", "Kasongo", "Anne", "6e A"}));
        QCOMPARE(read["a-paul"], QStringList({"el-b", "el-b", "Mbuyi", "", "Paul", "NULL"}));
        // The code is still returned when no pupil row matches it, so the request keeps naming its
        // child.
        QCOMPARE(read["a-absent"], QStringList({"el-z", "NULL", "", "", "", "NULL"}));
        QCOMPARE(read["a-none"], QStringList({"", "NULL", "", "", "", "NULL"}));
    }
};

QTEST_GUILESS_MAIN(TestUsers)
#include "test_users.moc"
