// Every push and tool button shows where the keyboard stands, with corners that follow its own
// look, and Return and Enter press it as Space does.

#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/theme.h"
#include "support/focus_ring_check.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QToolButton* toolButton(const QString& text, const QString& sheet, QSize size)
{
    auto* button = new QToolButton;
    button->setText(text);
    button->setStyleSheet(sheet);
    if (size.isValid())
        button->setFixedSize(size);
    return button;
}

// A field to start from, then one button of each look the screens use.
struct Screen {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = new QLineEdit;
    QList<QAbstractButton*> buttons;
    QList<int> clicks;

    Screen()
    {
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(before);
        auto* outlined = new QPushButton(QStringLiteral("Importer"));
        outlined->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid #767680;"
                                               " border-radius: 20px; padding: 9px 20px; }"));
        buttons << new QPushButton(QStringLiteral("Ajouter")) << outlined
                << toolButton(QStringLiteral("←"),
                              QStringLiteral("QToolButton { border: 1px solid #767680; border-radius: 20px; }"
                                             "QToolButton:hover { border-radius: 4px; }"),
                              {40, 40})
                << toolButton(QStringLiteral("Cours"),
                              QStringLiteral("QToolButton { border: none; border-radius: 12px; background: #e0e1f9; }"),
                              {200, 40})
                << toolButton(QStringLiteral("Outil"), QString(), {});
        for (int i = 0; i < buttons.size(); ++i) {
            clicks << 0;
            column->addWidget(buttons[i]);
            QObject::connect(buttons[i], &QAbstractButton::clicked, [this, i] { ++clicks[i]; });
        }
        window->resize(400, 420);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
};

void sendKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

} // namespace

class TestButtonKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // Tab goes from button to button; each wears the ring while it holds the keyboard, with the
    // corners its own look gives it (the theme's for a push button without a look of its own),
    // never rounder than half its height.
    void everyButtonReachedShowsTheRing()
    {
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        screen.before->setFocus(Qt::OtherFocusReason);
        const QList<int> radii{Theme::buttonRadius, 20, 20, 12, 4};
        for (int i = 0; i < screen.buttons.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), screen.buttons[i]);
            QVERIFY2(FocusRingCheck::drawn(screen.buttons[i]), qPrintable(screen.buttons[i]->text()));
            QCOMPARE(FocusRing::of(screen.buttons[i])->radius(), std::min(radii[i], screen.buttons[i]->height() / 2));
            if (i > 0)
                QVERIFY(!FocusRing::of(screen.buttons[i - 1])->isVisible());
        }
        QCOMPARE(screen.clicks, QList<int>({0, 0, 0, 0, 0}));
    }

    // Return, the keypad's Enter and Space each press the button once; a modifier, another key
    // or a button that does not hold the keyboard, none.
    void returnAndEnterPressAsSpaceDoes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("clicked");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 0;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier) << true << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << true << 0;
        QTest::newRow("Return elsewhere") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 0;
    }

    void returnAndEnterPressAsSpaceDoes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, focused);
        QFETCH(int, clicked);
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        for (int i = 0; i < screen.buttons.size(); ++i) {
            QAbstractButton* button = screen.buttons[i];
            QWidget* target = focused ? static_cast<QWidget*>(button) : screen.before;
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QVERIFY2(screen.clicks[i] == clicked, qPrintable(button->text()));
            QVERIFY(!button->isDown());
        }
    }

    // Held, Return keeps the button down and presses it once, when it is let go; a release
    // whose press went elsewhere presses nothing; a disabled button takes no key.
    void aHeldKeyPressesOnceOnRelease()
    {
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        QAbstractButton* button = screen.buttons[2];
        button->setFocus(Qt::TabFocusReason);
        sendKey(button, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false);
        QVERIFY(button->isDown());
        for (int repeat = 0; repeat < 3; ++repeat)
            sendKey(button, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true);
        QCOMPARE(screen.clicks[2], 0);
        sendKey(button, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false);
        QCOMPARE(screen.clicks[2], 1);
        QVERIFY(!button->isDown());

        sendKey(button, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false);
        QCOMPARE(screen.clicks[2], 1);

        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(screen.clicks[2], 1);
    }

    // In a dialog Return presses the button that holds the keyboard, not the dialog's default
    // one; from a field it still presses the default one.
    void inADialogReturnPressesTheFocusedButton()
    {
        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        auto* field = new QLineEdit(&dialog);
        auto* other = new QToolButton(&dialog);
        other->setText(QStringLiteral("Choisir"));
        auto* save = new QPushButton(QStringLiteral("Enregistrer"), &dialog);
        save->setDefault(true);
        column->addWidget(field);
        column->addWidget(other);
        column->addWidget(save);
        int chosen = 0;
        int saved = 0;
        connect(other, &QToolButton::clicked, &dialog, [&] { ++chosen; });
        connect(save, &QPushButton::clicked, &dialog, [&] { ++saved; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog, hungWaitMs()));
        other->setFocus(Qt::TabFocusReason);
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(chosen, 1);
        QCOMPARE(saved, 0);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(chosen, 1);
        QCOMPARE(saved, 1);
    }
};

QTEST_MAIN(TestButtonKeys)
#include "test_button_keys.moc"
