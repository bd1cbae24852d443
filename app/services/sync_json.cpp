/*
 * Converts between parsed JSON and the QVariant values of SQL rows, in both directions. Inwards,
 * toRow passes each member of an object through toVariant; outwards, fromRows builds on fromRow,
 * which builds on fromVariant. The text helpers stand apart and turn a single JSON value into a
 * string. No state is kept between calls.
 */
#include "services/sync_json.h"

#include "received/json_sql_value.h"

QVariant SyncJson::toVariant(const Json& value)
{
    struct Sink {
        QVariant result;
        // The result stays an invalid QVariant, which fromVariant turns back into a JSON null.
        void null() {}
        void integer(qint64 v) { result = QVariant::fromValue<qint64>(v); }
        void real(double v) { result = v; }
        void text(std::string_view utf8) { result = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
        void spelled(const std::string& json) { text(json); }
    } sink;
    writeSqlValue(value, sink);
    return sink.result;
}

SqlRow SyncJson::toRow(const Json& object)
{
    SqlRow row;
    // Anything but an object gives an empty row, not an error.
    if (!object.is_object())
        return row;
    for (auto it = object.begin(); it != object.end(); ++it)
        row.insert(text(it.key()), toVariant(it.value()));
    return row;
}

Json SyncJson::fromVariant(const QVariant& value)
{
    if (value.isNull())
        return nullptr;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    // Kept apart from the signed types, since values above 9223372036854775807 do not fit a
    // qint64.
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray: {
        Json bytes = Json::array();
        // The cast keeps each number in 0 to 255: where char is signed, byte 0xFF would otherwise
        // become -1.
        for (const char byte : value.toByteArray())
            bytes.push_back(static_cast<unsigned char>(byte));
        return bytes;
    }
    default:
        return value.toString().toStdString();
    }
}

Json SyncJson::fromRow(const SqlRow& row)
{
    Json object = Json::object();
    for (const auto& [column, value] : row)
        object[column.toStdString()] = fromVariant(value);
    return object;
}

Json SyncJson::fromRows(const SqlRows& rows)
{
    Json list = Json::array();
    for (const SqlRow& row : rows)
        list.push_back(fromRow(row));
    return list;
}

std::optional<QString> SyncJson::textOf(const Json& value)
{
    if (value.is_string())
        return text(value.get_ref<const std::string&>());
    // Must come before is_number, which also accepts integers: 1234567 would then turn into
    // 1.23457e+06.
    if (value.is_number_integer())
        return QString::fromStdString(value.dump());
    if (value.is_number())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects have no text here.
    return std::nullopt;
}

QString SyncJson::textForm(const Json& value)
{
    if (value.is_string())
        return text(value.get_ref<const std::string&>());
    // Compact JSON; invalid UTF-8 inside is replaced, where the default handler would throw.
    return text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
