/*
 * Builds instalments from a payment plan. The constructor reads the plan's condition and calls
 * Calcular, which ends the condition with ';', counts its items, generates the split and shifts
 * due dates by the configured days and working-day rules.
 */
#include "core/TParcelamentoPlano.h"

#include "core/GanchosFaturamento.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

TParcelamentoPlano::TParcelamentoPlano(int plano, const kv::Decimal &valor)
    : Plano(plano), Valor(valor), DataBase(DataHoraServidor())
{
    Condicao = RetornaValor(QStringLiteral("select plpgcondicao from plpg where plpgcod =:0"), plano).toString();
    DiaUtil = ::ParcelaDiaSemana;
    Feriados = ::ParcelaFeriado;
    Calcular();
}

void TParcelamentoPlano::Calcular()
{
    Parcelas.clear();
    Condicao = Condicao.trimmed();
    if (!Condicao.isEmpty() && !Condicao.endsWith(u';'))
        Condicao += u';';
    Quantidade = ContaItens(Condicao);
    if (Quantidade <= 0)
        return;
    std::vector<Parcela> parcelas = GeraParcelas(Condicao, 1, Valor, DataBase.date());
    AjustaVencimentos(parcelas, kv::DiasAdicionaisVencimento, DiaUtil, Feriados);
    // Numbers start at 1, and each due date takes the base's time of day.
    for (size_t i = 0; i < parcelas.size(); ++i)
        Parcelas.push_back({int(i) + 1, QDateTime(parcelas[i].vencimento, DataBase.time()), parcelas[i].valor});
}
