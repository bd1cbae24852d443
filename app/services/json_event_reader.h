#pragma once

#include "services/json.h"

// A strict JSON reader that hands its events to a SAX handler as nlohmann's parser does, over a
// body that arrives in pieces. It is several times faster than that parser on large answers.
// It answers true only for input it reads as plainly valid JSON: for anything else (a syntax
// error, a number beyond 64 bits or out of range, a handler that stops) it answers false, and the
// caller lets nlohmann's parser decide on the same bytes, so that no answer reads differently.
class JsonEventReader {
public:
    // Gives the next piece of the body; false at its end.
    class Source {
    public:
        virtual ~Source() = default;
        virtual bool next(const char*& begin, const char*& end) = 0;
    };

    static bool read(Source& source, nlohmann::json_sax<Json>& handler);
};
