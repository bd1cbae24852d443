#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// The one background thread on which every SQLite statement runs, started on first use and
// kept for the life of the process. Jobs run one after another, in the order submitted.
class SqlWorker {
public:
    static SqlWorker& instance();
    ~SqlWorker();

    // Runs job() on the worker; the coroutine resumes on the event loop with its result or
    // rethrows its error.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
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
};
