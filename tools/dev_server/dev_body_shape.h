#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>

// What a JSON body holds, read before it is parsed: so that a body of more rows than its route
// takes is refused at the cost of reading it, never at that of building it.
class DevBodyShape {
public:
    // The rows of the body's list: the body itself when it is a list, otherwise the list under
    // listKey of the body's object (each of them, when the key comes twice). Counting stops once
    // it passes stopAbove.
    static std::size_t rowsIn(const QByteArray& body, const std::string& listKey, std::size_t stopAbove);
};
