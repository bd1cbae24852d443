// Escape leaves a screen shown in place of another as its back button does: the innermost one
// shown first, wherever the keyboard stands in the frame, and never while its back button is
// out of use.

#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/back_on_escape.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A screen: its back button, a field, and room for a screen inside it.
struct Screen {
    QWidget* widget = new QWidget;
    QToolButton* back = new QToolButton(widget);
    QLineEdit* field = new QLineEdit(widget);
    QVBoxLayout* column = new QVBoxLayout(widget);
    int left = 0;

    Screen()
    {
        column->addWidget(back);
        column->addWidget(field);
        QObject::connect(back, &QToolButton::clicked, [this] { ++left; });
        BackOnEscape::bind(widget, back);
    }
};

// A frame with a side panel (a field and a drop-down) beside the file, which holds a lesson.
struct Frame {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* panel = new QLineEdit;
    QComboBox* box = new QComboBox;
    Screen file;
    Screen lesson;

    Frame()
    {
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(panel);
        box->addItems({QStringLiteral("Élèves"), QStringLiteral("Cours")});
        column->addWidget(box);
        column->addWidget(file.widget);
        file.column->addWidget(lesson.widget);
        // Leaving the lesson hides it, as the lessons section does.
        QObject::connect(lesson.back, &QToolButton::clicked, lesson.widget, &QWidget::hide);
        BackOnEscape::forward(window.get());
        window->resize(400, 400);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
};

} // namespace

class TestBackOnEscape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // From the lesson's field, the file's field or the side panel, the first Escape leaves the
    // lesson and the next the file; Shift+Escape or another key leaves nothing.
    void theInnermostScreenShownLeavesFirst_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("the lesson's field") << "lesson";
        QTest::newRow("the file's field") << "file";
        QTest::newRow("the side panel") << "panel";
    }

    void theInnermostScreenShownLeavesFirst()
    {
        QFETCH(QString, from);
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(frame.window.get(), hungWaitMs()));
        QWidget* start = from == QLatin1String("lesson") ? static_cast<QWidget*>(frame.lesson.field)
                         : from == QLatin1String("file") ? static_cast<QWidget*>(frame.file.field)
                                                         : static_cast<QWidget*>(frame.panel);
        start->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(start, Qt::Key_Escape, Qt::ShiftModifier);
        QTest::keyClick(start, Qt::Key_Q);
        QCOMPARE(frame.lesson.left + frame.file.left, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(frame.lesson.left, 1);
        QCOMPARE(frame.file.left, 0);
        QVERIFY(frame.lesson.widget->isHidden());
        QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : frame.window.get();
        QTest::keyClick(now, Qt::Key_Escape);
        QCOMPARE(frame.lesson.left, 1);
        QCOMPARE(frame.file.left, 1);
    }

    // A back button out of use (disabled while a save runs, or hidden) leaves nothing, and the
    // key does not leave the screen around it instead.
    void aBackButtonOutOfUseLeavesNothing_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("disabled") << false;
        QTest::newRow("hidden") << true;
    }

    void aBackButtonOutOfUseLeavesNothing()
    {
        QFETCH(bool, hidden);
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(frame.window.get(), hungWaitMs()));
        if (hidden)
            frame.lesson.back->hide();
        else
            frame.lesson.back->setEnabled(false);
        frame.lesson.field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(frame.lesson.field, Qt::Key_Escape);
        QTest::keyClick(frame.panel, Qt::Key_Escape);
        QCOMPARE(frame.lesson.left, 0);
        QCOMPARE(frame.file.left, 0);
        QVERIFY(frame.lesson.widget->isVisible());
    }

    // A drop-down's open list takes Escape for itself: it closes, and the screens stay.
    void anOpenListTakesEscapeForItself()
    {
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(frame.window.get(), hungWaitMs()));
        frame.box->setFocus(Qt::OtherFocusReason);
        frame.box->showPopup();
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(frame.lesson.left + frame.file.left, 0);
    }
};

QTEST_MAIN(TestBackOnEscape)
#include "test_back_on_escape.moc"
