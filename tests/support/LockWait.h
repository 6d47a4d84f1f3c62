#pragma once
// For the tests of two workstations at once: one connection holds a lock
// and the test must let it go only once the other connection waits for it.

#include "tests/support/TestDatabase.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kv::test {

// Whether some connection to the database waits for a lock now.
inline bool lockWaiterPresent(const TestDatabase &db)
{
    return db.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                    "current_database() and wait_event_type = 'Lock'"))
           != QLatin1String("0");
}

// Returns once some connection to the database waits for a lock, or after
// 30 seconds (the other connection never blocked: the test's own checks
// then say what went wrong).
inline void waitForLockWaiter(const TestDatabase &db)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!lockWaiterPresent(db) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Whether another workstation could take these row locks now without
// waiting for anybody: the statements, each a "select ... for update
// nowait", run in one transaction of a connection of their own and rolled
// back. Any failure other than a lock not obtained is raised.
inline bool locksFreeNow(const TestDatabase &db, const QString &statements)
{
    try {
        db.exec(QStringLiteral("begin; ") + statements + QStringLiteral("; rollback"));
    } catch (const std::runtime_error &e) {
        if (!QString::fromUtf8(e.what()).contains(QLatin1String("could not obtain lock")))
            throw;
        return false;
    }
    return true;
}

} // namespace kv::test
