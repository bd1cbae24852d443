#pragma once

#include <QString>

#include <optional>

// A value from a row or an answer as one encoded path segment, so that "/", "?" or "#" in it
// cannot change the request's path. "." and ".." have no such form (the URL decodes "%2E"):
// there is none, and the request is not made.
class RequestPathSegment {
public:
    static std::optional<QString> encode(const QString& value);
    static void logUnusable(const QString& value);
};
