#pragma once

#include <nlohmann/json.hpp>

// JSON values keep the order of their members: request bodies are sent in the order written.
using Json = nlohmann::ordered_json;
