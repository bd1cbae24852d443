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
    // How every screen and document shows a stored date: y-m-d, with or without a time after
    // "T", as d/m/y from its three parts as they are; `missing` for no date or a blank text; any
    // other text unchanged.
    static QString shown(const std::optional<QString>& stored, const QString& missing);
};
