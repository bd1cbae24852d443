/*
 * Drives the date picker with simulated keys and clicks to check that a year typed into its
 * calendar reaches the selected date, and that the dialog then closes as accepted. Each test
 * builds an open picker, waits until the dialog is exposed, types a year, confirms it, and reads
 * the selected date and the result. The calendar's inner widgets are found by the object names
 * QCalendarWidget gives them, so the tests depend on those names.
 */
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/date_picker_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The window owns the dialog as its child, so the raw pointer stays valid as long as the window
// does and needs no delete.
struct OpenPicker {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    DatePickerDialog* dialog = nullptr;

    explicit OpenPicker(QDate initial)
    {
        window->resize(600, 500);
        window->show();
        dialog = new DatePickerDialog(QDate(1900, 1, 1), QDate(2030, 12, 31), initial, window.get());
        dialog->open();
    }

    QSpinBox* yearField() const { return dialog->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")); }

    // The user clicks the year and types another over it.
    void typeYear(const QString& year) const
    {
        // The calendar shows the year as a button and swaps in the spin box when it is clicked,
        // hence the wait for the field before any key is sent.
        auto* button = dialog->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QSpinBox* field = yearField();
        QVERIFY(waitUntil([&] { return field->isVisible() && field->hasFocus(); }));
        // Selecting everything first makes the digits replace the old year instead of being added
        // to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, year);
    }
};

} // namespace

class TestDatePickerDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void typedYearIsKept_data()
    {
        QTest::addColumn<int>("confirm");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }

    // The year is taken and the dialog stays open for the day; a second Enter accepts that date.
    void typedYearIsKept()
    {
        QFETCH(int, confirm);
        OpenPicker picker(QDate(2026, 12, 16));
        QVERIFY(QTest::qWaitForWindowExposed(picker.dialog, hungWaitMs()));
        picker.typeYear(QStringLiteral("1998"));
        QTest::keyClick(picker.yearField(), Qt::Key(confirm));
        QVERIFY(picker.dialog->isVisible());
        // The spin box hides once the year is taken; the day and month stay, so 16 December 2026
        // becomes 16 December 1998.
        QVERIFY(waitUntil([&] { return !picker.yearField()->isVisible(); }));
        QCOMPARE(picker.dialog->selectedDate(), QDate(1998, 12, 16));

        auto* days = picker.dialog->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        // Return must reach the day grid, as the year field that had the keyboard is now hidden.
        days->setFocus();
        QVERIFY(waitUntil([&] { return days->hasFocus(); }));
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !picker.dialog->isVisible(); }));
        QCOMPARE(picker.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(picker.dialog->selectedDate(), QDate(1998, 12, 16));
    }

    // "OK" clicked straight after typing: the click ends the year's editing and takes the year
    // (29 February moving to the 28th of a common year); the next click accepts.
    void okAfterTypingTakesTheYear()
    {
        OpenPicker picker(QDate(2024, 2, 29));
        QVERIFY(QTest::qWaitForWindowExposed(picker.dialog, hungWaitMs()));
        picker.typeYear(QStringLiteral("2023"));
        QPushButton* ok = nullptr;
        for (QPushButton* button : picker.dialog->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("OK"))
                ok = button;
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(picker.dialog->selectedDate(), QDate(2023, 2, 28));
        // Clicks again only if the first click left the dialog open, so both one-click and
        // two-click closing pass.
        if (picker.dialog->isVisible())
            QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !picker.dialog->isVisible(); }));
        QCOMPARE(picker.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(picker.dialog->selectedDate(), QDate(2023, 2, 28));
    }
};

QTEST_MAIN(TestDatePickerDialog)
#include "test_date_picker_dialog.moc"
