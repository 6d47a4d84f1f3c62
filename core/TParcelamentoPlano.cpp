#include "core/TParcelamentoPlano.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include <QVariantList>

int TParcelamentoPlano::DiasAdicionais = 0;

TParcelamentoPlano::TParcelamentoPlano(int plano, const kv::Decimal &valor)
    : Plano(plano), Valor(valor), DataBase(DataHoraServidor())
{
    Condicao = RetornaValor(QStringLiteral("select plpgcondicao from plpg where plpgcod =:0"), plano).toString();
    const QVariantList regras =
        RetornaValor(QStringLiteral("select conf_parcdiasemana, conf_parcferiado from conf where confempparcod = :0"),
                     CodigoEmpresa)
            .toList();
    DiaUtil = regras.value(0).toString() == QLatin1String("S");
    Feriados = regras.value(1).toString() == QLatin1String("S");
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
    AjustaVencimentos(parcelas, DiasAdicionais, DiaUtil, Feriados);
    for (size_t i = 0; i < parcelas.size(); ++i)
        Parcelas.push_back({int(i) + 1, QDateTime(parcelas[i].vencimento, DataBase.time()), parcelas[i].valor});
}
