#pragma once
// Two workstations doing one thing at once: workstation B does its part in
// a transaction it has not committed, then this workstation does its own,
// which must wait for B; B commits as soon as this one waits.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"

#include <functional>
#include <thread>

namespace kv::test {

inline void DuasEstacoes(const TestDatabase &tdb, TDatabase &estaEstacao, const std::function<void()> &estacaoB,
                         const std::function<void()> &estacaoA)
{
    TDatabase b;
    b.SetConnectionString(tdb.conninfo());
    b.Open();
    b.StartTransaction();
    vuzov = &b;
    TControleTransacao::DefineDatabase(&b);
    estacaoB();
    vuzov = &estaEstacao;
    TControleTransacao::DefineDatabase(&estaEstacao);
    std::thread confirmaB([&] {
        waitForLockWaiter(tdb);
        b.Commit();
    });
    estacaoA();
    confirmaB.join();
}

} // namespace kv::test
