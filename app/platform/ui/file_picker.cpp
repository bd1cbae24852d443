#include "platform/ui/file_picker.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace {

FilePicker::Chooser& chooserOverride()
{
    static FilePicker::Chooser chooser;
    return chooser;
}

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

void FilePicker::setChooser(Chooser chooser)
{
    chooserOverride() = std::move(chooser);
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

QCoro::Task<std::optional<FilePicker::PickedFile>> FilePicker::pickFile(QWidget* parent, Request request)
{
    const Chooser chooser = chooserOverride();
    if (chooser)
        co_return co_await chooser(parent, std::move(request));
    co_return co_await chooseWithDialog(parent, std::move(request));
}

QCoro::Task<std::optional<FilePicker::PickedFile>> FilePicker::chooseWithDialog(QWidget* parent, Request request)
{
    Q_UNUSED(parent);  // no owner window: the screen stays usable while the dialog is open
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QString(), documents, filterOf(request));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();  // open() would make it modal
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    PickedFile picked{QFileInfo(files.first()).fileName(), files.first(), std::nullopt};
    if (request.withData)
        picked.bytes = co_await QtConcurrent::run(readWhole, picked.path);
    co_return picked;
}
