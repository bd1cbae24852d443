#pragma once

#include "sqlite/sql_executor.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What each scope of a pull has already brought: the highest stamp that a pull of that scope
// received and stored, written in the same transaction as the rows it covers. Stamps of rows
// this installation pushed, or of other scopes, never move it, so no row of a scope is skipped
// because another scope or a push reached a higher stamp first. A scope never pulled is at 0.
class SyncCursors {
public:
    // One list of a role's tables in a school; a parent or tutor has one scope per child.
    static QString tablesScope(const QString& ecoleUuid, const QString& roleNom,
                               const std::optional<QString>& eleveUuid, const QString& table);
    static QString coutFraisScope(const QString& fraisUuid);
    static QString messagesScope(const QString& niveauUuid);
    // The users and assignments of a school its administrator pulls.
    static QString ecoleAffectationsScope(const QString& ecoleUuid);
    // A school's student photos, and one of its rooms' lesson media, as one role (and child) sees
    // them.
    static QString elevePhotosScope(const QString& ecoleUuid, const QString& roleNom,
                                    const std::optional<QString>& eleveUuid);
    static QString leconMediaScope(const QString& ecoleUuid, const QString& roleNom,
                                   const std::optional<QString>& eleveUuid, const QString& salleUuid);
    // The most specific level of a statistics zone that is named (none: every sheet).
    static QString infoEcoleScope(const QString& province, const QString& provinceEducationnelle,
                                  const QString& sousProvinceEduc);
    // The pupil or staff rows of one sheet.
    static QString statisticsScope(const QString& table, const QString& infoEcoleUuid);

    static qint64 readNow(SqliteDatabase& db, const QString& scope);
    // Every scope's cursor, 0 for those never pulled.
    static QCoro::Task<QHash<QString, qint64>> read(SqlExecutor& executor, QStringList scopes);
    // The lowest cursor among the scopes: what a request covering all of them may ask beyond.
    static QCoro::Task<qint64> lowest(SqlExecutor& executor, QStringList scopes);
    // Moves the scope's cursor up to stamp, never down, and never past the highest stamp a
    // successor follows.
    static QString advanceStatement();
    static void advanceNow(SqliteDatabase& db, const QString& scope, qint64 stamp);
};
