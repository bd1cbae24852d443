#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

// Gives each test a fresh working folder (so a fresh database), its own configuration and
// runtime folders and, on request, a fixed clock. Closes the store when it goes, once the store has no work
// left (a test that leaves work running fails).
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString root() const { return m_dir->path(); }
    QString path(const QString& relative) const;
    void fixClock(const QDateTime& local);

private:
    struct Variable {
        const char* name;
        std::optional<QByteArray> previous;
    };

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    // Set back as they were when the folder goes: what a later step writes there (the file
    // dialog's settings) would make the folder anew, left behind.
    QList<Variable> m_variables;
};

namespace detail {
template <typename T>
QCoro::Task<void> captureOutcome(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error)
{
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> captureOutcome(QCoro::Task<void> task, std::exception_ptr& error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace detail

// Runs a coroutine to its end on the event loop and rethrows its error (tests only;
// QCoro::waitFor alone never returns when the coroutine throws).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureOutcome(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor(detail::captureOutcome(std::move(task), value, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}
