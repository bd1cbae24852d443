#pragma once

#include "dev_server/local_test_server.h"
#include "support/test_environment.h"

// A test environment whose REST server is a fresh local test server, with the API client
// holding no token and a short timeout, in the demonstration mode. On its way out it puts the
// process-wide settings back, then stops the server and only then closes the store, so that
// no request outlives the server.
class ServerTestEnvironment : public TestEnvironment {
public:
    ServerTestEnvironment();
    ~ServerTestEnvironment();
    ServerTestEnvironment(const ServerTestEnvironment&) = delete;
    ServerTestEnvironment& operator=(const ServerTestEnvironment&) = delete;

    LocalTestServer& server() { return m_server; }
    // Whatever is not scripted is answered as a server with nothing new would: "status" "ok"
    // with an empty object for the pulls that answer one, an empty list for the others.
    void answerTheRestAsUpToDate();
    const LocalTestServer& server() const { return m_server; }

private:
    LocalTestServer m_server;
};
