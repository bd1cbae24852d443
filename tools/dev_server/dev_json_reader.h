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

    // Deeper than any body of the protocol (lists of rows whose marks may be an object): a deeper
    // body, or a JSON text a row brings in a column, is refused as it is read, so that nothing
    // written from it can exhaust a thread's stack.
    static constexpr std::size_t kMaxBodyDepth = 32;
    // What the server reads of its own (its file, the texts its rows hold) is bounded too, with
    // room for what it wraps around a body: a row from an earlier version of the server, deeper
    // than anything it takes now, reads as no JSON rather than ending it when it is copied or
    // written.
    static constexpr std::size_t kMaxReadDepth = 2 * kMaxBodyDepth;

    // What comes from outside is bounded: a text holding an object wider than
    // JsonMemberBound::kMaxMembers is read no further. The server's own file is read whole.
    enum class Width { bounded, whole };

    // The value, or a discarded value when the text is no JSON, holds too wide an object, or
    // nests deeper than kMaxReadDepth.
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

    // Whether the text opens more than depth objects or lists one in another before its reading
    // stops (at its end, or at its first fault): read once, building nothing.
    static bool nestsDeeperThan(const std::string& text, std::size_t depth);
};
