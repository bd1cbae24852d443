#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class SqlConnection;

// A database file of a test's own, apart from the store, holding the one table the test needs.
class ScratchDatabase {
public:
    static QCoro::Task<std::shared_ptr<SqlConnection>> open(QString path, QString createStatement);
};
