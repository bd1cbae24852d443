/*
 * Drives the new student form through its widgets and its slots, then checks what the user sees
 * and what lands in the SQL store. Before each test, init() builds a new environment with a fixed
 * clock and an open database, and replaces the calendar with a chooser that answers from nextDate.
 * A test then seeds or breaks tables if it needs to, calls showPage(), fills fields and saves,
 * either by awaiting the page's coroutine or by clicking and polling with waitUntil. The page's
 * callbacks report back through the counters added and closed. Choosers are static on the page and
 * picker classes, so cleanup() has to clear them, and it drops the page before the environment.
 */
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/student/nouvel_eleve_field_grid.h"
#include "pages/student/nouvel_eleve_page.h"
#include "pages/student/student_info_line.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/date_field.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/text_form_field.h"
#include "store/app_database.h"
#include "support/file_size_limit.h"
#include "support/screenshots.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <ctime>
#include <memory>

namespace {

using Champ = NouvelElevePage::Champ;

// The identifiers handed to the page; savesEveryValue() expects the same four in the enrolment
// row.
const QString kEcole = QStringLiteral("ecole-1");
const QString kAnnee = QStringLiteral("annee-1");
const QString kClasse = QStringLiteral("classe-1");
const QString kSalle = QStringLiteral("salle-1");

// One call to the date chooser: the range the page allowed and the day it proposed. The tests
// compare these to check the limits without opening a calendar.
struct DateRequest {
    QDate first;
    QDate last;
    QDate initial;
};

// Empty: the machine's own zone again.
void setTimeZone(const QByteArray& zone)
{
    // An empty array removes the variable instead of setting it to an empty value, so what qgetenv
    // returned for an unset TZ can be passed back here to restore it.
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    // The C library keeps the zone it last read; tzset makes it read TZ again.
    tzset();
}

} // namespace

// Each slot runs between init() and cleanup(), so no test sees another's rows, page or counters. A
// slot whose name ends in _data supplies the rows for the slot of the same name without that
// ending.
class TestNouvelElevePage : public QObject {
    Q_OBJECT

private:
    // Declared before the page, so that even plain member destruction, which goes in reverse
    // order, ends the page first.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<NouvelElevePage> page;
    QList<DateRequest> dateRequests;
    std::optional<QDate> nextDate;
    int added = 0;
    int closed = 0;
    // Recorded from inside the page's added callback, the one moment when the tests can look at
    // the form in the middle of a save.
    bool savingWhileAdded = false;

