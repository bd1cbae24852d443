#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

// A list that a screen loads asynchronously. A newer load always replaces an older one: the
// older one's result, when it comes later, is dropped. A failed load reads as an empty result.
template <typename T>
class PendingList {
public:
    // Answers the result, or nothing when a newer load started meanwhile. Safe to await even
    // when the owner goes away during the load: the bookkeeping lives with the coroutine.
    QCoro::Task<std::optional<T>> load(QCoro::Task<T> task)
    {
        const std::shared_ptr<State> state = m_state;
        const quint64 ticket = ++state->latest;
        state->pending = true;
        T result{};
        try {
            result = co_await std::move(task);
        } catch (...) {
            result = T{};
        }
        if (ticket != state->latest)
            co_return std::nullopt;
        state->pending = false;
        co_return std::optional<T>(std::move(result));
    }

    bool isPending() const { return m_state->pending; }

private:
    struct State {
        quint64 latest = 0;
        bool pending = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
