#pragma once

#include <QString>

#include <optional>

// Dates typed or shown as d/m/y reach the store as text; the store keeps them as y-m-d with the
// parts as typed (5/4/2024 becomes 2024-4-5), without checking them further.
class DisplayDateText {
public:
    // None for any text that is not exactly three "/"-separated parts.
    static std::optional<QString> toStored(const QString& displayed);
    // The same conversion, any other text kept as it is.
    static QString toStoredOrUnchanged(const QString& displayed);
};
