/*
 * Measures a JSON body while it is read, without building it. The parser hands each event to a
 * counter, which tracks the depth, counts the rows of the chosen list and ends the reading by
 * returning false. Malformed text also ends it, and the shape then holds what was counted so far.
 */
#include "dev_body_shape.h"

#include "services/json_member_bound.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Counts the values the list holds directly and the members of each object, and stops the
// reading once there are too many of either.
class RowCounter : public nlohmann::json_sax<Json> {
public:
    RowCounter(const std::string& listKey, std::size_t stopAbove) : m_key(listKey), m_stopAbove(stopAbove) {}

    DevBodyShape::Shape shape() const { return {m_rows, m_bound.tooWide()}; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override
    {
        const bool more = value();
        ++m_depth;
        m_bound.openObject();
        return more;
    }
    bool key(string_t& name) override
    {
        // Only a key of the outermost object can name the list; the same name deeper down is
        // ignored.
        m_inKey = m_depth == 1 && name == m_key;
        return m_bound.member();
    }
    bool end_object() override
    {
        m_bound.closeObject();
        return close();
    }
    bool start_array(std::size_t) override
    {
        const bool more = value();
        // The body itself, or the list under the key of the body's object.
        if (m_listDepth < 0 && (m_depth == 0 || (m_depth == 1 && m_inKey)))
            m_listDepth = m_depth + 1;
        ++m_depth;
        return more;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Runs before a container raises the depth, so a nested one counts as a single row: [[1,2],3]
    // has two.
    bool value()
    {
        if (m_listDepth >= 0 && m_depth == m_listDepth)
            ++m_rows;
        // With a bound of 2, the third row stops the reading, so the count ends at 3 at most.
        return m_rows <= m_stopAbove;
    }
    bool close()
    {
        // Leaving the list forgets its depth but keeps the count, so a repeated key adds its rows.
        if (--m_depth < m_listDepth)
            m_listDepth = -1;
        return true;
    }

    // Refers to the caller's string, which must outlive the counter.
    const std::string& m_key;
    std::size_t m_stopAbove;
    std::size_t m_rows = 0;
    int m_depth = 0;
    int m_listDepth = -1;
    bool m_inKey = false;
    JsonMemberBound m_bound;
};

} // namespace

DevBodyShape::Shape DevBodyShape::of(const QByteArray& body, const std::string& listKey, std::size_t stopAbove)
{
    RowCounter counter(listKey, stopAbove);
    Json::sax_parse(body.cbegin(), body.cend(), &counter);
    return counter.shape();
}
