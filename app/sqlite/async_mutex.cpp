/*
 * Passes the lock from holder to waiter in arrival order, each waiter suspended on its own promise
 * until unlock() finishes it.
 */
#include "sqlite/async_mutex.h"

#include <qcoro/qcorofuture.h>

AsyncMutex::Lease& AsyncMutex::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        // The lock held so far is let go before the other is taken over.
        release();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

void AsyncMutex::Lease::release()
{
    if (auto* mutex = std::exchange(m_mutex, nullptr))
        mutex->unlock();
}

QCoro::Task<AsyncMutex::Lease> AsyncMutex::lock()
{
    if (!m_locked) {
        m_locked = true;
        co_return Lease(this);
    }
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_waiters.push_back(waiter);
    co_await waiter->future();
    // The lock was handed over by unlock(): it is still marked as held.
    co_return Lease(this);
}

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // m_locked stays true here, so a newcomer cannot overtake the resumed waiter.
    auto next = m_waiters.front();
    m_waiters.pop_front();
    next->finish();
}
