#include "dev_json_reader.h"

#include "services/json_member_bound.h"

#include <deque>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Json = DevJsonReader::Json;

class Builder : public nlohmann::json_sax<Json> {
public:
    explicit Builder(DevJsonReader::Width width) : m_bounded(width == DevJsonReader::Width::bounded) {}

    Json take() { return std::move(m_root); }

    bool null() override { return place(Json()); }
    bool boolean(bool value) override { return place(Json(value)); }
    bool number_integer(number_integer_t value) override { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return place(Json(value)); }
    bool string(string_t& value) override { return place(Json(std::move(value))); }
    bool binary(binary_t& value) override { return place(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override
    {
        m_bound.openObject();
        return open(Json::value_t::object);
    }
    bool key(string_t& name) override
    {
        m_key = std::move(name);
        return m_bound.member() || !m_bounded;
    }
    bool end_object() override
    {
        m_bound.closeObject();
        // A wide object's members go in once, at their number: its own list copies every member
        // each time it grows, its names being constant.
        Open& closing = m_open.back();
        if (closing.wide) {
            Json::object_t& members = closing.value->get_ref<Json::object_t&>();
            members.reserve(closing.members.size());
            for (auto& [name, value] : closing.members)
                members.emplace_back(std::move(name), std::move(value));
        }
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool end_array() override
    {
        m_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    using Members = std::vector<std::pair<std::string, Json>>;

    // A row has a few columns: an object takes them in its own list, made this wide at once.
    // A wider one takes them aside until it closes; below kIndexedFrom members its names are
    // looked through, as the library does.
    static constexpr std::size_t kNarrow = 8;
    static constexpr std::size_t kIndexedFrom = 32;

    // The members of a wide object by their names, each kept as its place among them.
    struct NameAt {
        const Members* members;
        std::size_t operator()(std::size_t place) const { return std::hash<std::string>{}((*members)[place].first); }
    };
    struct SameName {
        const Members* members;
        bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first == (*members)[b].first; }
    };
    using Names = std::unordered_set<std::size_t, NameAt, SameName>;

    struct Open {
        Json* value;
        // A wide object's members until it closes, and their names once it is wider still.
        bool wide = false;
        Members members;
        std::optional<Names> names;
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
            value->get_ref<Json::object_t&>().reserve(kNarrow);
        m_open.push_back(Open{value, false, {}, std::nullopt});
        return true;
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
                parent.names.emplace(4 * kIndexedFrom, NameAt{&members}, SameName{&members});
                for (std::size_t place = 0; place < members.size(); ++place)
                    parent.names->insert(place);
            }
            return &members.back().second;
        }
        // Placed last, then found again under its name when the object already holds it.
        members.emplace_back(std::move(m_key), std::move(value));
        const auto [held, added] = parent.names->insert(members.size() - 1);
        if (added)
            return &members.back().second;
        Json& repeated = members[*held].second;
        repeated = std::move(members.back().second);
        members.pop_back();
        return &repeated;
    }

    Json m_root;
    // A deque: an open object's index points at its members, which stay where they are.
    std::deque<Open> m_open;
    std::string m_key;
    JsonMemberBound m_bound;
    bool m_bounded;
};

} // namespace

DevJsonReader::Json DevJsonReader::parse(const char* begin, const char* end, Width width)
{
    Builder builder(width);
    if (!Json::sax_parse(begin, end, &builder))
        return Json(Json::value_t::discarded);
    return builder.take();
}

DevJsonReader::Json DevJsonReader::parse(const std::string& text, Width width)
{
    return parse(text.data(), text.data() + text.size(), width);
}