    // Call it before showPage(), since the page loads its provinces without being asked. The rows
    // are out of order on purpose for the checks: Kongo Central is inserted before Haut-Katanga,
    // and Lubumbashi has a lower id than Kipushi, so a list sorted by name differs from the
    // insertion order.
    void seedProvinces()
    {
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_province (id, nom) VALUES (2, 'Kongo Central'), (1, 'Haut-Katanga')"));
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_territoire_ville (id, nom, province_id) VALUES "
                                         "(10, 'Lubumbashi', 1), (11, 'Kipushi', 1), (20, 'Matadi', 2)"));
    }

    // Without a label the room id is left out too, so std::nullopt stands for a class with no room
    // chosen. The height is always 1000; a test that needs another one resizes afterwards.
    void showPage(std::optional<QString> salleLabel = QStringLiteral("Salle B"), int width = 900)
    {
        page = std::make_unique<NouvelElevePage>(
            kEcole, kClasse, kAnnee, salleLabel ? std::optional<QString>(kSalle) : std::nullopt, QStringLiteral("2025-2026"),
            QString(), QStringLiteral("1re secondaire"), salleLabel, true, [this] { ++closed; },
            [this]() -> QCoro::Task<> {
                // All of these must hold together while the callback runs: the page reports
                // saving, the save button is disabled and relabelled, and neither way out of the
                // form can be pressed. Reading page here is fine because the callback runs long
                // after make_unique has returned.
                savingWhileAdded = page->isSaving() && !page->enregistrerButton()->isEnabled()
                                   && page->enregistrerButton()->text() == QStringLiteral("Enregistrement...")
                                   && !page->annulerButton()->isEnabled() && !page->backButton()->isEnabled();
                ++added;
                co_return;
            });
        page->resize(width, 1000);
        page->show();
    }

    void type(Champ champ, const QString& text) { page->field(champ)->setText(text); }

    // Selects by id, not by position, then waits: the territories are loaded asynchronously and
    // their box is enabled once they can be chosen.
    void chooseProvince(qint64 id)
    {
        page->provinceBox()->setCurrentIndex(page->provinceBox()->findData(id));
        QVERIFY(waitUntil([&] { return page->territoireBox()->isEnabled(); }));
    }

    // Writes a small 40 by 60 portrait inside the environment's own folder and returns its path,
    // for a file chooser to hand to the page.
    QString writePicture()
    {
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        const QString path = env->path(QStringLiteral("portrait.png"));
        image.save(path);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Today is 10 March 2026 for the page. The date tests expect that day as the upper limit
        // of both date ranges.
        env->fixClock(QDateTime(QDate(2026, 3, 10), QTime(10, 15)));
        // The database is opened before the test body, which may run SQL directly through StoreSql
        // before any page exists.
        await(AppDatabase::instance().database());
        dateRequests.clear();
        nextDate.reset();
        // Notes what the page asked for and answers at once with nextDate, so awaiting a date
        // choice needs no dialog and no user.
        NouvelElevePage::setDateChooser([this](QWidget*, QDate first, QDate last, QDate initial) -> QCoro::Task<std::optional<QDate>> {
            dateRequests.append({first, last, initial});
            co_return nextDate;
        });
        added = 0;
        closed = 0;
        savingWhileAdded = false;
    }

    void cleanup()
    {
        // The page goes first, while the environment it works in still exists. The choosers are
        // static and the date one captures this test object, so they are emptied before the next
        // test installs its own.
        page.reset();
        NouvelElevePage::setDateChooser({});
        ImagePicker::setFileChooser({});
        env.reset();
    }

    // The provinces come from a task nobody awaits: its failure is said, not an empty list alone.
    void aProvinceListThatCannotBeReadIsSaidInRed()
    {
        std::unique_ptr<MyApp> root;
        QList<SnackBarMessage> messages;
        // Messages shown by the application root are collected in the list, which is how the test
        // reads an error that the page does not display itself.
        showRoot(root, new QWidget, {900, 700}, messages);
        // Dropped before the page is made, so that its very first read of the provinces fails.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_province"));
        // Must be registered before the warning is emitted. It also acts as a check: Qt Test fails
        // the test if no matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Tâche interrompue : .*dorvel_province")));
        showPage();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY2(messages.first().text.contains(QStringLiteral("dorvel_province")), qPrintable(messages.first().text));
        QCOMPARE(messages.first().background, std::optional<QColor>(MeaningColors::failure()));
        // The root is local to this test while the page is a member, so the page is ended here and
        // not left to cleanup(), which runs after the root is gone.
        page.reset();
    }

    // Blanks count as missing: three spaces must give the same error as an empty field.
    void requiredNamesStopTheSave_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void requiredNamesStopTheSave()
    {
        QFETCH(QString, nom);
        showPage();
        type(Champ::nom, nom);
        type(Champ::postnom, QStringLiteral("Mbuyi"));
        await(page->_enregistrer());
        QCOMPARE(page->field(Champ::nom)->errorText(), QStringLiteral("Obligatoire"));
        QCOMPARE(page->field(Champ::prenom)->errorText(), QStringLiteral("Obligatoire"));
        // A filled name has no error, and neither does the empty birth place, which is optional.
        // Errors are therefore tied to the required fields and not to empty ones in general.
        QVERIFY(!page->field(Champ::postnom)->errorText());
        QVERIFY(!page->field(Champ::lieuNaissance)->errorText());
        // A refused save has no effect beyond the messages: the callback is not called, the page
        // is not left in its saving state and no student row is written.
        QCOMPARE(added, 0);
        QVERIFY(!page->isSaving());
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve")).first().integer("n"), 0);
    }

    void savesEveryValue()
    {
        seedProvinces();
        showPage();
        QVERIFY(waitUntil([&] { return page->provinceBox()->count() == 2; }));
        QCOMPARE(page->provinceBox()->itemText(0), QStringLiteral("Haut-Katanga"));
        // The stray spaces are deliberate. The values are trimmed before storage, so "  Kasongo "
        // is stored as "Kasongo", and a birth place made of blanks is stored as NULL, not as an
        // empty text.
        type(Champ::nom, QStringLiteral("  Kasongo "));
        type(Champ::postnom, QStringLiteral("Mbuyi"));
        type(Champ::prenom, QStringLiteral(" Jean"));
        type(Champ::lieuNaissance, QStringLiteral("  "));
        type(Champ::nomPere, QStringLiteral(" Pierre Kasongo "));
        type(Champ::telephone1, QStringLiteral("+243 812 345 678"));
        type(Champ::emailTuteur, QStringLiteral("tuteur@example.org"));
        type(Champ::matriculeEpst, QStringLiteral("0012"));
        chooseProvince(1);
        page->territoireBox()->setCurrentIndex(page->territoireBox()->findData(11));
        QCOMPARE(page->territoireId(), 11);

        // The chooser answers with whatever nextDate holds, so it is set again before each of the
        // two date fields.
        nextDate = QDate(2012, 3, 5);
        await(page->_choisirDateNaissance());
        nextDate = QDate(2025, 9, 1);
        await(page->_choisirDateInscription());
        QCOMPARE(page->dateNaissanceField()->shownText(), QStringLiteral("05/03/2012"));
        QCOMPARE(page->dateInscriptionField()->shownText(), QStringLiteral("01/09/2025"));

        const QString picture = writePicture();
        // Replaces the file dialog by one that picks the generated picture at once.
        ImagePicker::setFileChooser([picture](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return picture; });
        QVERIFY(page->galerieButton()->isEnabled());
        await(page->_choisirDepuisGalerie());
        QVERIFY(page->photo());
        QVERIFY(page->photoBox()->property("showsPhoto").toBool());

        // A real click, unlike the tests that await _enregistrer(), so the wiring of the button is
        // covered too. The save then runs on its own, hence the two waits: first for the callback,
        // then for the page to leave its saving state, which happens after the callback.
        QTest::mouseClick(page->enregistrerButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return added == 1; }));
        QVERIFY(savingWhileAdded);
        QVERIFY(waitUntil([&] { return !page->isSaving(); }));
        QCOMPARE(page->enregistrerButton()->text(), QStringLiteral("Enregistrer"));

        const SqlRow eleve = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve")).first();
        QCOMPARE(eleve.textOr("nom"), QStringLiteral("Kasongo"));
        QCOMPARE(eleve.textOr("prenom"), QStringLiteral("Jean"));
        // The sex was not touched in this test, so M is the form's initial choice.
        QCOMPARE(eleve.textOr("sexe"), QStringLiteral("M"));
        QVERIFY(eleve.isNull("lieux_naissance"));
        // The mother's name was never typed; like the blank birth place it becomes NULL.
        QVERIFY(eleve.isNull("nom_mere"));
        QCOMPARE(eleve.textOr("nom_pere"), QStringLiteral("Pierre Kasongo"));
        QCOMPARE(eleve.textOr("telephone_1"), QStringLiteral("+243 812 345 678"));
        QCOMPARE(eleve.textOr("email_tuteur"), QStringLiteral("tuteur@example.org"));
        QCOMPARE(eleve.textOr("matricule_epst"), QStringLiteral("0012"));
        QCOMPARE(eleve.integer("province_origine_id"), 1);
        QCOMPARE(eleve.integer("territoire_origine_id"), 11);
        // Stored as year-month-day, while the field shows 05/03/2012 for the same day.
        QCOMPARE(eleve.textOr("date_naissance"), QStringLiteral("2012-03-05"));
        QCOMPARE(eleve.textOr("date_inscription"), QStringLiteral("2025-09-01"));
        QVERIFY(!eleve.value("photo").toByteArray().isEmpty());
        const SqlRow enrolment = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve_salle_annee")).first();
        QCOMPARE(enrolment.textOr("salle_uuid"), kSalle);
        QCOMPARE(enrolment.textOr("classe_uuid"), kClasse);
        QCOMPARE(enrolment.textOr("annee_scolaire_uuid"), kAnnee);
        QCOMPARE(enrolment.textOr("ecole_uuid"), kEcole);
        // The picture is kept in the student row and also gives one row in this table;
        // feminineAndNoRoom() checks that no photo means no row.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_photo_eleve")).first().integer("n"), 1);
    }

    void feminineAndNoRoom()
    {
        showPage(std::nullopt);
        type(Champ::nom, QStringLiteral("Ilunga"));
        type(Champ::postnom, QStringLiteral("Kabedi"));
        type(Champ::prenom, QStringLiteral("Marie"));
        // Chosen by the visible word; the page turns "Féminin" into the stored code F.
        page->sexeBox()->setCurrentIndex(page->sexeBox()->findText(QStringLiteral("Féminin")));
        QCOMPARE(page->sexe(), QStringLiteral("F"));
        await(page->_enregistrer());
        QCOMPARE(added, 1);
        const SqlRow eleve = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve")).first();
        QCOMPARE(eleve.textOr("sexe"), QStringLiteral("F"));
        QVERIFY(eleve.isNull("date_naissance"));
        QVERIFY(eleve.isNull("photo"));
        // The enrolment is still written when there is no room, with a NULL in its place.
        QVERIFY(StoreSql::query(QStringLiteral("SELECT salle_uuid FROM dorvel_eleve_salle_annee")).first().isNull("salle_uuid"));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_photo_eleve")).first().integer("n"), 0);
    }

    void storeFailureKeepsTheForm()
    {
        showPage();
        type(Champ::nom, QStringLiteral("Ilunga"));
        type(Champ::postnom, QStringLiteral("Kabedi"));
        type(Champ::prenom, QStringLiteral("Marie"));
        // Only the enrolment table is removed, so the student table is intact and can be counted
        // at the end to show that nothing was kept.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_eleve_salle_annee"));
        await(page->_enregistrer());
        // The form says why in red, under its fields, and keeps them.
        QVERIFY(page->saveErrorLabel()->isVisible());
        QVERIFY(page->saveErrorLabel()->text().startsWith(QStringLiteral("Échec de l'enregistrement : ")));
        QVERIFY(page->saveErrorLabel()->text().contains(QStringLiteral("dorvel_eleve_salle_annee")));
        QCOMPARE(page->saveErrorLabel()->palette().color(QPalette::WindowText), QColor(0xD3, 0x2F, 0x2F));
        QCOMPARE(added, 0);
        QVERIFY(!page->isSaving());
        QVERIFY(page->enregistrerButton()->isEnabled());
        QCOMPARE(page->field(Champ::nom)->text(), QStringLiteral("Ilunga"));
        // The student and the enrolment go in one transaction: neither stays.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve")).first().integer("n"), 0);
    }

    // A disk that fills while the student is written: the form says so in red and keeps its
    // values; once there is room again the same press saves.
    void fullDiskShowsTheErrorAndKeepsTheForm()
    {
        showPage();
        type(Champ::nom, QStringLiteral("Ilunga"));
        type(Champ::postnom, QStringLiteral("Kabedi"));
        type(Champ::prenom, QStringLiteral("Marie"));
        {
            // The limit of 8192 bytes lasts for this block. It has to end before the second save
            // below, which is expected to succeed.
            FileSizeLimit fullDisk(8 * 1024);
            await(page->_enregistrer());
        }
        QVERIFY(page->saveErrorLabel()->isVisible());
        QVERIFY(page->saveErrorLabel()->text().startsWith(QStringLiteral("Échec de l'enregistrement : ")));
        QCOMPARE(added, 0);
        QCOMPARE(page->field(Champ::prenom)->text(), QStringLiteral("Marie"));
        // Nothing is typed again: the second save relies on the values the form kept, and it must
        // also hide the earlier error.
        await(page->_enregistrer());
        QVERIFY(!page->saveErrorLabel()->isVisible());
        QCOMPARE(added, 1);
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve")).first().integer("n"), 1);
    }

    // "Enregistrer" pressed at the bottom of a short window: the first field in error comes
    // into view with the keyboard.
    void missingNameIsBroughtIntoView()
    {
        showPage(QStringLiteral("Salle B"), 700);
        // showPage() always gives a height of 1000, at which there may be nothing to scroll, so
        // the window is shortened here and the layout is given time to follow.
        page->resize(700, 420);
        runFor(50);
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        // Guards the test itself: without a scroll range the name field would always be in view
        // and the check below would prove nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        runFor(20);
        type(Champ::postnom, QStringLiteral("Mbuyi"));
        type(Champ::prenom, QStringLiteral("Jean"));
        QTest::mouseClick(page->enregistrerButton(), Qt::LeftButton);
        runFor(20);
        TextFormField* nom = page->field(Champ::nom);
        QCOMPARE(nom->errorText(), QStringLiteral("Obligatoire"));
        const QWidget* viewport = page->scrollArea()->viewport();
        // The field's rectangle in viewport coordinates. The viewport must contain all of it, so a
        // field that is cut at the edge fails; the message prints its position and size.
        const QRect shown(nom->mapTo(viewport, QPoint(0, 0)), nom->size());
        QVERIFY2(viewport->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                                 .arg(shown.width()).arg(shown.height())));
        QVERIFY(nom->input()->hasFocus());
    }

    void datePickers()
    {
        showPage();
        QCOMPARE(page->dateNaissanceField()->shownText(), QStringLiteral("Choisir une date"));
        // nextDate is still empty after init(), so this first opening is a cancel and leaves the
        // birth date unset.
        await(page->_choisirDateNaissance());
        QCOMPARE(dateRequests.size(), 1);
        QCOMPARE(dateRequests[0].first, QDate(1950, 1, 1));
        QCOMPARE(dateRequests[0].last, QDate(2026, 3, 10));
        QCOMPARE(dateRequests[0].initial, QDate(2016, 1, 1));
        QVERIFY(!page->dateNaissance());  // cancelled
        nextDate = QDate(2014, 7, 20);
        await(page->_choisirDateNaissance());
        // The second opening picks 20 July 2014 and the third must propose that day again, which
        // is read from dateRequests[2].
        await(page->_choisirDateNaissance());
        QCOMPARE(dateRequests[2].initial, QDate(2014, 7, 20));
        await(page->_choisirDateInscription());
        QCOMPARE(dateRequests[3].first, QDate(2000, 1, 1));
        QCOMPARE(dateRequests[3].last, QDate(2026, 3, 10));
        // The enrolment date proposes today, although a birth date has been picked: the two fields
        // do not share their starting day.
        QCOMPARE(dateRequests[3].initial, QDate(2026, 3, 10));
        // The four requests so far came from direct calls; a click on the field must lead to the
        // fifth.
        QTest::mouseClick(page->dateInscriptionField(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return dateRequests.size() == 5; }));
    }

    // The toolkit's own calendar: its range, its English labels, and a cancel that changes nothing.
    void calendarDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void calendarDialog()
    {
        QFETCH(bool, accept);
        NouvelElevePage::setDateChooser({});
        showPage();
        // Not awaited: the task ends when the dialog is closed, and it is this test that closes it
        // further down.
        page->_choisirDateNaissance();
        QDialog* dialog = nullptr;
        // The page creates the dialog itself and gives no access to it, so it is looked up among
        // the visible top-level windows.
        QVERIFY(waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QDialog*>(widget); shown && shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        }));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select date"));
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(1950, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2026, 3, 10));
        QCOMPARE(calendar->selectedDate(), QDate(2016, 1, 1));
        QCOMPARE(calendar->locale().language(), QLocale::English);
        QStringList buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            buttons << button->text();
        // Sorted so that the comparison does not depend on the order of the buttons in the dialog.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "OK"}));
        // The day is changed in both rows of the test, so the cancel row shows that a selected but
        // rejected day is dropped.
        calendar->setSelectedDate(QDate(2012, 3, 5));
        accept ? dialog->accept() : dialog->reject();
        QVERIFY(waitUntil([&] { return !dialog->isVisible(); }));
        // Gives the page's waiting task time to resume and update the field after the dialog has
        // gone.
        runFor(20);
        QCOMPARE(page->dateNaissanceField()->shownText(), accept ? QStringLiteral("05/03/2012") : QStringLiteral("Choisir une date"));
    }

    void formatDate()
    {
        QCOMPARE(NouvelElevePage::_formatDate(QDate(2012, 3, 5)), QStringLiteral("05/03/2012"));
        // Day and month are padded to two digits but the year is written as it is: 987 stays three
        // digits.
        QCOMPARE(NouvelElevePage::_formatDate(QDate(987, 11, 25)), QStringLiteral("25/11/987"));
        QCOMPARE(NouvelElevePage::_formatDate(std::nullopt), QStringLiteral("Choisir une date"));
    }

    void territoriesFollowTheProvince()
    {
        seedProvinces();
        showPage();
        QVERIFY(waitUntil([&] { return page->provinceBox()->count() == 2; }));
        QVERIFY(!page->territoireBox()->isEnabled());
        QCOMPARE(page->territoireBox()->placeholderText(), QStringLiteral("Choisissez d'abord une province"));
        chooseProvince(1);
        QCOMPARE(page->territoireBox()->count(), 2);
        page->territoireBox()->setCurrentIndex(0);
        QCOMPARE(page->territoireId(), 11);  // Kipushi comes first by name
        // Another province empties the choice at once; its own list follows.
        page->provinceBox()->setCurrentIndex(page->provinceBox()->findData(2));
        // Checked without waiting: the old territory must be gone before the new list arrives, or
        // a save in between could pair Kipushi with Kongo Central.
        QVERIFY(!page->territoireId());
        QVERIFY(page->territoireBox()->currentIndex() < 0);
        QVERIFY(waitUntil([&] { return page->territoireBox()->count() == 1; }));
        QCOMPARE(page->territoireBox()->itemText(0), QStringLiteral("Matadi"));
        // Loading the new list must not select its first entry, even when it has just one.
        QVERIFY(!page->territoireId());
    }

    void noProvinces()
    {
        showPage();
        // With no provinces there is no change to wait for, so the page simply gets some time to
        // finish loading.
        runFor(50);
        QVERIFY(!page->territoireBox()->isEnabled());
    }

    void contextCardAndClosing()
    {
        showPage(std::nullopt);
        QStringList lines;
        for (const StudentInfoLine* line : page->findChildren<StudentInfoLine*>())
            lines << line->label() + u'=' + line->shownValue();
        // Checks the order and the number of lines as well as their text: without a room the card
        // has no line for it, and an absent section shows as a dash.
        QCOMPARE(lines, (QStringList{"Année scolaire=2025-2026", "Section=-", "Classe=1re secondaire"}));
        QTest::mouseClick(page->annulerButton(), Qt::LeftButton);
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        // Both buttons report to the same callback. The page does not close itself, which is why
        // the second click still works.
        QCOMPARE(closed, 2);
        QCOMPARE(page->backButton()->toolTip(), QStringLiteral("Retour à la liste"));
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // 619 and 620 sit on either side of the width at which the second column appears.
        QTest::newRow("619") << 619 << 1;
        QTest::newRow("620") << 620 << 2;
        QTest::newRow("800") << 800 << 2;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget host;
        auto* first = new QLabel(QStringLiteral("a"));
        auto* second = new QLabel(QStringLiteral("b"));
        auto* grid = new NouvelEleveFieldGrid({first, second}, &host);
        // The host has no layout, so the grid keeps the width given by hand.
        grid->resize(width, 200);
        host.show();
        grid->resize(width, 200);
        QCoreApplication::processEvents();
        QCOMPARE(grid->columns(), columns);
        QCOMPARE(first->y() == second->y(), columns == 2);
        // Two columns share what is left after a gap of 12: at 620 each is (620 - 12) / 2 = 304
        // wide, at 800 each is 394. A single column takes the full width.
        QCOMPARE(first->width(), columns == 2 ? (width - 12) / 2 : width);
    }

    void pageNarrowAndWide()
    {
        showPage(QStringLiteral("Salle B"), 600);
        QVERIFY(waitUntil([&] { return page->grids().first()->columns() == 1; }));
        page->resize(1100, 1000);
        QVERIFY(waitUntil([&] { return page->grids().first()->columns() == 2; }));
        // The grid is 888 wide in a page of 1100, so the form does not stretch with the window.
        QCOMPARE(page->grids().first()->width(), 920 - 32);
    }

    void datesUnderTimeZones_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // One zone behind UTC and one ahead of it, because a day shifted by a conversion shows up
        // on different sides. In Lubumbashi, two hours ahead, midnight on 1 January 2011 is still
        // 31 December 2010 in UTC.
        QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles");
        QTest::newRow("Lubumbashi") << QByteArray("Africa/Lubumbashi");
    }

    void datesUnderTimeZones()
    {
        QFETCH(QByteArray, zone);
        const QByteArray previous = qgetenv("TZ");
        setTimeZone(zone);
        showPage();
        type(Champ::nom, QStringLiteral("Mwamba"));
        type(Champ::postnom, QStringLiteral("Kalenga"));
        type(Champ::prenom, QStringLiteral("Grace"));
        nextDate = QDate(2011, 1, 1);
        await(page->_choisirDateNaissance());
        nextDate = QDate(2025, 9, 1);
        await(page->_choisirDateInscription());
        await(page->_enregistrer());
        // Put back before the comparisons, since a failing QCOMPARE returns from the test at once
        // and would leave the zone set for the following ones.
        setTimeZone(previous);
        const SqlRow eleve = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve")).first();
        QCOMPARE(eleve.textOr("date_naissance"), QStringLiteral("2011-01-01"));
        QCOMPARE(eleve.textOr("date_inscription"), QStringLiteral("2025-09-01"));
    }

    // With DORVEL_SCREENSHOTS set to a folder, the form is saved there, narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 420}, {"wide", 1200}});
    }

    void screenshots()
    {
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        MyApp::configureToolkit();
        QFETCH(int, width);
        seedProvinces();
        showPage(QStringLiteral("Salle B"), width);
        // grab() draws the widget at its current size, so a tall page gets more of the scrolling
        // form into one picture.
        page->resize(width, 1900);
        QVERIFY(waitUntil([&] { return page->provinceBox()->count() == 2; }));
        runFor(100);
        page->grab().save(QStringLiteral("%1/nouvel_eleve_%2_vide.png").arg(folder).arg(width));
        // The family name and first name stay empty on purpose: the save further down is refused
        // and the second picture shows the error messages.
        type(Champ::postnom, QStringLiteral("Mbuyi"));
        type(Champ::lieuNaissance, QStringLiteral("Lubumbashi"));
        nextDate = QDate(2012, 3, 5);
        await(page->_choisirDateNaissance());
        chooseProvince(1);
        const QString picture = writePicture();
        ImagePicker::setFileChooser([picture](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return picture; });
        await(page->_choisirDepuisGalerie());
        await(page->_enregistrer());
        runFor(100);
        page->grab().save(QStringLiteral("%1/nouvel_eleve_%2_erreurs.png").arg(folder).arg(width));
    }
};

// Provides main() with the application object the widgets need. The class is declared in a source
// file, so its moc output has to be included here as well.
QTEST_MAIN(TestNouvelElevePage)
#include "test_nouvel_eleve_page.moc"
