#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which school tables each role pulls, keyed by the lower-cased role name as stored.
class RoleTables {
public:
    // None for a role without a list (prefect, student, unknown): its schools are skipped.
    static std::optional<QStringList> tablesFor(const QString& roleName);
    // The list without the tables that travel through their own requests (messages, fee costs).
    static QStringList requestedTables(const QStringList& roleTables);
    static QStringList roleNames();
    static bool sendsChild(const QString& roleName);
};
