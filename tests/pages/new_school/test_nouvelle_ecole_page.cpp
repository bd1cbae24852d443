/*
 * Drives the three-step new-school wizard as a user would, through its fields, combo boxes,
 * buttons and keys, then checks the page's state, the rows in the store and the messages of the
 * window. A test normally seeds the reference tables, opens the page on a real root window, waits
 * for its lists to load and moves from step to step with the small helpers at the top. The page
 * answers asynchronously, so nearly every action is followed by a wait on the state it should
 * produce, not by an immediate check. The flow layout test at the end needs no page and only
 * measures two labels.
 */
#include "main/back_arrow.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/new_school/action_bar.h"
#include "pages/new_school/nouvelle_ecole_page.h"
#include "pages/new_school/section_tile.h"
#include "pages/new_school/summary_card.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "store/app_database.h"
#include "support/focus_ring_check.h"
#include "support/screenshots.h"
#include "support/store_sql.h"
#include "support/test_environment.h"
#include "widgets/responsive_scaffold.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// These uuids are both the seeded primary keys and the values the tiles carry in their sectionUuid
// property, so one constant serves for seeding, ticking and checking rows.
const QString kMaternelle = QStringLiteral("sec-mat");
const QString kPrimaire = QStringLiteral("sec-pri");
const QString kSecondaire = QStringLiteral("sec-sec");

// The map of added rooms and the lookup of a room's input both use this key, so tests build it
// through the page's own function and never depend on its format.
QString key(const QString& section, const QString& classe)
{
    return NouvelleEcolePage::classKey(section, classe);
}

} // namespace

class TestNouvelleEcolePage : public QObject {
    Q_OBJECT

private:
    // Declared before root so that even plain member destruction, which runs in reverse order,
    // takes the window down before the environment it runs in.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    // Handed to showRoot, then read by the tests as the list of bottom messages shown by the
    // window. It is emptied before each test.
    QList<SnackBarMessage> messages;
    // Turns true only when the navigator's push of the page completes, so it tells that the wizard
    // has really been left.
    bool closed = false;

