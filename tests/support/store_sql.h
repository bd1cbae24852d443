#pragma once

#include "sqlite/sql_row.h"

#include <QString>
#include <QVariantList>

// Plain statements on the store's connection, run to their end (tests only).
namespace StoreSql {

SqlRows query(const QString& sql, const QVariantList& args = {});
void execute(const QString& sql, const QVariantList& args = {});

} // namespace StoreSql
