#pragma once

#include "database/sql_connection.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// Opens database files on the worker and knows where they live.
class DatabaseFactory {
public:
    using Hook = std::function<QCoro::Task<void>(SqlExecutor&)>;
    struct OpenOptions {
        int version = 1;
        bool singleInstance = true;
        Hook onConfigure;
        Hook onCreate;
        Hook onOpen;
    };

    // A fixed folder three levels below the current working directory.
    static QString databasesFolder();
    // Created on first use, kept for the life of the process.
    static QCoro::Task<std::shared_ptr<SqlConnection>> open(QString path, OpenOptions options);
};
