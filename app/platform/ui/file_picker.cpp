#include "platform/ui/file_picker.h"

#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace {
FilePicker::Chooser& chooserOverride()
{
    static FilePicker::Chooser chooser;
    return chooser;
}
} // namespace

QCoro::Task<std::optional<QString>> FilePicker::pickFile(QWidget* parent, QStringList extensions)
{
    const Chooser chooser = chooserOverride();
    const std::optional<QString> path =
        chooser ? co_await chooser(parent, extensions) : co_await chooseWithDialog(parent, extensions);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return path;
}

void FilePicker::setChooser(Chooser chooser)
{
    chooserOverride() = std::move(chooser);
}

QString FilePicker::filterFor(const QStringList& extensions)
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("Fichiers (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> FilePicker::chooseWithDialog(QWidget* parent, QStringList extensions)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), QString(), filterFor(extensions));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
