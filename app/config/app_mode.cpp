#include "config/app_mode.h"

#include "config/databases_folder.h"
#include "platform/core/small_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kProduction = QStringLiteral("production");

// "production" with a few blanks around it; a longer flag is no production flag.
constexpr qsizetype kFlagLimit = 64;

// The flag's text, or nothing when the flag is missing or is no short UTF-8 file.
std::optional<QString> readFlag(const QString& path)
{
    SmallFile file(path);
    if (file.state() == SmallFile::State::missing)
        return std::nullopt;
    const std::optional<QByteArray> bytes = file.read(kFlagLimit);
    if (!bytes || bytes->size() > kFlagLimit) {
        qDebug().noquote() << "Indicateur de mode illisible, mode démonstration :" << QDir::toNativeSeparators(path);
        return std::nullopt;
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(*bytes);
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
    return QDir(DatabasesFolder::path()).filePath(QStringLiteral("dorvel.mode"));
}

QCoro::Task<QString> AppMode::_flagFile() const
{
    co_return flagFilePath();
}

QCoro::Task<void> AppMode::initialize()
{
    try {
        const QString path = co_await _flagFile();
        const std::optional<QString> text = readFlag(path);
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
