#pragma once

#include <QtGlobal>

#include <limits>
#include <string>
#include <string_view>

// How a decoded JSON value is stored in SQLite, whichever JSON type holds it: null stays NULL,
// booleans become 0 and 1, numbers stay numbers (beyond the integers, their digits), text stays
// text, objects and lists become their JSON text. The sink takes null(), integer(qint64),
// real(double), text(std::string_view) for text held by the value, and spelled(std::string) for
// the JSON text made here.
template <typename JsonValue, typename Sink>
void writeSqlValue(const JsonValue& value, Sink&& sink)
{
    using Type = typename JsonValue::value_t;
    switch (value.type()) {
    case Type::null:
    case Type::discarded:
        sink.null();
        return;
    case Type::boolean:
        sink.integer(value.template get<bool>() ? 1 : 0);
        return;
    case Type::number_integer:
        sink.integer(value.template get<qint64>());
        return;
    case Type::number_unsigned:
        // Beyond the integers a number keeps its digits, which SQLite reads into a number column
        // as the decimal it is: never a negative integer.
        if (const quint64 unsigned_ = value.template get<quint64>(); unsigned_ > quint64(std::numeric_limits<qint64>::max()))
            sink.spelled(value.dump());
        else
            sink.integer(static_cast<qint64>(unsigned_));
        return;
    case Type::number_float:
        sink.real(value.template get<double>());
        return;
    case Type::string:
        sink.text(std::string_view(value.template get_ref<const std::string&>()));
        return;
    default:
        sink.spelled(value.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
        return;
    }
}
