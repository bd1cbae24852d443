#pragma once

#include "services/api_response.h"
#include "services/json.h"

#include <optional>

// The list a list request's answer carries: the array under "data" of a 2xx answer whose body
// is an object. Most answers must also say "status" "ok"; a bulk's may be the bare list, which
// the client puts under "data".
class ListAnswer {
public:
    enum class Status { required, optional };

    static std::optional<Json> of(const JsonResponse& response, Status status = Status::required);
};
