#include "config/server_settings.h"

#include <QHostAddress>

#include <cstdio>

#ifndef DORVEL_DEFAULT_SERVER_URL
#define DORVEL_DEFAULT_SERVER_URL "https://api.dorvel.app"
#endif

namespace {

QString configuredAddress()
{
    const QByteArray fromEnvironment = qgetenv("DORVEL_SERVER_URL").trimmed();
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    return QStringLiteral(DORVEL_DEFAULT_SERVER_URL);
}

} // namespace

bool ServerSettings::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6);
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
