#include "platform/core/file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
FileOpener::Opener& openerOverride()
{
    static FileOpener::Opener opener;
    return opener;
}
} // namespace

QCoro::Task<FileOpener::Result> FileOpener::open(QString path)
{
    const Opener opener = openerOverride();
    if (opener)
        co_return co_await opener(path);
    co_return co_await openWithSystem(path);
}

void FileOpener::setOpener(Opener opener)
{
    openerOverride() = std::move(opener);
}

QString FileOpener::failureMessage(const QString& path)
{
    return QStringLiteral("there are some errors when open ") + path;
}

QCoro::Task<FileOpener::Result> FileOpener::openWithSystem(QString path)
{
    // A local file address: the path never reaches a shell or a command line.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        co_return Result{true, QStringLiteral("done")};
    co_return Result{false, failureMessage(path)};
}
