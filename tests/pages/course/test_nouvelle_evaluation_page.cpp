/*
 * Tests the evaluation form, the list it is opened from, and the reading and writing of marks.
 * Tests seed the database with SQL, then open either the form alone through showForm() or the
 * whole course page, fill in the fields, press save and compare the stored rows, the form's
 * callbacks and the messages. Marks are held as JSON keyed by pupil, and several tests check that
 * a save changes the typed entries and leaves the others as they were. Seeding must come before
 * the page is built, since the page loads its data when it opens. Loads and saves run
 * asynchronously, so they are awaited before anything is checked.
 */
#include "course_fixture.h"

#include "models/eleves_exemple.h"
#include "pages/course/cote_field.h"
#include "pages/course/cote_text.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/grille_cotes.h"
#include "pages/course/nouvelle_evaluation_page.h"
#include "pages/course/tab_evaluations.h"
#include "platform/ui/column_grid_layout.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "services/stored_rows_notice.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CourseFixture;
using StoreSql::execute;
using StoreSql::query;

namespace {

// Mbala is inserted before Amisi, so a list in name order can be told from one in insertion order.
// With these rows, field 0 of the grid is Amisi (s-a) and field 1 is Mbala (s-b).
void seedStudents()
{
    execute("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe) VALUES "
            "('s-b', 1, 1, 'Mbala', 'Kasa', 'Paul', 'M'), ('s-a', 2, 1, 'Amisi', 'Lema', 'Grace', 'F'), "
            "('s-x', 3, 1, 'Zola', 'Nkoy', 'Eric', 'M')");
    // Zola is enrolled in the same year and class but in room r2, so a form for room r1 must leave
    // him out.
    execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, ecole_uuid, "
            "classe_uuid, salle_uuid) VALUES ('i1', 1, 1, 's-b', 'a1', 'e1', 'k1', 'r1'), "
            "('i2', 2, 1, 's-a', 'a1', 'e1', 'k1', 'r1'), ('i3', 3, 1, 's-x', 'a1', 'e1', 'k1', 'r2')");
}

// Examen comes first by id and Devoir first by name, which shows the order used by the form. The
// third type belongs to school e2 and must not be offered to e1.
void seedTypes()
{
    execute("INSERT INTO dorvel_type_evaluation (uuid, id, sync, ecole_uuid, nom) VALUES "
            "('t-exam', 1, 1, 'e1', 'Examen'), ('t-devoir', 2, 1, 'e1', 'Devoir'), ('t-autre', 3, 1, 'e2', 'Autre')");
}

} // namespace

class TestNouvelleEvaluationPage : public QObject {
    Q_OBJECT

private:
    // Comes before root so that the window is destroyed first even without cleanup().
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;
    // Evaluations passed to the form's save callback by showForm(). Its size tells a test when a
    // save has finished.
    QList<EvaluationItem> saved;
    // Calls of the cancel callback given by showForm().
    int cancels = 0;
    // Calls of the change callback given to the course page; the lone form does not touch it.
    int modifications = 0;

    // Opens the form alone, with p1 as its current period whatever list of periods is passed. It
    // returns once the load has ended or failed, and does not report which, so callers check
    // isChargement() or echecChargement() themselves. Another call replaces the window, so a form
    // from an earlier call must no longer be used.
    NouvelleEvaluationPage* showForm(std::optional<EvaluationItem> evaluation, CoursItem item = cours(), int width = 1000,
                                     Periodes periodes = {{"p1", "1re période"}, {"p2", "2e période"}})
    {
        // The window first: a load that fails at once already has its message area.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        showRoot(root, holder, {width, 800}, messages);
        auto* form = new NouvelleEvaluationPage({.evaluation = evaluation,
                                                 .ecoleUuid = item.ecoleUuid,
                                                 .classeUuid = item.classeUuid,
                                                 .anneeUuid = item.anneeUuid,
                                                 .salleUuid = item.salleUuid,
                                                 .cours = item,
                                                 .periodeUuid = QStringLiteral("p1"),
                                                 .periodeNom = QStringLiteral("1re période"),
                                                 .periodes = periodes,
                                                 .onAnnuler = [this] { ++cancels; },
                                                 .onEnregistre = [this](const EvaluationItem& e) { saved << e; }});
        layout->addWidget(form);
        // The holder is already on screen, and Qt shows a child added to a visible parent's layout
        // only later, from the event loop. Showing it here makes it visible at once.
        form->show();
        waitUntil([&] { return !form->isChargement() || form->echecChargement(); });
        return form;
    }

    // Texts in the order of the grid, which is the order of the pupils. It needs a grid, so it
    // cannot be used on a form without pupils.
    static QStringList fieldTexts(NouvelleEvaluationPage* form)
    {
        QStringList texts;
        for (CoteField* field : form->grille()->fields())
            texts << field->text();
        return texts;
    }

