#pragma once

#include "support/test_environment.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

class SqlConnection;

// The event loop and a fresh temporary working folder, so the store starts on a new file and the
// bare side writes next to it. Declared first in main: the store closes before the loop goes.
class BenchEnvironment {
public:
    BenchEnvironment(int& argc, char** argv);

    // Where the bare side writes, inside the temporary folder.
    QString bareDatabasePath() const;
    // The store's connection, opening the file on first use.
    std::shared_ptr<SqlConnection> store();
    // Empties the given tables of the store, so each round starts alike.
    void clearStoreTables(const QStringList& tables);

private:
    QCoreApplication m_app;
    TestEnvironment m_env;
};
