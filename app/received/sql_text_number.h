#pragma once

#include <QtGlobal>

#include <string_view>
#include <variant>

// What SQLite stores when a text is written into a column of integer affinity: an integer when
// the text is an integer literal that fits, or a decimal literal whose value is one strictly
// inside the integers; a decimal when it is any other number literal (an integer literal too
// large included); the text itself otherwise. Blanks around the literal are allowed.
class SqlTextNumber {
public:
    struct Text {};
    using Stored = std::variant<Text, qint64, double>;

    static Stored read(std::string_view text);
};
