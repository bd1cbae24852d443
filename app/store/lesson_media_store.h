#pragma once

#include <QDir>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>
#include <utility>

// The files of a lesson's media, kept in a folder of their own beside the database.
class LessonMediaStore {
public:
    using Slots = QList<std::optional<QString>>;
    static constexpr int kSlotCount = 5;

    // databases folder / media / school / year / room or "_" / lesson. Every level must be a
    // plain folder name, so that a stored identifier cannot lead the files elsewhere.
    static QString folderFor(const QString& ecoleUuid, const QString& anneeScolaireUuid,
                             const std::optional<QString>& salleUuid, const QString& leconUuid);

    // What a save placed: each slot's path in the folder (none for an empty slot), and what it
    // takes to put the folder back as it was when the save fails after the copies.
    class Placement {
    public:
        Slots placed;
        // Removes the copies made, puts back the files they replaced and removes the folders
        // made (when empty).
        void undo();
        // The save holds: the replaced files are let go.
        void keep();

    private:
        friend class LessonMediaStore;
        QStringList m_created;
        QList<std::pair<QString, QString>> m_replaced;  // the old file's new name -> its own
        QStringList m_temporaries;
        QStringList m_foldersMade;  // deepest first
    };

    // Brings each slot's file into the folder, always five slots. A file already in the folder
    // stays as it is; two different files of the same name get distinct names ("_2", "_3"…
    // before the extension), every name cut to fit a file system's 255 bytes. All or nothing:
    // when one file cannot be placed, every copy made is removed again and the first failure
    // is thrown.
    static Placement placeAll(const Slots& sources, const QString& folder);

    // One file under its own base name, replacing a file of that name.
    static std::optional<QString> placeOne(const std::optional<QString>& source, const QString& folder);

    // The name of the number-th file of a name in one folder (the first keeps it), cut inside
    // its stem so that it fits 255 bytes with its "_N" and its extension.
    static QString copyName(const QString& fileName, int number);

private:
    static bool isBlank(const std::optional<QString>& source);
    static bool isSameFile(const QString& a, const QString& b);
    static void copyReplacing(const QString& source, const QString& target);
    static QString temporaryIn(const QDir& folder, const QString& ending);
    static QStringList missingFolders(const QString& folder);
};
