#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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
    // Every write the role's screens offer (the school page's rooms and pupils' records with
    // their fees and messages, the course file for the roles that have the courses tab, the fees
    // tab and the new-school wizard for the managers, a family's message about its child), and
    // every table the role pulls whole but the managers' own.
    static Write writeOf(const QString& roleName, const QString& table);
};
