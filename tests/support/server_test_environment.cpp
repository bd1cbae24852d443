/*
 * Points the process at its own local server through the environment, and resets mode, token and
 * client timeout both on the way in and on the way out.
 */
#include "support/server_test_environment.h"

#include "config/app_mode.h"
#include "main/ui_wait.h"
#include "services/api_client.h"

using namespace std::chrono_literals;

ServerTestEnvironment::ServerTestEnvironment()
{
    qputenv("DORVEL_SERVER_URL", m_server.baseUrl().toUtf8());
    AppMode::instance().resetForTests();
    ApiClient::instance().token.reset();
    ApiClient::instance().setTimeout(kSilentServerMs);
}

ServerTestEnvironment::~ServerTestEnvironment()
{
    ApiClient::instance().token.reset();
    ApiClient::instance().setTimeout(30s);
    AppMode::instance().resetForTests();
    qunsetenv("DORVEL_SERVER_URL");
}

void ServerTestEnvironment::answerTheRestAsUpToDate()
{
    // Being the fallback, this is reached only when no scripted answer or handler fits.
    m_server.setFallback([](const LocalTestServer::Request& request) {
        // Only the end of the path is compared, so any prefix before "/sync/tables" still gets the
        // object.
        const bool object = request.path.endsWith(QStringLiteral("/affectation/ecole/sync"))
            || request.path.endsWith(QStringLiteral("/sync/tables"));
        LocalTestServer::Answer answer;
        answer.body = object ? QByteArrayLiteral(R"({"status":"ok","data":{}})")
                             : QByteArrayLiteral(R"({"status":"ok","data":[]})");
        return answer;
    });
}
