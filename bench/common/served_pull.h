#pragma once

#include "dev_server/local_test_server.h"
#include "services/json.h"

#include <QString>

#include <memory>

class SqlConnection;

// One pull answer given by the local test server and taken by the real client: the rows become
// statements while the answer is decoded, and are committed as the pull does, keeping the rows
// changed here and not yet sent.
class ServedPull {
public:
    // Times from the start of the request, in milliseconds.
    struct Times {
        double fetched = 0;
        double gathered = 0;
        double committed = 0;
    };

    explicit ServedPull(const Json& answer);

    LocalTestServer& server() { return m_server; }
    // The client's first request sets up Qt's network stack once per process: in the
    // application the pull is never the first request.
    void warmUp();
    // The answer's list of table, fetched, decoded and committed with the scope's stamp.
    Times pull(const std::shared_ptr<SqlConnection>& connection, const QString& table);

private:
    LocalTestServer m_server;
};
