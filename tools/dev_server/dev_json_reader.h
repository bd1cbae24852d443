#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Reads a JSON text into the server's ordered values in one pass. The JSON library's own reading
// looks each new member of an object up among those before it, at a cost in the square of the
// object's width; here each open object keeps an index of its members' names. A repeated name
// keeps its first place and its last value, as the library's reading does.
class DevJsonReader {
public:
    using Json = nlohmann::ordered_json;

    // What comes from outside is bounded: a text holding an object wider than
    // JsonMemberBound::kMaxMembers is read no further. The server's own file is read whole.
    enum class Width { bounded, whole };

    // The value, or a discarded value when the text is no JSON or holds too wide an object.
    static Json parse(const char* begin, const char* end, Width width = Width::bounded);
    static Json parse(const std::string& text, Width width = Width::bounded);
};
