#pragma once

#include <QString>

// Whether a local row holds a change waiting for the push, as SQL conditions over its columns
// (qualified by the given table or alias, when one is given). A row holds none when it has a
// server stamp (sync > 0) and no local deletion (id not negative); a row without a stamp holds
// none either: every change here writes 0 or a negative stamp, and the push never sends it.
// Such a row takes a pulled version whole; the others are kept for the push.
class UnsentChange {
public:
    static QString noneHeld(const QString& qualifier = {});
    static QString held(const QString& qualifier = {});
};
