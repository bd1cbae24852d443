#pragma once

#include <QByteArray>

// The members of a JSON object, without its braces: that many short names with a number each.
inline QByteArray numberedMembers(int members)
{
    QByteArray text;
    for (int i = 0; i < members; ++i)
        text += (i ? ",\"m" : "\"m") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text;
}
