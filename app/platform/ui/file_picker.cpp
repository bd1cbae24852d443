/*
 * Lets the user pick a file without blocking, as a chain of coroutines. Both pickFile() forms go
 * through choosePath(), which asks the installed path chooser or else the dialog; the second form
 * first gives way to a file chooser, and otherwise adds the name and, on request, the content. The
 * choosers are shared by the whole process, so one that is set stays in force until it is
 * replaced.
 */
#include "platform/ui/file_picker.h"

#include "platform/ui/dialog_finished.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

FilePicker::Chooser& pathChooserOverride()
{
    // Created empty at the first call, so it can be used even while other statics are being
    // initialised.
    static FilePicker::Chooser chooser;
    return chooser;
}

FilePicker::FileChooser& fileChooserOverride()
{
    static FilePicker::FileChooser chooser;
    return chooser;
}

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this check a partly read file
    // would pass for a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

void FilePicker::setChooser(Chooser chooser)
{
    pathChooserOverride() = std::move(chooser);
}

void FilePicker::setFileChooser(FileChooser chooser)
{
    fileChooserOverride() = std::move(chooser);
}

QString FilePicker::filterOf(const Request& request)
{
    if (request.extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& extension : request.extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(request.filterLabel, patterns.join(u' '));
}

QString FilePicker::filterFor(const QStringList& extensions)
{
    return filterOf({QStringLiteral("Fichiers"), extensions, false});
}

QCoro::Task<std::optional<QString>> FilePicker::pickFile(QWidget* parent, QStringList extensions)
{
    co_return co_await choosePath(parent, filterFor(extensions), extensions);
}

QCoro::Task<std::optional<FilePicker::PickedFile>> FilePicker::pickFile(QWidget* parent, Request request)
{
    // A copy, so that replacing the chooser during the await does not destroy the function that is
    // still running.
    const FileChooser chooser = fileChooserOverride();
    if (chooser)
        co_return co_await chooser(parent, std::move(request));
    const std::optional<QString> path = co_await choosePath(parent, filterOf(request), request.extensions);
    if (!path)
        co_return std::nullopt;
    PickedFile picked{QFileInfo(*path).fileName(), *path, std::nullopt};
    if (request.withData) {
        // A file exactly at the limit is still read: with maxBytes at 100, 100 bytes are loaded,
        // while 101 give only the size. The reading runs on a pool thread, so a large or slow file
        // does not freeze the window.
        if (const qint64 size = QFileInfo(picked.path).size(); request.maxBytes > 0 && size > request.maxBytes)
            picked.size = size;
        else
            picked.bytes = co_await QtConcurrent::run(readWhole, picked.path);
    }
    co_return picked;
}

QCoro::Task<std::optional<QString>> FilePicker::choosePath(QWidget* parent, QString filter, QStringList extensions)
{
    const Chooser chooser = pathChooserOverride();
    // Two co_awaits in one conditional expression are miscompiled by clang 14.
    std::optional<QString> path;
    if (chooser)
        path = co_await chooser(parent, extensions);
    else
        path = co_await chooseWithDialog(filter);
    // An empty path counts as a cancel, so callers never receive one.
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return path;
}

// No owner window: the screen that asked stays usable while the dialog is open.
QCoro::Task<std::optional<QString>> FilePicker::chooseWithDialog(QString filter)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QString(), documents, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();  // open() would make it modal
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Asked for before the result is judged, so a cancelled dialog is freed as well; having no
    // parent, it has no other owner to delete it.
    dialog->deleteLater();
    if (*result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
