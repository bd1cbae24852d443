/*
 * Checks how the file picker builds its filter text and what it answers when a file is chosen or
 * the dialog is cancelled. One test swaps the dialog for a chooser function and awaits the answer
 * directly. The others start a coroutine that waits on the real QFileDialog, find that dialog
 * among the top-level widgets, then accept or reject it and wait for the coroutine to store its
 * answer.
 */
#include "main/ui_wait.h"
#include "platform/ui/file_picker.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>

namespace {

// Polls until a visible file dialog turns up, since it may appear only after events have run.
// Returns null if the wait runs out, so callers check the result before using it.
QFileDialog* openDialog()
{
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

} // namespace

// The system's dialog behind the picker: one file-type entry, no owner window, and the content
// read once a file is chosen.
class TestFilePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filterLine()
    {
        QCOMPARE(FilePicker::filterOf({QStringLiteral("Fichiers CSV ou Excel"), {"csv", "xlsx", "xls"}, true}),
                 QStringLiteral("Fichiers CSV ou Excel (*.csv *.xlsx *.xls)"));
        // Without extensions the filter is an empty string, not a label followed by empty
        // brackets.
        QCOMPARE(FilePicker::filterOf({QString(), {}, true}), QString());
        QCOMPARE(FilePicker::filterFor({"pdf", "png"}), QStringLiteral("Fichiers (*.pdf *.png)"));
        QCOMPARE(FilePicker::filterFor({}), QString());
    }

    void pathChooserServesBothPicks()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("liste.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK");
        file.close();
        QStringList asked;
        // The chooser records the extensions it was asked for and answers at once, so no dialog is
        // needed. It holds references to this test's locals, which is why it is reset before they
        // go.
        FilePicker::setChooser([&](QWidget*, QStringList extensions) -> QCoro::Task<std::optional<QString>> {
            asked = extensions;
            co_return path;
        });
        const std::optional<FilePicker::PickedFile> picked =
            await(FilePicker::pickFile(nullptr, FilePicker::Request{QStringLiteral("Tableurs"), {"xlsx"}, true}));
        QCOMPARE(asked, QStringList{"xlsx"});
        QCOMPARE(picked->name, QStringLiteral("liste.xlsx"));
        QCOMPARE(picked->bytes, QByteArray("PK"));
        // Without a request the answer is the path alone, and the recorded list turning empty
        // proves the chooser was called again.
        QCOMPARE(await(FilePicker::pickFile(nullptr)), std::optional<QString>(path));
        QCOMPARE(asked, QStringList());
        FilePicker::setChooser({});
    }

    void chosenFileComesWithItsContent()
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("eleves.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nom;postnom;prenom\n");
        file.close();

        // The outer optional tells whether the coroutine has finished, the inner one whether a
        // file was picked.
        std::optional<std::optional<FilePicker::PickedFile>> answer;
        QWidget screen;
        screen.show();
        // The lambda takes references as parameters instead of capturing them: the temporary
        // closure is gone after this statement, while the suspended coroutine keeps its
        // parameters.
        [](QWidget* parent, std::optional<std::optional<FilePicker::PickedFile>>& answer) -> QCoro::Task<> {
            answer = co_await FilePicker::pickFile(parent, {QStringLiteral("Fichiers CSV ou Excel"), {"csv", "xlsx", "xls"}, true});
        }(&screen, answer);
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->parentWidget());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QCOMPARE(dialog->nameFilters(), QStringList{"Fichiers CSV ou Excel (*.csv *.xlsx *.xls)"});
        dialog->selectFile(path);
        // QFileDialog makes accept() protected; calling it through QDialog, where it is public,
        // still runs the file dialog's own override.
        static_cast<QDialog*>(dialog)->accept();
        QVERIFY(waitUntil([&] { return answer.has_value(); }));
        QVERIFY(answer->has_value());
        QCOMPARE((*answer)->name, QStringLiteral("eleves.csv"));
        QCOMPARE((*answer)->bytes, QByteArray("nom;postnom;prenom\n"));
    }

    void cancelAnswersNothing()
    {
        // The dialog keeps its settings in the test's own configuration folder.
        TestEnvironment env;
        std::optional<std::optional<FilePicker::PickedFile>> answer;
        [](std::optional<std::optional<FilePicker::PickedFile>>& answer) -> QCoro::Task<> {
            answer = co_await FilePicker::pickFile(nullptr, {QStringLiteral("Tous"), {"csv"}, true});
        }(answer);
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(waitUntil([&] { return answer.has_value(); }));
        // Cancelling still finishes the coroutine: the outer optional is set and the inner one is
        // empty.
        QVERIFY(!answer->has_value());
    }
};

QTEST_MAIN(TestFilePicker)
#include "test_file_picker.moc"
