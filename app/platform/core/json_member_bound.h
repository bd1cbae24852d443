#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

// How many members one JSON object of an exchange may hold. A row has a few dozen columns and a
// list of tables about twenty; the widest object that means something is the marks of one
// evaluation, one member per pupil of a class. The JSON library looks each new member up among
// those before it, so reading a far wider object costs the square of its size: an object beyond
// the bound is refused as soon as its members pass it, by the application's answers and by the
// development server's request bodies alike. Members are counted as a reader meets them, a
// repeated name counting again.
class JsonMemberBound {
public:
    static constexpr std::size_t kMaxMembers = 10000;

    void openObject() { m_members.push_back(0); }
    void closeObject()
    {
        if (!m_members.empty())
            m_members.pop_back();
    }
    // Counts a member of the innermost open object: false once that object holds too many.
    bool member()
    {
        if (m_members.empty())
            return true;
        m_tooWide = m_tooWide || ++m_members.back() > kMaxMembers;
        return !m_tooWide;
    }
    bool tooWide() const { return m_tooWide; }

    // Whether the JSON text between begin and end holds no object beyond the bound: read once,
    // building nothing. A text that is not JSON holds none (its parser refuses it anyway).
    template <typename JsonValue, typename Input>
    static bool holds(Input begin, Input end);

private:
    template <typename JsonValue>
    struct Counter;

    std::vector<std::size_t> m_members;
    bool m_tooWide = false;
};

template <typename JsonValue>
struct JsonMemberBound::Counter : nlohmann::json_sax<JsonValue> {
    using Base = nlohmann::json_sax<JsonValue>;
    JsonMemberBound bound;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(typename Base::number_integer_t) override { return true; }
    bool number_unsigned(typename Base::number_unsigned_t) override { return true; }
    bool number_float(typename Base::number_float_t, const typename Base::string_t&) override { return true; }
    bool string(typename Base::string_t&) override { return true; }
    bool binary(typename Base::binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        bound.openObject();
        return true;
    }
    bool key(typename Base::string_t&) override { return bound.member(); }
    bool end_object() override
    {
        bound.closeObject();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const typename JsonValue::exception&) override { return false; }
};

template <typename JsonValue, typename Input>
bool JsonMemberBound::holds(Input begin, Input end)
{
    Counter<JsonValue> counter;
    JsonValue::sax_parse(begin, end, &counter);
    return !counter.bound.tooWide();
}
