/*
 * Drives the course detail page the way a user would, with real clicks and key presses, then
 * checks both what the widgets show and what the SQL tables hold. Most tests seed rows first,
 * build the page through showPage, which waits for its loading to end, and then act on lessons,
 * filter or dialogs. Saves and file picks finish asynchronously, so a click is followed by a wait
 * on a visible result before anything is compared. The page reports back through two callbacks
 * that raise counters, and system pickers are replaced by functions that answer at once.
 */
#include "course_fixture.h"

#include "pages/course/cours_bar_row.h"
#include "pages/course/cours_dates.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/cours_resume_card.h"
#include "pages/course/date_field_button.h"
#include "pages/course/info_tile.h"
#include "pages/course/media_slot.h"
#include "pages/course/meta_chip.h"
#include "pages/course/nouvelle_lecon_page.h"
#include "pages/course/sideways_scroll.h"
#include "pages/course/tab_info_cours.h"
#include "pages/course/tab_lecons.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/text_form_field.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace CourseFixture;
using StoreSql::execute;
using StoreSql::query;

// Qt Test runs the private slots on one single object, with init before and cleanup after each
// test and each data row. A slot whose name ends in _data fills the table that QFETCH and QTEST
// read in the slot of the same name without that ending.
class TestCoursDetailPage : public QObject {
    Q_OBJECT

private:
    // Declared before root, so that even without cleanup the widgets would be destroyed first and
    // the environment last.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    // Filled through showRoot with the snack bar messages, so a test can check a message's text
    // and colour without looking for the widget.
    QList<SnackBarMessage> messages;
    // Raised by the page's first callback, which runs when the back button is clicked.
    int retours = 0;
    // Raised by the page's second callback. It counts confirmed saves of lessons and settings,
    // including a lesson save that had nothing to write, but not cancelled or failed ones.
    int modifications = 0;

    // Returns null when the page does not finish loading in time. The QVERIFY macros can't be used
    // here because they return without a value, so callers check the pointer themselves. Rows must
    // be seeded before the call, since the page starts reading as it is shown.
    CoursDetailPage* showPage(const CoursItem& item = cours(), int width = 1000, int height = 800)
    {
        auto* page = new CoursDetailPage(item, true, [this] { ++retours; }, [this] { ++modifications; });
        showRoot(root, page, {width, height}, messages);
        // Periods and lessons load separately, so both must be done. The tab pointer is tested
        // first because it may not exist yet.
        const bool ready = waitUntil([&] {
            return page->isPeriodesChargees() && page->tabLecons() && !page->tabLecons()->isChargement();
        });
        return ready ? page : nullptr;
    }

    // An empty uuid selects entry 0, the one for every period. The result of the wait is not
    // reported, so a load that hangs shows up as a failed comparison in the calling test.
    static void choosePeriode(CoursDetailPage* page, const QString& uuid)
    {
        QComboBox* box = page->periodeDropdown();
        const int index = uuid.isEmpty() ? 0 : box->findData(uuid);
        box->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is
        // sent by hand to start the page's reaction.
        Q_EMIT box->activated(index);
        waitUntil([&] { return !page->tabLecons()->isChargement(); });
    }

    // Joins number and title, as in "1 Fractions", so that one comparison checks the order, the
    // numbering and the content of the list.
    static QStringList titres(TabLecons* tab)
    {
        QStringList list;
        for (const LeconItem& lecon : tab->lecons())
            list << QString::number(lecon.numero) + QLatin1Char(' ') + lecon.titre;
        return list;
    }

    // Needs a period chosen beforehand: on the entry for every period the add button is disabled
    // and the click does nothing. The form may then be null, because the wait's result is not
    // checked here.
    static NouvelleLeconPage* openNewLessonForm(CoursDetailPage* page)
    {
        QTest::mouseClick(static_cast<QPushButton*>(page->tabLecons()->addButton()), Qt::LeftButton);
        waitUntil([&] { return page->formulaireLecon() && page->formulaireLecon()->isVisible(); });
        return page->formulaireLecon();
    }

    // Reads the chips of the card on screen, whereas badgeAndChips tests the function that
    // computes their texts. The card is fetched anew on each call, since closing a lesson form
    // builds the sections again.
    static QStringList shownChips(const CoursDetailPage* page)
    {
        QStringList texts;
        for (const MetaChip* chip : page->resumeCard()->chips())
            texts << chip->text();
        return texts;
    }

