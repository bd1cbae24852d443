#pragma once

#include "services/api_response.h"

#include <QString>
#include <QStringList>

#include <optional>

// The synchronisation's debug lines on standard output, every one of them "[sync] " first and
// one line long, so that grep '^\[sync\]' keeps them all: line breaks and other control
// characters are written escaped, and a payload longer than kShownCharacters is cut there, its
// whole size said after it. Logged data never carries the validation code, the password column
// or the bearer token.
class SyncLogger {
public:
    // A few lines of a terminal: enough to recognise an answer, not a screenful of it.
    static constexpr qsizetype kShownCharacters = 1000;

    static void logStep(const QString& text);
    static void logData(const QString& label, const Json& data);
    // Compact JSON, without the secret members.
    static QString formatLogData(const Json& data);
    static void logRequest(const QString& method, const QString& url, const std::optional<Json>& payload = std::nullopt);
    static void logResponse(const QString& method, const QString& url, const JsonResponse& response);

    // A copy without the members code_validation, mot_de_passe and token, at any depth.
    static Json withoutSecrets(const Json& data);
    // A text that decodes as JSON, without its secret members; any other text unchanged.
    static QString safeText(const QString& text);
    // The beginning of a long answer, cut anywhere: without its secret members when the whole
    // answer decodes as JSON, unchanged otherwise.
    static QString safeBeginning(const QString& beginning, bool decodes);
    // A secret value seen by the synchronisation: masked wherever it would appear in a line.
    static void rememberSecret(const QString& value);
    // The text values of a payload's own secret members, remembered so.
    static void rememberSecretsOf(const Json& payload);

private:
    // "[sync] ", head and payload as one line; a payload longer than kShownCharacters, or one
    // given as the beginning of a longer text (partial), is cut and followed by wholeBytes, its
    // whole size (that of the payload itself when negative).
    static void writeLine(const QString& head, const QString& payload, qint64 wholeBytes = -1, bool partial = false);
    static QString oneLine(const QString& text);
    static QString masked(QString line);
    static QStringList& secrets();
};
