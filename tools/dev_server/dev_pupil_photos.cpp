/*
 * Finds pupils' photo rows by scanning the whole photo table, then hands out pointers to the rows,
 * their uuids or light list items. photoOf relies on photosOf, so both choose the latest row by
 * the same rule, the highest sync stamp. The image travels apart from the list: keepBytes writes
 * it into a row as base64 and bytesOf decodes it. The tables are held by reference and must
 * outlive this object.
 */
#include "dev_pupil_photos.h"

namespace {

// Kept out of the list items: the devices fetch the bytes one photo at a time.
const char* const kBytes = "photo";

} // namespace

const std::string DevPupilPhotos::kTable = "photo_eleve";

DevPupilPhotos::DevPupilPhotos(const DevRows::Tables& tables) : m_tables(tables) {}

const DevPupilPhotos::Json* DevPupilPhotos::photoOf(const std::string& pupil) const
{
    // The pointer returned leads into the table itself, so it is good only while that row stays in
    // place.
    const std::map<std::string, const Json*> photos = photosOf({pupil});
    return photos.empty() ? nullptr : photos.begin()->second;
}

std::map<std::string, const DevPupilPhotos::Json*> DevPupilPhotos::photosOf(const std::set<std::string>& pupils) const
{
    std::map<std::string, const Json*> latest;
    const auto rows = m_tables.find(kTable);
    if (rows == m_tables.end())
        return latest;
    for (const auto& [uuid, row] : rows->second) {
        const auto pupil = pupils.find(DevRows::textOf(row, "eleve_uuid"));
        if (pupil == pupils.end())
            continue;
        // A pupil's first row creates a null entry that the next test fills at once, so no null
        // pointer is returned. On equal stamps the row met first stays.
        const Json*& kept = latest[*pupil];
        if (!kept || DevRows::integerOf(row.value("sync", Json())) > DevRows::integerOf(kept->value("sync", Json())))
            kept = &row;
    }
    return latest;
}

std::vector<std::string> DevPupilPhotos::uuidsOf(const std::string& pupil) const
{
    std::vector<std::string> uuids;
    if (const auto rows = m_tables.find(kTable); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second)
            if (DevRows::textOf(row, "eleve_uuid") == pupil)
                uuids.push_back(uuid);
    return uuids;
}

DevPupilPhotos::Json DevPupilPhotos::itemsAfter(qint64 stamp, const std::set<std::string>& pupils) const
{
    Json items = Json::array();
    const auto rows = m_tables.find(kTable);
    if (rows == m_tables.end())
        return items;
    for (const auto& [uuid, row] : rows->second) {
        const qint64 sync = DevRows::integerOf(row.value("sync", Json()));
        // The stamp itself is excluded: after 10, a row stamped 10 is left out and one stamped 11
        // is listed. A row holding no bytes is not listed, as there would be nothing to fetch.
        if (sync > stamp && pupils.count(DevRows::textOf(row, "eleve_uuid")) && row.contains(kBytes))
            items.push_back(Json{{"uuid", uuid},
                                 {"eleve_uuid", row["eleve_uuid"]},
                                 {"action", "I"},
                                 {"id", DevRows::integerOf(row.value("id", Json()))},
                                 {"sync", sync}});
    }
    return items;
}

QByteArray DevPupilPhotos::bytesOf(const Json& photo)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(DevRows::textOf(photo, kBytes)));
}

void DevPupilPhotos::keepBytes(Json& photo, const QByteArray& bytes)
{
    // Base64 because the library's JSON strings must be valid UTF-8 to be written out, which raw
    // image bytes are not.
    photo[kBytes] = bytes.toBase64().toStdString();
}
