/*
 * Runs the lesson view through Qt Test, from static helpers (openable types, file names, column
 * counts) up to the whole course page with its lesson list. Each test gets a fresh environment
 * from init(), builds a page inside a root window, drives it with mouse or key events, and reads
 * the outcome from the widgets or from the lists of shown messages and opened paths. FileOpener's
 * handler is shared by the whole process, so init() installs a recording one and cleanup() removes
 * it. Loads, openings and focus changes are awaited with waitUntil() before their results are
 * checked.
 */
#include "course_fixture.h"

#include "main/ui_wait.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/lecon_detail_page.h"
#include "pages/course/media_preview.h"
#include "pages/course/media_slot.h"
#include "pages/course/tab_lecons.h"
#include "platform/core/file_opener.h"
#include "platform/ui/column_grid_layout.h"
#include "support/focus_ring_check.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace CourseFixture;

class TestLeconDetailPage : public QObject {
    Q_OBJECT

private:
    // Declared before root, so that implicit destruction, which runs in reverse order, also drops
    // the window before the environment it uses, as cleanup() does.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    // Handed to showRoot(); the tests read the snack bar messages shown by the page from here.
    QList<SnackBarMessage> messages;
    // Paths received by the opener that init() installs, in the order of the calls.
    QStringList openings;

    // Builds the poorest lesson: a summary of two spaces, with empty content and date.
    // noOpenableMediaShowsNoHeading() depends on these blanks and on the number 3, while
    // screenshots() overwrites the blanks.
    LeconItem lecon(const QStringList& medias)
    {
        LeconItem item;
        item.titre = QStringLiteral("Les fractions");
        item.resume = QStringLiteral("  ");
        item.contennu = QString();
        item.date = QString();
        item.numero = 3;
        item.medias = medias;
        return item;
    }

    // The default has no period name, and 900 is the window's width, not the view's own. The
    // returned pointer is good until root is reset or replaced.
    LeconDetailPage* showView(const LeconItem& item, std::optional<QString> periodeNom = {}, int width = 900)
    {
        auto* view = new LeconDetailPage(item, periodeNom, true, [] {});
        showRoot(root, view, {width, 700}, messages);
        return view;
    }

