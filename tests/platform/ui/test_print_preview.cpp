/*
 * Drives the print preview with builders that return tasks of PDF bytes, some made from small
 * documents, some failing or not PDF at all, and checks what the preview and its dialog then show.
 * Loading is asynchronous, so the preview tests wait for isLoading() to turn false before they
 * read pages, buttons or errors. The save chooser and the printer check are static hooks that
 * stand in for the real dialogs and printers; they are shared by all previews and are cleared
 * after each test.
 */
#include "main/ui_wait.h"
#include "platform/core/pdf_error.h"
#include "platform/core/pdf_text.h"
#include "platform/core/pdf_writer.h"
#include "platform/ui/print_preview.h"
#include "platform/ui/print_preview_dialog.h"
#include "support/pdf_tools.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QDir>
#include <QWheelEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

namespace {

// Gives each section one short line of text, so that a document of count sections is also one of
// count pages; the page counts checked below rely on it.
PdfDocument pages(int count, PageFormat format)
{
    PdfDocument document;
    for (int i = 1; i <= count; ++i) {
        PdfSection section;
        section.format = format;
        section.body = {PdfText::make(QStringLiteral("Page numéro %1").arg(i))};
        document.sections << section;
    }
    return document;
}

// Returns null while no dialog is visible, which lets a test use it as the condition to wait on
// and then as the way to reach the dialog.
QDialog* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QCoro::Task<QByteArray> failing(PageFormat)
{
    throw PdfError(QStringLiteral("Une ligne du tableau est plus haute que la page."));
    // Never reached, but it makes the function a coroutine: the exception is then kept in the task
    // and comes out where the task is awaited, not at the call that creates it.
    co_return QByteArray();
}

} // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;

