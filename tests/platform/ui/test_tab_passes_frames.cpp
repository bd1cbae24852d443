// Tab goes from something that shows the keyboard to the next such thing: a scroll area or a
// page that takes the keyboard only for keys of its own is passed over when it holds a stop of
// its own, and kept when it is the only way to scroll what it shows.

#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/tab_passes_frames.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

enum class Frame { scrollArea, markedFrame, unmarkedFrame };
enum class Inside { button, tallText, shortText, tallTextThenButton, field };
enum class Stop { inside, frame, after };

// A field, the frame, a button: the frame holds what the row says.
struct Screen {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = new QLineEdit;
    QWidget* frame = nullptr;
    QWidget* inner = nullptr;
    QPushButton* after = new QPushButton(QStringLiteral("Après"));

    Screen(Frame kind, Inside inside)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        if (inside == Inside::tallText || inside == Inside::tallTextThenButton) {
            auto* text = new QLabel(QStringLiteral("Texte"));
            text->setMinimumHeight(800);
            column->addWidget(text);
        }
        if (inside == Inside::shortText)
            column->addWidget(new QLabel(QStringLiteral("Texte")));
        if (inside == Inside::button || inside == Inside::tallTextThenButton)
            column->addWidget(inner = new QPushButton(QStringLiteral("Dedans")));
        if (inside == Inside::field)
            column->addWidget(inner = new QLineEdit);

        if (kind == Frame::scrollArea) {
            auto* area = new QScrollArea;
            area->setWidgetResizable(true);
            area->setWidget(content);
            frame = area;
        } else {
            frame = new QWidget;
            frame->setFocusPolicy(Qt::StrongFocus);
            (new QVBoxLayout(frame))->addWidget(content);
            if (kind == Frame::markedFrame)
                TabPassesFrames::mark(frame);
        }
        frame->setFixedHeight(200);
        auto* page = new QVBoxLayout(window.get());
        page->addWidget(before);
        page->addWidget(frame);
        page->addWidget(after);
        window->resize(400, 360);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    QWidget* stop(Stop which) const
    {
        switch (which) {
        case Stop::inside: return inner;
        case Stop::frame: return frame;
        case Stop::after: return after;
        }
        return nullptr;
    }
};

} // namespace

Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(Inside)
Q_DECLARE_METATYPE(Stop)

class TestTabPassesFrames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // From the field before it, Tab reaches the row's stop, seen on the screen; Shift+Tab from
    // there comes back to the field.
    void tabStopsOnlyWhereSomethingShows_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<Inside>("inside");
        QTest::addColumn<Stop>("stop");
        QTest::newRow("scroll area holding a button") << Frame::scrollArea << Inside::button << Stop::inside;
        QTest::newRow("scroll area holding a button below the fold")
            << Frame::scrollArea << Inside::tallTextThenButton << Stop::inside;
        QTest::newRow("scroll area with only text to scroll") << Frame::scrollArea << Inside::tallText << Stop::frame;
        QTest::newRow("scroll area with only text that fits") << Frame::scrollArea << Inside::shortText << Stop::after;
        QTest::newRow("marked frame holding a field") << Frame::markedFrame << Inside::field << Stop::inside;
        QTest::newRow("marked frame with nothing to reach") << Frame::markedFrame << Inside::shortText << Stop::after;
        QTest::newRow("frame left unmarked") << Frame::unmarkedFrame << Inside::field << Stop::frame;
    }

    void tabStopsOnlyWhereSomethingShows()
    {
        QFETCH(Frame, frame);
        QFETCH(Inside, inside);
        QFETCH(Stop, stop);
        Screen screen(frame, inside);
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        screen.before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(screen.before, Qt::Key_Tab);
        QWidget* expected = screen.stop(stop);
        QCOMPARE(QApplication::focusWidget(), expected);
        QVERIFY(!expected->visibleRegion().isEmpty());
        QTest::keyClick(expected, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), screen.before);
    }

    // Kept as a stop, a scroll area scrolls with the arrows; a frame passed over still answers
    // its own keys from what it holds, and takes the keyboard when it is shown first.
    void aFrameKeepsItsOwnKeys()
    {
        Screen text(Frame::scrollArea, Inside::tallText);
        QVERIFY(QTest::qWaitForWindowActive(text.window.get(), hungWaitMs()));
        text.before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(text.before, Qt::Key_Tab);
        QTest::keyClick(text.frame, Qt::Key_Down);
        QVERIFY(static_cast<QScrollArea*>(text.frame)->verticalScrollBar()->value() > 0);

        Screen marked(Frame::markedFrame, Inside::field);
        QVERIFY(QTest::qWaitForWindowActive(marked.window.get(), hungWaitMs()));
        marked.frame->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(QApplication::focusWidget(), marked.frame);
    }
};

QTEST_MAIN(TestTabPassesFrames)
#include "test_tab_passes_frames.moc"