    // Inserts the smallest set of rows that still tells cases apart: a section with two classes, a
    // province with two territories and a territory without any commune.
    void seedReferenceData()
    {
        // The database is awaited first because the inserts below go straight to its tables.
        await(AppDatabase::instance().database());
        const QList<std::pair<QString, QString>> sections{
            {kMaternelle, QStringLiteral("Maternelle")}, {kPrimaire, QStringLiteral("Primaire")}, {kSecondaire, QStringLiteral("Secondaire")}};
        // One counter runs through both loops: the sections get ids 1 to 3 and the classes 4 to 7.
        int id = 1;
        for (const auto& [uuid, nom] : sections)
            StoreSql::execute(QStringLiteral("INSERT INTO dorvel_section (uuid, id, sync, nom) VALUES (?, ?, 1, ?)"), {uuid, id++, nom});
        // The second-year class comes before the first-year one, so insertion order differs from
        // name order. cl-m2 gets id 4 and cl-m1 id 5, yet the creation test expects "1re
        // maternelle" first.
        const QList<QStringList> classes{{QStringLiteral("cl-m2"), kMaternelle, QStringLiteral("2e maternelle")},
                                         {QStringLiteral("cl-m1"), kMaternelle, QStringLiteral("1re maternelle")},
                                         {QStringLiteral("cl-p1"), kPrimaire, QStringLiteral("1re primaire")},
                                         {QStringLiteral("cl-s1"), kSecondaire, QStringLiteral("7e EB")}};
        for (const QStringList& c : classes)
            StoreSql::execute(QStringLiteral("INSERT INTO dorvel_classe (uuid, id, sync, section_uuid, nom) VALUES (?, ?, 1, ?, ?)"),
                              {c[0], id++, c[1], c[2]});
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_province (id, nom) VALUES (1, 'Kinshasa'), (2, 'Kongo Central')"));
        // Funa (11) has no commune below it, which lets the cascade test see an empty last list.
        // Lukunga (10) leads to Gombe (100), and Matadi (20) belongs to the other province.
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_territoire_ville (id, nom, province_id) VALUES (10, 'Lukunga', 1), (11, 'Funa', 1), (20, 'Matadi', 2)"));
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_secteur_chafferie_commune (id, nom, territoire_ville_id) VALUES (100, 'Gombe', 10), (200, 'Nzanza', 20)"));
        // The creation test expects the new school to have exactly one dorvel_affectation row that
        // points to this right.
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, sync, nom) VALUES ('droit-admin', 1, 1, 'Administrateur')"));
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, type_utilisateur) VALUES ('user-local', 1, 1, 'Mbuyi', 1)"));
    }

    // Opens the wizard over an empty root page and returns it once its lists are loaded, or null
    // if they never come, so callers check the pointer first. The default width of 700 lies below
    // 900, where the wide layout starts.
    NouvelleEcolePage* showPage(int width = 700)
    {
        showRoot(root, new QWidget, {width, 900}, messages);
        auto* page = new NouvelleEcolePage;
        // The coroutine takes its values as parameters and captures nothing: parameters live in
        // the coroutine's frame, while the temporary lambda is gone after this statement, long
        // before the push completes. The reference to closed stays valid because it names a member
        // of the test object.
        [](Navigator* navigator, QWidget* page, bool& closed) -> QCoro::Task<void> {
            co_await navigator->push(page);
            closed = true;
        }(root->navigator(), page, closed);
        // Three sections and two provinces are what the seeding inserts. Acting earlier would mean
        // choosing from empty lists.
        const bool loaded = waitUntil([&] { return page->sections().size() == 3 && page->provinceBox()->count() == 2; });
        return loaded ? page : nullptr;
    }

    // Fetched anew at each use, since a step change replaces the frame that holds the button and a
    // kept pointer could dangle.
    static QPushButton* mainButton(NouvelleEcolePage* page) { return page->actionBar()->mainButton(); }

    static void clickMain(NouvelleEcolePage* page) { QTest::mouseClick(mainButton(page), Qt::LeftButton); }

    // Meant for the second and third steps, where a previous one exists. It returns nothing, so
    // callers prove the move by what they check next.
    static void clickBack(NouvelleEcolePage* page)
    {
        const int before = page->etape();
        QTest::mouseClick(page->actionBar()->backButton(), Qt::LeftButton);
        waitUntil([&] { return page->etape() == before - 1; });
    }

    // Returns false when the page does not advance in time, for instance because a required field
    // is blank. Tests that expect the page to stay use clickMain instead, which does not wait.
    static bool goForward(NouvelleEcolePage* page)
    {
        const int before = page->etape();
        clickMain(page);
        return waitUntil([&] { return page->etape() == before + 1; });
    }

    // Toggles the tile, so the same helper ticks and unticks. QFAIL only leaves this helper and
    // not the test that called it, though the test is still marked as failed.
    static void tick(NouvelleEcolePage* page, const QString& sectionUuid)
    {
        for (QCheckBox* tile : page->findChildren<QCheckBox*>(QStringLiteral("sectionTile"))) {
            // The visibility check passes over a tile that belongs to a view no longer on screen.
            if (tile->property("sectionUuid").toString() == sectionUuid && tile->isVisible()) {
                const bool before = page->sectionsSelectionnees().contains(sectionUuid);
                tile->click();
                // Waits for the page's own selection to flip, whichever way, and not for the check
                // box, because the next steps are built from that selection.
                waitUntil([&] { return page->sectionsSelectionnees().contains(sectionUuid) != before; });
                // Leaving here also keeps the loop from touching the other tiles of a list
                // gathered before the click.
                return;
            }
        }
        QFAIL("no tile for the section");
    }

    // Returns null when no visible tile carries the uuid. Tests call it again after a tick or a
    // step change instead of holding on to an earlier result.
    static NouvelleEcoleSectionTile* tileFor(NouvelleEcolePage* page, const QString& sectionUuid)
    {
        for (auto* tile : page->findChildren<NouvelleEcoleSectionTile*>())
            if (tile->property("sectionUuid").toString() == sectionUuid && tile->isVisible())
                return tile;
        return nullptr;
    }

    static QWidget* stepViewOf(NouvelleEcolePage* page) { return page->currentStepView(); }

    // Emits activated, the signal a combo box sends for a user's choice and not for a change of
    // index made by code. The emission alone does not move the box's index, so the tests read the
    // chosen ids from the page.
    static void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        QVERIFY(index >= 0);
        Q_EMIT box->activated(index);
    }

    // Replaces the whole text of the class's room field. With enter false the text stays
    // half-typed and no room is added, which is how the tests check that pending input survives.
    static void typeRoom(NouvelleEcolePage* page, const QString& classKey, const QString& text, bool enter)
    {
        QLineEdit* input = page->salleInput(classKey);
        QVERIFY(input);
        input->setText(text);
        if (enter) {
            QTest::keyClick(input, Qt::Key_Return);
            // Gives the page a moment to handle the new room before the next call looks the field
            // up again.
            runFor(20);
        }
    }

    // Sends the shortcut through whichever widget holds the keyboard, as a real key press would
    // go.
    void pressCtrlS(NouvelleEcolePage* page)
    {
        // Without an active window the application has no focus widget to send the key to.
        QApplication::setActiveWindow(root.get());
        // If the focus lies outside the page, it is moved to the page's scaffold so that the key
        // starts from within the page. A focus already inside is left where it is.
        if (!page->isAncestorOf(QApplication::focusWidget()))
            page->findChild<ResponsiveScaffold*>()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    }

    // Fills enough to leave the first step. The name has spaces around it: the field must keep
    // them as typed, while the saved row and the message must show "Lycée Wima" without them.
    static void fillRequired(NouvelleEcolePage* page)
    {
        page->nomField()->setText(QStringLiteral("  Lycée Wima  "));
        page->sigleField()->setText(QStringLiteral("LW"));
        page->adresseField()->setText(QStringLiteral("Av. Kasa-Vubu 12"));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows never
    // share a store, a message list or the closed flag.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        messages.clear();
        closed = false;
        seedReferenceData();
        // Stands in for the date dialog and checks its limits at the same time. If the page asks
        // for another range than 1 January 1900 to today, no date comes back and the check on the
        // button's text fails.
        NouvelleEcolePage::setDateChooser([](QWidget*, QDate first, QDate last, QDate) -> std::optional<QDateTime> {
            if (first != QDate(1900, 1, 1) || last != QDate::currentDate())
                return std::nullopt;
            // 5 March 1998 has a different day and month, so a swap would show: the button must
            // read 05/03/1998 and the stored value 1998-03-05.
            return QDateTime(QDate(1998, 3, 5), QTime(0, 0));
        });
    }

    // Runs after failed tests too. The window goes first, while the environment still exists, and
    // the choosers are cleared because they are static and would otherwise carry over into the
    // next test.
    void cleanup()
    {
        root.reset();
        NouvelleEcolePage::setDateChooser({});
        ImagePicker::setFileChooser({});
        env.reset();
    }

    // Follows one school from the first field to its saved rows, with detours back and forth to
    // prove that entries are kept and that only the rooms of an unticked section are lost.
    void createsSchoolAcrossTheThreeStepsKeepingEntries()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        fillRequired(page);
        page->deviseField()->setText(QStringLiteral(" Savoir "));
        choose(page->provinceBox(), QStringLiteral("Kinshasa"));
        // Each lower list is loaded after the choice above it, so its expected size is awaited
        // before choosing: two territories for Kinshasa, then one commune for Lukunga.
        QVERIFY(waitUntil([&] { return page->territoireBox()->count() == 2; }));
        choose(page->territoireBox(), QStringLiteral("Lukunga"));
        QVERIFY(waitUntil([&] { return page->secteurBox()->count() == 1; }));
        choose(page->secteurBox(), QStringLiteral("Gombe"));
        QCOMPARE(page->secteurId(), std::optional<qint64>(100));
        QTest::mouseClick(page->dateButton(), Qt::LeftButton);
        QCOMPARE(page->dateButton()->text(), QStringLiteral("05/03/1998"));

        // Saving is offered only at the last step.
        pressCtrlS(page);
        QVERIFY(goForward(page));
        // With no section ticked there is nothing to go on with, so the main button is disabled
        // until the first tick.
        QVERIFY(!mainButton(page)->isEnabled());
        tick(page, kMaternelle);
        tick(page, kPrimaire);
        tick(page, kSecondaire);
        pressCtrlS(page);
        // That nothing happens cannot be waited for as a condition, so a fixed delay gives a
        // wrongly started save time to show up in the table.
        runFor(50);
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_ecole")).first().integer(QStringLiteral("n")), 0);
        QVERIFY(goForward(page));

        // Each entry pairs a section with its classes, so first().second.first() is the first
        // class listed under the first section.
        QCOMPARE(page->classesParSection().size(), 3);
        QCOMPARE(page->classesParSection().first().second.first().nom, QStringLiteral("1re maternelle"));
        // These three entries for one class cover the rules of adding. " Salle A " is trimmed, the
        // second "Salle A" is kept as a duplicate, and the blank one adds nothing and stays in the
        // field. The result is two equal names.
        typeRoom(page, key(kMaternelle, QStringLiteral("cl-m1")), QStringLiteral(" Salle A "), true);
        typeRoom(page, key(kMaternelle, QStringLiteral("cl-m1")), QStringLiteral("Salle A"), true);
        typeRoom(page, key(kMaternelle, QStringLiteral("cl-m1")), QStringLiteral("   "), true);
        typeRoom(page, key(kPrimaire, QStringLiteral("cl-p1")), QStringLiteral("P1"), true);
        typeRoom(page, key(kSecondaire, QStringLiteral("cl-s1")), QStringLiteral("S1"), true);
        // Typed without Enter: it must survive the step changes below, yet never reach
        // dorvel_salle.
        typeRoom(page, key(kMaternelle, QStringLiteral("cl-m2")), QStringLiteral("à moitié"), false);
        QCOMPARE(page->sallesParClasse().value(key(kMaternelle, QStringLiteral("cl-m1"))),
                 QStringList({QStringLiteral("Salle A"), QStringLiteral("Salle A")}));
        QCOMPARE(page->salleInput(key(kMaternelle, QStringLiteral("cl-m1")))->text(), QStringLiteral("   "));

        // Unticking a section drops its rooms; the others and the half-typed input survive.
        clickBack(page);
        tick(page, kSecondaire);
        QVERIFY(goForward(page));
        QVERIFY(!page->sallesParClasse().contains(key(kSecondaire, QStringLiteral("cl-s1"))));
        QVERIFY(!page->salleInput(key(kSecondaire, QStringLiteral("cl-s1"))));
        QCOMPARE(page->salleInput(key(kMaternelle, QStringLiteral("cl-m2")))->text(), QStringLiteral("à moitié"));

        clickBack(page);
        clickBack(page);
        QCOMPARE(page->etape(), 0);
        QCOMPARE(page->nomField()->text(), QStringLiteral("  Lycée Wima  "));
        QCOMPARE(page->secteurId(), std::optional<qint64>(100));
        QVERIFY(goForward(page));
        QVERIFY(goForward(page));
        QCOMPARE(page->sallesParClasse().value(key(kPrimaire, QStringLiteral("cl-p1"))), QStringList({QStringLiteral("P1")}));
        QCOMPARE(mainButton(page)->text(), QStringLiteral("Enregistrer"));

        // Two presses in a row must still give one school and one message, so the second has to be
        // ignored while the first save is running.
        pressCtrlS(page);
        pressCtrlS(page);
        QVERIFY(waitUntil([&] { return closed; }));

        const SqlRows ecoles = StoreSql::query(QStringLiteral(
            "SELECT uuid, nom, sigle, adresse, devise, telephone, date_creation, province_id, territoire_ville_id, "
            "secteur_chefferie_commune_id FROM dorvel_ecole"));
        QCOMPARE(ecoles.size(), 1);
        const SqlRow& ecole = ecoles.first();
        QCOMPARE(ecole.text(QStringLiteral("nom")), QStringLiteral("Lycée Wima"));
        QCOMPARE(ecole.text(QStringLiteral("devise")), QStringLiteral("Savoir"));
        QCOMPARE(ecole.text(QStringLiteral("date_creation")), QStringLiteral("1998-03-05"));
        QCOMPARE(ecole.integer(QStringLiteral("province_id")), std::optional<qint64>(1));
        QCOMPARE(ecole.integer(QStringLiteral("territoire_ville_id")), std::optional<qint64>(10));
        QCOMPARE(ecole.integer(QStringLiteral("secteur_chefferie_commune_id")), std::optional<qint64>(100));
        const QString uuid = ecole.textOr(QStringLiteral("uuid"));
        // Secondaire was ticked and later unticked, so only two links may remain.
        const SqlRows links = StoreSql::query(
            QStringLiteral("SELECT section_uuid FROM dorvel_section_ecole WHERE ecole_uuid = ? ORDER BY id"), {uuid});
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[0].text(QStringLiteral("section_uuid")), kMaternelle);
        QCOMPARE(links[1].text(QStringLiteral("section_uuid")), kPrimaire);
        // Joining class and room in one string makes the list easy to compare. Both "Salle A" rows
        // must be there, and no row for cl-m2, whose text was never confirmed.
        const SqlRows salles = StoreSql::query(QStringLiteral(
            "SELECT classe_uuid || ':' || num_salle AS s FROM dorvel_salle WHERE ecole_uuid = ? ORDER BY classe_uuid, id"), {uuid});
        QStringList rooms;
        for (const SqlRow& row : salles)
            rooms << row.textOr(QStringLiteral("s"));
        QCOMPARE(rooms, QStringList({QStringLiteral("cl-m1:Salle A"), QStringLiteral("cl-m1:Salle A"), QStringLiteral("cl-p1:P1")}));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_affectation WHERE ecole_uuid = ? AND droit_uuid = 'droit-admin'"),
                                 {uuid}).first().integer(QStringLiteral("n")), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("École \"Lycée Wima\" ajoutée."));
        QCOMPARE(messages.first().durationMs, 3000);
        QVERIFY(!messages.first().floating);
    }

    // The back arrow asks before a typed name goes, naming the school; staying keeps the wizard
    // and its text. Nothing typed, it leaves at once.
    void backArrowAsksAboutTheTypedSchool_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("a name typed") << QStringLiteral("Institut Wima");
    }

    void backArrowAsksAboutTheTypedSchool()
    {
        QFETCH(QString, typed);
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        QLineEdit* nom = page->nomField()->input();
        // Sends real key presses to the inner input. For the empty row no key is sent at all,
        // which leaves the form untouched.
        QTest::keyClicks(nom, typed);
        QTest::mouseClick(backArrow(page), Qt::LeftButton);
        if (typed.isEmpty()) {
            QVERIFY(waitUntil([&] { return closed; }));
            QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
            return;
        }
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications de la nouvelle école « Institut Wima » ne sont pas enregistrées. "
                                "Quitter cette page les abandonne."));
        // Cancelling the question means staying, so the push must still be pending and the page
        // still on top of the navigator.
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        QVERIFY(!closed);
        QCOMPARE(root->navigator()->top(), page);
        QCOMPARE(nom->text(), typed);
    }

    // The window's closing asks as well, naming the school; staying keeps the window and the text.
    void windowCloseAsksAboutTheTypedSchool()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        QLineEdit* nom = page->nomField()->input();
        QTest::keyClicks(nom, QStringLiteral("Institut Wima"));
        // The close request must be held back until the question is answered. The text is the same
        // as for the back arrow except for its last sentence, which speaks of closing the window.
        root->close();
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications de la nouvelle école « Institut Wima » ne sont pas enregistrées. "
                                "Fermer la fenêtre les abandonne."));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        QVERIFY(root->isVisible());
        QCOMPARE(nom->text(), QStringLiteral("Institut Wima"));
    }

    // A choice in one box makes everything below it invalid: the tests walk down to a commune,
    // then change the territory and finally the province.
    void cascadeClearsLowerChoices()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        QVERIFY(!page->territoireBox()->isEnabled());
        QVERIFY(!page->secteurBox()->isEnabled());
        choose(page->provinceBox(), QStringLiteral("Kinshasa"));
        QVERIFY(waitUntil([&] { return page->territoireBox()->count() == 2; }));
        choose(page->territoireBox(), QStringLiteral("Lukunga"));
        QVERIFY(waitUntil([&] { return page->secteurBox()->count() == 1; }));
        choose(page->secteurBox(), QStringLiteral("Gombe"));

        // The commune's id must be gone as soon as the territory changes, so it is checked without
        // waiting. Otherwise a school could be saved with Gombe under Funa.
        choose(page->territoireBox(), QStringLiteral("Funa"));
        QCOMPARE(page->territoireId(), std::optional<qint64>(11));
        QCOMPARE(page->secteurId(), std::nullopt);
        QVERIFY(!page->secteurBox()->isEnabled());
        // Lets the load for Funa finish. The list must still be empty then, neither filled late
        // with Lukunga's communes nor with anything else.
        runFor(50);
        QCOMPARE(page->secteurBox()->count(), 0);

        choose(page->provinceBox(), QStringLiteral("Kongo Central"));
        QCOMPARE(page->provinceId(), std::optional<qint64>(2));
        QCOMPARE(page->territoireId(), std::nullopt);
        // The old province's territories are gone at once; the new ones may already be there
        // when the store answered within the same round of events.
        QVERIFY(page->territoireBox()->count() == 0 || page->territoireBox()->itemText(0) == QStringLiteral("Matadi"));
        QVERIFY(waitUntil([&] { return page->territoireBox()->count() == 1; }));
        QCOMPARE(page->territoireBox()->itemText(0), QStringLiteral("Matadi"));
        // Even a single territory is not chosen by itself; the user has to pick it.
        QCOMPARE(page->territoireBox()->currentIndex(), -1);
    }

    // After a room is added with Enter or "+", the room field keeps the focus, empty: the next
    // name typed goes into it.
    void roomFieldKeepsTheFocus_data()
    {
        // The widths lie on either side of 900, so both layouts are tried with both ways of
        // adding.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("enter");
        QTest::newRow("700 Enter") << 700 << true;
        QTest::newRow("700 plus") << 700 << false;
        QTest::newRow("1280 Enter") << 1280 << true;
        QTest::newRow("1280 plus") << 1280 << false;
    }

    void roomFieldKeepsTheFocus()
    {
        QFETCH(int, width);
        QFETCH(bool, enter);
        NouvelleEcolePage* page = showPage(width);
        QVERIFY(page);
        // Widgets report focus only in the active window, so the checks below depend on this.
        QApplication::setActiveWindow(root.get());
        fillRequired(page);
        QVERIFY(goForward(page));
        tick(page, kMaternelle);
        QVERIFY(goForward(page));
        const QString classe = key(kMaternelle, QStringLiteral("cl-m1"));
        QLineEdit* input = page->salleInput(classe);
        QVERIFY(input);
        QTest::mouseClick(input, Qt::LeftButton);
        QVERIFY(input->hasFocus());
        for (const QString& salle : {QStringLiteral("A1"), QStringLiteral("A2")}) {
            // The keys go to whatever holds the focus, not to the field directly. "A2" therefore
            // lands in the right place only if the focus stayed after "A1" was added.
            QTest::keyClicks(QApplication::focusWidget(), salle);
            if (enter) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else {
                QToolButton* plus = nullptr;
                // Every class has a button of this name. The right one is the visible one that
                // shares its parent with the input.
                for (QToolButton* button : page->findChildren<QToolButton*>(QStringLiteral("ajouterSalleButton")))
                    if (button->isVisible() && button->parentWidget() == input->parentWidget())
                        plus = button;
                QVERIFY(plus);
                QTest::mouseClick(plus, Qt::LeftButton);
            }
            runFor(50);
            // Compares the widget itself, so a field rebuilt after each room would fail even if
            // the new one had the focus.
            QCOMPARE(QApplication::focusWidget(), input);
            QCOMPARE(input->text(), QString());
        }
        QCOMPARE(page->sallesParClasse().value(classe), QStringList({"A1", "A2"}));
    }

    // The error texts of the first step keep the error colour, like their fields' borders,
    // through the redraws that follow.
    void errorTextsStayRedAfterARedraw()
    {
        NouvelleEcolePage* page = showPage(1280);
        QVERIFY(page);
        // The form is still empty, so this refused attempt is what brings up the error texts.
        clickMain(page);
        runFor(50);
        QVERIFY(page->nomField()->errorText());
        // A redraw of the step: the window narrows and widens again.
        root->resize(700, 900);
        runFor(50);
        root->resize(1280, 900);
        runFor(50);
        QLabel* erreur = nullptr;
        for (QLabel* label : page->nomField()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QStringLiteral("Ce champ est obligatoire"))
                erreur = label;
        QVERIFY(erreur);
        // Looks at the drawn pixels because a palette or style can hold the right colour while the
        // text is painted in another.
        const QImage image = erreur->grab().toImage();
        bool rouge = false;
        for (int y = 0; y < image.height() && !rouge; ++y)
            for (int x = 0; x < image.width() && !rouge; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Red must lead both green and blue by more than 60, which leaves out greys and
                // dark text. A pixel of 180, 40, 40 passes, since 180 is above 100, and one of 90,
                // 60, 60 does not. One such pixel is enough.
                rouge = pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60;
            }
        QVERIFY(rouge);
    }

    void blankRequiredFieldsStayOnTheFirstStep()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        fillRequired(page);
        // Spaces alone count as blank, so the field must be refused just like an empty one.
        page->nomField()->setText(QStringLiteral("   "));
        clickMain(page);
        runFor(50);
        QCOMPARE(page->etape(), 0);
        QCOMPARE(page->nomField()->errorText(), std::optional<QString>(QStringLiteral("Ce champ est obligatoire")));
        // The motto is optional and must not be marked, although it is empty as well.
        QCOMPARE(page->deviseField()->errorText(), std::nullopt);
        page->nomField()->setText(QStringLiteral("X"));
        QVERIFY(goForward(page));
    }

    // "Suivant" with a required field left blank gives that field the keyboard, in view.
    void nextLeadsToTheFirstMissingField()
    {
        NouvelleEcolePage* page = showPage(700);
        QVERIFY(page);
        // The low window forces the form to scroll, without which the check on visibility would
        // prove nothing.
        root->resize(700, 520);
        fillRequired(page);
        page->adresseField()->setText(QString());
        // The keyboard is put on another field and the view scrolled to its end, so the address
        // can only come out focused and visible if the page moves both.
        page->telephoneField()->input()->setFocus();
        QVERIFY(waitUntil([&] { return page->telephoneField()->input()->hasFocus(); }));
        auto* scroll = qobject_cast<QScrollArea*>(page->currentStepView());
        QVERIFY(scroll);
        QVERIFY(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        clickMain(page);
        QVERIFY(waitUntil([&] { return page->adresseField()->input()->hasFocus(); }));
        QCOMPARE(page->etape(), 0);
        // Translates the field into the viewport's coordinates, where the whole field, not just a
        // part of it, must lie inside the visible area.
        const QRect shown(page->adresseField()->mapTo(scroll->viewport(), QPoint()), page->adresseField()->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
    }

    // Wide, the left panel names the school while it is typed, before any drop-down is used.
    void panelFollowsTheTypedNames()
    {
        NouvelleEcolePage* page = showPage(1280);
        QVERIFY(page);
        auto* nom = page->findChild<QLabel*>(QStringLiteral("panelNom"));
        auto* sigle = page->findChild<QLabel*>(QStringLiteral("panelSigle"));
        QVERIFY(nom && sigle);
        QCOMPARE(nom->text(), QStringLiteral("École à enregistrer"));
        page->nomField()->input()->setFocus();
        QTest::keyClicks(page->nomField()->input(), QStringLiteral("Institut Bosangani"));
        QTest::keyClicks(page->sigleField()->input(), QStringLiteral("LB"));
        QCOMPARE(nom->text(), QStringLiteral("Institut Bosangani"));
        QCOMPARE(sigle->text(), QStringLiteral("LB"));
        // clear() emits textChanged but not textEdited, so the panel has to follow more than typed
        // edits. Once the field is empty, the placeholder text returns.
        page->sigleField()->input()->clear();
        QCOMPARE(sigle->text(), QStringLiteral("Nouveau dossier"));
    }

    void failedSaveKeepsEverything()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        fillRequired(page);
        QVERIFY(goForward(page));
        tick(page, kPrimaire);
        QVERIFY(goForward(page));
        typeRoom(page, key(kPrimaire, QStringLiteral("cl-p1")), QStringLiteral("P1"), true);
        // Dropping the table makes the insert of the room fail. The school itself must not remain
        // either, which the count of 0 at the end checks.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_salle"));
        clickMain(page);
        // Waits until the save has ended and the button works again, so the user can retry from
        // the last step with the rooms still in place.
        QVERIFY(waitUntil([&] { return !page->isEnregistrement() && mainButton(page)->isEnabled(); }));
        runFor(100);
        QVERIFY(!closed);
        QCOMPARE(page->etape(), 2);
        // The page says nothing itself; the failure reaches the window's red bottom message.
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY2(messages.last().text.contains(QStringLiteral("dorvel_salle")), qPrintable(messages.last().text));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        QCOMPARE(page->sallesParClasse().value(key(kPrimaire, QStringLiteral("cl-p1"))), QStringList({QStringLiteral("P1")}));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_ecole")).first().integer(QStringLiteral("n")), 0);
    }

    // A step change fades the old view out and the new one in; a redraw within a step does not.
    void stepChangeCrossFadesOnlyBetweenSteps()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        fillRequired(page);
        // Searches anew at each call, so null means that the fading picture no longer exists.
        auto fadingPicture = [page] { return page->findChild<QLabel*>(QStringLiteral("crossFadePicture")); };
        // The focused button goes with the old frame: the redraw must not touch it afterwards.
        QApplication::setActiveWindow(root.get());
        mainButton(page)->setFocus();
        QCOMPARE(QApplication::focusWidget(), mainButton(page));
        QVERIFY(goForward(page));
        QVERIFY(fadingPicture());
        // The new view fades in through an opacity effect. Both this effect and the old view's
        // picture must be gone once the fade ends.
        QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(stepViewOf(page)->graphicsEffect()));
        QVERIFY(waitUntil([&] { return !fadingPicture() && !stepViewOf(page)->graphicsEffect(); }));

        tick(page, kPrimaire);
        QVERIFY(!fadingPicture());
        clickBack(page);
        QVERIFY(fadingPicture());
    }

    // A ticked tile moves to its ticked look over a fifth of a second; coming back to the step
    // shows it ticked at once.
    void tileLookAnimatesWhenTicked()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        fillRequired(page);
        QVERIFY(goForward(page));
        tick(page, kPrimaire);
        NouvelleEcoleSectionTile* tile = tileFor(page, kPrimaire);
        QVERIFY(tile->isChecked());
        // Read right after the tick, before the animation can have ended, while the tile that was
        // not touched must still be at 0.
        QVERIFY(tile->lookProgress() < 1.0);
        QVERIFY(tileFor(page, kMaternelle)->lookProgress() == 0.0);
        QVERIFY(waitUntil([&] { return tileFor(page, kPrimaire)->lookProgress() == 1.0; }));
        QCOMPARE(tileFor(page, kPrimaire)->backgroundColor(), Theme::colors().secondaryContainer);

        clickBack(page);
        QVERIFY(goForward(page));
        // Read without waiting for an animation: the look must already be complete when the step
        // comes back, or each return would replay the tick.
        QCOMPARE(tileFor(page, kPrimaire)->lookProgress(), 1.0);
        QCOMPARE(tileFor(page, kMaternelle)->lookProgress(), 0.0);
    }

    // Tab goes from tile to tile, each showing the ring while it holds the keyboard, and Space
    // ticks the one reached, which keeps the keyboard.
    void tilesShowTheKeyboardAndTickOnSpace()
    {
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        fillRequired(page);
        QVERIFY(goForward(page));
        QApplication::setActiveWindow(root.get());
        NouvelleEcoleSectionTile* first = tileFor(page, kMaternelle);
        NouvelleEcoleSectionTile* second = tileFor(page, kPrimaire);
        QVERIFY(first && second);
        // The focus is given with the Tab reason, as if reached from the keyboard, and the ring is
        // then checked as drawn.
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusRingCheck::drawn(first));
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        QVERIFY(FocusRingCheck::drawn(second));
        QVERIFY(!FocusRing::of(first)->isVisible());
        QTest::keyClick(second, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return page->sectionsSelectionnees().contains(kPrimaire); }));
        QVERIFY(!page->sectionsSelectionnees().contains(kMaternelle));
        // Looks the tile up again, because ticking may redraw the step. The keyboard has to be on
        // the tile now shown.
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == tileFor(page, kPrimaire); }));
        QVERIFY(FocusRingCheck::drawn(tileFor(page, kPrimaire)));
        // Sent to the focus widget, so this second Space unticks the section only if the tile
        // really kept the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !page->sectionsSelectionnees().contains(kPrimaire); }));
    }

    void photoPickAndRemove()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = env->path(QStringLiteral("logo.png"));
        QVERIFY(image.save(path));
        // Replaces the file dialog with a task that returns the saved picture at once. It has to
        // be in place before the gallery button is clicked.
        ImagePicker::setFileChooser([path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return path; });
        NouvelleEcolePage* page = showPage();
        QVERIFY(page);
        auto* preview = page->findChild<QLabel*>(QStringLiteral("photoPreview"));
        auto* remove = page->findChild<QPushButton*>(QStringLiteral("removePhotoButton"));
        QCOMPARE(preview->text(), QStringLiteral("Aucune image sélectionnée"));
        QVERIFY(!remove->isVisible());
        page->findChild<QPushButton*>(QStringLiteral("galerieButton"))->click();
        QVERIFY(waitUntil([&] { return page->photo().has_value(); }));
        QVERIFY(remove->isVisible());
        QVERIFY(!preview->pixmap().isNull());
        // Removal takes effect within the click, so it is checked without waiting, unlike the
        // loading of the picture above.
        remove->click();
        QVERIFY(!page->photo());
        QCOMPARE(preview->text(), QStringLiteral("Aucune image sélectionnée"));
    }

    // Tests both sides of the limit: 899 is still narrow and 900 is already wide.
    void wideLayoutFrom900_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }

    void wideLayoutFrom900()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        NouvelleEcolePage* page = showPage(width);
        QVERIFY(page);
        auto* scaffold = page->findChild<ResponsiveScaffold*>();
        // The two layouts exclude each other here: the narrow one has a bottom bar and no progress
        // panel, the wide one a panel and no bottom bar.
        QCOMPARE(scaffold->bottomBar() != nullptr, !wide);
        QCOMPARE(page->findChild<QWidget*>(QStringLiteral("progressPanel")) != nullptr, wide);
        if (!wide)
            return;
        auto* nom = page->findChild<QLabel*>(QStringLiteral("panelNom"));
        QCOMPARE(nom->text(), QStringLiteral("École à enregistrer"));
        fillRequired(page);
        QVERIFY(goForward(page));
        tick(page, kMaternelle);
        tick(page, kPrimaire);
        auto* summary = page->findChild<NouvelleEcoleSummaryCard*>();
        QCOMPARE(summary->valueOf(QStringLiteral("Sections")), QStringLiteral("2"));
        // Classes are counted only from the third step on. There the two classes of Maternelle and
        // the one of Primaire give 3.
        QCOMPARE(summary->valueOf(QStringLiteral("Classes")), QStringLiteral("0"));
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("panelNom"))->text(), QStringLiteral("Lycée Wima"));
        QVERIFY(goForward(page));
        // The card is fetched again because the step change may have replaced it.
        summary = page->findChild<NouvelleEcoleSummaryCard*>();
        QCOMPARE(summary->valueOf(QStringLiteral("Classes")), QStringLiteral("3"));
    }

    // With DORVEL_SCREENSHOTS set to a folder, each step is saved there, narrow and wide.
    void screenshotsOfEachStep_data()
    {
        Screenshots::addWidths({{"narrow", 700}, {"wide", 1200}});
    }

    void screenshotsOfEachStep()
    {
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        MyApp::configureToolkit();
        QFETCH(int, width);
        NouvelleEcolePage* page = showPage(width);
        QVERIFY(page);
        auto capture = [&](int step) {
            runFor(300);  // the cross-fade ends
            // The width and the step make each name unique, for example nouvelle_ecole_700_0.png
            // for the first step of the narrow run.
            root->grab().save(QStringLiteral("%1/nouvelle_ecole_%2_%3.png").arg(folder).arg(width).arg(step));
        };
        capture(0);
        fillRequired(page);
        QTest::mouseClick(page->dateButton(), Qt::LeftButton);
        QVERIFY(goForward(page));
        tick(page, kMaternelle);
        tick(page, kSecondaire);
        capture(1);
        QVERIFY(goForward(page));
        typeRoom(page, key(kMaternelle, QStringLiteral("cl-m1")), QStringLiteral("Salle A"), true);
        typeRoom(page, key(kMaternelle, QStringLiteral("cl-m1")), QStringLiteral("Salle B"), true);
        capture(2);
    }

    // Each threshold is tried one pixel below and exactly at its value, which shows that the limit
    // itself already gives two columns.
    void flowColumns_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("grid 679") << 680 << 679 << 1;
        QTest::newRow("grid 680") << 680 << 680 << 2;
        QTest::newRow("tiles 719") << 720 << 719 << 1;
        QTest::newRow("tiles 720") << 720 << 720 << 2;
    }

    void flowColumns()
    {
        QFETCH(int, threshold);
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget host;
        auto* flow = new FlowLayout(&host, 14, 14, threshold);
        auto* first = new QLabel(QStringLiteral("a"), &host);
        auto* second = new QLabel(QStringLiteral("b"), &host);
        flow->addWidget(first);
        flow->addWidget(second);
        // Setting the geometry directly runs the layout without showing the host, so the result
        // does not depend on a window size.
        flow->setGeometry(QRect(0, 0, width, 200));
        QCOMPARE(second->y() == first->y(), columns == 2);
        // Two columns share the width left after the gap of 14: at 680 each gets (680 - 14) / 2 =
        // 333, and at 720 each gets 353. In one column a label takes the full width, such as 679.
        QCOMPARE(first->width(), columns == 2 ? (width - 14) / 2 : width);
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The moc file is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestNouvelleEcolePage)
#include "test_nouvelle_ecole_page.moc"
