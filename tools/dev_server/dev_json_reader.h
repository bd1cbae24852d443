#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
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

    // A request's body, read once: checked as it is built, so that one refused costs no more
    // than reading it up to its fault.
    enum class Fault { none, notJson, tooDeep, tooWide, tooManyRows };
    struct Body {
        Json value;  // discarded unless fault is none
        Fault fault = Fault::none;
    };
    struct BodyBounds {
        // The rows are those of the body itself when it is a list, otherwise those of the list
        // under listKey of the body's object (each of them, when the key comes twice).
        std::string listKey;
        std::size_t mostRows = std::numeric_limits<std::size_t>::max();
        // Nested no deeper than this, so that nothing written from it runs out of stack.
        std::size_t mostDepth = std::numeric_limits<std::size_t>::max();
    };
    static Body readBody(const char* begin, const char* end, const BodyBounds& bounds);
};
