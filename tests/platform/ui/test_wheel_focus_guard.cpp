#include "main/my_app.h"
#include "main/ui_wait.h"
#include "main/wheel_notch.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// The value a picker shows, whatever its kind.
QString valueOf(QWidget* picker)
{
    if (auto* combo = qobject_cast<QComboBox*>(picker))
        return combo->currentText();
    return static_cast<QAbstractSpinBox*>(picker)->text();
}

// A long form in a scrolling page: a field, the picker under test, and enough below to scroll.
struct ScrollingForm {
    std::unique_ptr<QScrollArea> page = std::make_unique<QScrollArea>();
    QLineEdit* before = nullptr;
    QWidget* picker = nullptr;

    explicit ScrollingForm(const QString& kind)
    {
        page->setWidgetResizable(true);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        before = new QLineEdit(body);
        column->addWidget(before);
        if (kind == QLatin1String("combo")) {
            auto* combo = new QComboBox(body);
            combo->addItems({QStringLiteral("M"), QStringLiteral("F")});
            picker = combo;
        } else if (kind == QLatin1String("spin")) {
            auto* spin = new QSpinBox(body);
            spin->setValue(5);
            picker = spin;
        } else {
            auto* date = new QDateEdit(QDate(2012, 3, 7), body);
            date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            picker = date;
        }
        column->addWidget(picker);
        column->addSpacing(2000);
        page->setWidget(body);
        page->resize(400, 300);
        page->show();
        page->activateWindow();
    }
};

} // namespace

class TestWheelFocusGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MyApp::configureToolkit();
    }

    void pickers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drop-down") << QStringLiteral("combo");
        QTest::newRow("spin box") << QStringLiteral("spin");
        QTest::newRow("date field") << QStringLiteral("date");
    }

    // Passing over or focused, the wheel scrolls the page and leaves the value; the arrow keys
    // still change a focused one.
    void pickers()
    {
        QFETCH(QString, kind);
        ScrollingForm form(kind);
        QVERIFY(QTest::qWaitForWindowActive(form.page.get(), hungWaitMs()));
        QCOMPARE(form.picker->focusPolicy(), Qt::StrongFocus);  // the wheel hands it no focus
        form.before->setFocus();
        QVERIFY(waitUntil([&] { return form.before->hasFocus(); }));
        const QString before = valueOf(form.picker);

        wheelNotch(form.picker);
        QCOMPARE(valueOf(form.picker), before);
        QVERIFY(form.page->verticalScrollBar()->value() > 0);

        form.picker->setFocus();
        QVERIFY(waitUntil([&] { return form.picker->hasFocus(); }));
        const int scrolled = form.page->verticalScrollBar()->value();
        wheelNotch(form.picker);
        QCOMPARE(valueOf(form.picker), before);
        QVERIFY(form.page->verticalScrollBar()->value() > scrolled);

        QTest::keyClick(form.picker, Qt::Key_Down);
        QVERIFY(valueOf(form.picker) != before);
    }
};

QTEST_MAIN(TestWheelFocusGuard)
#include "test_wheel_focus_guard.moc"
