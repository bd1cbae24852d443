#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>

// What a JSON body holds, read once before it is parsed: so that a body of more rows than its
// route takes, or of an object wider than any exchange means, is refused at the cost of reading
// it, never at that of building it.
class DevBodyShape {
public:
    struct Shape {
        // The rows of the body's list, counted until they pass the bound asked.
        std::size_t rows = 0;
        bool tooWide = false;
    };

    // The rows are those of the body itself when it is a list, otherwise those of the list under
    // listKey of the body's object (each of them, when the key comes twice). Reading stops once
    // they pass stopAbove, or once an object is too wide.
    static Shape of(const QByteArray& body, const std::string& listKey, std::size_t stopAbove);
};
