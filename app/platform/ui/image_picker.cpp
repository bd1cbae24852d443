/*
 * Asks for a picture file, through the chooser that was set or else a file dialog, and answers
 * either its path or its content encoded again as JPEG. Both pick methods are coroutines that wait
 * for the choice and treat no path and an empty path alike, as nothing chosen. Only pickImage goes
 * on to encode, which can also answer nothing.
 */
#include "platform/ui/image_picker.h"

#include "platform/ui/dialog_finished.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

namespace {
ImagePicker::FileChooser& chooserOverride()
{
    static ImagePicker::FileChooser chooser;
    return chooser;
}
} // namespace

void ImagePicker::setFileChooser(FileChooser chooser)
{
    chooserOverride() = std::move(chooser);
}

QCoro::Task<std::optional<QByteArray>> ImagePicker::pickImage(QWidget* parent, Request request)
{
    // A copy, so that a setFileChooser call during the wait does not replace the function this
    // coroutine is using.
    const FileChooser chooser = chooserOverride();
    // Two co_awaits in one conditional expression are miscompiled by clang 14.
    std::optional<QString> path;
    if (chooser)
        path = co_await chooser(parent);
    else
        path = co_await chooseWithDialog(parent);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return encode(*path, request);
}

QCoro::Task<std::optional<QString>> ImagePicker::pickImagePath(QWidget* parent)
{
    const FileChooser chooser = chooserOverride();
    // Two co_awaits in one conditional expression are miscompiled by clang 14.
    std::optional<QString> path;
    if (chooser)
        path = co_await chooser(parent);
    else
        path = co_await chooseWithDialog(parent);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return path;
}

std::optional<QByteArray> ImagePicker::encode(const QString& path, Request request)
{
    QImageReader reader(path);
    // Has to be set before read(): the picture is turned as its metadata says, and the width below
    // is that of the turned picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Only ever shrinks, keeping the proportions: 4000 by 3000 with a maximum of 1000 becomes 1000
    // by 750.
    if (request.maxWidth && image.width() > *request.maxWidth)
        image = image.scaledToWidth(*request.maxWidth, Qt::SmoothTransformation);
    // JPEG has no alpha channel.
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", qBound(0, request.quality, 100));
    return bytes;
}

QCoro::Task<std::optional<QString>> ImagePicker::chooseWithDialog(QWidget* parent)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), pictures,
                                                  QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    // Without a result the dialog is not touched again; with one, the selection is read before the
    // dialog is scheduled for deletion.
    if (!result)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (*result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
