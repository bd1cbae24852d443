// Cards that a click opens, and drop-downs dressed by style sheets of their own, show where the
// keyboard stands; a card opens with Enter or Space and no other key.

#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/drop_down_look.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A field to start from, a card with a button of its own, then a drop-down.
struct Screen {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = nullptr;
    QFrame* card = nullptr;
    QPushButton* inside = nullptr;
    QComboBox* box = nullptr;
    int opened = 0;
    int pressed = 0;

    explicit Screen(const QString& look)
    {
        auto* column = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        column->addWidget(before);
        card = new QFrame(window.get());
        card->setObjectName(QStringLiteral("card"));
        card->setStyleSheet(QStringLiteral("#card { background: white; border: 1px solid #ccc; border-radius: 16px; }"));
        card->setMinimumHeight(120);
        auto* cardColumn = new QVBoxLayout(card);
        inside = new QPushButton(QStringLiteral("Affecter une salle"), card);
        cardColumn->addWidget(inside, 0, Qt::AlignBottom | Qt::AlignRight);
        QObject::connect(inside, &QPushButton::clicked, [this] { ++pressed; });
        OpenableCard::enable(card, 16, [this] { ++opened; });
        column->addWidget(card);
        box = new QComboBox(window.get());
        box->addItem(QStringLiteral("Masculin"), QStringLiteral("M"));
        box->addItem(QStringLiteral("Féminin"), QStringLiteral("F"));
        if (look == QLatin1String("dressed"))
            DropDownLook::apply(box, Theme::colors().surfaceContainerLowest, 10);
        else if (look == QLatin1String("borderless"))
            box->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; }"));
        column->addWidget(box);
        window->resize(400, 320);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

// Whether the ring of the widget is shown and drawn, in the theme's primary colour, on its edge.
bool ringDrawn(QWidget* widget)
{
    FocusRing* ring = FocusRing::of(widget);
    if (!ring || !ring->isVisible())
        return false;
    const QImage picture = widget->grab().toImage();
    const QColor primary = Theme::colors().primary;
    const int x = widget->width() / 2;
    for (int y = 0; y < FocusRing::thickness + 1; ++y)
        if (picture.pixelColor(x, y) == primary)
            return true;
    return false;
}

} // namespace

