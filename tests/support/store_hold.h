#pragma once

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the store's worker thread: a job queued on it that blocks until release(), so that
// every statement queued after it waits, as it does behind a long synchronisation cycle. A
// screen's load or save can then be caught in the middle (tests only).
class StoreHold {
public:
    StoreHold();
    ~StoreHold();

    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;

    void release();

    // Lets the statements queued meanwhile run, and the coroutines waiting on them go on, for
    // the given number of awaits one after another: each round waits for a job queued behind
    // whatever the previous round's coroutines queued.
    static void drain(int rounds = 10);

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    std::unique_ptr<QCoro::Task<void>> m_job;
};
