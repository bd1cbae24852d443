/*
 * Checks how the store merges a course's links to a class with the settings of one room, and how
 * changes to teacher and hours are written back. Each test seeds the same small set of links, room
 * settings, lessons and evaluations, then compares the single merged row per course or the
 * settings rows left in the table. The seeded numbers differ from one source to the next, so that
 * an expected value mostly tells which row it came from.
 */
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QTest>

using StoreSql::execute;
using StoreSql::query;

namespace {

AppDatabase& store()
{
    return AppDatabase::instance();
}



// A null pointer means no room at all, whereas an empty text would give a present but empty value.
std::optional<QString> opt(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class TestCourses : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;

    // Mathematics is linked twice to class k1 in year a1 (2 and 3 hours a week); room r1 has its
    // own settings on the first link (a teacher and 4 hours a week, no total); room r2 has none.
    void seedCourses()
    {
        execute("INSERT INTO dorvel_cours (uuid, id, nom) VALUES ('math', 1, 'Mathématiques'), ('bio', 2, 'Biologie')");
        // Only cc-b carries a total (60) and a teacher, while cc-a has the higher coefficient and
        // weekly hours. A merged row showing cc-a with a total of 60 has therefore drawn on both
        // links. The 5 hours of cc-other belong to class k2 and would show up if the class were
        // not filtered.
        execute("INSERT INTO dorvel_cours_classe (uuid, id, cours_uuid, classe_uuid, annee_scolaire_uuid, coefficient, "
                "salle_uuid, nom_professeur, nombre_heure_semaine, nombre_heure_total) VALUES "
                "('cc-b', 1, 'math', 'k1', 'a1', 2, NULL, 'Lien', 2, 60), "
                "('cc-a', 2, 'math', 'k1', 'a1', 3, NULL, NULL, 3, NULL), "
                "('cc-bio', 3, 'bio', 'k1', 'a1', 1, NULL, NULL, 1, 30), "
                "('cc-other', 4, 'math', 'k2', 'a1', 1, NULL, NULL, 5, NULL)");
        // The stamp 15 is positive, as on a row already synchronised, so a later change can be
        // seen as -15.
        execute("INSERT INTO dorvel_cours_salle_annee (uuid, id, sync, cours_classe_uuid, salle_uuid, nom_professeur, "
                "nombre_heure_semaine, nombre_heure_total) VALUES ('csa1', 1, 15, 'cc-a', 'r1', 'M. Ilunga', 4, NULL)");
        // One lesson in each room: a query for a room counts 1, a query without room counts 2.
        execute("INSERT INTO dorvel_lecon (uuid, id, cours_uuid, classe_uuid, annee_scolaire_uuid, salle_uuid) VALUES "
                "('l1', 1, 'math', 'k1', 'a1', 'r1'), ('l2', 2, 'math', 'k1', 'a1', 'r2')");
        // ev3 belongs to year a2 and must stay out, which leaves 2. These evaluations name no
        // room, so the count is the same for each room asked.
        execute("INSERT INTO dorvel_evaluation (uuid, id, cours_uuid, annee_scolaire_uuid) VALUES "
                "('ev1', 1, 'math', 'a1'), ('ev2', 2, 'math', 'a1'), ('ev3', 3, 'math', 'a2')");
    }

    SqlRow mathRow(const std::optional<QString>& salle)
    {
        const SqlRows rows =
            await(store().getCoursByClasseAndAnnee({.anneeScolaireUuid = "a1", .classeUuid = "k1", .salleUuid = salle}));
        for (const SqlRow& row : rows)
            if (row.text("cours_uuid") == QStringLiteral("math"))
                return row;
        // An empty row makes the caller's comparisons fail with a readable message when the course
        // is missing.
        return {};
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void courseLinkedTwiceComesBackOnce()
    {
        seedCourses();
        const SqlRows rows = await(store().getCoursByClasseAndAnnee({.anneeScolaireUuid = "a1", .classeUuid = "k1"}));
        // Class k1 has three links but only two courses, and they come back ordered by name.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).text("nom"), QStringLiteral("Biologie"));
        // Fixes the names of the columns and also their order.
        QCOMPARE(rows.at(1).columns(),
                 QStringList({"cc_uuid", "cours_uuid", "nom", "coefficient", "nom_professeur", "salle_uuid",
                              "nombre_heure_semaine", "nombre_heure_total", "nombre_lecons", "nombre_evaluations"}));
    }

    void courseSettingsPerRoom_data()
    {
        QTest::addColumn<std::optional<QString>>("salle");
        QTest::addColumn<QString>("ccUuid");
        QTest::addColumn<QVariant>("professeur");
        QTest::addColumn<qint64>("heuresSemaine");
        QTest::addColumn<qint64>("heuresTotal");
        // The weekly 4 comes from r1's settings, ahead of the 3 on the links. The total is empty
        // in those settings, so the 60 of cc-b is used.
        QTest::addColumn<qint64>("lecons");
        // Without a room: no teacher, the largest hours of the room settings, else of the links.
        QTest::newRow("no room") << opt(nullptr) << "cc-a" << QVariant() << qint64(4) << qint64(60) << qint64(2);
        // The room's own settings give the teacher and the weekly hours; the total falls back to
        // the links.
        QTest::newRow("room with settings") << opt("r1") << "cc-a" << QVariant("M. Ilunga") << qint64(4) << qint64(60)
                                            << qint64(1);
        // With no settings for r2, the weekly hours are the larger of the links' 2 and 3. The
        // teacher on cc-b is not taken over, so none is shown.
        QTest::newRow("room without settings") << opt("r2") << "cc-a" << QVariant() << qint64(3) << qint64(60)
                                               << qint64(1);
    }

    void courseSettingsPerRoom()
    {
        QFETCH(std::optional<QString>, salle);
        QFETCH(QString, ccUuid);
        QFETCH(QVariant, professeur);
        QFETCH(qint64, heuresSemaine);
        QFETCH(qint64, heuresTotal);
        QFETCH(qint64, lecons);
        seedCourses();
        const SqlRow row = mathRow(salle);
        QCOMPARE(row.text("cc_uuid"), ccUuid);
        QCOMPARE(row.value("nom_professeur"), professeur);
        // The row carries the room that was asked for, even though the link cc-a itself names
        // none.
        QCOMPARE(row.value("salle_uuid"), salle ? QVariant(*salle) : QVariant());
        QCOMPARE(row.integer("nombre_heure_semaine"), heuresSemaine);
        QCOMPARE(row.integer("nombre_heure_total"), heuresTotal);
        QCOMPARE(row.integer("nombre_lecons"), lecons);
        QCOMPARE(row.integer("nombre_evaluations"), 2);
        QCOMPARE(row.real("coefficient"), 3.0);
    }

    // Room r3 has a link of its own and no settings row. That link must win over the two shared
    // ones in everything checked: its uuid, its teacher, and 6 and 90 hours against their 3 and
    // 60.
    void roomOwnLinkGivesTeacherAndHours()
    {
        seedCourses();
        execute("INSERT INTO dorvel_cours_classe (uuid, id, cours_uuid, classe_uuid, annee_scolaire_uuid, salle_uuid, "
                "nom_professeur, nombre_heure_semaine, nombre_heure_total) "
                "VALUES ('cc-r3', 5, 'math', 'k1', 'a1', 'r3', 'Mme Lukusa', 6, 90)");
        const SqlRow row = mathRow(QStringLiteral("r3"));
        QCOMPARE(row.text("cc_uuid"), QStringLiteral("cc-r3"));
        QCOMPARE(row.text("nom_professeur"), QStringLiteral("Mme Lukusa"));
        QCOMPARE(row.integer("nombre_heure_semaine"), 6);
        QCOMPARE(row.integer("nombre_heure_total"), 90);
    }

    // With a room that has settings, the row is changed in place: the hours stay at 4 and the
    // stamp 15 becomes -15, marking it to be sent.
    void teacherChangeMarksAnExistingSettingsRow()
    {
        seedCourses();
        await(store().updateNomProfesseur("cc-a", "M. Tshala", QStringLiteral("r1")));
        const SqlRow changed = query("SELECT nom_professeur, nombre_heure_semaine, sync FROM dorvel_cours_salle_annee "
                                     "WHERE uuid = 'csa1'")
                                   .first();
        QCOMPARE(changed.text("nom_professeur"), QStringLiteral("M. Tshala"));
        QCOMPARE(changed.integer("nombre_heure_semaine"), 4);
        QCOMPARE(changed.integer("sync"), -15);

        // Without a room no settings row matches, r1's being for that room only, so a new one is
        // created with sync 0 and id 2, the number after csa1.
        await(store().updateNomProfesseur("cc-a", "M. Kanku"));
        const SqlRows created =
            query("SELECT nom_professeur, sync, id FROM dorvel_cours_salle_annee WHERE salle_uuid IS NULL");
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().integer("sync"), 0);
        QCOMPARE(created.first().integer("id"), 2);
    }

    void hoursUpdateWritesOnlyTheGivenValues()
    {
        seedCourses();
        // Gives the total a value first, so that a missing argument written as NULL would be
        // noticed below.
        execute("UPDATE dorvel_cours_salle_annee SET nombre_heure_total = 120");
        await(store().updateHeuresCours("cc-a", 5, std::nullopt, QStringLiteral("r1")));
        const SqlRow row =
            query("SELECT nombre_heure_semaine, nombre_heure_total FROM dorvel_cours_salle_annee WHERE uuid = 'csa1'")
                .first();
        QCOMPARE(row.integer("nombre_heure_semaine"), 5);
        QCOMPARE(row.integer("nombre_heure_total"), 120);

        // With neither value given there is nothing to store, so no settings row may appear for r9
        // and the count stays at 1.
        await(store().updateHeuresCours("cc-a", std::nullopt, std::nullopt, QStringLiteral("r9")));
        QCOMPARE(query("SELECT COUNT(*) AS n FROM dorvel_cours_salle_annee").first().integer("n"), 1);
    }
};

QTEST_GUILESS_MAIN(TestCourses)
#include "test_courses.moc"
