#pragma once

#include "config/app_mode.h"
#include "main/dev_server_process.h"
#include "services/api_client.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QDir>
#include <QObject>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// One installation: its own working folder (so its own store) and its own token.
struct Installation {
    QString folder;
    std::optional<QString> token;
    QString userUuid;
};

inline nlohmann::ordered_json dataOf(const JsonResponse& response)
{
    return response.data && response.data->contains("data") ? response.data->at("data") : nlohmann::ordered_json();
}

inline qint64 countOf(const QString& sql, const QVariantList& args = {})
{
    return StoreSql::query(sql, args).first().begin()->second.toLongLong();
}

inline QString firstText(const QString& sql, const QVariantList& args = {})
{
    const SqlRows rows = StoreSql::query(sql, args);
    return rows.isEmpty() ? QString() : rows.first().begin()->second.toString();
}

// Installations of the application on one machine against the development server process,
// used one at a time as their users would: each test starts a fresh server and fresh folders.
class InstallationsTest : public QObject {
protected:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DevServerProcess> server;
    Installation* current = nullptr;

    bool startServer()
    {
        using namespace std::chrono_literals;
        env = std::make_unique<TestEnvironment>();
        server = std::make_unique<DevServerProcess>(env->path(QStringLiteral("serveur/dev_server.db")));
        if (!server->start())
            return false;
        qputenv("DORVEL_SERVER_URL", server->baseUrl().toUtf8());
        ApiClient::instance().setTimeout(kSilentServerMs);
        current = nullptr;
        return true;
    }

    void prepare(Installation& installation, const QString& folder)
    {
        installation = Installation();
        installation.folder = env->path(folder);
        QDir().mkpath(installation.folder);
    }

