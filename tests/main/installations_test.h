#pragma once

#include "config/app_mode.h"
#include "database/app_database.h"
#include "main/dev_server_process.h"
#include "services/api_client.h"
#include "services/sync_service.h"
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
        ApiClient::instance().setTimeout(10s);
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

    bool cycle() { return await(SyncService::instance().triggerAffectationSyncNow()); }
};
