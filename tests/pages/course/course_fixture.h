/*
 * Gives course tests a ready course, both as an object in memory and as rows in the store, with
 * helpers to make and inspect files on disk. cours() and the two seeding functions share the same
 * literal uuids, so a change to one must be made in all of them. seedCourse() comes first, as it
 * waits for the database; seedLesson() then adds lessons to the same course.
 */
#pragma once

#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "models/cours_item.h"
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <memory>

// The course file's fixture: school e1, year a1, class k1 with room r1, the course math linked
// to the class (cc1), two periods, and a real store in a temporary folder.
namespace CourseFixture {

// Its uuids and its four weekly hours are those of the rows seedCourse() inserts. The school,
// year, class and room are only uuids here; no row is inserted for them.
inline CoursItem cours()
{
    CoursItem item;
    item.nom = QStringLiteral("Mathématiques");
    item.nomProfesseur = QStringLiteral("M. Ilunga");
    item.nombreHeureSemaine = 4;
    item.nombreHeureTotal = 60;
    item.ccUuid = QStringLiteral("cc1");
    item.coursUuid = QStringLiteral("math");
    item.classeUuid = QStringLiteral("k1");
    item.anneeUuid = QStringLiteral("a1");
    item.ecoleUuid = QStringLiteral("e1");
    item.salleUuid = QStringLiteral("r1");
    return item;
}

// The second period is inserted before the first, so a list showing them in their natural order
// cannot owe it to the order of insertion. Pass false to seed the course without these periods.
inline void seedCourse(bool withPeriods = true)
{
    await(AppDatabase::instance().database());
    StoreSql::execute("INSERT INTO dorvel_cours (uuid, id, sync, nom) VALUES ('math', 1, 1, 'Mathématiques')");
    StoreSql::execute("INSERT INTO dorvel_cours_classe (uuid, id, sync, cours_uuid, classe_uuid, annee_scolaire_uuid, "
                      "nombre_heure_semaine) VALUES ('cc1', 1, 1, 'math', 'k1', 'a1', 4)");
    if (withPeriods)
        StoreSql::execute("INSERT INTO dorvel_periode (uuid, id, sync, nom) VALUES "
                          "('p2', 2, 1, '2e période'), ('p1', 1, 1, '1re période')");
}

// A lesson of the course in room r1.
inline void seedLesson(const QString& uuid, const QString& titre, const QVariant& date, const QVariant& periode,
                       const QVariant& media1 = {}, const QVariant& resume = {})
{
    // The id is one more than the largest absolute value in the table: 1 when it is empty, 4 after
    // ids -3 and 2. The bound values follow the columns and not the parameters, so periode comes
    // before titre, and resume before date.
    StoreSql::execute("INSERT INTO dorvel_lecon (uuid, id, sync, cours_uuid, classe_uuid, annee_scolaire_uuid, ecole_uuid, "
                      "salle_uuid, periode_uuid, titre, resume, date_lecon, date_enregistrement, path_media_1) VALUES "
                      "(?, (SELECT COALESCE(MAX(ABS(id)), 0) + 1 FROM dorvel_lecon), 5, 'math', 'k1', 'a1', 'e1', 'r1', ?, ?, "
                      "?, ?, '2024-01-01T08:00:00', ?)",
                      {uuid, periode, titre, resume, date, media1});
}

// Creates the missing folders and replaces an existing file. The path is returned so that the call
// can stand where a path is expected.
inline QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// The suffix chooses the format whatever its case: a.PNG is written as PNG, and any other suffix
// gives a JPEG.
inline QString writePicture(const QString& path, const QColor& color = Qt::darkCyan)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, QFileInfo(path).suffix().toLower() == QLatin1String("png") ? "PNG" : "JPEG");
    return path;
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Folders are entered but not counted: one holding a.jpg and sub/b.jpg gives 2. A folder that does
// not exist gives 0.
inline int filesUnder(const QString& folder)
{
    int count = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        count += entry.isDir() ? filesUnder(entry.filePath()) : 1;
    return count;
}

} // namespace CourseFixture