private Q_SLOTS:
    // Runs before every test function and every data row, so each one gets an environment of its
    // own.
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        // The hooks outlive the test that set them, and one of them holds a reference to a local
        // variable of its test, so they must be emptied before the next test runs.
        PrintPreview::setSaveFileChooser({});
        PrintPreview::setPrinterCheck({});
        env.reset();
    }

    void asksTheBuilderWithTheInitialFormatAndShowsEveryPage()
    {
        QList<PageFormat> asked;
        const PageFormat a3 = PageFormat::a3().landscape().withMargins(24);
        PrintPreview preview([&asked](PageFormat format) -> QCoro::Task<QByteArray> {
            asked << format;
            co_return co_await PdfWriter::serialise(pages(3, format));
        }, a3, QStringLiteral("rapport.pdf"));
        preview.resize(600, 500);
        preview.show();
        // The load is still under way when show() returns; the document is read only after the
        // wait.
        QVERIFY(preview.isLoading());
        QVERIFY(waitUntil([&] { return !preview.isLoading(); }));
        // A single entry: resizing and showing the preview do not make it ask the builder again,
        // and the format arrives with its landscape turn and margins intact.
        QCOMPARE(asked, QList<PageFormat>{a3});
        QCOMPARE(preview.document()->pageCount(), 3);
        QCOMPARE(preview.view()->pageMode(), QPdfView::PageMode::MultiPage);
        QVERIFY(preview.errorText().isEmpty());
    }

    void builderFailureIsShownInPlaceOfThePages()
    {
        // A printer is declared present so that the disabled print button can only come from the
        // failed load.
        PrintPreview::setPrinterCheck([] { return true; });
        PrintPreview preview(failing, PageFormat::a4(), QStringLiteral("x.pdf"));
        preview.show();
        QVERIFY(waitUntil([&] { return !preview.isLoading(); }));
        QCOMPARE(preview.errorText(), QStringLiteral("Une ligne du tableau est plus haute que la page."));
        QVERIFY(!preview.findChild<QToolButton*>(QStringLiteral("printButton"))->isEnabled());
        QVERIFY(!preview.findChild<QToolButton*>(QStringLiteral("shareButton"))->isEnabled());
        QVERIFY(preview.documentBytes().isEmpty());

        // Here the builder succeeds but its bytes are no PDF, so the preview gives a message of
        // its own instead of the builder's. This preview is never shown: loading does not depend
        // on show().
        PrintPreview garbage([](PageFormat) -> QCoro::Task<QByteArray> { co_return QByteArray("pas un PDF"); },
                             PageFormat::a4(), QStringLiteral("x.pdf"));
        QVERIFY(waitUntil([&] { return !garbage.isLoading(); }));
        QCOMPARE(garbage.errorText(), QStringLiteral("Le document généré ne peut pas être affiché."));
    }

    void printActionOnlyWhenAPrinterExists_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::newRow("printer") << true;
        QTest::newRow("none") << false;
    }

    void printActionOnlyWhenAPrinterExists()
    {
        QFETCH(bool, printer);
        PrintPreview::setPrinterCheck([printer] { return printer; });
        PrintPreview preview([](PageFormat f) { return PdfWriter::serialise(pages(1, f)); }, PageFormat::a4(),
                             QStringLiteral("x.pdf"));
        preview.show();
        QVERIFY(waitUntil([&] { return !preview.isLoading(); }));
        // isVisible() is true only when the parents are shown too, hence the show() above. The
        // button exists in both rows and is merely hidden without a printer, or findChild would
        // give null here.
        QCOMPARE(preview.findChild<QToolButton*>(QStringLiteral("printButton"))->isVisible(), printer);
        QVERIFY(preview.findChild<QToolButton*>(QStringLiteral("shareButton"))->isVisible());
        // Counting all visible tool buttons also catches one that neither name above covers: two
        // with a printer, share alone without.
        int actions = 0;
        for (QToolButton* button : preview.findChildren<QToolButton*>())
            actions += button->isVisible() ? 1 : 0;
        QCOMPARE(actions, printer ? 2 : 1);
    }

    void printsEveryPageScaledOntoThePaper()
    {
        // The source pages are 80 mm wide, about 227 points, and the printer is set to A4, so the
        // printed file shows whether the paper's size or the document's was used.
        const QByteArray pdf = PdfWriter::serialiseNow(pages(2, PageFormat::fromMillimetres(80, 210, 4)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(env->path(QStringLiteral("imprime.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(PrintPreview::printDocument(pdf, printer));
        QFile printed(env->path(QStringLiteral("imprime.pdf")));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray bytes = printed.readAll();
        QCOMPARE(PdfTools::pageCount(bytes), 2);
        // 210 mm / 25.4 * 72 is about 595.28 points: the page has the width of the A4 paper, not
        // the 227 points of the source.
        QVERIFY(PdfTools::pageSizes(bytes).first().startsWith(QStringLiteral("595")));
        // Bytes that cannot be read as a PDF are answered with false.
        QVERIFY(!PrintPreview::printDocument(QByteArray("abc"), printer));
        const PageFormat format = PrintPreview::formatOf(printer);
        // The format read back from a printer is in points; half a point of tolerance absorbs the
        // printer's rounding.
        QVERIFY(qAbs(format.width - 595.276) < 0.5);
    }

    void shareSavesTheShownBytesAndReportsAFailure()
    {
        QString target = env->path(QStringLiteral("partage.pdf"));
        // The target is held by reference, so the new path assigned further down reaches the
        // chooser already installed. It must therefore outlive each share() call.
        PrintPreview::setSaveFileChooser([&target](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
            co_return QString(target);  // a copy: clang moves from a captured name it returns
        });
        PrintPreview preview([](PageFormat f) { return PdfWriter::serialise(pages(2, f)); }, PageFormat::a4(),
                             QStringLiteral("rapport.pdf"));
        preview.show();
        QVERIFY(waitUntil([&] { return !preview.isLoading(); }));
        await(preview.share());
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // What is saved is exactly what is shown: the bytes already loaded, byte for byte.
        QCOMPARE(saved.readAll(), preview.documentBytes());
        auto* status = preview.findChild<QLabel*>(QStringLiteral("previewStatus"));
        QCOMPARE(status->text(), QStringLiteral("Fichier enregistré : ") + target);

        target = env->path(QStringLiteral("absent/dossier/partage.pdf"));
        QFile::remove(target);
        QDir(env->root()).mkpath(QStringLiteral("absent"));
        // A plain file takes the name of the folder the target needs. The save must then fail even
        // if missing folders were created on the way, which a merely absent folder would not
        // guarantee.
        QFile blocker(env->path(QStringLiteral("absent/dossier")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        await(preview.share());
        QVERIFY(status->text().startsWith(QStringLiteral("Impossible d'enregistrer le fichier : ")));
    }

    void doubleClickZoomsAndZoomsBack()
    {
        PrintPreview preview([](PageFormat f) { return PdfWriter::serialise(pages(1, f)); }, PageFormat::a4(),
                             QStringLiteral("x.pdf"));
        preview.resize(500, 600);
        preview.show();
        QVERIFY(waitUntil([&] { return !preview.isLoading(); }));
        QWidget* viewport = preview.view()->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(preview.view()->zoomMode(), QPdfView::ZoomMode::Custom);
        const double zoomed = preview.view()->zoomFactor();
        // One wheel notch, 120 in angle units, without any modifier key: once zoomed in, the plain
        // wheel enlarges further. It is sent to the viewport, which is where the view receives its
        // mouse events.
        QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(preview.view()->zoomFactor() > zoomed);
        // The second double-click goes back to the fitted width even though the wheel has changed
        // the factor since the first.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(preview.view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    }

    void dialogHasItsHeaderAndClosesWithFermer()
    {
        QMainWindow window;
        window.resize(1000, 700);
        window.show();
        PrintPreviewDialog::Options options;
        options.title = QStringLiteral("Rapport des statistiques école");
        options.icon = MaterialIcon::Kind::assessment;
        options.zoomHint = QStringLiteral("Double-cliquez sur une page pour zoomer.");
        options.builder = [](PageFormat f) { return PdfWriter::serialise(pages(1, f)); };
        options.initialFormat = PageFormat::a4();
        options.fileName = QStringLiteral("r.pdf");
        // The size is computed from the window's: 1000 x 700 times 0.95 gives the 950 x 665
        // checked below.
        options.size = [](QSize w) { return w * 0.95; };
        bool closed = false;
        // The coroutine reads its captures from this closure after it resumes, so the closure must
        // stay in scope until closed is set. Calling it without awaiting lets the test go on while
        // the dialog is open.
        auto show = [&]() -> QCoro::Task<> {
            co_await PrintPreviewDialog::show(&window, options);
            closed = true;
        };
        show();
        QVERIFY(waitUntil([] { return shownDialog() != nullptr; }));
        QDialog* dialog = shownDialog();
        QCOMPARE(dialog->size(), QSize(950, 665));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("zoomHint"))->toolTip(), options.zoomHint);
        auto* close = dialog->findChild<QToolButton*>(QStringLiteral("closeButton"));
        QCOMPARE(close->toolTip(), QStringLiteral("Fermer"));
        QTest::mouseClick(close, Qt::LeftButton);
        // The flag is set only after the awaited show() ends, so this proves that the close button
        // finishes the task and does not merely hide the dialog.
        QVERIFY(waitUntil([&] { return closed; }));
    }
};

QTEST_MAIN(TestPrintPreview)
#include "test_print_preview.moc"
