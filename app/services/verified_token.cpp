/*
 * Walks from the answer to its "data" object and checks "verified" before it looks at "token".
 */
#include "services/verified_token.h"

#include "services/type_error.h"

std::optional<QString> VerifiedToken::_extractVerifiedToken(const std::optional<Json>& answer)
{
    if (!answer || !answer->is_object())
        return std::nullopt;
    const auto data = answer->find("data");
    if (data == answer->end() || !data->is_object())
        return std::nullopt;
    const auto verified = data->find("verified");
    // The kind test keeps get<bool>() from throwing: a text "true" counts as not verified.
    if (verified == data->end() || !verified->is_boolean() || !verified->get<bool>())
        return std::nullopt;
    const auto token = data->find("token");
    if (token == data->end() || token->is_null())
        return std::nullopt;
    // A null token has already returned nothing, so only other kinds throw.
    if (!token->is_string())
        throw TypeError::notA(*token, QStringLiteral("String?"));
    const QString text = QString::fromStdString(token->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
