/*
 * Drives one scenario through a table of dialog openers: each data row is a function that opens
 * one dialog over a given window, and the test awaits it in a coroutine, destroys the window and
 * checks that the coroutine finished. The dialogs answer with different types, so each row passes
 * its task through a small wrapper that reduces it to a task without a value, which lets them
 * share one column. No row clicks anything in its dialog, so the wait can only end through the
 * window's destruction. A new awaited dialog needs just a new row.
 */
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "pages/course/ajout_type_evaluation_dialog.h"
#include "pages/course/modifier_enseignant_dialog.h"
#include "pages/course/modifier_heures_dialog.h"
#include "pages/school/affectation_salle_dialog.h"
#include "pages/school/ajout_frais_dialog.h"
#include "pages/school/ajout_salle_dialog.h"
#include "pages/school/modif_frais_dialog.h"
#include "pages/student/paiement_dialog.h"
#include "pages/student/raison_dialog.h"
#include "pages/student/reduction_dialog.h"
#include "pages/student/signalement_dialog.h"
#include "platform/ui/choice_dialog.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/image_picker.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QTest>

#include <functional>

namespace {

// Opens one dialog over the given window and waits for its answer, which it drops.
using Asker = std::function<QCoro::Task<void>(QWidget* window)>;

// Takes the task by value so that the coroutine's own frame keeps it alive until the answer comes,
// since the row's lambda has returned by then.
template <typename Answer>
QCoro::Task<void> dropped(QCoro::Task<Answer> asked)
{
    co_await std::move(asked);
}

// Skips hidden dialogs, so one that is closed but not yet deleted counts as gone. With several
// open it returns the first found; the test opens one at a time.
QDialog* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

// QTest keeps column values as meta types, so the function type has to be declared as one. The
// macro specialises a Qt template and therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Asker)

// Every dialog that a screen awaits, its window closed while it is open: the dialog goes with
// the window, and the screen's coroutine still runs to its end instead of staying suspended.
class TestDialogsGoneWithTheirWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void theWaitEnds_data()
    {
        QTest::addColumn<Asker>("ask");
        QTest::newRow("confirmation") << Asker([](QWidget* w) {
            return dropped(ConfirmDialog::ask(w, {QStringLiteral("Supprimer"), QStringLiteral("Supprimer ?"),
                                                  QStringLiteral("Supprimer")}));
        });
        QTest::newRow("choice") << Asker([](QWidget* w) {
            return dropped(ChoiceDialog::choose(w, QStringLiteral("Photo"),
                                                {{MaterialIcon::Kind::add, QStringLiteral("Galerie")}}));
        });
        // The range is one year each side of the chosen day, 5 March 2024 to 5 March 2026, so the
        // day lies inside it.
        QTest::newRow("date") << Asker([](QWidget* w) {
            const QDate day(2025, 3, 5);
            return dropped(DatePickerDialog::chooseAsync(w, day.addYears(-1), day.addYears(1), day));
        });
        QTest::newRow("picture") << Asker([](QWidget* w) { return dropped(ImagePicker::pickImagePath(w)); });
        QTest::newRow("room") << Asker([](QWidget* w) {
            return dropped(AjoutSalleDialog::ask(w, [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }));
        });
        QTest::newRow("room of a student") << Asker([](QWidget* w) {
            EleveItem eleve;
            eleve.nom = QStringLiteral("Mbuyi");
            return dropped(AffectationSalleDialog::ask(w, eleve, {{QStringLiteral("s1"), QStringLiteral("Salle 1")}}));
        });
        // For the two fee dialogs the window goes to the constructor, and ask receives the dialog
        // itself.
        QTest::newRow("new fee") << Asker([](QWidget* w) { return dropped(FraisDialog::ask(new AjoutFraisDialog(w))); });
        QTest::newRow("fee") << Asker([](QWidget* w) {
            return dropped(FraisDialog::ask(new ModifFraisDialog(QStringLiteral("Minerval"), 10, QStringLiteral("USD"), w)));
        });
        QTest::newRow("report") << Asker([](QWidget* w) {
            return dropped(SignalementDialog::demander(w, SignalementDialog::Genre::absence, QStringLiteral("Mbuyi Grâce"),
                                                       [](SignalementDialog::Saisie) -> QCoro::Task<bool> { co_return false; }));
        });
        QTest::newRow("payment") << Asker([](QWidget* w) {
            return dropped(PaiementDialog::demander(w, QStringLiteral("Minerval"), 10000, QStringLiteral("USD"), {}));
        });
        QTest::newRow("reduction") << Asker([](QWidget* w) {
            return dropped(ReductionDialog::demander(w, {.nomFrais = QStringLiteral("Minerval"), .devise = QStringLiteral("USD")}));
        });
        QTest::newRow("reason") << Asker([](QWidget* w) {
            return dropped(RaisonDialog::demander(w, [](QString) -> QCoro::Task<QString> { co_return QString(); }));
        });
        QTest::newRow("teacher") << Asker([](QWidget* w) { return dropped(ModifierEnseignantDialog::ask(w, QStringLiteral("Kabila"))); });
        QTest::newRow("evaluation type") << Asker([](QWidget* w) { return dropped(AjoutTypeEvaluationDialog::ask(w)); });
        QTest::newRow("hours") << Asker([](QWidget* w) { return dropped(ModifierHeuresDialog::ask(w, 4, std::nullopt)); });
    }

    void theWaitEnds()
    {
        QFETCH(Asker, ask);
        bool ended = false;
        auto window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        // Everything comes in as a parameter because a coroutine copies its parameters into its
        // frame, while captures would stay in the lambda object. The flag is a reference, so it is
        // declared before the task and outlives it.
        auto wait = [](Asker asker, QWidget* on, bool& done) -> QCoro::Task<void> {
            co_await asker(on);
            done = true;
        };
        QCoro::Task<void> waiting = wait(ask, window.get(), ended);
        // The dialog must be on screen before the window goes; otherwise the test would not cover
        // a wait already under way.
        QVERIFY(waitUntil([] { return shownDialog() != nullptr; }));
        window.reset();
        // No event loop runs between the two lines: the coroutine has to be resumed during the
        // window's destruction itself, not by a later event.
        QVERIFY(ended);
        // The dialog's disappearance, unlike the end of the wait, may take a few turns of the
        // event loop.
        QVERIFY(waitUntil([] { return shownDialog() == nullptr; }));
    }
};

QTEST_MAIN(TestDialogsGoneWithTheirWindow)
#include "test_dialogs_gone_with_their_window.moc"