    // Keeps the order of the tiles, so a comparison checks both which files were kept and how they
    // are arranged.
    static QStringList tilePaths(LeconDetailPage* view)
    {
        QStringList paths;
        for (MediaPreview* tile : view->tiles())
            paths << tile->path();
        return paths;
    }

private Q_SLOTS:
    // Replaces the desktop's opener by a coroutine that notes the path and reports a failure, so a
    // double click starts no real application and the page's failure message can be tested.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        messages.clear();
        openings.clear();
        FileOpener::setOpener([this](QString path) -> QCoro::Task<FileOpener::Result> {
            openings << path;
            co_return FileOpener::Result{false, FileOpener::failureMessage(path)};
        });
    }

    // The opener goes first because its lambda captures this test object. The window goes before
    // the environment, since its pages may still use the files and data held there.
    void cleanup()
    {
        FileOpener::setOpener({});
        root.reset();
        env.reset();
    }

    // Case must not matter for the extension. A PDF opens without being an image, while a bitmap
    // is refused on both counts: being a picture format is not enough.
    void openableMediaPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("openable");
        QTest::addColumn<bool>("image");
        QTest::newRow("upper-case pdf") << "cours.PDF" << true << false;
        QTest::newRow("mixed-case jpg") << "photo.JpG" << true << true;
        QTest::newRow("jpeg") << "a.jpeg" << true << true;
        QTest::newRow("webp") << "a.webp" << true << true;
        QTest::newRow("gif") << "a.gif" << true << true;
        QTest::newRow("png") << "a.png" << true << true;
        QTest::newRow("word document") << "notes.docx" << false << false;
        QTest::newRow("video") << "cours.mp4" << false << false;
        QTest::newRow("bitmap") << "scan.bmp" << false << false;
    }

    // The "image" column is checked against both MediaPreview and MediaSlot, which have a test of
    // their own each; a format added to one alone makes this fail.
    void openableMediaPaths()
    {
        QFETCH(QString, path);
        QTEST(LeconDetailPage::_isOpenableMediaPath(path), "openable");
        QTEST(MediaPreview::_isImage(path), "image");
        QTEST(MediaSlot::_isImagePath(path), "image");
    }

    // Stored paths may come from another system, so both separators count wherever the test runs.
    // In the mixed row the last one is a backslash, which leaves "photo.JPG" with its case
    // unchanged.
    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows") << "C:\\media\\photo.png" << "photo.png";
        QTest::newRow("forward") << "/var/media/photo.png" << "photo.png";
        QTest::newRow("mixed") << "C:\\Cours/sous\\photo.JPG" << "photo.JPG";
        QTest::newRow("bare") << "photo.png" << "photo.png";
    }

    void fileNames()
    {
        QFETCH(QString, path);
        QTEST(MediaPreview::_fileName(path), "name");
        QTEST(MediaSlot::_fileName(path), "name");
    }

    // Covers the choice of files, the look of each tile and the opening by double click, all on
    // one view.
    void tilesForExistingOpenableFilesOnly()
    {
        const QString photo = writePicture(env->path("media/Photo.JPG"));
        const QString pdf = writeFile(env->path("media/cours.PDF"), "%PDF-1.4");
        const QString doc = writeFile(env->path("media/notes.docx"), "doc");
        // The extension is accepted but the bytes are no picture: the file keeps its tile, which
        // shows the broken state instead of vanishing.
        const QString broken = writeFile(env->path("media/abime.png"), "not a picture");
        const QString missing = env->path("media/absente.png");
        LeconDetailPage* view = showView(lecon({doc, photo, missing, pdf, broken}));
        // Of five paths, the document falls for its type and the absent picture for not existing;
        // the other three keep the order of the lesson's list.
        QCOMPARE(tilePaths(view), (QStringList{photo, pdf, broken}));
        QVERIFY(view->tiles().at(0)->showsPicture());
        QVERIFY(!view->tiles().at(1)->showsPicture());
        QVERIFY(view->tiles().at(2)->showsBrokenPicture());
        // The label must have no tooltip of its own, so that the tile's hint about opening is the
        // one in force.
        QCOMPARE(view->tiles().at(0)->findChild<QLabel*>("mediaLabel")->toolTip(), QString());
        QCOMPARE(view->tiles().at(0)->toolTip(), QStringLiteral("Double-cliquez pour ouvrir"));
        // 4 wide for 3 high.
        const QRect tile = view->tiles().at(0)->geometry();
        // The integer division drops the fraction: a width of 201 gives 150 here, while a rounded
        // height would be 151. Hence the tolerance of one pixel.
        QVERIFY(qAbs(tile.height() - tile.width() * 3 / 4) <= 1);

        // Only a double click opens; a failed opening says so.
        QTest::mouseClick(view->tiles().at(1), Qt::LeftButton);
        QVERIFY(openings.isEmpty());
        QTest::mouseDClick(view->tiles().at(1), Qt::LeftButton);
        // The opener is a coroutine and the message follows its result, so the message is awaited;
        // by then the path has been noted.
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(openings, QStringList{pdf});
        QCOMPARE(messages.first().text, QStringLiteral("there are some errors when open ") + pdf);
        QVERIFY(messages.first().floating);
    }

    // The desktop's own opener, played by stand-ins for its two tools: asked first which
    // application takes the file's type, it answers none, and the floating message shows
    // without the file being handed to the opener; with an application it opens quietly.
    void mediumWithoutApplicationShowsTheMessage_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no application") << QString() << false;
        QTest::newRow("an application") << QStringLiteral("visionneuse.desktop") << true;
    }

    // Puts shell scripts named xdg-mime and xdg-open ahead of the real ones on PATH. Both append
    // to one journal, whose lines show which tool ran, in which order and with which arguments.
    void mediumWithoutApplicationShowsTheMessage()
    {
        QFETCH(QString, application);
        QFETCH(bool, opened);
        // Undoes the recording opener from init(), which would otherwise answer before the scripts
        // are reached.
        FileOpener::setOpener({});
        const QString bin = env->path("bin");
        QDir().mkpath(bin);
        const QString journal = env->path("ouvertures.txt");
        // The owner's execute bit is needed, as a file without it is passed over when a command is
        // looked up on PATH.
        const auto script = [&](const QString& name, const QString& body) {
            QFile file(bin + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        };
        // With an application the script logs its call and prints the application's name; without
        // one it logs the call and exits with success and no output, so "none" is an empty answer
        // and not an error.
        script(QStringLiteral("xdg-mime"), QStringLiteral("echo \"mime $*\" >> '%1'\n%2")
                                               .arg(journal, application.isEmpty() ? QStringLiteral("exit 0")
                                                                                    : QStringLiteral("echo ") + application));
        script(QStringLiteral("xdg-open"), QStringLiteral("echo \"open $1\" >> '%1'").arg(journal));
        // Kept to be put back later. The scripts' folder goes in front, because the first match on
        // PATH wins.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        const QString pdf = writeFile(env->path("media/cours.pdf"), "%PDF-1.4\n");
        LeconDetailPage* view = showView(lecon({pdf}));
        QTest::mouseDClick(view->tiles().at(0), Qt::LeftButton);
        // Gives an empty list while the journal does not exist yet, so it can be polled before the
        // first script has run.
        const auto lines = [&] {
            QFile file(journal);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        // The end differs by case: two journal lines when the file is handed over, a message when
        // it is not. The result is only checked once PATH is back.
        const bool done = opened ? waitUntil([&] { return lines().size() == 2; }) : waitUntil([&] { return !messages.isEmpty(); });
        // Leaves time for an unwanted extra call or message to turn up; without it the checks that
        // nothing more happened could pass too early.
        runFor(200);
        // Restored before the next check, because a failing QVERIFY returns from the test at once
        // and would leave the changed PATH to the tests that follow.
        qputenv("PATH", path);
        QVERIFY(done);
        QCOMPARE(lines().value(0), QStringLiteral("mime query default application/pdf"));
        if (opened) {
            // The tool receives a file URL, not the bare path.
            QCOMPARE(lines().value(1), QStringLiteral("open file://") + pdf);
            QVERIFY(messages.isEmpty());
        } else {
            QCOMPARE(lines().size(), 1);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().text, QStringLiteral("there are some errors when open ") + pdf);
            QVERIFY(messages.first().floating);
        }
    }

    // The two files fail for different reasons: one exists with a refused type, the other has an
    // accepted type but is absent. Neither may leave a tile or the heading.
    void noOpenableMediaShowsNoHeading()
    {
        const QString doc = writeFile(env->path("media/notes.docx"), "doc");
        LeconDetailPage* view = showView(lecon({doc, env->path("media/absente.pdf")}));
        QVERIFY(view->tiles().isEmpty());
        QVERIFY(!view->findChild<QLabel*>("mediasHeading"));
        // A blank summary has no heading, a blank content its own line, no date "--".
        QStringList texts;
        for (QLabel* label : view->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(!texts.contains("Résumé"));
        QVERIFY(texts.contains("Contenu"));
        QCOMPARE(view->findChild<QLabel*>("leconContenu")->text(), QStringLiteral("Aucun contenu renseigné."));
        QVERIFY(texts.contains("--"));
        const QList<QWidget*> widgets = view->findChildren<QWidget*>();
        // The lesson's number is looked for by accessible name, so the check does not depend on
        // which widget draws it.
        QVERIFY(std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->accessibleName() == "3"; }));
    }

    // The two rows stand on either side of the switch from one column to two.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("759") << 759 << 1;
        QTest::newRow("760") << 760 << 2;
    }

    // Two 12-pixel-spaced widgets are laid out without showing a window. At 760 there are two
    // columns of (760 - 12) / 2 = 374, each 374 * 0.75 = 280.5 high, rounded to 281; at 759 one
    // column takes the full width and the second widget falls below.
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(LeconDetailPage::columnsFor(width), columns);
        QWidget host;
        ColumnGridLayout grid(&LeconDetailPage::columnsFor, 12, &host);
        grid.setAspect(0.75);
        auto* first = new QWidget(&host);
        auto* second = new QWidget(&host);
        grid.addWidget(first);
        grid.addWidget(second);
        grid.setGeometry(QRect(0, 0, width, 2000));
        QCOMPARE(second->y() == first->y(), columns == 2);
        QCOMPARE(first->width(), (width - (columns - 1) * 12) / columns);
        QCOMPARE(first->height(), qRound(first->width() * 0.75));
    }

    // Goes through the course page instead of a lone view, so it also covers the list, its add
    // button and the period box.
    void doubleClickedRowOpensTheViewUntilThePeriodChanges()
    {
        seedCourse();
        const QString photo = writePicture(env->path("media/photo.png"));
        // The photo gives the view its single tile, and the summary "Les bases" brings the heading
        // that a blank summary leaves out.
        seedLesson("l1", "Fractions", "2024-02-10", "p1", photo, "Les bases");
        auto* page = new CoursDetailPage(cours(), true, [] {}, [] {});
        showRoot(root, page, {900, 700}, messages);
        // Periods and lessons are loaded separately, so both must have arrived before a row is
        // used.
        QVERIFY(waitUntil([&] { return page->isPeriodesChargees() && page->tabLecons()->rows().size() == 1; }));
        TabLecons* tab = page->tabLecons();
        QTest::mouseClick(tab->rows().first(), Qt::LeftButton);
        QVERIFY(!tab->leconAffichee());
        QTest::mouseDClick(tab->rows().first(), Qt::LeftButton);
        QVERIFY(tab->detailPage());
        QVERIFY(!tab->addButton()->isVisible());
        QCOMPARE(tab->detailPage()->tiles().size(), 1);
        QStringList texts;
        for (QLabel* label : tab->detailPage()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("1re période"));
        QVERIFY(texts.contains("Résumé"));

        // The back button goes back to the list; a period change closes the view too.
        QTest::mouseClick(tab->detailPage()->findChild<QToolButton*>("retourLecons"), Qt::LeftButton);
        QVERIFY(!tab->leconAffichee());
        QVERIFY(tab->addButton()->isVisible());
        QTest::mouseDClick(tab->rows().first(), Qt::LeftButton);
        QVERIFY(tab->leconAffichee());
        QComboBox* box = page->periodeDropdown();
        // QComboBox emits activated for a user's choice but not for setCurrentIndex(), so the
        // signal is sent by hand to reach the page's reaction.
        box->setCurrentIndex(box->findData("p2"));
        Q_EMIT box->activated(box->currentIndex());
        QVERIFY(!tab->leconAffichee());
        QVERIFY(waitUntil([&] { return !tab->isChargement(); }));
        // The only lesson seeded belongs to p1, so the list for p2 is empty.
        QVERIFY(tab->lecons().isEmpty());
    }

    // Return on a lesson's row opens its view with the keyboard on the round back button,
    // marked; Escape, wherever the keyboard stands in the course file, leaves the view first and
    // gives the keyboard back to the row, then leaves the file.
    void keyboardOpensALessonAndEscapeComesBackToItsRow()
    {
        MyApp::configureToolkit();
        seedCourse();
        seedLesson("l1", "Fractions", "2024-02-10", "p1");
        seedLesson("l2", "Décimaux", "2024-02-12", "p1");
        int retours = 0;
        auto* page = new CoursDetailPage(cours(), true, [&retours] { ++retours; }, [] {});
        showRoot(root, page, {900, 700}, messages);
        // Qt reports a focus widget only for an active window, so the focus checks below would
        // fail without this activation.
        QApplication::setActiveWindow(root.get());
        QVERIFY(QTest::qWaitForWindowActive(root.get(), hungWaitMs()));
        QVERIFY(waitUntil([&] { return page->isPeriodesChargees() && page->tabLecons()->rows().size() == 2; }));
        TabLecons* tab = page->tabLecons();
        QWidget* row = tab->rows().at(1);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        QVERIFY(tab->detailPage());
        QCOMPARE(tab->leconAffichee()->titre, QStringLiteral("Décimaux"));
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == tab->detailPage()->backButton(); }));
        QVERIFY(FocusRingCheck::drawn(tab->detailPage()->backButton()));

        // First round: Escape is pressed in the period box, outside the lesson view. It must close
        // the view and leave the page's own return callback uncalled.
        page->periodeDropdown()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->periodeDropdown(), Qt::Key_Escape);
        QVERIFY(!tab->leconAffichee());
        QCOMPARE(retours, 0);
        tab->rows().at(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab->rows().at(1), Qt::Key_Return);
        // Second round: Escape comes from the view's own back button. The view must exist before
        // its button is asked for.
        QVERIFY(waitUntil(
            [&] { return tab->detailPage() && QApplication::focusWidget() == tab->detailPage()->backButton(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!tab->leconAffichee());
        // The focused widget is asked for anew and recognised by its object name, without relying
        // on the row pointer taken before the view was opened.
        QVERIFY(waitUntil([&] {
            QWidget* focused = QApplication::focusWidget();
            return focused && focused->objectName() == QStringLiteral("leconRow") && focused->isVisible();
        }));
        // Position 1 is the row that was opened, so the keyboard returns to the same lesson and
        // not to the top of the list.
        QCOMPARE(QApplication::focusWidget()->property("position").toInt(), 1);
        QVERIFY(FocusRing::of(QApplication::focusWidget())->isVisible());
        // With the list showing again, the same key now reaches the page's return callback, once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(retours, 1);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the lesson view is saved there, narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 600}, {"wide", 1100}});
    }

    void screenshots()
    {
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        MyApp::configureToolkit();
        QFETCH(int, width);
        // Two pictures around a PDF put both kinds of tile in the saved image, and the long file
        // name shows how a label copes.
        LeconItem item = lecon({writePicture(env->path("media/tableau_du_jour.png"), QColor(0x3F, 0x51, 0xB5)),
                                writeFile(env->path("media/exercices de fractions.pdf"), "%PDF-1.4"),
                                writePicture(env->path("media/schema.jpg"), QColor(0xE9, 0x1E, 0x63))});
        item.resume = QStringLiteral("Addition et soustraction de fractions de même dénominateur.");
        item.contennu = QStringLiteral("1. Rappel\n2. Exemples au tableau\n3. Exercices");
        item.date = QStringLiteral("10/02/2024");
        LeconDetailPage* view = showView(item, QStringLiteral("1re période"), width);
        // Lets pending layout and painting run before the window is grabbed.
        runFor(150);
        root->grab().save(QStringLiteral("%1/lecon_detail_%2.png").arg(folder).arg(width));
        for (int i = 0; i < view->tiles().size(); ++i)
            view->tiles().at(i)->grab().save(QStringLiteral("%1/lecon_tile_%2_%3.png").arg(folder).arg(width).arg(i));
        QVERIFY(view);
    }
};

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLeconDetailPage)
#include "test_lecon_detail_page.moc"
