#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A list that a screen loads asynchronously. A newer load always replaces an older one: the
// older one's result, when it comes later, is dropped. A failed load keeps its error, so that
// the screen can tell "nothing found" from "could not read".
template <typename T>
class PendingList {
public:
    struct Outcome {
        T value{};
        std::exception_ptr failure;  // set when the load failed; value is then empty
    };

    // Answers the outcome, or nothing when a newer load started meanwhile. Safe to await even
    // when the owner goes away during the load: the bookkeeping lives with the coroutine.
    QCoro::Task<std::optional<Outcome>> load(QCoro::Task<T> task)
    {
        const std::shared_ptr<State> state = m_state;
        const quint64 ticket = ++state->latest;
        state->pending = true;
        Outcome outcome;
        try {
            outcome.value = co_await std::move(task);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        if (ticket != state->latest)
            co_return std::nullopt;
        state->pending = false;
        co_return std::optional<Outcome>(std::move(outcome));
    }

    bool isPending() const { return m_state->pending; }

private:
    struct State {
        quint64 latest = 0;
        bool pending = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
