#pragma once

#include "config/app_mode_value.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

// Demonstration or production: selects the path prefixes of the server requests. Persisted by
// the flag file "dorvel.mode" beside the database; switched once, never back.
class AppMode {
public:
    using Listener = std::function<void()>;

    static AppMode& instance();

    AppModeValue mode() const { return m_mode; }
    QString pathPrefix() const;
    QString apiPathPrefix() const;

    QCoro::Task<void> initialize();
    QCoro::Task<void> activerProduction();

    // Answers an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

    // Tests start every case from a new installation.
    void resetForTests();

    static QString flagFilePath();

private:
    AppMode() = default;
    QCoro::Task<QString> _flagFile() const;
    void notifyListeners();

    AppModeValue m_mode = AppModeValue::demo;
    std::map<int, Listener> m_listeners;
    int m_nextListenerId = 1;
};
