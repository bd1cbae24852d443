#include "services/sync_logger.h"

#include "services/api_client.h"
#include "services/sync_json.h"

#include <cstdio>

namespace {

const char* const kSecretMembers[] = {"code_validation", "mot_de_passe", "token"};
const QString kPrefix = QStringLiteral("[sync] ");
const QString kMask = QStringLiteral("***");

bool isSecretMember(const std::string& name)
{
    for (const char* secret : kSecretMembers)
        if (name == secret)
            return true;
    return false;
}

} // namespace

QStringList& SyncLogger::secrets()
{
    static QStringList values;
    return values;
}

void SyncLogger::rememberSecret(const QString& value)
{
    if (!value.isEmpty() && !secrets().contains(value))
        secrets().append(value);
}

QString SyncLogger::masked(QString line)
{
    QStringList values = secrets();
    if (const auto& token = ApiClient::instance().token; token && !token->isEmpty())
        values.append(*token);
    for (const QString& value : std::as_const(values))
        line.replace(value, kMask);
    return line;
}

void SyncLogger::write(const QString& line)
{
    const QByteArray utf8 = masked(line).toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fflush(stdout);
}

void SyncLogger::writeRaw(const QString& text)
{
    write(text);
}

void SyncLogger::logStep(const QString& text)
{
    write(kPrefix + text);
}

Json SyncLogger::withoutSecrets(const Json& data)
{
    if (data.is_object()) {
        Json copy = Json::object();
        for (auto it = data.begin(); it != data.end(); ++it)
            if (!isSecretMember(it.key()))
                copy[it.key()] = withoutSecrets(it.value());
        return copy;
    }
    if (data.is_array()) {
        Json copy = Json::array();
        for (const Json& element : data)
            copy.push_back(withoutSecrets(element));
        return copy;
    }
    return data;
}

QString SyncLogger::safeText(const QString& text)
{
    const Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded())
        return text;
    return SyncJson::text(withoutSecrets(decoded).dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString SyncLogger::formatLogData(const Json& data)
{
    return SyncJson::text(withoutSecrets(data).dump(2, ' ', false, Json::error_handler_t::replace));
}

void SyncLogger::logData(const QString& label, const Json& data)
{
    write(kPrefix + label + QStringLiteral(": ") + formatLogData(data));
}

void SyncLogger::logRequest(const QString& method, const QString& url, const std::optional<Json>& payload)
{
    logStep(QStringLiteral("→ ") + method + QLatin1Char(' ') + url);
    if (payload)
        logData(QStringLiteral("→ données envoyées"), *payload);
}

void SyncLogger::logResponse(const QString& method, const QString& url, const JsonResponse& response)
{
    const QString head = QStringLiteral("← ") + method + QLatin1Char(' ') + url;
    logStep(head + QStringLiteral(" HTTP ") + QString::number(response.statusCode));
    if (response.body && !response.body->isEmpty())
        logStep(head + QStringLiteral(" données reçues: ") + safeText(*response.body));
    else if (response.data)
        logData(head + QStringLiteral(" données reçues"), *response.data);
    else if (!response.error)
        logStep(head + QStringLiteral(" aucune donnée reçue"));
    else
        logStep(head + QStringLiteral(" erreur: ") + safeText(*response.error));
}
