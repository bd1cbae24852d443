#include "main/my_app.h"
#include "main/ui_wait.h"
#include "main/wheel_notch.h"
#include "platform/ui/scroll_away_header.h"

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

QWidget* newPicker(const QString& kind, QWidget* parent)
{
    if (kind == QLatin1String("combo")) {
        auto* combo = new QComboBox(parent);
        combo->addItems({QStringLiteral("M"), QStringLiteral("F")});
        return combo;
    }
    if (kind == QLatin1String("spin")) {
        auto* spin = new QSpinBox(parent);
        spin->setValue(5);
        return spin;
    }
    auto* date = new QDateEdit(QDate(2012, 3, 7), parent);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return date;
}

// A scrolling page holding a field, the picker under test, and enough below to scroll.
QScrollArea* newScrollingPage(const QString& kind, QLineEdit*& before, QWidget*& picker)
{
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    before = new QLineEdit(body);
    column->addWidget(before);
    picker = newPicker(kind, body);
    column->addWidget(picker);
    column->addSpacing(2000);
    page->setWidget(body);
    return page;
}

// A long form in a scrolling page.
struct ScrollingForm {
    QLineEdit* before = nullptr;
    QWidget* picker = nullptr;
    std::unique_ptr<QScrollArea> page;

    explicit ScrollingForm(const QString& kind) : page(newScrollingPage(kind, before, picker))
    {
        page->resize(400, 300);
        page->show();
        page->activateWindow();
    }
};

// The same page as the body of a header that scrolls away.
struct HeaderOverForm {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* title = new QLineEdit;
    QLineEdit* before = nullptr;
    QWidget* picker = nullptr;
    QScrollArea* page = nullptr;
    ScrollAwayHeader* holder = nullptr;

    explicit HeaderOverForm(const QString& kind)
    {
        auto* header = new QWidget;
        auto* row = new QVBoxLayout(header);
        row->addWidget(title);
        page = newScrollingPage(kind, before, picker);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        holder = new ScrollAwayHeader(header, page, window.get());
        column->addWidget(holder);
        window->resize(400, 300);
        window->show();
        window->activateWindow();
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

    void pickersInAHeadersBody_data() { pickers_data(); }

    // Over a picker in the body of a header that scrolls away, the wheel first slides the header
    // out of sight, then scrolls the body, and the value stays; the header comes back with the
    // focus. The headers' filter is installed with the others when the toolkit is configured, so
    // that it sees the wheel before the pickers' guard whichever screen comes first.
    void pickersInAHeadersBody()
    {
        QFETCH(QString, kind);
        HeaderOverForm form(kind);
        QVERIFY(QTest::qWaitForWindowActive(form.window.get(), hungWaitMs()));
        form.before->setFocus();
        QVERIFY(waitUntil([&] { return form.before->hasFocus(); }));
        const QString before = valueOf(form.picker);
        // Less than a notch: the first one takes it whole.
        const int full = form.holder->header()->sizeHint().height();
        QVERIFY(full > 0 && full < 60);

        wheelNotch(form.picker);
        QCOMPARE(form.holder->hiddenHeight(), full);
        QCOMPARE(form.page->verticalScrollBar()->value(), 0);
        QCOMPARE(valueOf(form.picker), before);

        wheelNotch(form.picker);
        QCOMPARE(form.holder->hiddenHeight(), full);
        QVERIFY(form.page->verticalScrollBar()->value() > 0);
        QCOMPARE(valueOf(form.picker), before);

        form.title->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return form.holder->hiddenHeight() == 0; }));
    }
};

QTEST_MAIN(TestWheelFocusGuard)
#include "test_wheel_focus_guard.moc"
