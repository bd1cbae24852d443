/*
 * Puts a print preview, made by the separately loaded library, into a dialog under a header row
 * and a thin line. show gets the library's entry first, builds and places the dialog, opens it,
 * then waits for it to finish before releasing it. Options are taken by value, so they live in the
 * coroutine for the whole wait.
 */
#include "platform/ui/print_preview_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/print_preview_module.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* headerRow(const PrintPreviewDialog::Options& options, QDialog* dialog)
{
    auto* header = new QWidget(dialog);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setPixmap(MaterialIcon::pixmap(options.icon, Theme::colors().primary, 24));
    row->addWidget(icon);
    auto* title = new PlainLabel(options.title, header);
    title->setObjectName(QStringLiteral("previewTitle"));
    QFont font = Theme::titleMedium();
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title, 1);
    if (!options.zoomHint.isEmpty()) {
        auto* zoom = new QLabel(header);
        zoom->setObjectName(QStringLiteral("zoomHint"));
        zoom->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::zoomIn, Theme::colors().onSurfaceVariant, 22));
        zoom->setToolTip(options.zoomHint);
        row->addWidget(zoom);
    }
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcon::icon(MaterialIcon::Kind::clear, Theme::colors().onSurfaceVariant, 24));
    close->setIconSize(QSize(24, 24));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAutoRaise(true);
    // Closing counts as a rejection, which ends the dialog and so the wait in show.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
    return line;
}

} // namespace

QCoro::Task<> PrintPreviewDialog::show(QWidget* parent, Options options)
{
    // Opened before the dialog is built, so that a missing library leaves no empty dialog behind.
    PrintPreviewModule::NewPreview* const newPreview = PrintPreviewModule::newPreview();
    // Without a parent there is no window to cover: the dialog gets no owner, and the size option
    // is not used.
    QWidget* window = parent ? parent->window() : nullptr;
    QPointer<QDialog> dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("printPreviewDialog"));
    dialog->setWindowTitle(options.title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerRow(options, dialog));
    column->addWidget(divider(dialog));
    // The preview starts building its document as soon as it is made, before the dialog is on
    // screen. The stretch of 1 gives it all the height the header and the line leave.
    column->addWidget(newPreview(options.builder, options.initialFormat, options.fileName, dialog), 1);
    if (window && options.size) {
        const QSize size = options.size(window->size());
        dialog->resize(size);
        // Centred on the window in screen coordinates: with the centre at (960, 540), a dialog of
        // 800 by 600 has its corner at (560, 240).
        const QPoint centre = window->mapToGlobal(window->rect().center());
        dialog->move(centre - QPoint(size.width() / 2, size.height() / 2));
    }
    dialog->open();
    // With no result the dialog is left untouched, as it may have been deleted along with the
    // window that owns it.
    if (co_await dialogFinished(dialog.data()))
        dialog->deleteLater();
}
