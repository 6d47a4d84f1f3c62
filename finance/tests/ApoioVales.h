#pragma once
// A voucher as the voucher tests type it, over the receivables tests'
// database: group 'FUN', account 2, cost centre 3, collection type 5 (kind
// 'VL', which the test adds), due 01/04/2026, out of register 2, reconciled
// on 22/03/2026.

#include "finance/receivables/LancamentoVale.h"

namespace kv::test {

inline DadosVale ValeDeTeste(int parceiro, const Decimal &valor)
{
    DadosVale v;
    v.Empresa = 10;
    v.Grupo = QStringLiteral("FUN");
    v.Parceiro = parceiro;
    v.Conta = 2;
    v.CentroCusto = 3;
    v.Valor = valor;
    v.Cobranca = 5;
    v.Vencimento = QDate(2026, 4, 1);
    v.Caixa = 2;
    v.Conciliacao = QDate(2026, 3, 22);
    return v;
}

} // namespace kv::test