    // Presses the real button, so a disabled button saves nothing here either.
    static void save(NouvelleEvaluationPage* form) { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }

private Q_SLOTS:
    // The counters and lists live as long as the test object, which Qt Test shares between all
    // tests and data rows, so they are cleared for each one.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        messages.clear();
        saved.clear();
        cancels = 0;
        modifications = 0;
        // Waits for the database here, so that the tests can seed it with direct SQL straight
        // away.
        await(AppDatabase::instance().database());
    }

    // The window goes first, as its pages work on the environment's database.
    void cleanup()
    {
        root.reset();
        env.reset();
    }

    // An empty optional means the text is refused. Spaces around the number, signs, exponents and
    // a bare point on either side are accepted; a decimal comma is not. The words for infinity and
    // "nan" are refused although many parsers take them, and so is 1e999, which is beyond the
    // range of a double.
    void numberGrammar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("whole") << "14" << std::optional<double>(14);
        QTest::newRow("point") << " 12.5 " << std::optional<double>(12.5);
        QTest::newRow("signed") << "-3" << std::optional<double>(-3);
        QTest::newRow("plus") << "+4" << std::optional<double>(4);
        QTest::newRow("exponent") << "1e2" << std::optional<double>(100);
        QTest::newRow("leading point") << ".5" << std::optional<double>(0.5);
        QTest::newRow("trailing point") << "5." << std::optional<double>(5);
        QTest::newRow("comma") << "12,5" << std::optional<double>();
        QTest::newRow("overflow") << "1e999" << std::optional<double>();
        QTest::newRow("nan") << "nan" << std::optional<double>();
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        QTest::newRow("Infinity") << "Infinity" << std::optional<double>();
        QTest::newRow("text") << "abc" << std::optional<double>();
        QTest::newRow("hexadecimal") << "0x10" << std::optional<double>();
    }

    void numberGrammar()
    {
        QFETCH(QString, text);
        QTEST(CoteText::lire(text), "value");
    }

    // A whole value loses its decimals, and 0.1 is written with the fewest digits that give it
    // back, not as its long binary expansion.
    void numberWriting_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 20.0 << "20";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("shortest") << 0.1 << "0.1";
        QTest::newRow("negative") << -3.0 << "-3";
    }

    void numberWriting()
    {
        QFETCH(double, value);
        QTEST(CoteText::ecrire(value), "text");
    }

    // Shows the fallbacks in the list. Without a maximum the row shows /10, and without a date
    // "--". Without a type the subject takes its place, hence "Français - Français", and with
    // neither it is "Interrogation". The maximum is rounded with halves going away from zero: 12.5
    // gives 13 and -2.5 gives -3.
    void evaluationRows_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("matiere");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("sousTitre");
        QTest::newRow("typed") << QVariant("t-exam") << QVariant("Mathématiques") << QVariant(20.0) << QVariant("2024-03-05")
                               << "Examen - Mathématiques" << "05/03/2024  |  /20";
        QTest::newRow("no maximum") << QVariant("t-exam") << QVariant("Algèbre") << QVariant() << QVariant()
                                    << "Examen - Algèbre" << "--  |  /10";
        QTest::newRow("no type") << QVariant() << QVariant("Français") << QVariant(12.5) << QVariant("2024-03-06")
                                 << "Français - Français" << "06/03/2024  |  /13";
        QTest::newRow("neither type nor subject") << QVariant() << QVariant() << QVariant(-2.5) << QVariant("2024-03-07")
                                                  << "Interrogation - " << "07/03/2024  |  /-3";
    }

    // The row is stored and read back through the list's own query, so the type's name comes from
    // the database and is not set by hand.
    void evaluationRows()
    {
        QFETCH(QVariant, type);
        QFETCH(QVariant, matiere);
        QFETCH(QVariant, maximum);
        QFETCH(QVariant, date);
        seedTypes();
        // The bound values follow the order of the placeholders, with the maximum before the
        // subject, which differs from the order of the data columns.
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "maximum, matiere, date_evaluation) VALUES ('ev', 1, 1, ?, 'math', 'a1', ?, ?, ?)",
                {type, maximum, matiere, date});
        const SqlRows rows =
            await(AppDatabase::instance().getEvaluationsByCours({.anneeScolaireUuid = "a1", .coursUuid = "math"}));
        QCOMPARE(rows.size(), 1);
        const EvaluationItem item = TabEvaluations::evaluationFromRow(rows.first());
        QTEST(TabEvaluations::titre(item), "titre");
        QTEST(TabEvaluations::sousTitre(item), "sousTitre");
        // Converting a list row brings no marks with it.
        QVERIFY(item.cotes.isEmpty());
    }

    // The type's name is matched with its case: "Examen" gets the error colour, while "examen"
    // falls back to the primary one like an unknown name.
    void markerColours_data()
    {
        const ColorScheme& c = Theme::colors();
        QTest::addColumn<QString>("type");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Examen") << "Examen" << c.error;
        QTest::newRow("examen") << "examen" << c.primary;
        QTest::newRow("Devoir") << "Devoir" << c.tertiary;
        QTest::newRow("other") << "Interrogation" << c.primary;
    }

    void markerColours()
    {
        QFETCH(QString, type);
        QTEST(TabEvaluations::_couleurType(type, Theme::colors()), "colour");
    }

    // Follows the list from the page's opening to a chosen period, then into the edit form and
    // back by cancelling.
    void sectionListsTheCourseEvaluationsOfTheYear()
    {
        seedCourse();
        seedTypes();
        // ev3 has the same course but another year and must not appear. ev2 is inserted before
        // ev1, yet ev1 is expected at the top of the list.
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "periode_uuid, maximum, matiere, date_evaluation) VALUES "
                "('ev2', 2, 1, 't-devoir', 'math', 'a1', 'p2', 10, 'Géométrie', '2024-04-01'), "
                "('ev1', 1, 1, 't-exam', 'math', 'a1', 'p1', 20, 'Algèbre', '2024-03-01'), "
                "('ev3', 3, 1, 't-exam', 'math', 'a2', 'p1', 20, 'Autre année', '2024-03-01')");
        // Another class of the same course and year sees the same evaluations.
        CoursItem item = cours();
        item.classeUuid = QStringLiteral("k2");
        item.salleUuid.reset();
        auto* page = new CoursDetailPage(item, true, [] {}, [this] { ++modifications; });
        showRoot(root, page, {1000, 700}, messages);
        QVERIFY(waitUntil([&] { return page->isPeriodesChargees() && !page->tabEvaluations()->isChargement(); }));
        TabEvaluations* tab = page->tabEvaluations();
        QCOMPARE(tab->evaluations().size(), 2);
        QCOMPARE(tab->evaluations().first().matiere, QStringLiteral("Algèbre"));
        // With no period chosen yet the list holds both periods' evaluations, and adding is
        // disabled; once p2 is chosen it is enabled.
        QVERIFY(!tab->addButton()->isEnabled());
        QTest::mouseClick(page->sectionButtons().at(1), Qt::LeftButton);
        QComboBox* box = page->periodeDropdown();
        box->setCurrentIndex(box->findData("p2"));
        // Changing the index in code does not emit activated, so the signal is sent as if the user
        // had picked the entry.
        Q_EMIT box->activated(box->currentIndex());
        QVERIFY(waitUntil([&] { return !tab->isChargement(); }));
        QCOMPARE(tab->evaluations().size(), 1);
        QCOMPARE(tab->evaluations().first().typeNom, QStringLiteral("Devoir"));
        QVERIFY(tab->addButton()->isEnabled());

        // The row's edit button opens the form on that evaluation.
        QTest::mouseClick(tab->findChild<QToolButton*>("modifierEvaluation"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->formulaireEvaluation() && !page->formulaireEvaluation()->isChargement(); }));
        NouvelleEvaluationPage* form = page->formulaireEvaluation();
        QCOMPARE(form->findChild<QLabel*>("formTitle")->text(), QStringLiteral("Modifier l'évaluation"));
        QCOMPARE(form->maximumField()->text(), QStringLiteral("10"));
        QCOMPARE(form->typeNom(), std::optional<QString>("Devoir"));
        // When editing, the period is a choice, set to the evaluation's own period.
        QCOMPARE(form->findChild<QComboBox*>("periodeBox")->currentData().toString(), QStringLiteral("p2"));
        QTest::mouseClick(form->findChild<QPushButton*>("annuler"), Qt::LeftButton);
        // The list is asked for again through the page, since the form has stood in its place
        // meanwhile.
        QVERIFY(waitUntil([&] { return page->tabEvaluations() && !page->tabEvaluations()->isChargement(); }));
        // Cancelling returns to the evaluations section with the p2 filter still applied, and
        // reports no change to the page's owner.
        QCOMPARE(page->section(), 1);
        QCOMPARE(page->tabEvaluations()->evaluations().size(), 1);
        QCOMPARE(modifications, 0);
    }

    // Takes a new evaluation all the way: defaults, save, stored rows, return to the list and
    // reopening.
    void newEvaluationStoresMarksInTheStudentsOrder()
    {
        seedCourse();
        seedTypes();
        seedStudents();
        auto* page = new CoursDetailPage(cours(), true, [] {}, [this] { ++modifications; });
        showRoot(root, page, {1000, 800}, messages);
        QVERIFY(waitUntil([&] { return page->isPeriodesChargees() && !page->tabEvaluations()->isChargement(); }));
        page->_setSection(1);
        QComboBox* box = page->periodeDropdown();
        // A period has to be chosen first, as the add button is disabled without one.
        box->setCurrentIndex(box->findData("p1"));
        Q_EMIT box->activated(box->currentIndex());
        QTest::mouseClick(static_cast<QPushButton*>(page->tabEvaluations()->addButton()), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->formulaireEvaluation() && !page->formulaireEvaluation()->isChargement(); }));
        NouvelleEvaluationPage* form = page->formulaireEvaluation();
        QCOMPARE(form->findChild<QLabel*>("formTitle")->text(), QStringLiteral("Nouvelle évaluation"));
        QCOMPARE(form->maximumField()->text(), QStringLiteral("20"));
        QCOMPARE(form->dateField()->shownText(), QStringLiteral("Choisir une date"));
        // The first type by name is preselected; the box holds the two types of school e1 and not
        // the one of e2.
        QCOMPARE(form->typeNom(), std::optional<QString>("Devoir"));
        QCOMPARE(form->typeBox()->count(), 2);
        // A new evaluation takes the period chosen on the page: it is shown as context, with no
        // box to change it.
        QVERIFY(!form->findChild<QComboBox*>("periodeBox"));
        QCOMPARE(form->contextRow()->findChild<QLabel*>("contextValue")->text(), QStringLiteral("1re période"));
        // Room r1 only, by name.
        QCOMPARE(form->eleves().size(), 2);
        QCOMPARE(form->eleves().first().nomComplet(), QStringLiteral("Amisi Lema Grace"));
        QCOMPARE(fieldTexts(form), (QStringList{"", ""}));

        // The spaces around the subject are there to be trimmed: the stored value is compared with
        // "Algèbre" below.
        form->matiereField()->setText("  Algèbre ");
        // Field 0 is Amisi, so the 14 must end up under s-a although Mbala was inserted first.
        form->grille()->fields().at(0)->field()->setText("14");
        save(form);
        // A second press while the write runs writes nothing more.
        save(form);
        // A finished save closes the form and brings the list back, which then loads again; both
        // are awaited in turn.
        QVERIFY(waitUntil([&] { return !page->formulaireEvaluation() && page->tabEvaluations(); }));
        QVERIFY(waitUntil([&] { return !page->tabEvaluations()->isChargement(); }));
        const SqlRows rows = query("SELECT * FROM dorvel_evaluation");
        QCOMPARE(rows.size(), 1);
        // Two presses, one row and one report of a change.
        QCOMPARE(modifications, 1);
        const SqlRow row = rows.first();
        QCOMPARE(row.text("matiere"), std::optional<QString>("Algèbre"));
        QCOMPARE(row.text("type_evaluation_uuid"), std::optional<QString>("t-devoir"));
        QCOMPARE(row.text("periode_uuid"), std::optional<QString>("p1"));
        QCOMPARE(row.real("maximum"), std::optional<double>(20));
        // The date was left at its prompt, which is stored as NULL and not as text.
        QVERIFY(row.isNull("date_evaluation"));
        const SqlRows marks = query("SELECT cotes FROM dorvel_cote WHERE evaluation_uuid = ?", {row.value("uuid")});
        QCOMPARE(marks.size(), 1);
        // A pupil without a mark is written as null instead of being left out, and 14 is written
        // as 14.0.
        QCOMPARE(marks.first().text("cotes"), std::optional<QString>(R"({"s-a":14.0,"s-b":null})"));
        QCOMPARE(page->section(), 1);
        QCOMPARE(page->tabEvaluations()->evaluations().size(), 1);

        // Reopened: "14", "" and "20".
        page->_ouvrirModificationEvaluationIntegre(page->tabEvaluations()->evaluations().first());
        QVERIFY(waitUntil([&] { return page->formulaireEvaluation() && !page->formulaireEvaluation()->isChargement(); }));
        form = page->formulaireEvaluation();
        // The stored 14.0 is shown as "14" and the null as an empty field.
        QCOMPARE(fieldTexts(form), (QStringList{"14", ""}));
        QCOMPARE(form->maximumField()->text(), QStringLiteral("20"));
        QCOMPARE(form->matiereField()->text(), QStringLiteral("Algèbre"));
    }

    // An evaluation's form left open while a cycle stores another installation's edit: each
    // field the user left alone, a pupil's mark among them, shows the store's value; what is
    // typed stays, and the save writes that alone.
    void openFormFollowsTheStoreButKeepsWhatIsTyped()
    {
        seedCourse();
        seedTypes();
        seedStudents();
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "periode_uuid, maximum, matiere, date_evaluation) VALUES "
                "('ev1', 1, 3, 't-exam', 'math', 'a1', 'p1', 20, 'Algèbre', '2024-03-01')");
        // The two marks give the form its starting values, 12 for Amisi and 8 for Mbala; one will
        // be typed over and the other left alone.
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES "
                "('c1', 1, 3, 'ev1', '{\"s-a\":12,\"s-b\":8}')");
        auto* page = new CoursDetailPage(cours(), true, [] {}, [this] { ++modifications; });
        showRoot(root, page, {1000, 800}, messages);
        QVERIFY(waitUntil([&] { return page->isPeriodesChargees() && page->tabEvaluations()->evaluations().size() == 1; }));
        page->_ouvrirModificationEvaluationIntegre(page->tabEvaluations()->evaluations().first());
        QVERIFY(waitUntil([&] { return page->formulaireEvaluation() && !page->formulaireEvaluation()->isChargement(); }));
        NouvelleEvaluationPage* form = page->formulaireEvaluation();
        QCOMPARE(fieldTexts(form), (QStringList{"12", "8"}));

        // Typed here: Amisi's mark and the subject.
        QTest::mouseClick(form->grille()->fields().at(0)->field()->input(), Qt::LeftButton);
        // Selecting the old text makes the typed "15" replace "12" instead of joining it.
        form->grille()->fields().at(0)->field()->input()->selectAll();
        QTest::keyClicks(form->grille()->fields().at(0)->field()->input(), QStringLiteral("15"));
        form->matiereField()->input()->selectAll();
        QTest::keyClicks(form->matiereField()->input(), QStringLiteral("Statistique"));

        // Elsewhere: every field and both marks, stored by a cycle.
        execute("UPDATE dorvel_evaluation SET maximum = 40, matiere = 'Géométrie', type_evaluation_uuid = 't-devoir', "
                "date_evaluation = '2024-03-08', periode_uuid = 'p2' WHERE uuid = 'ev1'");
        execute("UPDATE dorvel_cote SET cotes = '{\"s-a\":13,\"s-b\":9}' WHERE uuid = 'c1'");
        Q_EMIT StoredRowsNotice::instance().rowsStored();
        // Both behaviours in one comparison: 15 is the typed mark, kept against the incoming 13,
        // and 9 is the store's new value in place of the untouched 8.
        QVERIFY(waitUntil([&] { return fieldTexts(form) == QStringList({"15", "9"}); }));
        // The same form object is still open: it was refreshed in place, not built again, which
        // would have lost the typing.
        QCOMPARE(page->formulaireEvaluation(), form);
        QCOMPARE(form->matiereField()->text(), QStringLiteral("Statistique"));
        QCOMPARE(form->maximumField()->text(), QStringLiteral("40"));
        QCOMPARE(form->typeNom(), std::optional<QString>("Devoir"));
        QCOMPARE(form->typeBox()->currentText(), QStringLiteral("Devoir"));
        QCOMPARE(form->dateField()->shownText(), QStringLiteral("08/03/2024"));
        QCOMPARE(form->findChild<QComboBox*>("periodeBox")->currentData().toString(), QStringLiteral("p2"));

        save(form);
        QVERIFY(waitUntil([&] { return !page->formulaireEvaluation(); }));
        const SqlRow row = query("SELECT * FROM dorvel_evaluation WHERE uuid = 'ev1'").first();
        // The subject typed here wins over "Géométrie" from the store, while the other fields keep
        // the values that arrived during the editing.
        QCOMPARE(row.text("matiere"), std::optional<QString>("Statistique"));
        QCOMPARE(row.real("maximum"), std::optional<double>(40));
        QCOMPARE(row.text("type_evaluation_uuid"), std::optional<QString>("t-devoir"));
        QCOMPARE(row.text("periode_uuid"), std::optional<QString>("p2"));
        QCOMPARE(row.text("date_evaluation"), std::optional<QString>("2024-03-08"));
        const Cotes cotes = await(AppDatabase::instance().getCotesByEvaluation(QStringLiteral("ev1")));
        // The typed 15 replaces the 13 stored meanwhile, and Mbala's 9 does not go back to the 8
        // the form was opened with.
        QCOMPARE(cotes, (Cotes{{"s-a", 15.0}, {"s-b", 9.0}}));
    }

    // All the faulty fields are marked by one save, so the checks do not stop at the first error,
    // and nothing is written while one remains.
    void fieldChecksAtSave()
    {
        seedStudents();
        NouvelleEvaluationPage* form = showForm(std::nullopt);
        QVERIFY(!form->isChargement());
        // No type for the school: the choice is required.
        QCOMPARE(form->typeBox()->count(), 0);
        // Reads as a number but overflows a double, so it gets the message for an invalid number.
        form->maximumField()->setText("1e999");
        form->grille()->fields().at(0)->field()->setText("12,5");
        form->grille()->fields().at(1)->field()->setText("nan");
        save(form);
        QVERIFY(form->typeError()->isVisible());
        QCOMPARE(form->typeError()->text(), QStringLiteral("Sélectionnez un type."));
        QCOMPARE(form->maximumField()->errorText(), std::optional<QString>("Entrez un nombre valide."));
        QCOMPARE(form->matiereField()->errorText(), std::optional<QString>("La matière est obligatoire."));
        QCOMPARE(form->grille()->fields().at(0)->field()->errorText(), std::optional<QString>("Nombre invalide"));
        QCOMPARE(form->grille()->fields().at(1)->field()->errorText(), std::optional<QString>("Nombre invalide"));
        // A blank maximum gets a different message from an unreadable one: it is reported as
        // missing.
        form->maximumField()->setText(" ");
        save(form);
        QCOMPARE(form->maximumField()->errorText(), std::optional<QString>("Le maximum est obligatoire."));
        // Gives a write started by mistake the time to reach the table, so that the two checks
        // below mean something.
        runFor(30);
        QVERIFY(saved.isEmpty());
        QVERIFY(query("SELECT uuid FROM dorvel_evaluation").isEmpty());
    }

    // Adds types from the form's dialog: a blank name, a name already in use and a new one.
    void typeDialog()
    {
        seedTypes();
        NouvelleEvaluationPage* form = showForm(std::nullopt);
        QCOMPARE(form->typeNom(), std::optional<QString>("Devoir"));
        // The dialog is looked up by its object name after each click, as each opening may give
        // another object.
        const auto openTypeDialog = [&] {
            QTest::mouseClick(form->findChild<QToolButton*>("ajouterType"), Qt::LeftButton);
            return shownDialog("ajoutTypeEvaluationDialog");
        };
        QDialog* dialog = openTypeDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->text(), QStringLiteral("Nouveau type d'évaluation"));
        // A name made of spaces keeps the dialog open and stores nothing: the table still holds
        // the three seeded types, the other school's included.
        dialog->findChild<TextFormField*>("nomType")->setText("   ");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !dialog->isVisible(); }));
        QCOMPARE(query("SELECT uuid FROM dorvel_type_evaluation").size(), 3);

        // A second type of an existing name: the first of that name is chosen.
        dialog = openTypeDialog();
        QVERIFY(dialog);
        auto* field = dialog->findChild<TextFormField*>("nomType");
        field->setText(" Examen ");
        // Return in the field confirms like the save button, and the spaces around the name are
        // dropped before it is stored.
        QTest::keyClick(field->input(), Qt::Key_Return);
        // The form's list counts this school's types only: Devoir and the two named Examen.
        QVERIFY(waitUntil([&] { return form->types().size() == 3; }));
        QCOMPARE(query("SELECT uuid FROM dorvel_type_evaluation WHERE nom = 'Examen' AND ecole_uuid = 'e1'").size(), 2);
        QCOMPARE(form->typeNom(), std::optional<QString>("Examen"));
        // In name order the list is Devoir, Examen, Examen, so index 1 is the first of the two
        // equal names.
        QCOMPARE(form->typeUuid(), std::optional<QString>(form->types().at(1).uuid));
        QCOMPARE(form->typeBox()->currentText(), QStringLiteral("Examen"));

        dialog = openTypeDialog();
        QVERIFY(dialog);
        dialog->findChild<TextFormField*>("nomType")->setText("Interrogation");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->types().size() == 4; }));
        // A type that has just been added is selected without any further action by the user.
        QCOMPARE(form->typeNom(), std::optional<QString>("Interrogation"));
    }

    // Two pupils with the same full name, where a mark stored by name alone could be given to
    // either of them.
    void studentsOfTheSameNameKeepTheirOwnMarks()
    {
        seedTypes();
        execute("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe) VALUES "
                "('twin-1', 1, 1, 'Kabila', 'Mutombo', 'Jean', 'M'), ('twin-2', 2, 1, 'Kabila', 'Mutombo', 'Jean', 'M')");
        execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, ecole_uuid, "
                "classe_uuid, salle_uuid) VALUES ('i1', 1, 1, 'twin-1', 'a1', 'e1', 'k1', 'r1'), "
                "('i2', 2, 1, 'twin-2', 'a1', 'e1', 'k1', 'r1')");
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "maximum, matiere) VALUES ('ev1', 1, 3, 't-exam', 'math', 'a1', 12.5, 'Algèbre')");
        // One entry is keyed by a uuid and the other by the name both pupils share, so the two
        // ways of finding a mark meet in one row.
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES "
                "('c1', 1, 3, 'ev1', '{\"twin-2\":12.5,\"Kabila Mutombo Jean\":7}')");
        // The type name and the period are deliberately unknown to the store, and the date exists
        // only in this item, which lets shown values be told from stored ones.
        EvaluationItem evaluation{.typeNom = "Inconnu", .date = "05/03/2024", .maximum = 12.5, .matiere = "Algèbre",
                                  .periodeUuid = "p9", .uuid = "ev1"};
        NouvelleEvaluationPage* form = showForm(evaluation);
        QVERIFY(!form->isChargement());
        // By uuid first, then by full name.
        QCOMPARE(fieldTexts(form), (QStringList{"7", "12.5"}));
        QCOMPARE(form->maximumField()->text(), QStringLiteral("12.5"));
        QCOMPARE(form->dateField()->shownText(), QStringLiteral("05/03/2024"));
        // An unknown type name chooses the first type; an unknown period shows no entry.
        QCOMPARE(form->typeNom(), std::optional<QString>("Devoir"));
        QCOMPARE(form->findChild<QComboBox*>("periodeBox")->currentIndex(), -1);
        form->grille()->fields().at(0)->field()->setText("9");
        // Clearing a field is an edit too: it must be stored as null, not skipped as untouched.
        form->grille()->fields().at(1)->field()->setText("");
        save(form);
        QVERIFY(waitUntil([&] { return saved.size() == 1; }));
        // The marks typed over are merged into the stored ones, each under its pupil's uuid.
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'").first().text("cotes"),
                 std::optional<QString>(R"({"twin-2":null,"Kabila Mutombo Jean":7.0,"twin-1":9.0})"));
        const SqlRow row = query("SELECT * FROM dorvel_evaluation WHERE uuid = 'ev1'").first();
        // The evaluation's own fields were left as shown: its row keeps what the store holds,
        // neither written nor marked.
        QVERIFY(row.isNull("periode_uuid"));
        // The form shows Devoir as its fallback, but the user did not choose it, so the stored
        // exam type must survive the save.
        QCOMPARE(row.text("type_evaluation_uuid"), std::optional<QString>("t-exam"));
        QVERIFY(row.isNull("date_evaluation"));
        QCOMPARE(row.integer("sync"), std::optional<qint64>(3));
        const EvaluationItem& item = saved.first();
        QCOMPARE(item.uuid, std::optional<QString>("ev1"));
        // The callback receives what the form shows, so its type differs from the one left in the
        // row.
        QCOMPARE(item.typeNom, QStringLiteral("Devoir"));
        QCOMPARE(item.date, QStringLiteral("05/03/2024"));
        QCOMPARE(item.cotes.size(), 2);
    }

    // Without a school year there is no enrolment to read, and the form works on built-in sample
    // pupils.
    void sampleStudentsWithoutAYear()
    {
        seedTypes();
        CoursItem item = cours();
        item.anneeUuid.reset();
        NouvelleEvaluationPage* form = showForm(std::nullopt, item, 1000, {});
        QVERIFY(!form->isChargement());
        QCOMPARE(form->eleves().size(), elevesExemple().size());
        QCOMPARE(form->eleves().size(), 8);
        // Sample pupils have no uuid, so their marks can only be told apart by name.
        QVERIFY(!form->eleves().first().uuid);
        form->matiereField()->setText("Algèbre");
        form->grille()->fields().at(0)->field()->setText("11");
        save(form);
        QVERIFY(waitUntil([&] { return saved.size() == 1; }));
        // Nothing reaches the database, yet the save callback still runs, with an evaluation that
        // has no uuid.
        QVERIFY(query("SELECT uuid FROM dorvel_evaluation").isEmpty());
        QVERIFY(!saved.first().uuid);
        // The mark is keyed by the pupil's full name, in the absence of a uuid.
        QCOMPARE(saved.first().cotes.first().first, elevesExemple().first().nomComplet());
        QCOMPARE(saved.first().cotes.first().second, std::optional<double>(11));
    }

    // The types are seeded but no pupil is, so the form has no one to show. Saving must not take
    // the empty grid for cleared marks.
    void noStudentLeavesTheMarksUntouched()
    {
        seedTypes();
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "maximum, matiere) VALUES ('ev1', 1, 3, 't-exam', 'math', 'a1', 20, 'Algèbre')");
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES ('c1', 1, 3, 'ev1', '{\"x\":5.0}')");
        NouvelleEvaluationPage* form = showForm(EvaluationItem{.typeNom = "Examen", .maximum = 20, .matiere = "Algèbre",
                                                               .uuid = "ev1"},
                                                cours(), 1000, {});
        QVERIFY(!form->isChargement());
        QVERIFY(form->findChild<QLabel*>("aucunEleve"));
        // The grid is null here, not empty, so callers must test it before asking for its fields.
        QVERIFY(!form->grille());
        // Without period name nor periods, only the course card shows.
        QCOMPARE(form->contextRow()->findChildren<QWidget*>("contextCard").size(), 2);
        save(form);
        QVERIFY(waitUntil([&] { return saved.size() == 1; }));
        // The mark of the unknown pupil x is still in place after the save.
        QCOMPARE(query("SELECT cotes FROM dorvel_cote").first().text("cotes"), std::optional<QString>(R"({"x":5.0})"));
    }

    // Another client's marks row holding a value that is no mark, and one that is no JSON: the
    // form shows every other mark, that pupil without one, and saves a mark typed for another
    // pupil, the value kept as received.
    void anUnreadableMarksRowLeavesTheFormUsable()
    {
        seedTypes();
        seedStudents();
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "maximum, matiere) VALUES ('ev1', 1, 3, 't-exam', 'math', 'a1', 20, 'Algèbre')");
        // c0 comes first and cannot be parsed at all; c1 holds an object where Amisi's mark should
        // be. Neither may stop Mbala's 8 from being read.
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES ('c0', 1, 3, 'ev1', 'pas du JSON'), "
                "('c1', 2, 3, 'ev1', '{\"s-a\":{\"sur\":20},\"s-b\":8}')");
        NouvelleEvaluationPage* form =
            showForm(EvaluationItem{.typeNom = "Examen", .maximum = 20, .matiere = "Algèbre", .uuid = "ev1"});
        QVERIFY(!form->isChargement());
        QVERIFY(!form->echecChargement());
        // The object is shown as an empty field, the same as no mark, and the load is not counted
        // as failed.
        QCOMPARE(fieldTexts(form), (QStringList{"", "8"}));
        QLineEdit* mbala = form->grille()->fields().at(1)->field()->input();
        mbala->selectAll();
        QTest::keyClicks(mbala, QStringLiteral("9.5"));
        save(form);
        QVERIFY(waitUntil([&] { return saved.size() == 1; }));
        QVERIFY(messages.isEmpty());
        // Only Mbala's entry changes, from 8 to 9.5. Amisi's object is written back as it came,
        // although her field was shown empty.
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'").first().text("cotes"),
                 std::optional<QString>(R"({"s-a":{"sur":20},"s-b":9.5})"));
        // The row that is not JSON is left exactly as it was and is not replaced by a valid one.
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c0'").first().text("cotes"),
                 std::optional<QString>("pas du JSON"));
    }

    // The marks row first by uuid holds no mark for two pupils whose marks another row holds:
    // the form shows 17 and 3, and a mark cleared there stays cleared for every reader.
    void anEmptyEntryOfOneRowHidesNoMarkOfAnother()
    {
        seedTypes();
        seedStudents();
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "maximum, matiere) VALUES ('ev1', 1, 3, 't-exam', 'math', 'a1', 20, 'Algèbre')");
        // c1 knows both pupils but holds null for each, while c2 has the marks. A reader that took
        // the first entry it met would show two empty fields.
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES "
                "('c1', 1, 3, 'ev1', '{\"s-a\":null,\"s-b\":null}'), ('c2', 2, 4, 'ev1', '{\"s-a\":17.0,\"s-b\":3.0}')");
        NouvelleEvaluationPage* form =
            showForm(EvaluationItem{.typeNom = "Examen", .maximum = 20, .matiere = "Algèbre", .uuid = "ev1"});
        QVERIFY(!form->isChargement());
        QCOMPARE(fieldTexts(form), (QStringList{"17", "3"}));
        QLineEdit* mbala = form->grille()->fields().at(1)->field()->input();
        // With all the text selected, one Backspace empties the field whatever its length.
        mbala->selectAll();
        QTest::keyClick(mbala, Qt::Key_Backspace);
        save(form);
        QVERIFY(waitUntil([&] { return saved.size() == 1; }));
        // The reader used elsewhere agrees with the form: Mbala stays listed but without a value,
        // and Amisi keeps her 17.
        QCOMPARE(await(AppDatabase::instance().getCotesByEvaluation(QStringLiteral("ev1"))),
                 (Cotes{{"s-a", 17.0}, {"s-b", std::nullopt}}));
        // The null must be written into c2, where the mark was. If 3.0 stayed there, it would show
        // again, since a null in c1 hides nothing.
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c2'").first().text("cotes"),
                 std::optional<QString>(R"({"s-a":17.0,"s-b":null})"));
    }

    // First an evaluation whose marks cannot be loaded, then a new one whose marks cannot be
    // stored, both caused by the dropped table.
    void failedLoadAndSaveShowRedMessages()
    {
        seedTypes();
        seedStudents();
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, cours_uuid, annee_scolaire_uuid, maximum, matiere) "
                "VALUES ('ev1', 1, 3, 'math', 'a1', 20, 'Algèbre')");
        // The marks cannot be read at all.
        execute("DROP TABLE dorvel_cote");
        NouvelleEvaluationPage* form =
            showForm(EvaluationItem{.typeNom = "Examen", .maximum = 20, .matiere = "Algèbre", .uuid = "ev1"});
        // showForm() also returns on a failed load, which is what ends its wait here.
        QVERIFY(form->echecChargement());
        QVERIFY(form->findChild<QLabel*>("echecChargement")->isVisible());
        // Saving is disabled after a failed load, so a form that never received the marks cannot
        // write over them.
        QVERIFY(!form->headerSaveButton()->isEnabled());
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().background, std::optional<QColor>(MeaningColors::failure()));
        QTest::mouseClick(form->findChild<QToolButton*>("retour"), Qt::LeftButton);
        // The back button works even then, and goes through the cancel callback.
        QCOMPARE(cancels, 1);

        // Emptied so that the next wait is ended by the message about the save and not by the one
        // already received.
        messages.clear();
        // A new evaluation has no marks to read, so the form loads although the table is gone; the
        // failure only comes when saving.
        form = showForm(std::nullopt);
        QVERIFY(!form->isChargement());
        form->matiereField()->setText("Géométrie");
        form->grille()->fields().at(0)->field()->setText("8");
        save(form);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().background, std::optional<QColor>(MeaningColors::failure()));
        QVERIFY(messages.first().text.startsWith("Enregistrement impossible : "));
        // The button becomes usable again after the failure, so the user can try once more without
        // filling in the form again.
        QVERIFY(waitUntil([&] { return form->saveButton()->isEnabled(); }));
        QVERIFY(saved.isEmpty());
        // The evaluation's own table still exists, but its row must not remain when the marks
        // fail: the two are stored together or not at all.
        QVERIFY(query("SELECT uuid FROM dorvel_evaluation WHERE matiere = 'Géométrie'").isEmpty());
    }

    // Each pair of widths stands on either side of a change: 520 brings the second column and 760
    // the third.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("519") << 519 << 1;
        QTest::newRow("520") << 520 << 2;
        QTest::newRow("759") << 759 << 2;
        QTest::newRow("760") << 760 << 3;
    }

    // Gives the grid its geometry directly, without showing a window, and checks the size and
    // place of the fields against the column count.
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Four pupils are enough for one field beyond the widest row: with three columns, index 3
        // is the first field of the second row.
        GrilleCotes grille(elevesExemple().mid(0, 4), {});
        grille.grid()->setGeometry(QRect(0, 0, width, 1000));
        const QList<CoteField*>& fields = grille.fields();
        QCOMPARE(grille.grid()->columnsFor(width), columns);
        // The gaps are taken off before dividing, and the rest is dropped: 520 gives (520 - 12) /
        // 2 = 254, and 760 gives (760 - 24) / 3 = 245.
        const int tile = (width - (columns - 1) * 12) / columns;
        QCOMPARE(fields.at(0)->width(), tile);
        // The last field of the first row is level with the first one, and the next field must
        // start lower.
        QCOMPARE(fields.at(columns - 1)->y(), fields.at(0)->y());
        QVERIFY(fields.at(columns)->y() > fields.at(0)->y());
        // With one column there is no neighbour to the right to measure. At 520 the second field
        // starts at 254 + 12 = 266.
        if (columns > 1)
            QCOMPARE(fields.at(1)->x(), tile + 12);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the evaluations and the form are saved there,
    // narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 560}, {"wide", 1200}});
    }

    void screenshots()
    {
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        MyApp::configureToolkit();
        QFETCH(int, width);
        seedCourse();
        seedTypes();
        seedStudents();
        // Moves the third pupil into room r1 as well, so the pictures show three marks instead of
        // two.
        execute("UPDATE dorvel_eleve_salle_annee SET salle_uuid = 'r1'");
        // The third evaluation has no type, maximum or date, which puts the list's fallback texts
        // in the picture.
        execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "periode_uuid, maximum, matiere, date_evaluation) VALUES "
                "('ev1', 1, 1, 't-exam', 'math', 'a1', 'p1', 20, 'Algèbre', '2024-03-01'), "
                "('ev2', 2, 1, 't-devoir', 'math', 'a1', 'p1', 10, 'Géométrie', '2024-03-08'), "
                "('ev3', 3, 1, NULL, 'math', 'a1', 'p1', NULL, 'Calcul mental', NULL)");
        auto* page = new CoursDetailPage(cours(), true, [] {}, [] {});
        showRoot(root, page, {width, 760}, messages);
        QVERIFY(waitUntil([&] { return page->isPeriodesChargees() && !page->tabEvaluations()->isChargement(); }));
        page->_setSection(1);
        runFor(150);
        root->grab().save(QStringLiteral("%1/evaluations_%2.png").arg(folder).arg(width));
        page->_ouvrirModificationEvaluationIntegre(page->tabEvaluations()->evaluations().first());
        QVERIFY(waitUntil([&] { return page->formulaireEvaluation() && !page->formulaireEvaluation()->isChargement(); }));
        // The decimal comma is refused on purpose, so that the save fails its check and the
        // picture shows the form with an error message.
        page->formulaireEvaluation()->grille()->fields().at(0)->field()->setText("12,5");
        page->formulaireEvaluation()->_enregistrer();
        // Lets the pending events run so that the error is drawn before the grab.
        runFor(150);
        root->grab().save(QStringLiteral("%1/evaluation_form_%2.png").arg(folder).arg(width));
    }
};

// Builds main() around the test class. The moc output follows because the Q_OBJECT class lives in
// this source file.
QTEST_MAIN(TestNouvelleEvaluationPage)
#include "test_nouvelle_evaluation_page.moc"
