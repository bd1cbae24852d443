/*
 * Turns the list of marks into JSON text and back. An ordered JSON object is used in both
 * directions so that the keys keep their sequence, and a mark that does not fit stops the work
 * with a FormatError instead of being dropped.
 */
#include "database/marks_text.h"

#include "database/format_error.h"

#include <nlohmann/json.hpp>

#include <cmath>

void MarksText::requireFinite(const Cotes& cotes)
{
    for (const auto& [key, mark] : cotes)
        if (mark && !std::isfinite(*mark))
            throw FormatError(QStringLiteral("La cote de « %1 » n'est pas un nombre fini.").arg(key));
}

QString MarksText::encode(const Cotes& cotes)
{
    // The JSON library writes NaN and infinity as null, so without this check such a mark would be
    // stored as a missing one.
    requireFinite(cotes);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // A key given twice keeps its first position and takes the last mark.
    for (const auto& [key, mark] : cotes)
        object[key.toStdString()] = mark ? nlohmann::ordered_json(*mark) : nlohmann::ordered_json(nullptr);
    return QString::fromStdString(object.dump());
}

Cotes MarksText::decode(const std::optional<QString>& text)
{
    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(text.value_or(QStringLiteral("{}")).toStdString());
    } catch (const nlohmann::json::parse_error& error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (parsed.is_null())
        return {};
    if (!parsed.is_object())
        throw FormatError(QStringLiteral("Les cotes enregistrées ne forment pas un objet JSON."));
    Cotes cotes;
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_null())
            cotes.append({QString::fromStdString(key), std::nullopt});
        else if (value.is_number())
            cotes.append({QString::fromStdString(key), value.get<double>()});
        else
            throw FormatError(QStringLiteral("La cote de « %1 » n'est ni un nombre ni null.")
                                  .arg(QString::fromStdString(key)));
    }
    return cotes;
}
