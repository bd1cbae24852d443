// A widget that goes with the keyboard (disabled, hidden, or under a sheet that closes) leaves it
// in the content: the toolkit would pass it on along the chain, around to a back arrow that
// comes first.

#include "main/my_app.h"
#include "main/ui_wait.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window as the screens build it: a back arrow first, then a form whose row of buttons ends
// the chain, and a sheet over the whole window, opened from the form's "Message" button.
struct Screen {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QToolButton* back = new QToolButton;
    QWidget* form = new QWidget;
    QLineEdit* field = new QLineEdit;
    QPushButton* message = new QPushButton(QStringLiteral("Message"));
    QWidget* row = new QWidget;
    QPushButton* save = new QPushButton(QStringLiteral("Enregistrer"));
    QWidget* sheet = nullptr;
    QPushButton* cancel = nullptr;

    Screen()
    {
        auto* column = new QVBoxLayout(window.get());
        back->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(back);
        auto* fields = new QVBoxLayout(form);
        fields->addWidget(field);
        fields->addWidget(message);
        auto* buttons = new QHBoxLayout(row);
        buttons->addWidget(save);
        fields->addWidget(row);
        column->addWidget(form);
        sheet = new QWidget(window.get());
        auto* panel = new QVBoxLayout(sheet);
        cancel = new QPushButton(QStringLiteral("Annuler"), sheet);
        panel->addWidget(cancel);
        sheet->hide();
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    QWidget* focused() const { return window->focusWidget(); }
};

// What goes from under the keyboard; answers where the keys must then stand.
using Going = std::function<QWidget*(Screen&)>;

} // namespace

Q_DECLARE_METATYPE(Going)

class TestFocusKeeper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void theKeysStayInTheContent_data()
    {
        QTest::addColumn<Going>("going");
        QTest::addColumn<bool>("takenBack");
        QTest::newRow("disabled") << Going([](Screen& s) {
            s.save->setFocus(Qt::TabFocusReason);
            s.save->setEnabled(false);
            return s.row;
        }) << true;
        QTest::newRow("hidden") << Going([](Screen& s) {
            s.save->setFocus(Qt::TabFocusReason);
            s.save->hide();
            return s.row;
        }) << true;
        QTest::newRow("its row disabled") << Going([](Screen& s) {
            s.save->setFocus(Qt::TabFocusReason);
            s.row->setEnabled(false);
            return s.form;
        }) << true;
        QTest::newRow("its row hidden") << Going([](Screen& s) {
            s.save->setFocus(Qt::TabFocusReason);
            s.row->hide();
            return s.form;
        }) << true;
        QTest::newRow("a sheet over the window closed") << Going([](Screen& s) {
            s.message->setFocus(Qt::TabFocusReason);
            s.sheet->setGeometry(s.window->rect());
            s.sheet->show();
            s.cancel->setFocus(Qt::TabFocusReason);
            s.sheet->hide();
            return s.message;
        }) << false;
        QTest::newRow("disabled under a dialog") << Going([](Screen& s) {
            s.save->setFocus(Qt::TabFocusReason);
            QDialog dialog(s.window.get());
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            waitUntil([&] { return dialog.isActiveWindow(); });
            s.save->setEnabled(false);
            dialog.close();
            QApplication::setActiveWindow(s.window.get());
            waitUntil([&] { return s.window->isActiveWindow(); });
            return s.row;
        }) << true;
    }

    // The keys wait where the widget went, and the next Return never reaches the back arrow; the
    // widget takes them back once it can.
    void theKeysStayInTheContent()
    {
        QFETCH(Going, going);
        QFETCH(bool, takenBack);
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        int backs = 0;
        connect(screen.back, &QToolButton::clicked, [&] { ++backs; });
        QWidget* expected = going(screen);
        QCOMPARE(screen.focused(), expected);
        QTest::keyClick(screen.focused(), Qt::Key_Return);
        QCOMPARE(backs, 0);

        if (!takenBack)
            return;
        screen.row->setEnabled(true);
        screen.row->show();
        screen.save->setEnabled(true);
        screen.save->show();
        QCOMPARE(screen.focused(), screen.save);
    }

    // Moved by the user meanwhile, the keys stay where the user put them.
    void theKeysMovedMeanwhileStay()
    {
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get(), hungWaitMs()));
        screen.save->setFocus(Qt::TabFocusReason);
        screen.save->setEnabled(false);
        screen.field->setFocus(Qt::MouseFocusReason);
        screen.save->setEnabled(true);
        QCOMPARE(screen.focused(), screen.field);
    }
};

QTEST_MAIN(TestFocusKeeper)
#include "test_focus_keeper.moc"
