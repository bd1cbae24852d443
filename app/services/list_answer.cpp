/*
 * Unwraps a server answer in steps, each giving nullopt on failure, so a caller can tell an empty
 * list from an answer that carries none.
 */
#include "services/list_answer.h"

std::optional<Json> ListAnswer::of(const JsonResponse& response, Status status)
{
    if (!response.isHttpSuccess() || !response.data || !response.data->is_object())
        return std::nullopt;
    const Json& body = *response.data;
    if (status == Status::required) {
        const auto said = body.find("status");
        // The type is tested first, since get<std::string> throws on a value that is not a string.
        if (said == body.end() || !said->is_string() || said->get<std::string>() != "ok")
            return std::nullopt;
    }
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array())
        return std::nullopt;
    return *data;
}
