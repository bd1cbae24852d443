#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// Text compared without regard to accents or letter case, as the server's search compares it:
// "Grâce", "GRACE" and "grace" fold to the same text.
class FoldedText {
public:
    static QString of(QStringView text);
    // The folded text of UTF-8 bytes appended as UTF-8; ASCII needs no conversion.
    static void appendUtf8(std::string& out, std::string_view utf8);
};
