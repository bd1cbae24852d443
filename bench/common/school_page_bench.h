#pragma once

#include "main/my_app.h"
#include "pages/school/ecole_detail_page.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>
#include <memory>

// The school page the benchmarks open: one school, year, section and class in the store, the
// page shown at 1280 × 860 with the year and the section chosen, the class left to choose.
// Header only: the benchmarks of the page link the application library, the others do not.
class SchoolPageBench {
public:
    static inline const QString ecole = QStringLiteral("e-bench");
    static inline const QString annee = QStringLiteral("an-bench");
    static inline const QString section = QStringLiteral("s-bench");
    static inline const QString classe = QStringLiteral("c-bench");

    // Inside a transaction of the caller.
    static void insertSchool(SqliteDatabase& d)
    {
        d.execute(QStringLiteral("INSERT INTO dorvel_ecole (uuid, id, sync, nom) VALUES (?, 1, 0, 'Bench')"), {ecole});
        d.execute(QStringLiteral("INSERT INTO dorvel_annee_scolaire (uuid, id, sync, annee) VALUES (?, 1, 1, '2024-2025')"),
                  {annee});
        d.execute(QStringLiteral("INSERT INTO dorvel_section (uuid, id, sync, nom) VALUES (?, 1, 1, 'Scientifique')"),
                  {section});
        d.execute(QStringLiteral("INSERT INTO dorvel_section_ecole (uuid, id, sync, ecole_uuid, section_uuid) "
                                 "VALUES ('se', 1, 0, ?, ?)"),
                  {ecole, section});
        d.execute(QStringLiteral("INSERT INTO dorvel_classe (uuid, id, sync, section_uuid, nom) VALUES (?, 1, 1, ?, '1A')"),
                  {classe, section});
    }

    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30 * 60 * 1000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The page, in a root window that owns it.
    static std::unique_ptr<MyApp> show(EcoleDetailPage*& page)
    {
        EcoleAvecRole school;
        school.uuid = ecole;
        school.nom = QStringLiteral("Bench");
        school.role = RoleUtilisateur::administrateur;
        page = new EcoleDetailPage(school);
        auto root = std::make_unique<MyApp>(page);
        root->resize(1280, 860);
        root->show();
        waitUntil([&] { return !page->chargementFiltres(); });
        page->_onAnneeChanged(annee);
        auto sectionChosen = page->_onSectionChanged(section);
        waitUntil([&] { return page->classes().size() == 1 && !page->elevesEnChargement(); });
        return root;
    }
};
