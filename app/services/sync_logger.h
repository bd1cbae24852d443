#pragma once

#include "services/api_response.h"

#include <QString>
#include <QStringList>

#include <optional>

// The synchronisation's debug lines on standard output, "[sync] " first. Logged data never
// carries the validation code, the password column or the bearer token.
class SyncLogger {
public:
    static void logStep(const QString& text);
    static void logData(const QString& label, const Json& data);
    static QString formatLogData(const Json& data);
    static void logRequest(const QString& method, const QString& url, const std::optional<Json>& payload = std::nullopt);
    static void logResponse(const QString& method, const QString& url, const JsonResponse& response);
    // A line without the prefix (error traces).
    static void writeRaw(const QString& text);

    // A copy without the members code_validation, mot_de_passe and token, at any depth.
    static Json withoutSecrets(const Json& data);
    // A text that decodes as JSON, without its secret members; any other text unchanged.
    static QString safeText(const QString& text);
    // The beginning of a long answer, cut anywhere: without its secret members when the whole
    // answer decodes as JSON, unchanged otherwise.
    static QString safeBeginning(const QString& beginning, bool decodes);
    // A secret value seen by the synchronisation: masked wherever it would appear in a line.
    static void rememberSecret(const QString& value);

private:
    static void write(const QString& line);
    static QString masked(QString line);
    static QStringList& secrets();
};
