#include "config/app_mode.h"

#include "database/app_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kProduction = QStringLiteral("production");

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

AppMode& AppMode::instance()
{
    static AppMode mode;
    return mode;
}

QString AppMode::pathPrefix() const
{
    return m_mode == AppModeValue::production ? QStringLiteral("/dorvel") : QStringLiteral("/demo/dorvel");
}

QString AppMode::apiPathPrefix() const
{
    return m_mode == AppModeValue::production ? QStringLiteral("/api") : QStringLiteral("/demo/api");
}

QString AppMode::flagFilePath()
{
    return QDir(AppDatabase::databasesFolder()).filePath(QStringLiteral("dorvel.mode"));
}

QCoro::Task<QString> AppMode::_flagFile() const
{
    co_return flagFilePath();
}

QCoro::Task<void> AppMode::initialize()
{
    try {
        const QString path = co_await _flagFile();
        if (!QFile::exists(path))
            co_return;
        const std::optional<QString> text = readUtf8(path);
        if (text && text->trimmed() == kProduction)
            m_mode = AppModeValue::production;
    } catch (...) {
        // The mode file is a hint only: without it the installation runs in demonstration.
    }
}

QCoro::Task<void> AppMode::activerProduction()
{
    if (m_mode == AppModeValue::production)
        co_return;
    m_mode = AppModeValue::production;
    try {
        const QString path = co_await _flagFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(kProduction.toUtf8());
    } catch (...) {
        // Not persisted: this process stays in production, the next start reads demonstration.
    }
    notifyListeners();
}

int AppMode::addListener(Listener listener)
{
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void AppMode::removeListener(int id)
{
    m_listeners.erase(id);
}

void AppMode::notifyListeners()
{
    // A listener may remove itself while it is called.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener();
}

void AppMode::resetForTests()
{
    m_mode = AppModeValue::demo;
    m_listeners.clear();
}
