#pragma once

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>

// A first-come first-served lock for coroutines on the event loop. Holding it never blocks the
// thread: waiters are resumed in order as each holder lets go.
class AsyncMutex {
public:
    class Lease {
    public:
        Lease() = default;
        explicit Lease(AsyncMutex* mutex) : m_mutex(mutex) {}
        Lease(Lease&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { release(); }
        void release();

    private:
        AsyncMutex* m_mutex = nullptr;
    };

    QCoro::Task<Lease> lock();
    bool isLocked() const { return m_locked; }

private:
    void unlock();

    bool m_locked = false;
    std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};
