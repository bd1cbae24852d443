#pragma once

#include <qcoro/qcorotask.h>

// Prepares the SQLite library: once it has completed, opening a database file works.
QCoro::Task<void> initializeDatabasePlatform();
