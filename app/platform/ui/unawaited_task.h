#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

// Starts a task that nobody awaits. Its failure is not lost with it: the error's text goes to
// the debug output and, while the window is there, to a red bottom message.
class UnawaitedTask {
public:
    template <typename T>
    static void start(QCoro::Task<T>&& task)
    {
        // The watcher runs on by itself once its handle goes: nothing is left to await here.
        QCoro::Task<void> watcher = watch(std::move(task));
    }

    static void reportFailure(std::exception_ptr error);

private:
    template <typename T>
    static QCoro::Task<void> watch(QCoro::Task<T> task)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            reportFailure(std::current_exception());
        }
    }
};
