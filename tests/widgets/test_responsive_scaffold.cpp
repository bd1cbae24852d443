/*
 * Checks how the responsive frame behaves in windows that are really shown: when it offers a rail
 * or a drawer, how it caps and centres its body, and which key presses reach the save action.
 * Tests of the frame alone fill a Config and hand it to show(), which puts the frame in the shared
 * window; the tests of the navigator and of the centred content fill that window themselves. The
 * window lives until cleanup(), so widgets reached through the returned pointer stay valid for the
 * whole test. Some tests take their cases from the function of the same name ending in _data.
 */
#include "main/ui_wait.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"

#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The third label is left empty on purpose: the drawer test expects a numbered name in its place.
QList<NavigationDestination> threeDestinations()
{
    const QIcon icon = MaterialIcon::icon(MaterialIcon::Kind::person, Qt::black);
    return {{icon, icon, QStringLiteral("Paiements")}, {icon, icon, QStringLiteral("Absences")}, {icon, icon, QString()}};
}

// A body of a fixed width, to see where the frame puts it.
QWidget* fixedBody(int width)
{
    auto* body = new QWidget;
    body->setFixedSize(width, 100);
    return body;
}

// Takes all the width it is offered, so its geometry shows the cap the frame sets.
QWidget* expandingBody()
{
    auto* body = new QWidget;
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return body;
}

} // namespace

class TestResponsiveScaffold : public QObject {
    Q_OBJECT

private:
    // Owns the widgets under test through Qt's parent links; a test that fills it again destroys
    // the previous ones.
    std::unique_ptr<QWidget> window;

