#pragma once

#include "dev_rows.h"
#include "local_test_server.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QUuid>

#include <string>

// What the server's route families share: the form of its answers, the messages more than one
// of them gives, the hash under which tokens are kept.
namespace DevServerAnswers {

using Json = nlohmann::ordered_json;
using Answer = LocalTestServer::Answer;
using DevRows::integerOf;
using DevRows::textOf;

inline Answer json(int status, const Json& body)
{
    return Answer{status, QByteArray::fromStdString(body.dump())};
}

// Taken by value: the rows of a large answer are moved into it, not copied.
inline Answer ok(Json data)
{
    return json(200, Json{{"status", "ok"}, {"data", std::move(data)}});
}

inline Answer refused(int status, const std::string& message)
{
    return json(status, Json{{"status", "error"}, {"message", message}});
}

inline const std::string kTokens = "_jetons";

inline std::string tokenKey(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().toStdString();
}

// The uuid the server gives a row sent with none it could be kept under.
inline std::string madeUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

inline Json refusal(const std::string& message)
{
    return Json{{"status", "error"}, {"message", message}};
}

const char* const kUnknownToken = "Session inconnue : identifiez-vous de nouveau (jeton absent ou expiré).";
const char* const kNoAssignment = "Accès refusé : aucune affectation approuvée dans cette école.";
const char* const kNotYourChild = "Accès refusé : cet élève n’est pas rattaché à votre compte.";

// What anyone may send without a token: a registration, its code, a public list's question are
// small; a registration's photo has a bound of its own.
constexpr std::size_t kMaxOpenBodyBytes = 1024 * 1024;

} // namespace DevServerAnswers
