/*
 * Draws each kind of icon at size 24 and checks two things: some pixel has exactly the colour
 * asked for, and no two kinds give the same picture. The rows and the comparisons both take their
 * kinds from the enum's meta-object, so a kind added to the enum is covered with no change here.
 */
#include "platform/ui/material_icon.h"

#include <QImage>
#include <QMetaEnum>
#include <QTest>

namespace {

const QMetaEnum kKinds = QMetaEnum::fromType<MaterialIcon::Kind>();

QList<MaterialIcon::Kind> allKinds()
{
    QList<MaterialIcon::Kind> kinds;
    for (int index = 0; index < kKinds.keyCount(); ++index)
        kinds << static_cast<MaterialIcon::Kind>(kKinds.value(index));
    return kinds;
}

QImage drawn(MaterialIcon::Kind kind, const QColor& color)
{
    // One fixed format lets the pixel reads and the image comparison work alike, whatever format
    // the pixmap's own image has.
    return MaterialIcon::pixmap(kind, color, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestMaterialIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsInTheRequestedColourAndApartFromTheOthers_data()
    {
        QTest::addColumn<MaterialIcon::Kind>("kind");
        for (MaterialIcon::Kind kind : allKinds())
            QTest::addRow("%s", kKinds.valueToKey(static_cast<int>(kind))) << kind;
    }

    void drawsInTheRequestedColourAndApartFromTheOthers()
    {
        QFETCH(MaterialIcon::Kind, kind);
        const QColor color(0x1E, 0x88, 0xE5);
        const QImage image = drawn(kind, color);
        bool inColour = false;
        for (int y = 0; y < image.height() && !inColour; ++y)
            for (int x = 0; x < image.width() && !inColour; ++x)
                inColour = image.pixel(x, y) == color.rgba();
        QVERIFY2(inColour, "no opaque pixel of the requested colour");
        for (MaterialIcon::Kind other : allKinds()) {
            if (other == kind)
                continue;
            const QString clash = QStringLiteral("same image as ") + kKinds.valueToKey(static_cast<int>(other));
            QVERIFY2(drawn(other, color) != image, qPrintable(clash));
        }
    }
};

QTEST_MAIN(TestMaterialIcon)
#include "test_material_icon.moc"