    // Returns null when the window is not exposed in time, so callers check the result before
    // using it. They pass their Config by copy and can still read its pointers, such as
    // config.body, afterwards.
    ResponsiveScaffold* show(ResponsiveScaffold::Config config, int width)
    {
        window = std::make_unique<QWidget>();
        auto* scaffold = new ResponsiveScaffold(std::move(config), window.get());
        window->resize(width, 600);
        // No layout ties the frame to the window, so it is given its size directly; resizing the
        // window alone would not reach it.
        scaffold->resize(width, 600);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), hungWaitMs()))
            return nullptr;
        return scaffold;
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also when a failed check has
    // left the test early.
    void cleanup() { window.reset(); }

    // 900 and 899 stand on either side of the threshold. The other rows lack either the
    // destinations or the callback, and then neither a rail nor a drawer is expected, however wide
    // the window.
    void railFromNineHundredPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("withDestinations");
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<bool>("drawer");

        QTest::newRow("900 with destinations and callback") << 900 << true << true << true << false;
        QTest::newRow("899 with destinations and callback") << 899 << true << true << false << true;
        QTest::newRow("1400 destinations without callback") << 1400 << true << false << false << false;
        QTest::newRow("600 destinations without callback") << 600 << true << false << false << false;
        QTest::newRow("1400 without destinations") << 1400 << false << true << false << false;
        QTest::newRow("600 without destinations") << 600 << false << true << false << false;
    }

    void railFromNineHundredPixels()
    {
        QFETCH(int, width);
        QFETCH(bool, withDestinations);
        QFETCH(bool, withCallback);
        QFETCH(bool, rail);
        QFETCH(bool, drawer);

        ResponsiveScaffold::Config config;
        config.appBar = new AppBar(QStringLiteral("Page"));
        config.body = expandingBody();
        config.bottomBar = new QWidget;
        config.bottomBar->setFixedHeight(56);
        config.maxContentWidth = 1100;
        if (withDestinations)
            config.destinations = threeDestinations();
        if (withCallback)
            config.onDestinationSelected = [](int) {};
        ResponsiveScaffold* scaffold = show(config, width);
        QVERIFY(scaffold);

        QCOMPARE(scaffold->isRailMode(), rail);
        // A missing rail and a hidden one both count as no rail, whereas the drawer below has to
        // be absent altogether.
        QCOMPARE(scaffold->rail() != nullptr && scaffold->rail()->isVisible(), rail);
        QCOMPARE(scaffold->drawer() != nullptr, drawer);
        // The bottom bar gives way to the rail, not to the width: at 1400 pixels without a
        // callback there is no rail and the bar stays.
        QCOMPARE(scaffold->bottomBar()->isVisible(), !rail);
        if (rail) {
            QCOMPARE(scaffold->rail()->entries().size(), 3);
            QCOMPARE(scaffold->rail()->entries().at(1)->text(), QStringLiteral("Absences"));
            QCOMPARE(scaffold->rail()->entries().at(1)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
    }

    // Crosses the threshold both ways on one frame. A visible widget handles resize() at once, so
    // the checks follow without waiting, and the switch has to be finished by the time resize()
    // returns. The drawer goes and comes back, so a pointer to it must not be kept across a
    // resize.
    void resizingAcrossTheThresholdSwitchesLayouts()
    {
        ResponsiveScaffold::Config config;
        config.body = expandingBody();
        config.bottomBar = new QWidget;
        config.maxContentWidth = 1100;
        config.destinations = threeDestinations();
        config.onDestinationSelected = [](int) {};
        ResponsiveScaffold* scaffold = show(config, 899);
        QVERIFY(scaffold);
        QVERIFY(!scaffold->isRailMode());
        scaffold->resize(900, 600);
        QVERIFY(scaffold->isRailMode());
        QVERIFY(!scaffold->drawer());
        QVERIFY(!scaffold->bottomBar()->isVisible());
        scaffold->resize(899, 600);
        QVERIFY(!scaffold->isRailMode());
        QVERIFY(scaffold->drawer());
        QVERIFY(scaffold->bottomBar()->isVisible());
    }

    void railReportsThePickedDestination()
    {
        // No destination has position -1, so a callback that never runs cannot pass for a pick.
        int picked = -1;
        ResponsiveScaffold::Config config;
        config.body = expandingBody();
        config.maxContentWidth = 1100;
        config.destinations = threeDestinations();
        config.selectedIndex = 1;
        config.onDestinationSelected = [&](int position) { picked = position; };
        ResponsiveScaffold* scaffold = show(config, 1200);
        QVERIFY(scaffold);
        QVERIFY(scaffold->rail()->entries().at(1)->isChecked());
        QVERIFY(!scaffold->rail()->entries().at(0)->isChecked());
        scaffold->rail()->entries().at(2)->click();
        QCOMPARE(picked, 2);
    }

    void drawerClosesThenReportsThePosition()
    {
        int picked = -1;
        // Starts as true so that the check below fails unless the callback ran and found the
        // drawer closed.
        bool drawerOpenWhenCalled = true;
        // Declared before the callback, which captures it by reference, and set once show()
        // returns; the callback must not run before then.
        ResponsiveScaffold* scaffold = nullptr;
        ResponsiveScaffold::Config config;
        config.appBar = new AppBar(QStringLiteral("Page"));
        config.body = expandingBody();
        config.maxContentWidth = 1100;
        config.destinations = threeDestinations();
        config.selectedIndex = 2;
        config.onDestinationSelected = [&](int position) {
            picked = position;
            drawerOpenWhenCalled = scaffold->drawer()->isOpen();
        };
        scaffold = show(config, 600);
        QVERIFY(scaffold);
        QListWidget* list = scaffold->drawer()->list();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Paiements"));
        QCOMPARE(list->item(0)->toolTip(), QStringLiteral("Paiements"));
        // An empty label is replaced by the position counted from one: position 2 gives "Menu 3".
        QCOMPARE(list->item(2)->text(), QStringLiteral("Menu 3"));
        QCOMPARE(list->currentRow(), 2);

        scaffold->openDrawer();
        QVERIFY(scaffold->drawer()->isOpen());
        // The rectangle is in the coordinates of the list's viewport, which is also the widget
        // that receives the mouse events of an item view.
        const QRect entry = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        QCOMPARE(picked, 1);
        QVERIFY(!drawerOpenWhenCalled);
        QVERIFY(!scaffold->drawer()->isOpen());
    }

    void escapeClosesAnOpenDrawer()
    {
        ResponsiveScaffold::Config config;
        config.body = expandingBody();
        config.maxContentWidth = 1100;
        config.destinations = threeDestinations();
        config.onDestinationSelected = [](int) {};
        ResponsiveScaffold* scaffold = show(config, 600);
        QVERIFY(scaffold);
        scaffold->openDrawer();
        // The key goes straight to the drawer, so this does not check that opening it moves the
        // focus there.
        QTest::keyClick(scaffold->drawer(), Qt::Key_Escape);
        QVERIFY(!scaffold->drawer()->isOpen());
    }

    // With a cap of 1100, an expanding body gets 1100 of 1600 pixels but all of 700, and a body
    // fixed at 400 is not stretched.
    void contentIsCappedAndTopCentred_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("expanding");
        QTest::addColumn<int>("expectedWidth");

        QTest::newRow("expanding body on a wide window") << 1600 << true << 1100;
        QTest::newRow("expanding body on a narrow window") << 700 << true << 700;
        QTest::newRow("narrow body keeps its width") << 1600 << false << 400;
    }

    void contentIsCappedAndTopCentred()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, expanding);
        QFETCH(int, expectedWidth);

        ResponsiveScaffold::Config config;
        config.body = expanding ? expandingBody() : fixedBody(400);
        config.maxContentWidth = 1100;
        ResponsiveScaffold* scaffold = show(config, windowWidth);
        QVERIFY(scaffold);
        const QRect body = config.body->geometry();
        QCOMPARE(body.width(), expectedWidth);
        QCOMPARE(body.top(), 0);
        // In a content 1600 wide, a body of 1100 starts at (1600 - 1100) / 2 = 250 and one of 400
        // at 600.
        QCOMPARE(body.left(), (scaffold->content()->width() - expectedWidth) / 2);
    }

    // No cap is passed, so 1100 is the widget's own default. At 1500 wide the child starts at
    // (1500 - 1100) / 2 = 200; at 800, below the cap, it fills the width from 0.
    void centeredContentCapsAtEleventHundred()
    {
        window = std::make_unique<QWidget>();
        QWidget* child = expandingBody();
        auto* centered = new CenteredContent(child, window.get());
        centered->resize(1500, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), hungWaitMs()));
        QCOMPARE(child->geometry(), QRect(200, 0, 1100, 400));
        centered->resize(800, 400);
        QCOMPARE(child->geometry(), QRect(0, 0, 800, 400));
    }

    // Ctrl or Meta alone with S saves once; a further Shift or Alt makes it another shortcut,
    // which must not save.
    void saveShortcuts_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("expectedSaves");

        QTest::newRow("Ctrl+S") << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
        QTest::newRow("Meta+S") << Qt::KeyboardModifiers(Qt::MetaModifier) << 1;
        QTest::newRow("Ctrl+Shift+S") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+Alt+S") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << 0;
        QTest::newRow("S alone") << Qt::KeyboardModifiers() << 0;
    }

    void saveShortcuts()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, expectedSaves);

        int saves = 0;
        ResponsiveScaffold::Config config;
        config.body = expandingBody();
        config.maxContentWidth = 1100;
        config.onSave = [&] { ++saves; };
        ResponsiveScaffold* scaffold = show(config, 1000);
        QVERIFY(scaffold);
        // Focus belongs to the active window, so the window has to be active before the focus
        // widget is asked for.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get(), hungWaitMs()));
        // No click first: the frame holds the focus from its first showing.
        QVERIFY(scaffold->hasFocus());
        // Sent to whichever widget holds the focus, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, modifiers);
        QCOMPARE(saves, expectedSaves);
    }

    void withoutSaveActionCtrlSDoesNothing()
    {
        int saves = 0;
        ResponsiveScaffold::Config config;
        config.body = expandingBody();
        config.maxContentWidth = 1100;
        ResponsiveScaffold* scaffold = show(config, 1000);
        QVERIFY(scaffold);
        scaffold->setOnSave([&] { ++saves; });
        // An empty action takes the earlier one away; the counter would rise if that one were
        // still called.
        scaffold->setOnSave({});
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get(), hungWaitMs()));
        scaffold->setFocus();
        QTest::keyClick(scaffold, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 0);
    }

    // The frame starts without a save action and must still hold the focus, so that an action set
    // after it is shown works without a click.
    void saveActionGivenLaterAnswersCtrlS()
    {
        int saves = 0;
        ResponsiveScaffold::Config config;
        config.body = expandingBody();
        config.maxContentWidth = 1100;
        ResponsiveScaffold* scaffold = show(config, 1000);
        QVERIFY(scaffold);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get(), hungWaitMs()));
        scaffold->setOnSave([&] { ++saves; });
        QVERIFY(scaffold->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
    }

    // Both pages live in one window and both have a save action, so separate counters tell which
    // one answered.
    void onlyThePageOnTopSaves()
    {
        int lowerSaves = 0;
        int upperSaves = 0;
        window = std::make_unique<QWidget>();
        auto* navigator = new Navigator(window.get());
        navigator->resize(1000, 600);
        ResponsiveScaffold::Config lower;
        lower.body = expandingBody();
        lower.maxContentWidth = 1100;
        lower.onSave = [&] { ++lowerSaves; };
        navigator->setRoot(new ResponsiveScaffold(lower));
        window->resize(1000, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get(), hungWaitMs()));

        ResponsiveScaffold::Config upper;
        upper.body = expandingBody();
        upper.maxContentWidth = 1100;
        upper.onSave = [&] { ++upperSaves; };
        auto* top = new ResponsiveScaffold(upper);
        navigator->push(top);
        // The focus is not set by hand here: after push() the key press has to reach the new page
        // by itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(upperSaves, 1);
        QCOMPARE(lowerSaves, 0);

        navigator->pop();
        // The root page is given the focus explicitly, so this part checks that it saves again,
        // not that pop() restores the focus.
        navigator->widget(0)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(lowerSaves, 1);
        QCOMPARE(upperSaves, 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestResponsiveScaffold)
#include "test_responsive_scaffold.moc"
