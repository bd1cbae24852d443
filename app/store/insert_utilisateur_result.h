/*
 * Carries a row's identifiers; the photo pair stays unset until filled.
 */
#pragma once

#include <QString>

#include <optional>

struct InsertUtilisateurResult {
    QString dateEnregistrement;
    qint64 id = 0;
    std::optional<qint64> photoId;
    std::optional<QString> photoUuid;
    QString uuid;
};
