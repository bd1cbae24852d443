#include "platform/core/file_opener.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcoroprocess.h>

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

// A freedesktop opener starts at once and fails later on its own when no application takes
// the file's type, so its start says nothing: the desktop is asked first. Without the
// desktop's query tool the opener alone decides.
QCoro::Task<bool> FileOpener::hasDefaultApplication(QString path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        co_return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess process;
    process.setProgram(query);
    process.setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    const bool finished = co_await qCoro(process).waitForFinished(std::chrono::seconds(5));
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        co_return true;
    }
    co_return !process.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    co_return true;
#endif
}

QCoro::Task<FileOpener::Result> FileOpener::openWithSystem(QString path)
{
    if (!co_await hasDefaultApplication(path))
        co_return Result{false, failureMessage(path)};
    // A local file address: the path never reaches a shell, and as an address it cannot be
    // taken for an option.
    const QUrl url = QUrl::fromLocalFile(path);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's own opener, the one whose answer was just asked.
    if (const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !opener.isEmpty()) {
        if (QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)}))
            co_return Result{true, QStringLiteral("done")};
        co_return Result{false, failureMessage(path)};
    }
#endif
    if (QDesktopServices::openUrl(url))
        co_return Result{true, QStringLiteral("done")};
    co_return Result{false, failureMessage(path)};
}
