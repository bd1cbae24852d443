/*
 * Checks the splash page's entrance animation at its start, part-way and end, the logo shipped for
 * it, its message, and the error page's text. Each test builds its own page and shares nothing
 * with the others. The animation test takes control of the running animation instead of sampling
 * it by the clock, so its result does not depend on the machine's speed.
 */
#include "main/error_page.h"
#include "main/splash_page.h"
#include "main/ui_wait.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Finds the entrance among the splash's animations by its duration, and answers null when none has
// it; the caller checks for that before using it.
QVariantAnimation* entranceOf(const SplashPage& splash)
{
    for (QVariantAnimation* animation : splash.findChildren<QVariantAnimation*>())
        if (animation->duration() == SplashPage::entranceMs)
            return animation;
    return nullptr;
}

} // namespace

class TestSplashPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entranceAnimationRunsOnce()
    {
        SplashPage splash;
        splash.resize(1000, 700);
        QCOMPARE(splash.fade(), 0.0);
        QCOMPARE(splash.scale(), 0.4);
        QCOMPARE(splash.slide(), 0.15);
        splash.show();
        // Held a third of the way in, whatever the machine's pace, then let go.
        QVariantAnimation* entrance = entranceOf(splash);
        QVERIFY(entrance);
        QCOMPARE(entrance->state(), QAbstractAnimation::Running);
        // Waiting for the window runs the event loop, which would move a running animation on.
        // Paused, it stays where setCurrentTime() puts it.
        entrance->pause();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, hungWaitMs()));
        entrance->setCurrentTime(SplashPage::entranceMs / 3);
        const qreal midFade = splash.fade();
        QVERIFY(midFade > 0.0 && midFade < 1.0);
        QVERIFY(splash.slide() < 0.15);
        // Attached while the animation is still paused, so the end cannot come before the spy
        // listens.
        QSignalSpy finished(entrance, &QAbstractAnimation::finished);
        entrance->resume();
        QVERIFY(finished.wait(hungWaitMs()));
        QCOMPARE(splash.controllerValue(), 1.0);
        QCOMPARE(splash.fade(), 1.0);
        QCOMPARE(splash.scale(), 1.0);
        QCOMPARE(splash.slide(), 0.0);
        QVERIFY(splash.hasLogo());
    }

    // The logo shipped for ratio 1 (raw pixels made at build time) is the picture scaled to the
    // splash's width, pixel for pixel.
    void shippedLogoIsTheScaledPicture()
    {
        SplashPage splash;
        // Both images take the same pixel format, since a difference of format alone could make
        // the comparison fail.
        const QImage shipped = splash.logo().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage scaled = QImage(QStringLiteral(":/assets/logo_dorvel.png"))
                                  .scaledToWidth(SplashPage::logoWidth, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shipped.size(), scaled.size());
        QVERIFY(shipped == scaled);
    }

    void messageChanges()
    {
        SplashPage splash;
        splash.resize(1000, 700);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, hungWaitMs()));
        QCOMPARE(splash.message(), QString());
        splash.setMessage(QStringLiteral("Authentification…"));
        QCOMPARE(splash.message(), QStringLiteral("Authentification…"));
    }

    void errorPageShowsTheTextAsTyped()
    {
        ErrorPage page(QStringLiteral("Bad state: <b>La base</b>"));
        QCOMPARE(page.error(), QStringLiteral("Bad state: <b>La base</b>"));
        auto* label = page.findChild<QLabel*>(QStringLiteral("errorText"));
        // With QLabel's default automatic format, the <b> tags could be taken as markup and vanish
        // from the text shown.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestSplashPage)
#include "test_splash_page.moc"