    void stopServer()
    {
        using namespace std::chrono_literals;
        await(AppDatabase::instance().fermer());
        QDir::setCurrent(env->root());
        ApiClient::instance().token.reset();
        ApiClient::instance().setTimeout(30s);
        QString report;
        if (server) {
            server->stop();
            report = server->sanitizerReport();
        }
        server.reset();
        qunsetenv("DORVEL_SERVER_URL");
        AppMode::instance().resetForTests();
        env.reset();
        // The server's own exit status says nothing of a report it wrote.
        QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("The development server reported:\n") + report));
    }

    void use(Installation& installation)
    {
        if (current)
            current->token = ApiClient::instance().token;
        await(AppDatabase::instance().fermer());
        QDir::setCurrent(installation.folder);
        AppMode::instance().resetForTests();
        ApiClient::instance().token = installation.token;
        current = &installation;
    }

    // Registration and code validation, as the identification pages do them.
    bool registerUser(Installation& installation, const QString& nom, const QString& telephone)
    {
        use(installation);
        const InsertUtilisateurResult user = await(AppDatabase::instance().insertUtilisateur(
            {nom, QStringLiteral("Kinshasa"), telephone, QString(), std::nullopt}));
        installation.userUuid = user.uuid;
        await(AppDatabase::instance().updateCodeValidation(user.uuid, telephone, QStringLiteral("DORVEL1")));
        const JsonResponse verified = await(ApiClient::instance().post(
            QStringLiteral("/utilisateur/verify"),
            nlohmann::ordered_json{{"telephone", telephone.toStdString()},
                                   {"uuid", user.uuid.toStdString()},
                                   {"code_validation", "DORVEL1"}}));
        if (verified.statusCode != 200)
            return false;
        ApiClient::instance().token = QString::fromStdString(dataOf(verified)["token"].get<std::string>());
        QString erreur;
        await(SyncService::instance().syncIfNeeded([&](const QString& e) { erreur = e; }, [] {}, [](const QString&) {}));
        return erreur.isEmpty();
    }

    // A school with the primary section and one room, written as the new-school wizard does.
    QString createSchool(const QString& nom = QStringLiteral("Complexe scolaire Saint-Éloi"),
                         const QString& sigle = QStringLiteral("CSSE"))
    {
        const QString primaire = firstText("SELECT uuid FROM dorvel_section WHERE nom = 'Primaire'");
        const QString classe = firstText("SELECT uuid FROM dorvel_classe WHERE section_uuid = ? ORDER BY id", {primaire});
        await(AppDatabase::instance().insertEcoleAvecSectionsEtSalles(
            {.nom = nom,
             .sigle = sigle,
             .adresse = QStringLiteral("Avenue de la Paix 3"),
             .devise = QStringLiteral("Travail et droiture"),
             .sectionUuids = {primaire},
             .salles = {{primaire + QLatin1Char('|') + classe, {QStringLiteral("A")}}}}));
        return firstText("SELECT uuid FROM dorvel_ecole WHERE sigle = ?", {sigle});
    }

    // The school as the join wizard finds it, and the request it keeps for the next cycle.
    bool keepJoinRequest(Installation& member, const QString& ecole, const QString& sigle, const QString& role,
                         const std::optional<QString>& eleve = std::nullopt)
    {
        using Json = nlohmann::ordered_json;
        use(member);
        const JsonResponse found = await(ApiClient::instance().get(QStringLiteral("/ecole/search?query=") + sigle));
        Json row;
        for (const Json& candidate : dataOf(found))
            if (candidate.value("uuid", std::string()) == ecole.toStdString())
                row = candidate;
        if (!row.is_object())
            return false;
        await(AppDatabase::instance().insertAffectation({.eleveUuid = eleve,
                                                         .adresse = QString::fromStdString(row.value("adresse", std::string())),
                                                         .devise = QString::fromStdString(row.value("devise", std::string())),
                                                         .id = row.value("id", qint64(0)),
                                                         .nom = QString::fromStdString(row.value("nom", std::string())),
                                                         .sigle = QString::fromStdString(row.value("sigle", std::string())),
                                                         .sync = row.value("sync", qint64(0)),
                                                         .uuid = ecole,
                                                         .role = role}));
        return true;
    }

    bool requestToJoin(Installation& member, const QString& ecole, const QString& sigle, const QString& role,
                       const std::optional<QString>& eleve = std::nullopt)
    {
        return keepJoinRequest(member, ecole, sigle, role, eleve) && cycle();
    }

    // A school and what its first room stands for.
    struct SchoolRoom {
        QString ecole;
        QString salle;
        QString classe;
        QString section;
        QString annee;
    };

    // A school created on the installation in use, and its first room.
    SchoolRoom createSchoolRoom()
    {
        SchoolRoom school;
        school.ecole = createSchool();
        school.salle = firstText("SELECT uuid FROM dorvel_salle WHERE ecole_uuid = ?", {school.ecole});
        school.classe = firstText("SELECT classe_uuid FROM dorvel_salle WHERE uuid = ?", {school.salle});
        school.section = firstText("SELECT section_uuid FROM dorvel_classe WHERE uuid = ?", {school.classe});
        school.annee = firstText("SELECT uuid FROM dorvel_annee_scolaire ORDER BY annee DESC");
        return school;
    }

    // A school created by its administrator, registered first, and its first room; the school not
    // yet sent, so that what the test adds goes with it. Nothing when a step fails.
    std::optional<SchoolRoom> administratorsSchool(Installation& administrator)
    {
        if (!registerUser(administrator, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) || !cycle())
            return std::nullopt;
        return createSchoolRoom();
    }

    // The member joins the administrator's school (sent already) in role and the administrator
    // approves; a cycle of each after it, the member's last, so that both stores hold what it has.
    bool approvedMember(Installation& administrator, Installation& member, const QString& memberName,
                        const SchoolRoom& school, const QString& role)
    {
        if (!registerUser(member, memberName, QStringLiteral("+243820000002")) || !cycle()
            || !requestToJoin(member, school.ecole, QStringLiteral("CSSE"), role))
            return false;
        use(administrator);
        if (!cycle())
            return false;
        const SqlRows waiting = StoreSql::query(
            QStringLiteral("SELECT uuid FROM dorvel_affectation WHERE utilisateur_uuid <> ?"), {administrator.userUuid});
        for (const SqlRow& row : waiting)
            await(AppDatabase::instance().approuverAffectation(row.textOr(QStringLiteral("uuid"))));
        if (waiting.isEmpty() || !cycle())
            return false;
        use(member);
        return cycle();
    }

    // A school created by its administrator and joined in role by a member, whom the
    // administrator approves; a cycle of each after it, the member's last, so that both stores
    // hold what it has. Nothing when a step fails.
    std::optional<SchoolRoom> schoolWithApprovedMember(Installation& administrator, Installation& member,
                                                       const QString& memberName, const QString& role)
    {
        const std::optional<SchoolRoom> school = administratorsSchool(administrator);
        return school && cycle() && approvedMember(administrator, member, memberName, *school, role) ? school
                                                                                                     : std::nullopt;
    }

    // A pupil of the room's class, and of the room itself unless told not, written on the
    // installation in use; the pupil's uuid.
    QString addPupil(const SchoolRoom& room, AppDatabase::NouvelEleve eleve, bool inRoom = true)
    {
        eleve.ecoleUuid = room.ecole;
        eleve.anneeScolaireUuid = room.annee;
        eleve.classeUuid = room.classe;
        if (inRoom)
            eleve.salleUuid = room.salle;
        return await(AppDatabase::instance().insertEleve(eleve));
    }

    bool cycle() { return await(SyncService::instance().triggerAffectationSyncNow()); }
};
