/*
 * Builds avatars from a picture address, raw picture bytes, initials and a sex text, then judges
 * them by the pixels they paint. Each test renders the widget off screen and samples one point for
 * the background or picture, or scans the whole image for the initials' colour. The expected
 * initials' colour comes from SexeLook, while backgrounds are written out as literals, so a
 * changed background palette must be changed here too.
 */
#include "services/picture_download.h"
#include "widgets/eleve_avatar.h"
#include "widgets/sexe_look.h"

#include "main/ui_wait.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <optional>

namespace {

QByteArray pngOf(const QColor& color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to deduce it from; PNG is lossless,
    // so the colour can later be compared exactly.
    image.save(&buffer, "PNG");
    return bytes;
}

QImage drawn(EleveAvatar& avatar)
{
    // grab() paints the widget without it being shown.
    return avatar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether any pixel of the circle carries the initials' colour.
bool showsColor(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may differ by up to 7, which allows for slight blending at glyph edges;
            // alpha is ignored.
            if (qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8 &&
                qAbs(pixel.blue() - color.blue()) < 8)
                return true;
        }
    return false;
}

} // namespace

class TestEleveAvatar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chooseColoursBySex_data()
    {
        QTest::addColumn<QString>("sexe");
        QTest::addColumn<QColor>("background");
        QTest::addRow("F") << "F" << QColor(0xF8, 0xBB, 0xD0);
        QTest::addRow("lower-case f") << "f" << QColor(0xF8, 0xBB, 0xD0);
        QTest::addRow("Féminin") << "Féminin" << QColor(0xF8, 0xBB, 0xD0);
        QTest::addRow("M") << "M" << QColor(0xBB, 0xDE, 0xFB);
        QTest::addRow("Garçon") << "Garçon" << QColor(0xBB, 0xDE, 0xFB);
        // An empty sex falls back to the same blue as "M".
        QTest::addRow("empty") << "" << QColor(0xBB, 0xDE, 0xFB);
    }

    void chooseColoursBySex()
    {
        QFETCH(QString, sexe);
        QFETCH(QColor, background);
        EleveAvatar avatar(std::nullopt, PictureDownload::fetch, std::nullopt, QStringLiteral("AB"), sexe, 30);
        QCOMPARE(avatar.size(), QSize(60, 60));
        const QImage image = drawn(avatar);
        // In the 60 by 60 widget, (30, 6) is on the vertical axis near the top, inside the circle
        // but above the centred initials.
        QCOMPARE(image.pixelColor(30, 6), background);
        QVERIFY(showsColor(image, SexeLook::of(sexe).avatarColors().initials));
    }

    void emptyBytesShowTheInitials()
    {
        // An empty array is passed here, not nullopt: bytes that are present but empty must still
        // count as no picture.
        EleveAvatar avatar(std::nullopt, PictureDownload::fetch, QByteArray(), QStringLiteral("KM"), QStringLiteral("F"),
                           34);
        QVERIFY(!avatar.usesPicture());
        QVERIFY(showsColor(drawn(avatar), SexeLook::of(QStringLiteral("F")).avatarColors().initials));
    }

    void bytesWinOverTheAddress()
    {
        EleveAvatar avatar(QStringLiteral("/nowhere/photo.png"), PictureDownload::fetch, pngOf(Qt::green),
                           QStringLiteral("KM"), QStringLiteral("M"), 20);
        QVERIFY(avatar.showsPicture());
        QCOMPARE(drawn(avatar).pixelColor(20, 20), QColor(Qt::green));
    }

    void aPictureThatFailsLeavesAPlainCircle()
    {
        EleveAvatar avatar(QStringLiteral("/nowhere/photo.png"), PictureDownload::fetch, std::nullopt,
                           QStringLiteral("KM"), QStringLiteral("M"), 20);
        // usesPicture() stays true after a failed load, and that keeps the initials hidden;
        // showsPicture() tells whether an image was really obtained.
        QVERIFY(avatar.usesPicture());
        QVERIFY(!avatar.showsPicture());
        const QImage image = drawn(avatar);
        QCOMPARE(image.pixelColor(20, 20), QColor(0xBB, 0xDE, 0xFB));
        QVERIFY(!showsColor(image, SexeLook::of(QStringLiteral("M")).avatarColors().initials));

        EleveAvatar unreachable(QStringLiteral("http://127.0.0.1:1/photo.png"), PictureDownload::fetch, std::nullopt,
                                QStringLiteral("KM"), QStringLiteral("M"), 20);
        // Without this wait, the next checks could pass merely because the download was still
        // running.
        QVERIFY(waitUntil([&] { return !unreachable.isLoading(); }));
        QVERIFY(!unreachable.showsPicture());
        QVERIFY(!showsColor(drawn(unreachable), SexeLook::of(QStringLiteral("M")).avatarColors().initials));
    }

    void emptyInitialsGiveAPlainCircle()
    {
        EleveAvatar avatar(std::nullopt, PictureDownload::fetch, std::nullopt, QString(), QStringLiteral("F"), 20);
        QVERIFY(!showsColor(drawn(avatar), SexeLook::of(QStringLiteral("F")).avatarColors().initials));
    }
};

QTEST_MAIN(TestEleveAvatar)
#include "test_eleve_avatar.moc"
