#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// Waits for a signal, or for the watched object (the sender unless told) to go away. A bare signal wait
// never resumes once its sender is deleted, which leaves the waiting coroutine, and every
// coroutine awaiting it, suspended for good; this one resumes with no value instead, so that
// each runs to its end and checks its own guard. With no value the watched object must not be
// touched: it is being destroyed, and a QPointer to it is not cleared yet.
template <typename Sender, typename... Args>
class SignalOrDestroyed {
public:
    using Values = std::tuple<std::decay_t<Args>...>;

    SignalOrDestroyed(Sender* sender, void (Sender::*signal)(Args...), const QObject* watched = nullptr)
        : m_sender(sender), m_signal(signal), m_watched(watched ? watched : sender)
    {
    }
    SignalOrDestroyed(const SignalOrDestroyed&) = delete;
    SignalOrDestroyed& operator=(const SignalOrDestroyed&) = delete;
    ~SignalOrDestroyed() { disconnectAll(); }

    bool await_ready() const noexcept { return m_sender == nullptr; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        m_fired = QObject::connect(m_sender, m_signal, m_sender, [this](Args... values) {
            m_values.emplace(std::move(values)...);
            resume();
        });
        m_watchedGone = QObject::connect(m_watched, &QObject::destroyed, [this] { resume(); });
    }

    std::optional<Values> await_resume() { return std::move(m_values); }

private:
    void disconnectAll()
    {
        QObject::disconnect(m_fired);
        QObject::disconnect(m_watchedGone);
    }

    // The awaiter lives in the waiting frame, which may end inside resume(): nothing of it is
    // touched after.
    void resume()
    {
        disconnectAll();
        if (std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

    Sender* m_sender;
    void (Sender::*m_signal)(Args...);
    const QObject* m_watched;
    std::coroutine_handle<> m_waiting;
    std::optional<Values> m_values;
    QMetaObject::Connection m_fired;
    QMetaObject::Connection m_watchedGone;
};
