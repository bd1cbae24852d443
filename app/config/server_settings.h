#pragma once

#include <QString>
#include <QUrl>

// Where the REST server lives: DORVEL_SERVER_URL, else the address chosen at build time.
// Only HTTPS is accepted, and plain HTTP for a server on this machine (development and tests).
class ServerSettings {
public:
    // The base address without a trailing "/"; empty when the setting is not acceptable, so
    // that every request fails instead of going somewhere unintended.
    static QString baseUrl();
    static QString host();
    static bool isAcceptable(const QUrl& url);
    static bool isLoopbackHost(const QString& host);
};
