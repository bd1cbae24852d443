/*
 * Parks a job on the store's worker thread until the gate opens, and the destructor sees that job
 * finished before the object goes.
 */
#include "support/store_hold.h"

#include "sqlite/sql_worker.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

StoreHold::StoreHold()
{
    const std::shared_ptr<Gate> gate = m_gate;
    m_job = std::make_unique<QCoro::Task<void>>(SqlWorker::instance().run([gate] {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
    }));
}

StoreHold::~StoreHold()
{
    // Opened first, since awaiting a job still blocked on the gate would never return.
    release();
    await(std::move(*m_job));
}

void StoreHold::release()
{
    {
        const std::lock_guard lock(m_gate->mutex);
        m_gate->open = true;
    }
    m_gate->opened.notify_all();
}

void StoreHold::drain(int rounds)
{
    // Through the store's own connection, so that each round queues where the screens' do.
    for (int round = 0; round < rounds; ++round)
        StoreSql::query(QStringLiteral("SELECT 1"));
}
