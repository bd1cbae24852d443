#pragma once

#include <QString>

// The folder of the store and of the files kept beside it (the mode flag, the instance lock,
// photos and lesson media): a fixed folder three levels below the current working directory.
class DatabasesFolder {
public:
    static QString path();
};