class TestFocusRing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // Tab lands on the card itself, then on its button, then on the drop-down: each wears the
    // ring while it holds the keyboard, and only then.
    void tabShowsWhereTheKeyboardStands_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("drop-down of the toolkit") << "plain";
        QTest::newRow("drop-down dressed by its own style sheet") << "dressed";
        QTest::newRow("drop-down without a border") << "borderless";
    }

    void tabShowsWhereTheKeyboardStands()
    {
        QFETCH(QString, look);
        Screen screen(look);
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        screen.before->setFocus(Qt::OtherFocusReason);
        QVERIFY(!ringDrawn(screen.card));
        screen.tab();
        QCOMPARE(QApplication::focusWidget(), screen.card);
        QVERIFY(ringDrawn(screen.card));
        screen.tab();
        QCOMPARE(QApplication::focusWidget(), screen.inside);
        QVERIFY(!ringDrawn(screen.card));
        screen.tab();
        QCOMPARE(QApplication::focusWidget(), screen.box);
        QVERIFY(ringDrawn(screen.box));
        // Changed with the arrow keys, it keeps its mark.
        QTest::keyClick(screen.box, Qt::Key_Down);
        QCOMPARE(screen.box->currentData().toString(), QStringLiteral("F"));
        QVERIFY(ringDrawn(screen.box));
        screen.tab();
        QVERIFY(!ringDrawn(screen.box));
        QCOMPARE(screen.opened, 0);
    }

    // A button that never takes the keyboard (a field's clear button, a button Tab passes by) is
    // spared the ring; another wears it from the first time it takes the keyboard.
    void onlyButtonsTakingTheKeyboardWearARing()
    {
        Screen screen(QStringLiteral("plain"));
        screen.before->setClearButtonEnabled(true);
        screen.before->setText(QStringLiteral("Amisi"));
        auto* passedBy = new QPushButton(QStringLiteral("Ouvrir"), screen.window.get());
        passedBy->setFocusPolicy(Qt::NoFocus);
        screen.window->layout()->addWidget(passedBy);
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        const QList<QToolButton*> clearButtons = screen.before->findChildren<QToolButton*>();
        QVERIFY(!clearButtons.isEmpty());
        QCOMPARE(FocusRing::of(screen.inside), nullptr);
        screen.before->setFocus(Qt::OtherFocusReason);
        screen.tab();
        screen.tab();
        QCOMPARE(QApplication::focusWidget(), screen.inside);
        QVERIFY(ringDrawn(screen.inside));
        for (int press = 0; press < 4; ++press)
            screen.tab();
        QCOMPARE(FocusRing::of(passedBy), nullptr);
        for (const QToolButton* clear : clearButtons)
            QCOMPARE(FocusRing::of(clear), nullptr);
    }

    // Enter, the keypad's Enter and Space open the card that holds the keyboard; other keys, a
    // modifier, or a key on the card's own button do not: Return and Space press that button.
    void onlyEnterAndSpaceOpenTheCard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onTheButton");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("pressed");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 1 << 0;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1 << 0;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << 1 << 0;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << 0 << 0;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0 << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << 0 << 0;
        QTest::newRow("Return on the button") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 0 << 1;
        QTest::newRow("Space on the button") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << 0 << 1;
    }

    void onlyEnterAndSpaceOpenTheCard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, onTheButton);
        QFETCH(int, opened);
        QFETCH(int, pressed);
        Screen screen(QStringLiteral("plain"));
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        QWidget* target = onTheButton ? static_cast<QWidget*>(screen.inside) : screen.card;
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(screen.opened, opened);
        QCOMPARE(screen.pressed, pressed);
    }

    // The left button let go over the card opens it, once, wherever it lands on the card; the
    // other buttons, a release away from the card or a click on its own button do not. A card
    // opened by the keyboard only leaves every click to itself.
    void aClickOpensTheCard_data()
    {
        QTest::addColumn<bool>("keysOnly");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("pressed");
        QTest::newRow("left, on the card") << false << int(Qt::LeftButton) << "card" << 1 << 0;
        QTest::newRow("left, on a label of the card") << false << int(Qt::LeftButton) << "label" << 1 << 0;
        QTest::newRow("right") << false << int(Qt::RightButton) << "card" << 0 << 0;
        QTest::newRow("let go away from the card") << false << int(Qt::LeftButton) << "away" << 0 << 0;
        QTest::newRow("on the card's button") << false << int(Qt::LeftButton) << "button" << 0 << 1;
        QTest::newRow("keys only, left on the card") << true << int(Qt::LeftButton) << "card" << 0 << 0;
    }

    void aClickOpensTheCard()
    {
        QFETCH(bool, keysOnly);
        QFETCH(int, button);
        QFETCH(QString, where);
        QFETCH(int, opened);
        QFETCH(int, pressed);
        Screen screen(QStringLiteral("plain"));
        QFrame* card = screen.card;
        if (keysOnly) {
            card = new QFrame(screen.window.get());
            card->setMinimumHeight(60);
            screen.window->layout()->addWidget(card);
            OpenableCard::enableKeys(card, 16, [&screen] { ++screen.opened; });
        }
        auto* label = new QLabel(QStringLiteral("Amisi Grâce"), card);
        label->move(10, 10);
        label->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get(), hungWaitMs()));
        QWidget* target = where == QLatin1String("label")    ? static_cast<QWidget*>(label)
                          : where == QLatin1String("button") ? static_cast<QWidget*>(screen.inside)
                                                             : card;
        const QPoint at = target->rect().center();
        QTest::mousePress(target, Qt::MouseButton(button), Qt::NoModifier, at);
        const QPoint release = where == QLatin1String("away") ? QPoint(card->width() + 40, at.y()) : at;
        QTest::mouseRelease(target, Qt::MouseButton(button), Qt::NoModifier, release);
        QCOMPARE(screen.opened, opened);
        QCOMPARE(screen.pressed, pressed);
        if (keysOnly) {
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, Qt::Key_Return);
            QCOMPARE(screen.opened, 1);
        }
    }
};

QTEST_MAIN(TestFocusRing)
#include "test_focus_ring.moc"
