/*
 * Reads the environment again at each call, strips trailing slashes and only then checks the
 * address, so nothing is cached between calls. host() goes through baseUrl(), so a refused address
 * gives an empty host too.
 */
#include "config/server_settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#ifndef DORVEL_DEFAULT_SERVER_URL
#define DORVEL_DEFAULT_SERVER_URL "https://api.dorvel.app"
#endif

namespace {

QString configuredAddress()
{
    const QByteArray fromEnvironment = qgetenv("DORVEL_SERVER_URL").trimmed();
    // A variable that is unset or holds only blanks falls back to the build-time address.
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    return QStringLiteral(DORVEL_DEFAULT_SERVER_URL);
}

} // namespace

bool ServerSettings::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Exactly 127.0.0.1 or ::1, in any of their written forms.
    const QByteArray text = host.toLatin1();
    in_addr ipv4{};
    // inet_pton reads literal addresses only and resolves no name, so a host name other than
    // localhost falls through both parses and answers false.
    if (inet_pton(AF_INET, text.constData(), &ipv4) == 1)
        return ntohl(ipv4.s_addr) == INADDR_LOOPBACK;
    in6_addr ipv6{};
    return inet_pton(AF_INET6, text.constData(), &ipv6) == 1 && std::memcmp(&ipv6, &in6addr_loopback, sizeof ipv6) == 0;
}

bool ServerSettings::isAcceptable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

QString ServerSettings::baseUrl()
{
    QString address = configuredAddress();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    if (!isAcceptable(QUrl(address))) {
        std::fprintf(stderr, "DORVEL_SERVER_URL refusé (HTTPS requis hors de cette machine): %s\n",
                     address.toUtf8().constData());
        return {};
    }
    return address;
}

QString ServerSettings::host()
{
    return QUrl(baseUrl()).host();
}
