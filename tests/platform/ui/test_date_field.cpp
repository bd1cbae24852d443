// A date field shows the keyboard as a text field does, by its box's border in the primary
// colour, and wears no button ring over its label.

#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/date_field.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/theme.h"
#include "support/focus_ring_check.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Pixels down the middle of the field that the keyboard turned to the primary colour, as the
// screen shows them.
int turnedPrimary(const QImage& without, const QImage& with)
{
    using FocusRingCheck::near;
    const QColor primary = Theme::colors().primary;
    int count = 0;
    for (int y = 0; y < with.height(); ++y) {
        const int x = with.width() / 2;
        count += near(with.pixelColor(x, y), primary) && !near(without.pixelColor(x, y), primary) ? 1 : 0;
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(DateField::Look)

class TestDateField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void focusShowsOnTheBox_data()
    {
        QTest::addColumn<DateField::Look>("look");
        QTest::newRow("floating") << DateField::Look::floating;
        QTest::newRow("banded") << DateField::Look::banded;
        QTest::newRow("boxed") << DateField::Look::boxed;
    }

    void focusShowsOnTheBox()
    {
        QFETCH(DateField::Look, look);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* field = new DateField(QStringLiteral("Date"), look);
        column->addWidget(before);
        column->addWidget(field);
        window.resize(320, 160);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, hungWaitMs()));
        before->setFocus(Qt::OtherFocusReason);
        const QImage without = field->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(FocusRing::of(field), nullptr);
        // The box's top and bottom borders, two pixels each.
        const int turned = turnedPrimary(without, field->grab().toImage());
        QVERIFY2(turned >= 2 && turned <= 6, qPrintable(QString::number(turned)));
    }
};

QTEST_MAIN(TestDateField)
#include "test_date_field.moc"
