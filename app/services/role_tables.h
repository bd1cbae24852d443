#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// Which school tables each role pulls, and which it writes, keyed by the lower-cased role name
// as stored.
class RoleTables {
public:
    // How a role writes a table of a school where it holds that role.
    enum class Write {
        none,
        // What it writes without pulling the table, it sees only as it wrote it: it adds rows
        // and changes or removes only those it wrote.
        ownRows,
        anyRow,
    };

    // None for a role without a list (prefect, student, unknown): its schools are skipped.
    static std::optional<QStringList> tablesFor(const QString& roleName);
    // The list without the tables that travel through their own requests (messages, fee costs).
    static QStringList requestedTables(const QStringList& roleTables);
    // Every role that pulls or writes a table.
    static QStringList roleNames();
    static bool sendsChild(const QString& roleName);
    // Administrators and promoteurs: they manage the school, its fees and its members.
    static bool isManager(const QString& roleName);
    // Whether the role pulls the school's payments (and with them its reductions): a role that
    // does not knows of them only what it wrote itself, so its screens show no paid figure.
    static bool receivesPayments(const QString& roleName);
    // How the role writes the table, read from the one list of every role's writes, which
    // follows its screens: none for a table or a role the list does not name.
    static Write writeOf(const QString& roleName, const QString& table);
    // The tables the role writes, as that list gives them.
    static QList<std::pair<QString, Write>> writesOf(const QString& roleName);
};
