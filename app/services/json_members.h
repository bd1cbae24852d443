#pragma once

#include "services/json.h"

#include <cstddef>
#include <string>
#include <vector>

// The scalar members of one object as a reader gathers them without building the object: the
// first size keys and values, in the object's order, keys unique (a repeated one keeps its
// place and takes the later value). The member at skipped, if any, counts as absent.
struct JsonMembers {
    const std::vector<std::string>& keys;
    const std::vector<Json>& values;
    std::size_t size;
    std::size_t skipped = static_cast<std::size_t>(-1);
};
