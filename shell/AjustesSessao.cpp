/*
 * Loads per-company settings from the conf row of CodigoEmpresa into process-wide globals. The two
 * readers are independent, overwrite their globals on every call and must run after CodigoEmpresa
 * is set.
 */
#include "shell/AjustesSessao.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include <QVariantList>

int NivelMaximoCentroCusto = 0;
bool FaturarEnderecoCadastro = false;
bool EfetivarAutomatico = false;
bool FaturarDataSaida = false;

namespace kv {

void LeNivelMaximoCentroCusto()
{
    NivelMaximoCentroCusto =
        RetornaValor(QStringLiteral("select conf_nivel_maximo_cc from conf where confempparcod =:0"), CodigoEmpresa)
            .toInt();
}

void LeAjustesSessao()
{
    const QVariantList v =
        RetornaValor(QStringLiteral("select conf_faturar_end_cad,conf_parcdiasemana,conf_parcferiado,confefetivarauto,"
                                    "conffatdsaid from conf where confempparcod=:0"),
                     CodigoEmpresa)
            .toList();
    // Only an exact upper-case "S" counts as true. A lower-case "s", an empty or null column, or a
    // missing row (value past the end) all read as false.
    auto sim = [&v](int i) { return v.value(i).toString() == QLatin1String("S"); };
    FaturarEnderecoCadastro = sim(0);
    ParcelaDiaSemana = sim(1);
    ParcelaFeriado = sim(2);
    EfetivarAutomatico = sim(3);
    FaturarDataSaida = sim(4);
}

} // namespace kv
