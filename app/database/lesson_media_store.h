#pragma once

#include <QList>
#include <QString>

#include <optional>

// The files of a lesson's media, kept in a folder of their own beside the database.
class LessonMediaStore {
public:
    using Slots = QList<std::optional<QString>>;
    static constexpr int kSlotCount = 5;

    // databases folder / media / school / year / room or "_" / lesson. Every level must be a
    // plain folder name, so that a stored identifier cannot lead the files elsewhere.
    static QString folderFor(const QString& ecoleUuid, const QString& anneeScolaireUuid,
                             const std::optional<QString>& salleUuid, const QString& leconUuid);

    // Brings each slot's file into the folder and answers its path there (none for an empty
    // slot), always five slots. A file already in the folder stays as it is; two different
    // files of the same name get distinct names. Every slot is attempted; the first failure is
    // then rethrown.
    static Slots placeAll(const Slots& sources, const QString& folder);

    // One file under its own base name, replacing a file of that name.
    static std::optional<QString> placeOne(const std::optional<QString>& source, const QString& folder);

private:
    static bool isBlank(const std::optional<QString>& source);
    static bool isSameFile(const QString& a, const QString& b);
    static QString withSuffix(const QString& fileName, int number);
    static void copyReplacing(const QString& source, const QString& target);
};
