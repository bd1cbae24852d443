/*
 * Builds a PDF through the caller's builder, shows it, and prints or saves it. The constructor
 * lays out a stack of three pages (spinner, view, error) and starts _charger, which ends on the
 * view with both buttons enabled or on the error page with both still off. print runs the builder
 * again for the paper chosen in the print dialog, while share writes the bytes already shown.
 * Coroutines that touch the preview after an await first test a StillShown guard, as the user may
 * have closed it meanwhile.
 */
#include "platform/ui/print_preview.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// Printers get pages rasterised at no more than this, which keeps an A3 page within memory.
constexpr double maxPrintDpi = 300;

// One chooser for the whole process, returned by reference so that the setter can assign through
// it. It stays in force for each preview until it is replaced; while it is empty, share uses the
// file dialog.
PrintPreview::SaveFileChooser& chooserOverride()
{
    static PrintPreview::SaveFileChooser chooser;
    return chooser;
}

std::function<bool()>& printerCheckOverride()
{
    static std::function<bool()> check;
    return check;
}

// QPageSize takes the sheet upright and the orientation turns it, so a wide format has its sides
// swapped first: 842 by 595 becomes a 595 by 842 sheet in landscape. Passing the wide size with
// landscape would turn it twice.
QPageLayout layoutFor(const PageFormat& format)
{
    const bool landscape = format.width > format.height;
    const QSizeF portrait = landscape ? QSizeF(format.height, format.width) : format.size();
    return QPageLayout(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QToolButton* actionButton(MaterialIcon::Kind kind, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(kind, Theme::colors().primary, 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // Off until _charger has a document to act on; a failed load leaves it off.
    button->setEnabled(false);
    return button;
}

} // namespace

PrintPreview::PrintPreview(DocumentBuilder builder, PageFormat initialFormat, QString fileName, QWidget* parent)
    : QWidget(parent),
      _builder(std::move(builder)),
      _format(initialFormat),
      _fileName(std::move(fileName)),
      _buffer(new QBuffer(this)),
      _document(new QPdfDocument(this)),
      _stack(new QStackedWidget(this)),
      _view(new QPdfView(this)),
      _error(new PlainLabel(QString(), this)),
      _status(new PlainLabel(QString(), this))
{
    setObjectName(QStringLiteral("printPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* loading = new QWidget(_stack);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(36, 3.5, Theme::colors().primary, loading), 0, Qt::AlignCenter);
    _stack->addWidget(loading);

    _view->setObjectName(QStringLiteral("pdfView"));
    _view->setPageMode(QPdfView::PageMode::MultiPage);
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    _view->setPageSpacing(12);
    _view->setDocumentMargins(QMargins(12, 12, 12, 12));
    QPalette viewPalette = _view->palette();
    viewPalette.setColor(QPalette::Dark, Theme::colors().surfaceContainerHighest);
    _view->setPalette(viewPalette);
    // A scroll area gets its mouse and wheel events on the viewport, so the filter goes there and
    // not on the view itself.
    _view->viewport()->installEventFilter(this);
    _stack->addWidget(_view);

    _error->setObjectName(QStringLiteral("previewError"));
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    _error->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(Theme::css(MeaningColors::failure())));
    _stack->addWidget(_error);
    column->addWidget(_stack, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 4, 8, 4);
    _status->setObjectName(QStringLiteral("previewStatus"));
    _status->setFont(Theme::bodySmall());
    _status->setWordWrap(true);
    bar->addWidget(_status, 1);
    _printButton = actionButton(MaterialIcon::Kind::print, QStringLiteral("Imprimer"), QStringLiteral("printButton"), this);
    _shareButton = actionButton(MaterialIcon::Kind::share, QStringLiteral("Partager"), QStringLiteral("shareButton"), this);
    // Asked once, here: a printer added later does not bring the button up. print asks again at
    // each click, in case the last printer has gone.
    _printButton->setVisible(canPrint());
    bar->addWidget(_printButton);
    bar->addWidget(_shareButton);
    column->addLayout(bar);

    connect(_printButton, &QToolButton::clicked, this, [this] { print(); });
    connect(_shareButton, &QToolButton::clicked, this, [this] { share(); });
    // Comes last because a QCoro task runs at once up to its first suspension, and _charger uses
    // the stack, the view and the buttons. A builder that never suspends finishes in here, so
    // loaded is then emitted before a caller can connect to it; isLoading tells the state in that
    // case.
    UnawaitedTask::start(_charger());
}

// The child objects are deleted only after this body. Detaching the view and closing the document
// first means that neither still reads from a document or buffer already deleted, whatever the
// order of deletion.
PrintPreview::~PrintPreview()
{
    _view->setDocument(nullptr);
    _document->close();
}

QString PrintPreview::errorText() const
{
    return _stack->currentWidget() == _error ? _error->text() : QString();
}

// Fills the preview once. Each way out that finds the preview still there ends the loading state
// and emits loaded, on success as on failure, so a listener has to look at errorText to tell them
// apart.
QCoro::Task<> PrintPreview::_charger()
{
    StillShown shown(this);
    // The builder's captures must outlive the preview while it builds.
    const auto builder = _builder;
    QByteArray bytes;
    try {
        bytes = co_await builder(_format);
    } catch (const std::exception& error) {
        if (shown)
            _showError(QString::fromUtf8(error.what()));
        co_return;
    } catch (...) {
        if (shown)
            _showError(QStringLiteral("Le document n'a pas pu être généré."));
        co_return;
    }
    if (!shown)
        co_return;
    // The data goes in before the opening, as QBuffer ignores setData while it is open. The buffer
    // is a member because the document goes on reading from it after the load.
    _buffer->setData(bytes);
    _buffer->open(QIODevice::ReadOnly);
    _document->load(_buffer);
    if (_document->status() != QPdfDocument::Status::Ready || _document->pageCount() == 0) {
        _showError(QStringLiteral("Le document généré ne peut pas être affiché."));
        co_return;
    }
    // Kept only once the document has proved readable with at least one page: print and share take
    // empty bytes as nothing to offer.
    _bytes = bytes;
    _loading = false;
    _view->setDocument(_document);
    _stack->setCurrentWidget(_view);
    _printButton->setEnabled(true);
    _shareButton->setEnabled(true);
    Q_EMIT loaded();
}

void PrintPreview::_showError(const QString& text)
{
    _loading = false;
    _error->setText(text);
    _stack->setCurrentWidget(_error);
    Q_EMIT loaded();
}

void PrintPreview::_showStatus(const QString& text, bool failure)
{
    _status->setText(text);
    _status->setStyleSheet(failure ? QStringLiteral("color: %1;").arg(Theme::css(MeaningColors::failure()))
                                   : QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
}

bool PrintPreview::canPrint()
{
    // A check that was set answers alone; an empty one counts as false and the system's printer
    // list decides.
    if (const auto& check = printerCheckOverride())
        return check();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void PrintPreview::setSaveFileChooser(SaveFileChooser chooser)
{
    chooserOverride() = std::move(chooser);
}

void PrintPreview::setPrinterCheck(std::function<bool()> check)
{
    printerCheckOverride() = std::move(check);
}

// Gives the whole sheet in points with the margins apart, not the printable area: a 595 by 842
// sheet with margins of 18 yields {595, 842, 18, 18, 18, 18}.
PageFormat PrintPreview::formatOf(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return {full.width(), full.height(), margins.left(), margins.top(), margins.right(), margins.bottom()};
}

bool PrintPreview::printDocument(const QByteArray& pdf, QPrinter& printer)
{
    // Declared before the document, which reads from it: locals are destroyed in reverse order, so
    // the document goes first.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Checked before the painter begins, so that an unreadable or empty document starts no print
    // job.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The printable area in printer pixels, moved to the origin, since the painter's own origin is
    // the corner of that area.
    const QRectF paper(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const double dpi = std::min<double>(printer.resolution(), maxPrintDpi);
    for (int page = 0; page < document.pageCount(); ++page) {
        // begin has already opened the first page; a call for page 0 would put out a blank sheet.
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // The smaller ratio keeps the whole page on the paper. A 600 by 800 point page on 2400 by
        // 3300 pixels has ratios 4 and 4.125, so it is drawn 2400 by 3200 from the top left
        // corner, with 100 pixels left free below.
        const double scale = std::min(paper.width() / points.width(), paper.height() / points.height());
        const QSizeF target = points * scale;
        // The image's size follows the capped resolution, not the paper's pixels: at 300 dpi a 600
        // by 800 point page becomes 2500 by 3333 pixels. drawImage then stretches it to the
        // target, which is larger on a 1200 dpi printer.
        const QImage image = document.render(page, (points * dpi / 72).toSize());
        painter.drawImage(QRectF(QPointF(0, 0), target), image);
    }
    painter.end();
    return true;
}

QCoro::Task<> PrintPreview::print()
{
    if (_loading || _bytes.isEmpty() || !canPrint())
        co_return;
    StillShown shown(this);
    const auto builder = _builder;
    // Held by the coroutine, as the dialog has only a raw pointer to it and it is needed again
    // after the build.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(_fileName);
    printer->setPageLayout(layoutFor(_format));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), this);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return;
    dialog->deleteLater();
    if (!shown || *result != QDialog::Accepted)
        co_return;
    QByteArray bytes;
    try {
        // Built anew, as the paper and margins may have been changed in the dialog; the bytes on
        // screen are for the initial format.
        bytes = co_await builder(formatOf(*printer));
    } catch (const std::exception& error) {
        if (shown)
            _showStatus(QString::fromUtf8(error.what()), true);
        co_return;
    }
    if (!shown)
        co_return;
    if (printDocument(bytes, *printer))
        _showStatus(QStringLiteral("Document envoyé à l'imprimante."), false);
    else
        _showStatus(QStringLiteral("L'impression a échoué."), true);
}

QCoro::Task<> PrintPreview::share()
{
    if (_loading || _bytes.isEmpty())
        co_return;
    StillShown shown(this);
    // Copied before the await, so that the file gets the document shown at the click. The chooser
    // is copied too: replacing it while it waits must not destroy its captures.
    const QByteArray bytes = _bytes;
    const SaveFileChooser chooser = chooserOverride();
    // Two awaits in one conditional expression miscompile with clang 14.
    std::optional<QString> path;
    if (chooser)
        path = co_await chooser(this, _fileName);
    else
        path = co_await _chooseWithDialog(this, _fileName);
    // An empty path counts as giving up, like no path at all, and leaves the status line as it
    // was.
    if (!shown || !path || path->isEmpty())
        co_return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a short write or a
    // full disk leaves an existing file of that name intact. The order of the tests matters:
    // commit is reached only after every byte is written.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        _showStatus(QStringLiteral("Impossible d'enregistrer le fichier : ") + file.errorString(), true);
        co_return;
    }
    _showStatus(QStringLiteral("Fichier enregistré : ") + *path, false);
    Q_EMIT shared(*path);
}

QCoro::Task<std::optional<QString>> PrintPreview::_chooseWithDialog(QWidget* parent, QString fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QStringLiteral("Partager"), folder + QLatin1Char('/') + fileName,
                                                  QStringLiteral("Documents PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without an extension: "bilan" is saved as "bilan.pdf".
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(fileName);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (*result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

// Switches between fit to width and twice that size. With no pages it stays unzoomed, which also
// makes _zoomBy do nothing.
void PrintPreview::_toggleZoom()
{
    if (_zoomed || _document->pageCount() == 0) {
        _zoomed = false;
        _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        return;
    }
    const QSizeF page = _document->pagePointSize(0);
    const double unzoomedWidth = page.width() * logicalDpiX() / 72.0;
    // The 24 is the left and right document margins of 12 set in the constructor. A page 600
    // points wide is 800 pixels at 96 dpi; in a viewport of 424 it fits at 400 / 800 = 0.5, so the
    // zoom becomes 1.0. The floor of 0.1 below covers a viewport narrower than the margins, where
    // fit is negative.
    const double fit = (_view->viewport()->width() - 24) / unzoomedWidth;
    _zoomed = true;
    _view->setZoomMode(QPdfView::ZoomMode::Custom);
    _view->setZoomFactor(std::max(0.1, fit * 2));
}

void PrintPreview::_zoomBy(double factor)
{
    // In fit to width the view works out the factor itself, so there is none to multiply.
    if (!_zoomed)
        return;
    _view->setZoomFactor(std::clamp(_view->zoomFactor() * factor, 0.1, 10.0));
}

// Double-click zooms a page in and out; while zoomed the wheel and the pinch zoom further.
bool PrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            _toggleZoom();
            return true;
        case QEvent::Wheel:
            if (_zoomed) {
                // A wheel notch is 120 units. One notch forward multiplies the zoom by 1.15, two
                // by 1.3225, and one back divides it by 1.15; smaller touchpad steps give
                // fractions of that. Unzoomed, the event goes on and scrolls the view.
                const double steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120.0;
                _zoomBy(std::pow(1.15, steps));
                return true;
            }
            break;
        case QEvent::NativeGesture: {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // A pinch on a fitted page first jumps to twice the fitting size, then applies its
                // own change.
                if (!_zoomed)
                    _toggleZoom();
                // The value is the change since the last event: 0.05 enlarges by 5 percent, -0.05
                // shrinks by as much.
                _zoomBy(1 + gesture->value());
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// PrintPreviewModule finds this function by its name as a string, so a new name must be changed
// there too. The header's extern "C" keeps the exported name unmangled.
QWidget* dorvel_new_print_preview(PrintPreview::DocumentBuilder builder, PageFormat initialFormat, QString fileName,
                                  QWidget* parent)
{
    return new PrintPreview(std::move(builder), initialFormat, std::move(fileName), parent);
}
