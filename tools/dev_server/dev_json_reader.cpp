#include "dev_json_reader.h"

#include "dev_name_index.h"
#include "platform/core/json_member_bound.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Json = DevJsonReader::Json;

using Fault = DevJsonReader::Fault;
using Members = DevNameIndex::Members;

class Builder : public nlohmann::json_sax<Json> {
public:
    Builder(DevJsonReader::Width width, const DevJsonReader::BodyBounds& bounds)
        : m_bounded(width == DevJsonReader::Width::bounded), m_bounds(bounds)
    {
    }

    Json take() { return std::move(m_root); }
    Fault fault() const { return m_fault; }

    bool null() override { return row() && place(Json()); }
    bool boolean(bool value) override { return row() && place(Json(value)); }
    bool number_integer(number_integer_t value) override { return row() && place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return row() && place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return row() && place(Json(value)); }
    bool string(string_t& value) override { return row() && place(Json(std::move(value))); }
    bool binary(binary_t& value) override { return row() && place(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override
    {
        if (!row() || !deeper())
            return false;
        m_bound.openObject();
        return open(Json::value_t::object);
    }
    bool key(string_t& name) override
    {
        m_inListKey = m_open.size() == 1 && name == m_bounds.listKey;
        m_key = std::move(name);
        if (m_bound.member() || !m_bounded)
            return true;
        return refuse(Fault::tooWide);
    }
    bool end_object() override
    {
        m_bound.closeObject();
        // A wide object's members go in once, at their number: its own list copies every member
        // each time it grows, its names being constant.
        Open& closing = m_open.back();
        rememberWidth(closing);
        if (closing.wide) {
            Json::object_t& members = closing.value->get_ref<Json::object_t&>();
            members.reserve(closing.members.size());
            for (auto& [name, value] : closing.members)
                members.emplace_back(std::move(name), std::move(value));
        }
        m_open.pop_back();
        leaveList();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (!row() || !deeper())
            return false;
        // The body itself, or the list under the key of the body's object.
        const std::size_t depth = m_open.size();
        if (!m_listDepth && (depth == 0 || (depth == 1 && m_inListKey)))
            m_listDepth = depth + 1;
        return open(Json::value_t::array);
    }
    bool end_array() override
    {
        m_open.pop_back();
        leaveList();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

private:
    bool refuse(Fault fault)
    {
        m_fault = fault;
        return false;
    }
    // Counts a value placed directly in the body's list.
    bool row()
    {
        if (m_listDepth && m_open.size() == *m_listDepth && ++m_rows > m_bounds.mostRows)
            return refuse(Fault::tooManyRows);
        return true;
    }
    bool deeper() { return m_open.size() < m_bounds.mostDepth || refuse(Fault::tooDeep); }
    void leaveList()
    {
        if (m_listDepth && m_open.size() < *m_listDepth)
            m_listDepth.reset();
    }

    // A row has a few columns: an object takes them in its own list, made this wide at once.
    // A wider one takes them aside until it closes; below kIndexedFrom members its names are
    // looked through, as the library does.
    static constexpr std::size_t kNarrow = 8;
    static constexpr std::size_t kIndexedFrom = 32;

    struct Open {
        Json* value;
        // A wide object's members until it closes, and their names once it is wider still.
        bool wide = false;
        Members members;
        std::optional<DevNameIndex> names;
    };

    bool place(Json value)
    {
        placed(std::move(value));
        return true;
    }

    bool open(Json::value_t type)
    {
        // An open value is the last of its parent, which grows only once it is closed: the
        // pointer stays good while it is open.
        Json* value = placed(Json(type));
        if (type == Json::value_t::object)
            value->get_ref<Json::object_t&>().reserve(expectedWidth());
        m_open.push_back(Open{value, false, {}, std::nullopt});
        return true;
    }

    // The rows of a list have the same columns: each object takes the room its elder at the same
    // depth took, and no more, since every row is kept in memory.
    std::size_t expectedWidth() const
    {
        const std::size_t depth = m_open.size();
        return depth < m_widths.size() && m_widths[depth] ? m_widths[depth] : kNarrow;
    }
    void rememberWidth(const Open& closing)
    {
        const std::size_t depth = m_open.size() - 1;
        if (m_widths.size() <= depth)
            m_widths.resize(depth + 1, 0);
        m_widths[depth] = closing.wide ? kNarrow : std::max<std::size_t>(1, closing.value->size());
    }

    Json* placed(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Open& parent = m_open.back();
        if (parent.value->is_array()) {
            Json::array_t& elements = parent.value->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        if (!parent.wide) {
            Json::object_t& narrow = parent.value->get_ref<Json::object_t&>();
            for (auto& member : narrow)
                if (member.first == m_key) {
                    member.second = std::move(value);
                    return &member.second;
                }
            if (narrow.size() < kNarrow) {
                narrow.emplace_back(std::move(m_key), std::move(value));
                return &narrow.back().second;
            }
            // Moved aside, its values with it: only the names are copied.
            parent.wide = true;
            parent.members.reserve(2 * kNarrow);
            for (auto& member : narrow)
                parent.members.emplace_back(member.first, std::move(member.second));
            narrow.clear();
        }
        Members& members = parent.members;
        if (!parent.names) {
            for (auto& member : members)
                if (member.first == m_key) {
                    member.second = std::move(value);
                    return &member.second;
                }
            members.emplace_back(std::move(m_key), std::move(value));
            if (members.size() == kIndexedFrom) {
                parent.names.emplace();
                for (std::size_t place = 0; place < members.size(); ++place)
                    parent.names->placeOf(members, place);
            }
            return &members.back().second;
        }
        // Placed last, then found again under its name when the object already holds it.
        members.emplace_back(std::move(m_key), std::move(value));
        const std::size_t held = parent.names->placeOf(members, members.size() - 1);
        if (held == members.size() - 1)
            return &members.back().second;
        Json& repeated = members[held].second;
        repeated = std::move(members.back().second);
        members.pop_back();
        return &repeated;
    }

    Json m_root;
    // A deque: an open object's index points at its members, which stay where they are.
    std::deque<Open> m_open;
    // The width of the last object closed at each depth.
    std::vector<std::size_t> m_widths;
    std::string m_key;
    JsonMemberBound m_bound;
    bool m_bounded;
    const DevJsonReader::BodyBounds& m_bounds;
    Fault m_fault = Fault::none;
    // The depth of the values of the body's list while it is open, and those counted.
    std::optional<std::size_t> m_listDepth;
    std::size_t m_rows = 0;
    bool m_inListKey = false;
};

// How deep a text nests, up to a bound, building nothing.
class DepthProbe : public nlohmann::json_sax<Json> {
public:
    explicit DepthProbe(std::size_t most) : m_most(most) {}
    bool tooDeep() const { return m_tooDeep; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

private:
    bool open()
    {
        m_tooDeep = ++m_depth > m_most;
        return !m_tooDeep;
    }
    bool close()
    {
        --m_depth;
        return true;
    }

    std::size_t m_most;
    std::size_t m_depth = 0;
    bool m_tooDeep = false;
};

DevJsonReader::Body read(const char* begin, const char* end, DevJsonReader::Width width, const DevJsonReader::BodyBounds& bounds)
{
    Builder builder(width, bounds);
    if (!Json::sax_parse(begin, end, &builder))
        return {Json(Json::value_t::discarded), builder.fault() == Fault::none ? Fault::notJson : builder.fault()};
    return {builder.take(), Fault::none};
}

} // namespace

DevJsonReader::Json DevJsonReader::parse(const char* begin, const char* end, Width width)
{
    return read(begin, end, width, BodyBounds{std::string(), std::numeric_limits<std::size_t>::max(), kMaxReadDepth}).value;
}

DevJsonReader::Body DevJsonReader::readBody(const char* begin, const char* end, const BodyBounds& bounds)
{
    return read(begin, end, Width::bounded, bounds);
}

DevJsonReader::Json DevJsonReader::parse(const std::string& text, Width width)
{
    return parse(text.data(), text.data() + text.size(), width);
}

bool DevJsonReader::nestsDeeperThan(const std::string& text, std::size_t depth)
{
    // Most texts a row holds are no JSON: a text that opens no object or list is passed at once.
    // The JSON library reads past a UTF-8 byte-order mark that opens a text, and so does this.
    const std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start = text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
    const std::size_t first = text.find_first_not_of(" \t\r\n", start);
    if (first == std::string::npos || (text[first] != '{' && text[first] != '['))
        return false;
    DepthProbe probe(depth);
    Json::sax_parse(text.data(), text.data() + text.size(), &probe);
    return probe.tooDeep();
}