    // Returns without waiting for the write, which lets a test click twice in a row or look at the
    // form while the save is still under way.
    static void clickSave(NouvelleLeconPage* form) { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }

private Q_SLOTS:
    // The test object lives on from one test to the next, so counters and messages would otherwise
    // carry over. The exact counts compared later, such as 1 after a first save, rely on this
    // reset.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        messages.clear();
        retours = 0;
        modifications = 0;
    }

    // Runs after a failed test too, so nothing that must be undone belongs at the end of a test
    // body.
    void cleanup()
    {
        // The choosers are set through static functions and would outlast the test that set them.
        // Passing an empty function takes the replacement away.
        ImagePicker::setFileChooser({});
        FilePicker::setChooser({});
        DateFieldButton::setChooser({});
        // The widgets go before the environment they were working with.
        root.reset();
        env.reset();
    }

    // The calendar dialog must not take the field's own transparent button style: its OK button
    // stays filled instead of blending into the dialog.
    void calendarButtonsKeepTheirFill()
    {
        QWidget window;
        window.resize(400, 200);
        auto* field = new DateFieldButton(QStringLiteral("Date de la leçon"), &window);
        field->setGeometry(10, 10, 300, 60);
        window.show();
        QColor fill;
        QColor background;
        // The click below opens a modal dialog and does not return until it closes. The dialog
        // therefore has to be examined from a timer, which keeps firing inside the dialog's own
        // event loop.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The dialog may not be up at the first ticks, so the timer keeps running until a
            // modal one is found.
            if (!dialog)
                return;
            poll.stop();
            for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
                if (button->text() != QStringLiteral("OK"))
                    continue;
                const QImage image = dialog->grab().toImage();
                // Takes a point at mid-width and 4 pixels below the top edge, which lies inside
                // the button but above its label, so that the colour read is the fill and not the
                // text.
                const QPoint inside = button->mapTo(dialog, QPoint(button->width() / 2, 4));
                // On a scaled screen the grabbed image has more pixels than the dialog has units.
                // With a scale of 2, a dialog 300 wide gives an image 600 wide, and x = 50 becomes
                // 50 * 600 / 300 = 100.
                fill = image.pixelColor(inside.x() * image.width() / dialog->width(),
                                        inside.y() * image.height() / dialog->height());
                // A pixel near the dialog's corner stands for its background.
                background = image.pixelColor(1, 1);
            }
            // Closes the dialog so that the click returns. As it is a rejection, the field must
            // still have no date, which the last comparison checks.
            dialog->reject();
        });
        // Has to come before the click, because nothing after the click runs while the dialog is
        // open.
        poll.start();
        QTest::mouseClick(field, Qt::LeftButton);
        // The colour stays invalid if no dialog came up or no button labelled OK was found, so the
        // comparison below can't pass on two unset colours.
        QVERIFY(fill.isValid());
        QVERIFY2(fill != background, qPrintable(fill.name() + QStringLiteral(" on ") + background.name()));
        QCOMPARE(field->date(), std::optional<QDate>());
    }

    void badgeAndChips_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("professeur");
        QTest::addColumn<int>("semaine");
        QTest::addColumn<std::optional<int>>("total");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("full") << "Mathématiques" << "M. Ilunga" << 4 << std::optional<int>(60) << "MA"
                              << QStringList{"M. Ilunga", "4 h/semaine", "60 h total"};
        // A total of 0 is a stored value and gets its own chip, "0 h total", whereas in the next
        // row a missing total gives no chip. Weekly hours behave differently: 0 and -1 both read
        // as not defined.
        QTest::newRow("no teacher, no hours, total 0") << "physique" << "" << 0 << std::optional<int>(0) << "PH"
                                                        << QStringList{"Enseignant non défini", "Heures non définies", "0 h total"};
        QTest::newRow("no total") << "x" << "Mme Kanku" << -1 << std::optional<int>() << "X"
                                  << QStringList{"Mme Kanku", "Heures non définies"};
        QTest::newRow("empty name") << "" << "" << 2 << std::optional<int>() << ""
                                    << QStringList{"Enseignant non défini", "2 h/semaine"};
    }

    void badgeAndChips()
    {
        QFETCH(QString, nom);
        QFETCH(QString, professeur);
        QFETCH(int, semaine);
        QFETCH(std::optional<int>, total);
        // The other fields keep the fixture's values, so a row depends on these four alone.
        CoursItem item = cours();
        item.nom = nom;
        item.nomProfesseur = professeur;
        item.nombreHeureSemaine = semaine;
        item.nombreHeureTotal = total;
        QTEST(CoursResumeCard::badgeText(item), "badge");
        QTEST(CoursResumeCard::chipTexts(item), "chips");
    }

    void formatDate_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso") << std::optional<QString>("2024-03-05") << "05/03/2024";
        QTest::newRow("with time") << std::optional<QString>("2024-03-05T08:30:00") << "05/03/2024";
        // The parts are put in a new order but not padded: "2024-3-5" gives "5/3/2024" and not
        // "05/03/2024".
        QTest::newRow("no padding added") << std::optional<QString>("2024-3-5") << "5/3/2024";
        // Text already in display form comes back as it is, so formatting twice does no harm.
        QTest::newRow("display form kept") << std::optional<QString>("05/03/2024") << "05/03/2024";
        QTest::newRow("blank") << std::optional<QString>("  ") << "--";
        QTest::newRow("none") << std::optional<QString>() << "--";
    }

    void formatDate()
    {
        QFETCH(std::optional<QString>, stored);
        QTEST(CoursDates::formatDate(stored), "shown");
    }

    void periodFilterNumbersTheLessonsOfThePeriod()
    {
        seedCourse();
        seedLesson("l-b", "Fractions", "2024-02-10", "p1");
        seedLesson("l-a", "Sans date", QVariant(), "p2");
        seedLesson("l-c", "Géométrie", "2024-03-01", "p2");
        // Moves this lesson to another room. It must be missing while the course is tied to r1 and
        // come back at the end, once the room is cleared.
        StoreSql::execute("UPDATE dorvel_lecon SET salle_uuid = 'r2' WHERE uuid = 'l-c'");
        seedLesson("l-d", "Décimaux", "2024-02-20", "p2");
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        TabLecons* tab = page->tabLecons();
        // All periods, this room only; no date sorts first and shows "--".
        QCOMPARE(titres(tab), (QStringList{"1 Sans date", "2 Fractions", "3 Décimaux"}));
        QCOMPARE(tab->lecons().first().date, QStringLiteral("--"));
        // A new lesson needs a period, and the entry for every period doesn't name one.
        QVERIFY(!tab->addButton()->isEnabled());
        // Two seeded periods plus the leading entry for every period.
        QCOMPARE(page->periodeDropdown()->count(), 3);
        QCOMPARE(page->periodeDropdown()->itemText(0), QStringLiteral("Toutes les périodes"));
        QCOMPARE(page->periodeDropdown()->itemText(1), QStringLiteral("1re période"));

        choosePeriode(page, "p2");
        // Numbers are positions in the filtered list and not stored values: "Décimaux" was 3 among
        // all periods and becomes 2 within p2.
        QCOMPARE(titres(tab), (QStringList{"1 Sans date", "2 Décimaux"}));
        QVERIFY(tab->addButton()->isEnabled());

        // The information section hides the filter but keeps the period.
        QTest::mouseClick(page->sectionButtons().at(2), Qt::LeftButton);
        QVERIFY(!page->periodeDropdown()->isVisible());
        QTest::mouseClick(page->sectionButtons().at(0), Qt::LeftButton);
        QVERIFY(page->periodeDropdown()->isVisible());
        QCOMPARE(page->periodeDropdown()->currentData().toString(), QStringLiteral("p2"));
        QCOMPARE(titres(tab), (QStringList{"1 Sans date", "2 Décimaux"}));

        // Without a room the lessons of every room come.
        CoursItem sansSalle = cours();
        // Clearing the room widens the list, while the period p2 stays chosen. That is why 3
        // lessons are expected, the undated one, "Géométrie" and "Décimaux", and not the 4 that
        // were seeded.
        sansSalle.salleUuid.reset();
        page->setCours(sansSalle);
        QVERIFY(waitUntil([&] { return !tab->isChargement() && tab->lecons().size() == 3; }));
    }

    void withoutPeriodsNothingCanBeAdded()
    {
        // The argument leaves out the periods. The lesson still names p1, so it also checks that a
        // lesson is listed when its period is unknown to the page.
        seedCourse(false);
        seedLesson("l1", "Fractions", "2024-02-10", "p1");
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(!page->periodeDropdown()->isVisible());
        QCOMPARE(page->tabLecons()->lecons().size(), 1);
        QVERIFY(!page->tabLecons()->addButton()->isEnabled());
        QTest::mouseClick(page->findChild<QToolButton*>("retourListe"), Qt::LeftButton);
        QCOMPARE(retours, 1);
    }

    void courseWithoutIdentifiersListsNothing()
    {
        seedCourse();
        seedLesson("l1", "Fractions", "2024-02-10", "p1");
        CoursItem item = cours();
        // Without the class the lessons can't be looked up. The page must still finish loading and
        // show the label for an empty list instead of waiting or failing.
        item.classeUuid.reset();
        CoursDetailPage* page = showPage(item);
        QVERIFY(page);
        QVERIFY(page->tabLecons()->lecons().isEmpty());
        QVERIFY(page->tabLecons()->findChild<QLabel*>("listeVide"));
    }

    void newLessonWithMediaInSlotsOneAndThree()
    {
        seedCourse();
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        choosePeriode(page, "p1");
        NouvelleLeconPage* form = openNewLessonForm(page);
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel*>("formTitle")->text(), QStringLiteral("Nouvelle leçon"));
        QCOMPARE(form->dateField()->shownText(), QStringLiteral("Choisir une date"));
        QCOMPARE(form->slotWidgets().size(), 5);
        QCOMPARE(form->slotWidgets().at(4)->findChild<QLabel*>("mediaSlotTitle")->text(), QStringLiteral("Média 5"));

        // The upper case extension checks that the preview recognises a picture whatever the case
        // of its extension, and that the copy keeps the file name unchanged.
        const QString photo = writePicture(env->path("picked/Photo.JPG"));
        const QString sheet = writeFile(env->path("picked/exercices.docx"), QByteArray("word document bytes"));
        ImagePicker::setFileChooser([photo](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return photo; });
        FilePicker::setChooser([sheet](QWidget*, QStringList) -> QCoro::Task<std::optional<QString>> { co_return sheet; });
        // Answers with a date only if the field offers the range from 2000-01-01 to 2100-01-01.
        // With another range it returns nothing and the check of the shown date fails, so the
        // limits are tested too.
        DateFieldButton::setChooser([](QWidget*, QDate first, QDate last, QDate) {
            return first == QDate(2000, 1, 1) && last == QDate(2100, 1, 1) ? std::optional<QDate>(QDate(2024, 3, 5))
                                                                           : std::nullopt;
        });
        QTest::mouseClick(form->slotWidgets().at(0)->galerieButton(), Qt::LeftButton);
        QTest::mouseClick(form->slotWidgets().at(2)->fichierButton(), Qt::LeftButton);
        // The pick is a coroutine, so the slots may fill after the click has returned. Indexes 0
        // and 2 are slots 1 and 3; slot 2 is left empty on purpose.
        QVERIFY(waitUntil([&] { return form->medias()[0] && form->medias()[2]; }));
        QVERIFY(form->slotWidgets().at(0)->showsPicturePreview());
        QCOMPARE(form->slotWidgets().at(0)->shownFileName(), QStringLiteral("Photo.JPG"));
        QVERIFY(!form->slotWidgets().at(2)->showsPicturePreview());
        QTest::mouseClick(form->dateField(), Qt::LeftButton);
        QCOMPARE(form->dateField()->shownText(), QStringLiteral("05/03/2024"));

        // A blank title is refused.
        form->titreField()->setText("   ");
        // The refusal happens during the click, before any write begins, so the error can be read
        // without waiting.
        clickSave(form);
        QCOMPARE(form->titreField()->errorText(), std::optional<QString>("Le titre est obligatoire."));
        QVERIFY(query("SELECT uuid FROM dorvel_lecon").isEmpty());

        // The outer spaces must be gone from the stored title, which is compared with "Fractions"
        // below.
        form->titreField()->setText("  Fractions  ");
        form->contenuEdit()->setPlainText("Addition de fractions");
        clickSave(form);
        // A second press while the write runs writes nothing more.
        clickSave(form);
        // Closing the form and rebuilding the sections comes first, and the new lessons tab then
        // loads by itself, hence two waits in this order.
        QVERIFY(waitUntil([&] { return !page->formulaireLecon() && page->tabLecons(); }));
        QVERIFY(waitUntil([&] { return !page->tabLecons()->isChargement(); }));
        // One save is reported although the button was clicked twice, and the table holds a single
        // row.
        QCOMPARE(modifications, 1);
        const SqlRows rows = query("SELECT * FROM dorvel_lecon");
        QCOMPARE(rows.size(), 1);
        const SqlRow row = rows.first();
        QCOMPARE(row.text("titre"), std::optional<QString>("Fractions"));
        // The form was given no text for this column, and it is stored as null and not as an empty
        // string.
        QVERIFY(row.isNull("resume"));
        QCOMPARE(row.text("contennu"), std::optional<QString>("Addition de fractions"));
        QCOMPARE(row.text("date_lecon"), std::optional<QString>("2024-03-05"));
        QCOMPARE(row.text("periode_uuid"), std::optional<QString>("p1"));
        QCOMPARE(row.text("salle_uuid"), std::optional<QString>("r1"));
        // The folder ends in the lesson's own uuid, which is created during the save, so it has to
        // be read back from the row.
        const QString folder = AppDatabase::databasesFolder() + "/media/e1/a1/r1/" + row.textOr("uuid");
        // Stored media are closed up: slots 1 and 3 go to columns 1 and 2, and column 3 stays
        // null.
        QCOMPARE(row.text("path_media_1"), std::optional<QString>(folder + "/Photo.JPG"));
        QCOMPARE(row.text("path_media_2"), std::optional<QString>(folder + "/exercices.docx"));
        QVERIFY(row.isNull("path_media_3"));
        // The files are compared byte for byte, which shows that the whole content was copied and
        // not just a path recorded.
        QCOMPARE(readAll(row.textOr("path_media_1")), readAll(photo));
        QCOMPARE(readAll(row.textOr("path_media_2")), readAll(sheet));
        QCOMPARE(titres(page->tabLecons()), QStringList{"1 Fractions"});

        // Reopened, the two media fill slots 1 and 2; removing one empties only its slot.
        QTest::mouseClick(page->tabLecons()->findChild<QToolButton*>("modifierLecon"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->formulaireLecon() != nullptr; }));
        // The earlier form is gone, so the pointer must be fetched again before use.
        form = page->formulaireLecon();
        QCOMPARE(form->medias()[0], row.text("path_media_1"));
        QCOMPARE(form->medias()[1], row.text("path_media_2"));
        QVERIFY(!form->medias()[2]);
        QCOMPARE(form->findChild<QComboBox*>("periodeBox")->currentData().toString(), QStringLiteral("p1"));
        QTest::mouseClick(form->slotWidgets().at(0)->supprimerButton(), Qt::LeftButton);
        QVERIFY(!form->medias()[0]);
        // Removing from the first slot doesn't shift the others while the form is open. Closing up
        // happens on saving.
        QCOMPARE(form->medias()[1], row.text("path_media_2"));
        QVERIFY(!form->slotWidgets().at(0)->supprimerButton()->isVisible());
        // A picture the preview cannot show by its extension gets the file icon.
        const QString bitmap = writePicture(env->path("picked/scan.bmp"));
        ImagePicker::setFileChooser([bitmap](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return bitmap; });
        QTest::mouseClick(form->slotWidgets().at(4)->galerieButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->medias()[4].has_value(); }));
        QVERIFY(!form->slotWidgets().at(4)->showsPicturePreview());
        clickSave(form);
        QVERIFY(waitUntil([&] { return !page->formulaireLecon(); }));
        const SqlRow edited = query("SELECT * FROM dorvel_lecon").first();
        // The slots were empty, document, empty, empty, bitmap. Closed up, the document moves from
        // column 2 to column 1 with its old path, and the new bitmap is copied and takes column 2.
        QCOMPARE(edited.text("path_media_1"), row.text("path_media_2"));
        QCOMPARE(edited.text("path_media_2"), std::optional<QString>(folder + "/scan.bmp"));
        QVERIFY(edited.isNull("path_media_3"));
        QCOMPARE(edited.text("date_lecon"), std::optional<QString>("2024-03-05"));
        QCOMPARE(modifications, 2);
    }

    void unchangedEditCopiesNothing()
    {
        seedCourse();
        // The picture is placed beforehand in the folder a save would copy it to, so the form
        // opens with a medium that is already where it belongs.
        const QString media = writePicture(env->path("var/dorvel/databases/media/e1/a1/r1/l1/photo.png"));
        seedLesson("l1", "Fractions", "2024-02-10", QVariant(), media);
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        // The lesson has no period, so it is missing under p2 and appears again under the entry
        // for every period.
        choosePeriode(page, "p2");
        QCOMPARE(page->tabLecons()->lecons().size(), 0);
        choosePeriode(page, "");
        QCOMPARE(page->tabLecons()->lecons().size(), 1);
        // Counted before the edit and compared after it. A second copy under another name would
        // leave the stored path unchanged but raise this count.
        const int filesBefore = filesUnder(AppDatabase::databasesFolder() + "/media");

        QTest::mouseClick(page->tabLecons()->findChild<QToolButton*>("modifierLecon"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->formulaireLecon() != nullptr; }));
        NouvelleLeconPage* form = page->formulaireLecon();
        QCOMPARE(form->findChild<QLabel*>("formTitle")->text(), QStringLiteral("Modifier la leçon"));
        QCOMPARE(form->titreField()->text(), QStringLiteral("Fractions"));
        QCOMPARE(form->dateField()->shownText(), QStringLiteral("10/02/2024"));
        QCOMPARE(form->medias()[0], std::optional<QString>(media));
        // No period on the lesson and none in the filter: the selector shows no entry.
        auto* selector = form->findChild<QComboBox*>("periodeBox");
        QVERIFY(selector);
        // An index of -1 means no entry is selected. Falling back to the first period would give
        // the lesson one on saving, although the user chose none.
        QCOMPARE(selector->currentIndex(), -1);
        clickSave(form);
        QVERIFY(waitUntil([&] { return !page->formulaireLecon(); }));
        const SqlRow row = query("SELECT * FROM dorvel_lecon WHERE uuid = 'l1'").first();
        QCOMPARE(row.text("path_media_1"), std::optional<QString>(media));
        QVERIFY(row.isNull("periode_uuid"));
        // Nothing changed, nothing written nor marked.
        QCOMPARE(row.integer("sync"), std::optional<qint64>(5));
        QCOMPARE(filesUnder(AppDatabase::databasesFolder() + "/media"), filesBefore);
        // The page still reports the save and closes the form, even though the row was left alone.
        QCOMPARE(modifications, 1);
    }

    void failedWriteKeepsTheFormOpenWithARedMessage()
    {
        seedCourse();
        CoursItem item = cours();
        item.ecoleUuid = QStringLiteral("..");  // not a folder name the media may go under
        CoursDetailPage* page = showPage(item);
        QVERIFY(page);
        choosePeriode(page, "p1");
        NouvelleLeconPage* form = openNewLessonForm(page);
        form->titreField()->setText("Fractions");
        // No medium is attached, so the refusal comes from the folder name itself and not from a
        // failed copy.
        clickSave(form);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().background, std::optional<QColor>(MeaningColors::failure()));
        QVERIFY(messages.first().text.startsWith("Enregistrement impossible : "));
        // The button must become usable again so that the user can retry. It is waited for because
        // it may be enabled slightly after the message appears.
        QVERIFY(waitUntil([&] { return form->saveButton()->isEnabled(); }));
        // The same form object must still be there with its text, so nothing the user typed is
        // lost.
        QCOMPARE(page->formulaireLecon(), form);
        QCOMPARE(form->titreField()->text(), QStringLiteral("Fractions"));
        QVERIFY(query("SELECT uuid FROM dorvel_lecon").isEmpty());
        QCOMPARE(modifications, 0);
    }

    void cancellingAFormBringsBackTheSectionAndPeriod()
    {
        seedCourse();
        seedLesson("l1", "Fractions", "2024-02-10", "p1");
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        choosePeriode(page, "p1");
        // A plain pointer could mislead if the new tab were created at the old one's address.
        // QPointer turns null when the old tab is destroyed, so the comparison below can't confuse
        // the two.
        QPointer<TabLecons> before = page->tabLecons();
        NouvelleLeconPage* form = openNewLessonForm(page);
        QCOMPARE(form->contextLine()->findChildren<QWidget*>("contextCard").size(), 2);
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        // The sections are built again after the form closes, so the new tab has to exist and to
        // have finished loading.
        QVERIFY(waitUntil([&] { return page->tabLecons() && !page->tabLecons()->isChargement(); }));
        QVERIFY(page->tabLecons() != before.data());
        QCOMPARE(page->periodeUuid(), std::optional<QString>("p1"));
        QCOMPARE(page->section(), 0);
        QCOMPARE(titres(page->tabLecons()), QStringList{"1 Fractions"});
        QCOMPARE(modifications, 0);
    }

    void hoursDialogStampsTheRoomSettings()
    {
        seedCourse();
        // Seeds a settings row for this room with a positive sync value, so that the save has an
        // existing row to change and a mark to flip.
        execute("INSERT INTO dorvel_cours_salle_annee (uuid, id, sync, cours_classe_uuid, salle_uuid, nombre_heure_total) "
                "VALUES ('csa1', 3, 15, 'cc1', 'r1', 60)");
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        QTest::mouseClick(page->sectionButtons().at(2), Qt::LeftButton);
        TabInfoCours* info = page->tabInfoCours();
        QList<InfoTile*> tiles = info->tiles();
        QCOMPARE(tiles.size(), 4);
        QCOMPARE(tiles.at(1)->value(), QStringLiteral("4 h/semaine"));
        QCOMPARE(tiles.at(2)->value(), QStringLiteral("60 h"));
        // The total has no edit button of its own, because it is changed in the dialog opened from
        // the weekly tile.
        QVERIFY(!tiles.at(2)->editButton());
        QCOMPARE(tiles.at(3)->value(), QStringLiteral("MA"));

        QTest::mouseClick(tiles.at(1)->editButton(), Qt::LeftButton);
        QDialog* dialog = shownDialog("modifierHeuresDialog");
        QVERIFY(dialog);
        auto* semaine = dialog->findChild<TextFormField*>("heuresSemaine");
        auto* total = dialog->findChild<TextFormField*>("heuresTotal");
        QCOMPARE(semaine->text(), QStringLiteral("4"));
        QCOMPARE(total->text(), QStringLiteral("60"));
        semaine->setText("");
        total->setText("");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return modifications == 1; }));
        // A blank weekly field stores 0; a blank total clears the stored one, as the line shows.
        SqlRow row = query("SELECT * FROM dorvel_cours_salle_annee WHERE uuid = 'csa1'").first();
        QCOMPARE(row.integer("nombre_heure_semaine"), std::optional<qint64>(0));
        QCOMPARE(row.integer("nombre_heure_total"), std::optional<qint64>());
        // The sync value keeps its size and changes sign, from 15 to -15, which marks a stored row
        // as changed.
        QCOMPARE(row.integer("sync"), std::optional<qint64>(-15));
        // The same tile pointers are read again after the save, which requires the tiles to be
        // updated in place and not replaced.
        QCOMPARE(tiles.at(1)->value(), QStringLiteral("-"));
        QCOMPARE(tiles.at(2)->value(), QStringLiteral("-"));
        // The summary card shows what is stored now, as the list of courses does.
        QCOMPARE(shownChips(page), (QStringList{"M. Ilunga", "Heures non définies"}));

        // Weekly hours 0 open the dialog with an empty first field; "Annuler" changes nothing.
        QTest::mouseClick(tiles.at(1)->editButton(), Qt::LeftButton);
        dialog = shownDialog("modifierHeuresDialog");
        QVERIFY(dialog);
        // A stored 0 is shown as an empty field, which matches the save above, where an empty
        // field was stored as 0.
        QCOMPARE(dialog->findChild<TextFormField*>("heuresSemaine")->text(), QString());
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        // There is no event to wait for when nothing should happen, so the event loop runs for a
        // short while to give an unwanted write time to appear.
        runFor(50);
        QCOMPARE(modifications, 1);
    }

    // The settings stored from the information section are the course's from then on: the
    // summary card shows them, and so do the sections built again once a lesson form closes,
    // the hours dialog opening with the new figures.
    void settingsStoredHereShowOnceTheSectionsAreBuiltAgain()
    {
        seedCourse();
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        QTest::mouseClick(page->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        QTest::mouseClick(page->tabInfoCours()->tiles().at(0)->editButton(), Qt::LeftButton);
        QDialog* dialog = shownDialog("modifierEnseignantDialog");
        QVERIFY(dialog);
        dialog->findChild<TextFormField*>("nomEnseignant")->setText("Mme Kanku");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        // The first save must be complete before the second dialog opens, so that the hours are
        // saved on top of the new teacher and the two writes don't overlap.
        QVERIFY(waitUntil([&] { return modifications == 1; }));
        QTest::mouseClick(page->tabInfoCours()->tiles().at(1)->editButton(), Qt::LeftButton);
        dialog = shownDialog("modifierHeuresDialog");
        QVERIFY(dialog);
        QLineEdit* semaine = dialog->findChild<TextFormField*>("heuresSemaine")->input();
        // The field opens with the current figure. Selecting it first makes the typed 6 replace it
        // instead of being added to it.
        semaine->selectAll();
        QTest::keyClicks(semaine, "6");
        QLineEdit* total = dialog->findChild<TextFormField*>("heuresTotal")->input();
        total->selectAll();
        QTest::keyClicks(total, "80");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return modifications == 2; }));
        const QStringList stored{"Mme Kanku", "6 h/semaine", "80 h total"};
        QCOMPARE(shownChips(page), stored);

        QTest::mouseClick(page->sectionButtons().at(CoursDetailPage::lecons), Qt::LeftButton);
        // A period is needed to open the lesson form, which is used here just to have the sections
        // built again.
        choosePeriode(page, "p1");
        NouvelleLeconPage* form = openNewLessonForm(page);
        QVERIFY(form);
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->resumeCard() && page->tabInfoCours(); }));
        QCOMPARE(shownChips(page), stored);
        QTest::mouseClick(page->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        // The tiles used earlier belonged to the old sections, so they are fetched again from the
        // new tab.
        const QList<InfoTile*> tiles = page->tabInfoCours()->tiles();
        QCOMPARE(tiles.at(0)->value(), QStringLiteral("Mme Kanku"));
        QCOMPARE(tiles.at(1)->value(), QStringLiteral("6 h/semaine"));
        QCOMPARE(tiles.at(2)->value(), QStringLiteral("80 h"));
        QTest::mouseClick(tiles.at(1)->editButton(), Qt::LeftButton);
        dialog = shownDialog("modifierHeuresDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<TextFormField*>("heuresSemaine")->text(), QStringLiteral("6"));
        QCOMPARE(dialog->findChild<TextFormField*>("heuresTotal")->text(), QStringLiteral("80"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QCOMPARE(modifications, 2);
    }

    void teacherDialogWritesANewRowForTheRoom()
    {
        seedCourse();
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        QTest::mouseClick(page->sectionButtons().at(2), Qt::LeftButton);
        InfoTile* enseignant = page->tabInfoCours()->tiles().at(0);
        QCOMPARE(enseignant->value(), QStringLiteral("M. Ilunga"));

        // A blank name changes nothing.
        QTest::mouseClick(enseignant->editButton(), Qt::LeftButton);
        QDialog* dialog = shownDialog("modifierEnseignantDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<TextFormField*>("nomEnseignant")->text(), QStringLiteral("M. Ilunga"));
        dialog->findChild<TextFormField*>("nomEnseignant")->setText("   ");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        // Gives a wrongly started write time to finish, so that the two checks below would catch
        // it.
        runFor(50);
        QCOMPARE(modifications, 0);
        QVERIFY(query("SELECT uuid FROM dorvel_cours_salle_annee").isEmpty());

        QTest::mouseClick(enseignant->editButton(), Qt::LeftButton);
        dialog = shownDialog("modifierEnseignantDialog");
        QVERIFY(dialog);
        dialog->findChild<TextFormField*>("nomEnseignant")->setText("  Mme Kanku ");
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return modifications == 1; }));
        const SqlRows rows = query("SELECT * FROM dorvel_cours_salle_annee");
        // The course had no settings row for this room, so the first save inserts one. Its sync
        // value is 0, unlike the negative value given to a stored row that is changed.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().text("nom_professeur"), std::optional<QString>("Mme Kanku"));
        QCOMPARE(rows.first().text("salle_uuid"), std::optional<QString>("r1"));
        QCOMPARE(rows.first().integer("sync"), std::optional<qint64>(0));
        // Both the tile and the summary card must follow the save without the page being opened
        // again.
        QCOMPARE(enseignant->value(), QStringLiteral("Mme Kanku"));
        QCOMPARE(page->resumeCard()->chips().at(0)->text(), QStringLiteral("Mme Kanku"));
    }

    // Return in a dialog's last field saves, as "Enregistrer" does.
    void returnInADialogsLastFieldSaves_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        // The column doubles as the name to select and the value to compare, so a row describes
        // the whole path from tile to table.
        QTest::addRow("teacher") << 0 << "modifierEnseignantDialog" << "nomEnseignant" << "Mme Kanku" << "nom_professeur";
        QTest::addRow("hours") << 1 << "modifierHeuresDialog" << "heuresTotal" << "72" << "nombre_heure_total";
    }

    void returnInADialogsLastFieldSaves()
    {
        QFETCH(int, tile);
        QFETCH(QString, dialogName);
        QFETCH(QString, fieldName);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        seedCourse();
        CoursDetailPage* page = showPage();
        QVERIFY(page);
        QTest::mouseClick(page->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        InfoTile* edited = page->tabInfoCours()->tiles().at(tile);
        QTest::mouseClick(edited->editButton(), Qt::LeftButton);
        // Turns null once the dialog is destroyed, which is how the wait below can tell that
        // Return also closed it.
        QPointer<QDialog> dialog = shownDialog(dialogName);
        QVERIFY(dialog);
        QLineEdit* field = dialog->findChild<TextFormField*>(fieldName)->input();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        // The result is kept and not verified at once, because a failing QVERIFY leaves the
        // function and would skip the rejection below.
        const bool saved = waitUntil([&] { return modifications == 1 && !dialog; });
        // A dialog left open would hold the file's coroutine past the test.
        if (dialog)
            dialog->reject();
        QVERIFY(saved);
        const SqlRow row = query("SELECT " + column + " FROM dorvel_cours_salle_annee").first();
        // The hours are read as text here, so the teacher's name and the figure 72 can share one
        // comparison.
        QCOMPARE(row.text(column), std::optional<QString>(typed));
    }

    // The period filter and the three section buttons, each at its full width, fit on one line
    // from about 800 pixels; narrower, the filter takes a line of its own above the buttons, so
    // that no button is cut nor scrolled out of sight (at 560 "Évaluations" was once clipped,
    // "Informations" out of sight and a scroll bar under the row). On every section, the
    // information one (without the filter) included.
    void barShowsEveryButtonWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("filterAbove");
        for (int section = 0; section < 3; ++section) {
            // The information section hides the filter, so there it can't be above the buttons at
            // any width, and false is expected from 480 to 1200.
            const bool withFilter = section != 2;
            QTest::addRow("480, section %d", section) << 480 << section << withFilter;
            QTest::addRow("560, section %d", section) << 560 << section << withFilter;
            QTest::addRow("700, section %d", section) << 700 << section << withFilter;
            QTest::addRow("800, section %d", section) << 800 << section << false;
            QTest::addRow("1200, section %d", section) << 1200 << section << false;
        }
    }

    void barShowsEveryButtonWhole()
    {
        QFETCH(int, width);
        QFETCH(int, section);
        QFETCH(bool, filterAbove);
        // Button widths depend on the look in use, so the application's own settings are applied
        // before the page is built.
        MyApp::configureToolkit();
        seedCourse();
        CoursDetailPage* page = showPage(cours(), width);
        QVERIFY(page);
        // The page opens on the lessons, where the filter is visible. It must be seen before
        // switching section, since on the information section it would be hidden again.
        QVERIFY(waitUntil([&] { return page->periodeDropdown()->isVisible(); }));
        QTest::mouseClick(page->sectionButtons().at(section), Qt::LeftButton);
        // Lets the layout settle after the change of section before positions and sizes are read.
        runFor(50);
        auto* bar = page->findChild<SidewaysScroll*>(QStringLiteral("coursBar"));
        QVERIFY(bar);
        QVERIFY(!bar->scrolls());
        QVERIFY(!bar->horizontalScrollBar()->isVisible());
        QCOMPARE(page->periodeDropdown()->isVisible(), section != 2);
        QCOMPARE(page->barRow()->leadAbove(), filterAbove);
        const QRect inSight = bar->viewport()->rect();
        const QList<QPushButton*> buttons = page->sectionButtons();
        // Copied into a list of plain widgets so that the filter can be checked with the same loop
        // as the buttons when it is shown.
        QList<QWidget*> shown(buttons.cbegin(), buttons.cend());
        if (section != 2)
            shown << page->periodeDropdown();
        for (QWidget* widget : shown) {
            // The position is taken relative to the viewport, so a widget that is scrolled away or
            // partly cut falls outside the visible rectangle even though Qt still calls it
            // visible.
            const QRect place(widget->mapTo(bar->viewport(), QPoint(0, 0)), widget->size());
            QVERIFY2(widget->isVisible() && inSight.contains(place), qPrintable(widget->objectName()));
        }
        for (QPushButton* button : page->sectionButtons()) {
            // Its icon and label whole, in the look it has now.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            // One line with its neighbours.
            QCOMPARE(button->y(), page->sectionButtons().first()->y());
        }
        // Filter and buttons are both mapped to the page, which gives comparable heights whatever
        // parents they have.
        const int filterY = page->periodeDropdown()->mapTo(page, QPoint(0, 0)).y();
        const int buttonsY = page->sectionButtons().first()->mapTo(page, QPoint(0, 0)).y();
        // The filter counts as above when its bottom edge is no lower than the buttons' top. A
        // filter at 100 with height 40 passes with buttons at 140, as 140 <= 140, and not with
        // buttons at 100.
        if (section != 2)
            QCOMPARE(filterY + page->periodeDropdown()->height() <= buttonsY, filterAbove);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the course file and the lesson form are saved
    // there, narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 560}, {"wide", 1200}});
    }

    void screenshots()
    {
        // Skips the test when no folder is given, so that an ordinary run writes no pictures.
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        MyApp::configureToolkit();
        QFETCH(int, width);
        seedCourse();
        seedLesson("l1", "Les fractions", "2024-02-10", "p1", QVariant(), "Addition et soustraction de fractions simples");
        seedLesson("l2", "Les nombres décimaux", "2024-02-20", "p1");
        seedLesson("l3", "Géométrie : les angles", QVariant(), "p2");
        CoursDetailPage* page = showPage(cours(), width, 760);
        QVERIFY(page);
        // Waits a little so that painting and loading settle, then saves the whole window. The
        // section "lecons" at width 560 becomes cours_lecons_560.png.
        const auto capture = [&](const QString& name) {
            runFor(150);
            root->grab().save(QStringLiteral("%1/cours_%2_%3.png").arg(folder, name).arg(width));
        };
        capture("lecons");
        choosePeriode(page, "p1");
        capture("lecons_periode");
        QTest::mouseClick(page->sectionButtons().at(2), Qt::LeftButton);
        capture("informations");
        QTest::mouseClick(page->sectionButtons().at(0), Qt::LeftButton);
        const QString photo = writePicture(env->path("picked/tableau.png"));
        ImagePicker::setFileChooser([photo](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return photo; });
        // The period p1 chosen above survives the visit to the information section, so the add
        // button is enabled here.
        NouvelleLeconPage* form = openNewLessonForm(page);
        QTest::mouseClick(form->slotWidgets().at(1)->galerieButton(), Qt::LeftButton);
        // Nothing is verified at this point: if the picture does not arrive in time, the form is
        // captured without it.
        waitUntil([&] { return form->medias()[1].has_value(); });
        capture("formulaire_lecon");
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestCoursDetailPage)
#include "test_cours_detail_page.moc"
