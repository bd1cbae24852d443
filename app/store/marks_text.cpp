/*
 * Turns the stored JSON text of marks into an ordered list of members and back. read() feeds the
 * text to a MembersReader, whose callbacks build the list in one pass; withMarks() lays new marks
 * over such a list and writes the whole object again, and encode() is the same merge over an empty
 * one. Values that are not marks travel through as JSON text, so a rewrite does not lose them.
 */
#include "store/marks_text.h"

#include "platform/core/json_member_bound.h"
#include "store/format_error.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Sax = nlohmann::json_sax<nlohmann::json>;

std::string jsonString(const std::string& utf8)
{
    return nlohmann::json(utf8).dump();
}

// The members of the root object as they come; a member's value that is neither a number nor
// null is written again, compact, as its JSON text. Any other root stops the reading.
class MembersReader : public Sax {
public:
    MarksText::Read read;

    // A null root leaves an empty, readable result; a null directly under a pupil is a missing
    // mark; deeper down it is only text of the value being rebuilt.
    bool null() override
    {
        if (m_depth == 0)
            return true;
        if (m_depth == 1)
            return keep(std::nullopt, {});
        return scalar("null");
    }
    bool boolean(bool value) override { return other(value ? "true" : "false"); }
    // Directly under a pupil 12 becomes the real 12.0; inside a nested value it stays the text 12,
    // so that value keeps its integers.
    bool number_integer(number_integer_t value) override
    {
        return m_depth == 1 ? keep(static_cast<double>(value), {}) : other(std::to_string(value));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return m_depth == 1 ? keep(static_cast<double>(value), {}) : other(std::to_string(value));
    }
    bool number_float(number_float_t value, const string_t& text) override
    {
        return m_depth == 1 ? keep(value, {}) : other(text);
    }
    bool string(string_t& value) override { return other(jsonString(value)); }
    bool binary(binary_t&) override { return stop(MarksText::Fault::notJson); }
    bool start_object(std::size_t) override
    {
        m_bound.openObject();
        return open('{');
    }
    // A first-level name is only remembered, for keep() to use once its value is complete. Deeper
    // names go straight into the rebuilt text and leave m_pupil alone.
    bool key(string_t& name) override
    {
        if (!m_bound.member())
            return stop(MarksText::Fault::tooWide);
        if (m_depth == 1) {
            m_pupil = QString::fromStdString(name);
            return true;
        }
        if (!m_first.back())
            m_other += ',';
        m_first.back() = false;
        m_other += jsonString(name);
        m_other += ':';
        m_afterKey = true;
        return true;
    }
    bool end_object() override
    {
        m_bound.closeObject();
        return close('}');
    }
    bool start_array(std::size_t) override { return open('['); }
    bool end_array() override { return close(']'); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return stop(MarksText::Fault::notJson);
    }

private:
    // Answering false makes the parser stop. The members read so far are dropped, so a faulty text
    // never yields part of its marks.
    bool stop(MarksText::Fault fault)
    {
        read.fault = fault;
        read.members.clear();
        return false;
    }

    // {"a":1,"b":2,"a":3} gives a 3, then b 2: the second a overwrites the first one's entry. m_at
    // holds positions, which stay right when the vector grows.
    bool keep(std::optional<double> mark, std::string otherText)
    {
        const auto found = m_at.constFind(m_pupil);
        if (found != m_at.constEnd()) {
            read.members[found.value()] = {m_pupil, mark, std::move(otherText)};
            return true;
        }
        m_at.insert(m_pupil, read.members.size());
        read.members.push_back({m_pupil, mark, std::move(otherText)});
        return true;
    }

    // A value that is no mark: a member of its own at the first level, part of one below.
    bool other(const std::string& text)
    {
        if (m_depth == 0)
            return stop(MarksText::Fault::notObject);
        if (m_depth == 1)
            return keep(std::nullopt, text);
        return scalar(text);
    }

    bool scalar(const std::string& text)
    {
        separate();
        m_other += text;
        return true;
    }

