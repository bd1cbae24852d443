/*
 * Exercises the small pieces the screens are built from: messages, replaceable loads, liveness
 * checks, curves, confirmation, busy button, cross-fade, picture picking and page navigation. Many
 * of them are awaited, so a test often starts a local coroutine without awaiting it, acts on the
 * widgets while it is suspended, then checks the flag or result it writes on resuming. Those
 * locals must outlive the coroutine, which fixes the order of some declarations. Where a check
 * follows an action with no wait in between, the immediate effect is itself part of what is
 * tested.
 */
#include "main/ui_wait.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/cross_fade.h"
#include "platform/ui/curves.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pending_list.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <qcoro/qcorotimer.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// The list is taken by value because the coroutine still needs it after the sleep, when the
// caller's temporary is gone.
QCoro::Task<QStringList> listAfter(std::chrono::milliseconds wait, QStringList list)
{
    co_await QCoro::sleepFor(wait);
    co_return list;
}

// Sleeps before throwing, so the failure reaches a load that is already pending and not one just
// being started.
QCoro::Task<QStringList> failingAfter(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
    throw std::runtime_error("échec");
}

QDialog* openDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestUiKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messagesAreShownOneAfterAnother()
    {
        QWidget window;
        window.resize(800, 600);
        auto* messenger = new ScaffoldMessenger(&window);
        window.show();
        QList<QString> shown;
        connect(messenger, &ScaffoldMessenger::snackBarShown, this, [&](const SnackBarMessage& m) { shown << m.text; });

        // The two messages differ in their last field: true makes this one float, inset by 16,
        // while false makes the next one start at the window's left edge.
        messenger->showSnackBar({QStringLiteral("premier"), QColor(0xD3, 0x2F, 0x2F), MaterialIcon::Kind::error, 150, true});
        messenger->showSnackBar({QStringLiteral("<b>second</b>"), std::nullopt, std::nullopt, 150, false});
        // The second message waits its turn: it neither replaces the first nor counts as shown
        // yet.
        QCOMPARE(messenger->current()->text, QStringLiteral("premier"));
        QCOMPARE(messenger->queuedCount(), 1);
        QVERIFY(messenger->isVisible());
        // Floating: inset from the window's edges.
        QCOMPARE(messenger->geometry().left(), 16);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a window 600
        // high, a gap of 16 gives 583.
        QCOMPARE(messenger->geometry().bottom(), 600 - 16 - 1);

        QVERIFY(waitUntil([&] { return shown.size() == 2; }));
        QCOMPARE(shown, QList<QString>({"premier", "<b>second</b>"}));
        QCOMPARE(messenger->geometry().left(), 0);
        // Markup is shown as typed.
        auto* text = messenger->findChild<QLabel*>(QStringLiteral("snackBarText"));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // With the queue empty, the end of the last message leaves no current one and hides the
        // messenger.
        QVERIFY(waitUntil([&] { return !messenger->current(); }));
        QVERIFY(!messenger->isVisible());
    }

    void newerLoadReplacesAnOlderOne()
    {
        PendingList<QStringList> list;
        // The outer optional tells whether the load has come back, the inner one whether it
        // brought a list. Both are needed, since a replaced load does come back, but with nothing.
        std::optional<std::optional<QStringList>> slow;
        std::optional<std::optional<QStringList>> fast;
        const auto valueOf = [](const auto& outcome) {
            return outcome ? std::optional<QStringList>(outcome->value) : std::nullopt;
        };
        auto runSlow = [&]() -> QCoro::Task<void> { slow = valueOf(co_await list.load(listAfter(200ms, {"ancien"}))); };
        auto runFast = [&]() -> QCoro::Task<void> { fast = valueOf(co_await list.load(listAfter(20ms, {"récent"}))); };
        runSlow();
        runFast();
        QVERIFY(list.isPending());
        // The older load sleeps 200 ms against 20 ms for the newer one, so once it is back both
        // results can be read.
        QVERIFY(waitUntil([&] { return slow.has_value(); }));
        QCOMPARE(*fast, std::optional<QStringList>(QStringList{"récent"}));
        // The older caller is released with an empty result, so it cannot overwrite the newer list
        // with its own.
        QCOMPARE(*slow, std::optional<QStringList>());
        QVERIFY(!list.isPending());
    }

    void failedLoadKeepsItsError()
    {
        PendingList<QStringList> list;
        const auto result = await(list.load(failingAfter(10ms)));
        // A failed load still has a result, with the failure set and an empty list; having no
        // result at all is kept for a load that was replaced.
        QVERIFY(result.has_value());
        QVERIFY(result->failure);
        QVERIFY(result->value.isEmpty());
        QVERIFY(!list.isPending());
    }

    // The screen reads as gone from the moment it, or the window holding it, begins to go: a
    // question shown over it, destroyed with it, already finds it gone. A screen moved out of a
    // frame that is deleted afterwards stays shown.
    void stillShownFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("goes");
        QTest::newRow("the screen deleted") << QStringLiteral("screen");
        QTest::newRow("its window deleted") << QStringLiteral("window");
        QTest::newRow("moved out of its frame, the frame deleted") << QStringLiteral("frame");
    }

    void stillShownFollowsTheScreen()
    {
        QFETCH(QString, goes);
        auto window = std::make_unique<QWidget>();
        auto* frame = new QWidget(window.get());
        auto* screen = new QWidget(frame);
        // As a child of the screen, it is destroyed in the course of the screen's own destruction,
        // and its destroyed signal reads the state at that very moment.
        auto* question = new QObject(screen);
        const StillShown alive(screen);
        std::optional<bool> seenByTheQuestion;
        connect(question, &QObject::destroyed, this, [&] { seenByTheQuestion = bool(alive); });
        QVERIFY(bool(alive));
        if (goes == QStringLiteral("frame")) {
            // The move must come before the deletion, as a frame deletes its children with it.
            // This row then goes on to delete the window, like the row above it.
            screen->setParent(window.get());
            delete frame;
            QVERIFY(bool(alive));
        }
        if (goes == QStringLiteral("screen"))
            delete screen;
        else
            window.reset();
        // Comparing with a filled optional also fails if the signal never came, which a plain
        // false could not tell apart.
        QCOMPARE(seenByTheQuestion, std::optional<bool>(false));
        QVERIFY(!alive);
    }

    void curvesMatchTheirFormulas_data()
    {
        // The ends 0 and 1 are left out: there the easing curves meet the diagonal, and the strict
        // comparisons would fail.
        QTest::addColumn<qreal>("t");
        QTest::newRow("0.05") << 0.05;
        QTest::newRow("0.25") << 0.25;
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("0.8") << 0.8;
    }

    void curvesMatchTheirFormulas()
    {
        QFETCH(qreal, t);
        // A decaying sine around 1, with period 0.4 and a shift of a quarter period, 0.1. At t =
        // 0.25 it is 2^-2.5 * sin(135°) + 1 = 1.125, beyond the target; at 0.5 the sine has made a
        // full turn and the value is 1.
        const qreal elastic = std::pow(2.0, -10 * t) * std::sin((t - 0.1) * 2 * M_PI / 0.4) + 1;
        QVERIFY(std::abs(Curves::elasticOut(0.4).valueForProgress(t) - elastic) < 1e-6);
        // Ease-in is slow at first, ease-out fast at first, both bounded by the diagonal.
        QVERIFY(Curves::easeIn().valueForProgress(t) < t);
        QVERIFY(Curves::easeOut().valueForProgress(t) > t);
    }

    void intervalMapsAPartOfTheProgress()
    {
        const QEasingCurve linear(QEasingCurve::Linear);
        // Progress is rescaled to the interval before the curve applies: 0.35 / 0.7 = 0.5. Past
        // the end, 0.9 / 0.7 would exceed 1 and is held at 1.
        QCOMPARE(Curves::interval(0.35, 0.0, 0.7, linear), 0.5);
        QCOMPARE(Curves::interval(0.9, 0.0, 0.7, linear), 1.0);
        QCOMPARE(Curves::interval(0.0, 0.0, 0.7, linear), 0.0);
    }

    void confirmationPutsCancelOnTheLeft_data()
    {
        // Holds the object name of the button to click, which findChild looks up below.
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "confirmButton" << true;
        QTest::newRow("cancel") << "cancelButton" << false;
    }

    void confirmationPutsCancelOnTheLeft()
    {
        QFETCH(QString, pressed);
        QFETCH(bool, answer);
        QWidget window;
        window.show();
        std::optional<bool> result;
        auto ask = [&]() -> QCoro::Task<void> {
            result = co_await ConfirmDialog::ask(&window, {QStringLiteral("Supprimer"), QStringLiteral("Supprimer la fiche ?"),
                                                          QStringLiteral("Supprimer")});
        };
        ask();
        // No wait is needed: the dialog is already visible when ask() reaches its first suspension
        // and returns here.
        QDialog* dialog = openDialog();
        QVERIFY(dialog);
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
        QCOMPARE(cancel->text(), QStringLiteral("Annuler"));
        // Both positions are mapped to the dialog, because x() alone is relative to each button's
        // own parent.
        QVERIFY(cancel->mapTo(dialog, QPoint()).x() < confirm->mapTo(dialog, QPoint()).x());
        dialog->findChild<QPushButton*>(pressed)->click();
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(*result, answer);
    }

    void busyButtonShowsARingInsteadOfItsLabel()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* button = new BusyButton(QStringLiteral("Valider"));
        layout->addWidget(button);
        window.show();
        button->setBusy(true);
        QVERIFY(!button->isEnabled());
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->findChild<ProgressRing*>()->isVisible());
        button->setBusy(false);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Valider"));
        // The ring is only hidden, not deleted, when the button stops being busy; this lookup
        // relies on it still being a child.
        QVERIFY(!button->findChild<ProgressRing*>()->isVisible());
    }

    void crossFadeShowsTheLeavingPictureFadingOutOverTheEnteringView()
    {
        QWidget window;
        window.resize(400, 300);
        auto* leaving = new QWidget(&window);
        leaving->setGeometry(20, 30, 200, 100);
        window.show();
        // Must be built while the leaving view still exists and is visible, since its look and
        // place are recorded here; the view can then be deleted before the fade starts.
        const CrossFade fade(leaving, &window);
        delete leaving;
        auto* entering = new QWidget(&window);
        entering->setGeometry(20, 30, 200, 100);
        entering->show();
        fade.into(entering, 200);

        auto* picture = window.findChild<QLabel*>(QStringLiteral("crossFadePicture"));
        QVERIFY(picture);
        QCOMPARE(picture->geometry(), QRect(20, 30, 200, 100));
        // The picture lies over the entering view, so clicks have to pass through it to reach the
        // new content during the fade.
        QVERIFY(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(entering->graphicsEffect());
        QVERIFY(effect);
        // Held midway, whatever the machine's pace, then let go.
        auto* animation = window.findChild<QVariantAnimation*>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 200);
        animation->pause();
        // 100 of 200 ms is halfway. The bounds below are loose so that an eased curve passes as
        // well as a linear one.
        animation->setCurrentTime(100);
        QVERIFY(effect->opacity() > 0.2 && effect->opacity() < 0.8);
        const qreal pictureOpacity = static_cast<QGraphicsOpacityEffect*>(picture->graphicsEffect())->opacity();
        // One fades out as the other fades in, so the two opacities should add up to about 1.
        QVERIFY(std::abs(pictureOpacity + effect->opacity() - 1) < 0.15);
        animation->resume();
        // The end of the fade removes both the picture and the opacity effect, leaving the
        // entering view as it was before.
        QVERIFY(waitUntil([&] { return !window.findChild<QLabel*>(QStringLiteral("crossFadePicture")); }));
        QVERIFY(!entering->graphicsEffect());
    }

    void crossFadeFromAHiddenViewOnlyFadesIn()
    {
        QWidget window;
        auto* hidden = new QWidget(&window);
        hidden->hide();
        window.show();
        auto* entering = new QWidget(&window);
        entering->show();
        // The temporary is gone at the end of this statement while the fade still runs, so the
        // animation cannot depend on the CrossFade object.
        CrossFade(hidden, &window).into(entering, 50);
        // A hidden view leaves no picture to fade out; the entering view still gets its effect,
        // removed at the end as usual.
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("crossFadePicture")));
        QVERIFY(entering->graphicsEffect());
        QVERIFY(waitUntil([&] { return !entering->graphicsEffect(); }));
    }

    void pickedPictureIsScaledAndEncoded()
    {
        TestEnvironment env;
        QImage image(2000, 1000, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 255));
        const QString path = env.path(QStringLiteral("grande.png"));
        QVERIFY(image.save(path));
        // The path is captured by value and the chooser serves both picks below.
        ImagePicker::setFileChooser([path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return path; });
        const std::optional<QByteArray> small = await(ImagePicker::pickImage(nullptr, {70, 512}));
        const std::optional<QByteArray> full = await(ImagePicker::pickImage(nullptr, {85, std::nullopt}));
        // Cleared before the checks: a failing QVERIFY returns at once and would leave the static
        // chooser set for later tests.
        ImagePicker::setFileChooser({});
        QVERIFY(small && full);
        // A limit of 512 turns 2000 x 1000 into 512 x 256, the proportions kept; with no limit the
        // second pick keeps its full size.
        QCOMPARE(QImage::fromData(*small, "JPEG").size(), QSize(512, 256));
        QCOMPARE(QImage::fromData(*full, "JPEG").size(), QSize(2000, 1000));
        // A file that cannot be read gives no bytes rather than an empty picture.
        QVERIFY(!ImagePicker::encode(env.path(QStringLiteral("absente.png")), {}));
    }

    void navigatorPushCompletesWhenPopped()
    {
        QWidget window;
        auto* navigator = new Navigator(&window);
        auto* root = new QWidget;
        navigator->setRoot(root);
        window.show();
        bool closed = false;
        auto* page = new PlainLabel(QStringLiteral("page"));
        auto open = [&]() -> QCoro::Task<void> {
            co_await navigator->push(page);
            closed = true;
        };
        open();
        // open() has run as far as its co_await, so the page is already on top without a turn of
        // the event loop.
        QCOMPARE(navigator->top(), page);
        QVERIFY(navigator->isPushed(page));
        QVERIFY(!navigator->isPushed(root));
        QCOMPARE(Navigator::of(page), navigator);
        QVERIFY(!closed);
        QVERIFY(navigator->pop());
        QVERIFY(waitUntil([&] { return bool(closed); }));
        // Only the root is left, and it is never popped: the call answers false and the root stays
        // on top.
        QVERIFY(!navigator->pop());
        QCOMPARE(navigator->top(), root);
    }

    // A page that goes without a pop still ends the wait, so that the screen awaiting it runs to
    // its end instead of staying suspended for good.
    void navigatorPushCompletesWhenThePageGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("navigator deleted") << QStringLiteral("navigator");
        QTest::newRow("root replaced") << QStringLiteral("root");
        QTest::newRow("page deleted") << QStringLiteral("page");
    }

    void navigatorPushCompletesWhenThePageGoes()
    {
        QFETCH(QString, how);
        // Declared before the window: a page still stacked ends its wait when the window goes.
        bool closed = false;
        bool overClosed = false;
        auto window = std::make_unique<QWidget>();
        auto* navigator = new Navigator(window.get());
        navigator->setRoot(new QWidget);
        auto* page = new PlainLabel(QStringLiteral("page"));
        auto* over = new PlainLabel(QStringLiteral("au-dessus"));
        // Captures nothing: the coroutine keeps its parameters in its own frame, and done refers
        // to a flag of the test, so it can resume even while the window is being destroyed.
        auto open = [](Navigator* on, QWidget* shown, bool& done) -> QCoro::Task<void> {
            co_await on->push(shown);
            done = true;
        };
        open(navigator, page, closed);
        open(navigator, over, overClosed);
        if (how == QLatin1String("navigator"))
            window.reset();
        else if (how == QLatin1String("root"))
            navigator->setRoot(new QWidget);
        else
            delete page;
        // Checked without a wait: the suspended coroutine has to resume during the deletion or the
        // root change itself.
        QVERIFY(closed);
        // Replacing the root or deleting the navigator ends the wait of every stacked page;
        // deleting one page ends its own only, and the page above it keeps waiting.
        QCOMPARE(overClosed, how != QLatin1String("page"));
    }

    void dialogFinishedAnswersNothingWhenTheDialogGoes()
    {
        bool ended = false;
        std::optional<int> result;
        auto wait = [](QDialog* shown, bool& done, std::optional<int>& answer) -> QCoro::Task<void> {
            answer = co_await dialogFinished(shown);
            done = true;
        };
        auto* dialog = new QDialog;
        // The dialog is never shown; the wait depends only on its finishing or its destruction.
        wait(dialog, ended, result);
        QVERIFY(!ended);
        delete dialog;
        QVERIFY(ended);
        // A dialog destroyed without an answer gives an empty optional, which stays distinct from
        // QDialog::Rejected, whose value is 0.
        QVERIFY(!result);

        ended = false;
        auto* accepted = new QDialog;
        wait(accepted, ended, result);
        accepted->accept();
        // As with the deletion, accept() resumes the waiter before it returns, so the dialog can
        // be deleted right after the checks.
        QVERIFY(ended);
        QCOMPARE(result, std::optional<int>(QDialog::Accepted));
        delete accepted;
    }
};

QTEST_MAIN(TestUiKit)
#include "test_ui_kit.moc"
