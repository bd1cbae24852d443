#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// The one background thread on which every SQLite statement runs, started on first use (once
// the application exists: the thread's event loop needs it) and kept for the life of the process. Jobs run one after another, in the order submitted.
class SqlWorker {
public:
    static SqlWorker& instance();
    ~SqlWorker();

    // Counts a piece of store work from its call until its caller has resumed, waits for the
    // connection included, so that whoever must close the store can tell when nothing is left.
    class Work {
    public:
        Work() { ++instance().m_work; }
        ~Work() { --instance().m_work; }
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
    };
    bool hasWork() const { return m_work.load() > 0; }

    // Runs job() on the worker; the coroutine resumes on the event loop with its result or
    // rethrows its error.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        const Work work;
        auto outcome = std::make_shared<Outcome<R>>();
        auto done = std::make_shared<QPromise<void>>();
        QFuture<void> finished = done->future();
        done->start();
        QMetaObject::invokeMethod(
            m_context,
            [outcome, done, job = std::move(job)]() mutable {
                try {
                    if constexpr (std::is_void_v<R>)
                        job();
                    else
                        outcome->value.emplace(job());
                } catch (...) {
                    outcome->error = std::current_exception();
                }
                done->finish();
            },
            Qt::QueuedConnection);
        co_await finished;
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<R>)
            co_return std::move(*outcome->value);
    }

private:
    template <typename R>
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr error;
    };
    template <typename R>
        requires std::is_void_v<R>
    struct Outcome<R> {
        std::exception_ptr error;
    };

    SqlWorker();
    QThread m_thread;
    QObject* m_context;
    std::atomic<int> m_work{0};
};