    // A value right after its key takes no comma, as key() has already written one if needed. In
    // [1,2] the first value clears the flag and the second finds it cleared, so it gets the comma.
    void separate()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first.back())
            m_other += ',';
        m_first.back() = false;
    }

    // The root itself is neither written nor given an entry in m_first, which therefore holds one
    // entry fewer than m_depth.
    bool open(char bracket)
    {
        if (m_depth == 0) {
            if (bracket != '{')
                return stop(MarksText::Fault::notObject);
            m_depth = 1;
            return true;
        }
        if (m_depth == 1)
            m_other.clear();
        else
            separate();
        m_other += bracket;
        m_first.push_back(true);
        ++m_depth;
        return true;
    }

    bool close(char bracket)
    {
        --m_depth;
        if (m_depth == 0)
            return true;
        m_other += bracket;
        m_first.pop_back();
        // Back at depth 1 the member's value is complete: for {"p":{"k":[1,2]}} the text kept
        // under p is {"k":[1,2]}.
        return m_depth == 1 ? keep(std::nullopt, std::move(m_other)) : true;
    }

    int m_depth = 0;
    QString m_pupil;
    QHash<QString, std::size_t> m_at;
    std::string m_other;
    // For each open container below a member: whether nothing was written in it yet.
    std::vector<bool> m_first;
    bool m_afterKey = false;
    JsonMemberBound m_bound;
};

// The library writes 12.0 with its decimal, but NaN and infinities as null, which would pass for a
// missing mark; hence requireFinite() comes first in withMarks().
std::string markText(const std::optional<double>& mark)
{
    return mark ? nlohmann::json(*mark).dump() : std::string("null");
}

} // namespace

std::size_t MarksText::Read::others() const
{
    std::size_t count = 0;
    for (const Member& member : members)
        count += member.isMark() ? 0 : 1;
    return count;
}

std::size_t MarksText::maxPupils()
{
    return JsonMemberBound::kMaxMembers;
}

void MarksText::requireFinite(const Cotes& cotes)
{
    for (const auto& [key, mark] : cotes)
        if (mark && !std::isfinite(*mark))
            throw FormatError(QStringLiteral("La cote de « %1 » n'est pas un nombre fini.").arg(key));
}

QString MarksText::encode(const Cotes& cotes)
{
    return withMarks(Read{}, cotes);
}

MarksText::Read MarksText::read(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const std::string utf8 = text->toStdString();
    MembersReader reader;
    // A fault noted by a callback is kept; notJson is set only when the parse failed without one.
    if (!nlohmann::json::sax_parse(utf8.cbegin(), utf8.cend(), &reader) && reader.read.readable())
        reader.read.fault = Fault::notJson;
    return std::move(reader.read);
}

// Stored a:1, b:2 with given b:5, c:null gives {"a":1.0,"b":5.0,"c":null}. The fault of stored is
// not consulted: an unreadable text has no members, so the result then holds the given marks
// alone.
QString MarksText::withMarks(const Read& stored, const Cotes& given)
{
    requireFinite(given);
    std::vector<Member> members = stored.members;
    QHash<QString, std::size_t> at;
    at.reserve(static_cast<qsizetype>(members.size()));
    for (std::size_t i = 0; i < members.size(); ++i)
        at.insert(members[i].pupil, i);
    for (const auto& [pupil, mark] : given) {
        const auto found = at.constFind(pupil);
        if (found != at.constEnd()) {
            members[found.value()] = {pupil, mark, {}};
            continue;
        }
        at.insert(pupil, members.size());
        members.push_back({pupil, mark, {}});
    }
    // Counted after the merge, so a pupil both stored and given counts once.
    if (members.size() > maxPupils())
        throw FormatError(QStringLiteral("Une évaluation porte au plus %1 cotes d'élèves.").arg(maxPupils()));
    std::string text = "{";
    for (const Member& member : members) {
        if (text.size() > 1)
            text += ',';
        text += jsonString(member.pupil.toStdString());
        text += ':';
        text += member.isMark() ? markText(member.mark) : member.other;
    }
    text += '}';
    return QString::fromStdString(text);
}

bool MarksText::withinBound(const std::string& utf8)
{
    return JsonMemberBound::holds<nlohmann::json>(utf8.cbegin(), utf8.cend());
}

// Each text is the end of a sentence whose plural subject the caller supplies; no fault gives an
// empty string.
QString MarksText::faultText(Fault fault)
{
    switch (fault) {
    case Fault::none:
        break;
    case Fault::notJson:
        return QStringLiteral("ne sont pas du JSON");
    case Fault::notObject:
        return QStringLiteral("ne forment pas un objet JSON");
    case Fault::tooWide:
        return QStringLiteral("portent plus de %1 élèves").arg(maxPupils());
    }
    return {};
}
