#pragma once

#include "models/evaluation_item.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The marks of an evaluation as stored in dorvel_cote.cotes: a compact JSON object, keys in the
// order given, every mark written as a real number (12 as 12.0) and a missing mark as null.
// A text is read once through, member by member, so that its cost follows its size: the JSON
// library's objects look each new member up among those before it.
class MarksText {
public:
    // One pupil's member of a stored text: a mark (none for null), or any other value another
    // client wrote, kept as its JSON text so that a write here gives it back as received.
    struct Member {
        QString pupil;
        std::optional<double> mark;
        std::string other;

        bool isMark() const { return other.empty(); }
    };

    // Why a stored text gives no marks at all.
    enum class Fault { none, notJson, notObject, tooWide };

    // A stored text as read: its members in their order, a repeated pupil keeping its first
    // place and its last value. A NULL column or a JSON null holds no member.
    struct Read {
        std::vector<Member> members;
        Fault fault = Fault::none;

        bool readable() const { return fault == Fault::none; }
        std::size_t others() const;
    };

    // The widest text read or written, one member a pupil: as wide as an exchanged object may be.
    static std::size_t maxPupils();

    // Fails with a FormatError naming the first mark that is not a finite number.
    static void requireFinite(const Cotes& cotes);
    // Fails with a FormatError for a mark that is not a finite number or more pupils than
    // maxPupils.
    static QString encode(const Cotes& cotes);
    static Read read(const std::optional<QString>& text);
    // The stored members with the given marks over them: a stored pupil keeps its place, a new
    // one comes after them, and a member given no mark keeps what it holds. Fails as encode.
    static QString withMarks(const Read& stored, const Cotes& given);
    // Whether a text, as a pull brings it, is no wider than maxPupils (a text that is not JSON
    // is: it holds no object at all).
    static bool withinBound(const std::string& utf8);

    // The fault in words, for the log.
    static QString faultText(Fault fault);
};
