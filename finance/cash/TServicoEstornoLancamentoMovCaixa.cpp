/*
 * Runs EstornaComTransferencia with the given reason inside a transaction owned by this service;
 * it commits on return, and on any exception it rolls back and rethrows.
 */
#include "finance/cash/TServicoEstornoLancamentoMovCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/cash/EstornoCaixa.h"

#include <QVariantList>

void TServicoEstornoLancamentoMovCaixa::Estornar(int empresa, int movimento, const QString &observacao, int motivo)
{
    TControleTransacao::IniciarTransacao(this);
    try {
        kv::ModoEstornoCaixa modo;
        modo.motivo = motivo;
        kv::EstornaComTransferencia(empresa, movimento, observacao, modo);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
