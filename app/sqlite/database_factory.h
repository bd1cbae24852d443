#pragma once

#include "sqlite/sql_connection.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// Opens database files on the worker.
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

    // Created on first use, kept for the life of the process.
    static QCoro::Task<std::shared_ptr<SqlConnection>> open(QString path, OpenOptions options);
};
