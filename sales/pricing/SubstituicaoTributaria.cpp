/*
 * Asks the server function f_retornar_st for the ICMS-ST base, value and rate of a sale value and
 * quantity. When the answer is not a single row of three values, all three results stay default
 * Decimals.
 */
#include "sales/pricing/SubstituicaoTributaria.h"

#include "core/SqlHelpers.h"

namespace kv {

namespace {

Decimal decimal(const QVariant &v)
{
    Decimal d;
    // A value that does not convert gives a default Decimal instead of failing.
    return Decimal::fromVariant(v, &d) ? d : Decimal();
}

} // namespace

ValorST RetornaST(int empresa, int livro, int produto, const Decimal &valor, const Decimal &qtde)
{
    const QVariantList linha =
        RetornaValor(QStringLiteral(R"(select frrstbcst, frrstvlst, frrstaliqst
from f_retornar_st(:0, :1, :2, cast(:3 as numeric), cast(:4 as numeric)))"),
                     QVariantList{empresa, livro, produto, valor.toString(), qtde.toString()})
            .toList();
    ValorST st;
    // Any other shape of answer, including no row, leaves all three at their defaults.
    if (linha.size() == 3) {
        st.base = decimal(linha[0]);
        st.valor = decimal(linha[1]);
        st.aliquota = decimal(linha[2]);
    }
    return st;
}

} // namespace kv
