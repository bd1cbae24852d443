/*
 * Carries two uuids, an id and a flag, with defaults until filled.
 */
#pragma once

#include <QString>

struct InsertAffectationResult {
    bool dejaPresente = false;
    QString droitUuid;
    qint64 id = 0;
    QString uuid;
};
