#pragma once
// What the cheque rules and screens share: one transaction through the
// transaction controller (a caller already in one keeps it), and the
// screens' document list (cached, rows never inserted by hand).

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

template <typename Passo>
void EmTransacaoCheque(const void *dono, Passo passo)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        passo();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

inline void PreparaListaCheques(TQuery &query, TDataSource &fonte)
{
    query.SetName(QStringLiteral("QueryDoc"));
    query.SetDatabase(vuzov);
    query.SetCachedUpdates(true);
    query.BeforeInsert = [](TDataSet *) { Abort(); };
    fonte.SetDataSet(&query);
}

} // namespace kv
