#pragma once

#include <QString>
#include <QTest>

#include <initializer_list>
#include <utility>

// Pictures of the screens, for looking at them and for comparing them before and after a
// change: scripts/screenshots runs the screen tests with DORVEL_SCREENSHOTS set to a folder,
// where each test saves its pictures. Without it nothing is saved.
class Screenshots {
public:
    // The folder the pictures go to; empty when none are wanted.
    static QString folder();
    // One data row of a "width" column per width, under its name ("narrow", "wide").
    static void addWidths(std::initializer_list<std::pair<const char*, int>> widths);
};

// Opens a test function that only takes pictures: names the folder, or skips the function when
// no pictures are wanted.
#define SCREENSHOTS_FOLDER_OR_SKIP(name)                                                                               \
    const QString name = Screenshots::folder();                                                                        \
    if (name.isEmpty())                                                                                                \
    QSKIP("DORVEL_SCREENSHOTS is not set")
