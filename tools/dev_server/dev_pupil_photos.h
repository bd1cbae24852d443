#pragma once

#include "dev_rows.h"

#include <QByteArray>

#include <map>
#include <set>
#include <string>
#include <vector>

// The pupils' photos the server keeps: one row a pupil, its bytes as base64 beside the members
// the devices sent, read back as the list a school's devices pull and the bytes they then fetch.
class DevPupilPhotos {
public:
    using Json = DevRows::Json;

    static const std::string kTable;

    explicit DevPupilPhotos(const DevRows::Tables& tables);

    // The latest photo row of the pupil, or nullptr.
    const Json* photoOf(const std::string& pupil) const;
    // The latest photo row of each of these pupils that has one, read in one pass.
    std::map<std::string, const Json*> photosOf(const std::set<std::string>& pupils) const;
    // Every photo row of the pupil (one, but for a file written before a pupil had one only).
    std::vector<std::string> uuidsOf(const std::string& pupil) const;
    // The list items of these pupils' photos stamped after the given stamp.
    Json itemsAfter(qint64 stamp, const std::set<std::string>& pupils) const;
    static QByteArray bytesOf(const Json& photo);
    static void keepBytes(Json& photo, const QByteArray& bytes);

private:
    const DevRows::Tables& m_tables;
};
