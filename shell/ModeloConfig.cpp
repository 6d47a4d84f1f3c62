/*
 * Reads single settings of the current company's conf row: each accessor asks ValorConfiguracao
 * for one column and converts the result to its own type, with a new query on every call.
 */
#include "shell/ModeloConfig.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"

QVariant ModeloConfig::ValorConfiguracao(const QString &coluna)
{
    if (coluna.isEmpty())
        return QVariant();
    // The column name becomes part of the select text, while the company code is bound as
    // parameter :0.
    return RetornaValor(QStringLiteral("select ") + coluna + QStringLiteral(" from conf where confempparcod =:0"),
                        CodigoEmpresa);
}

int ModeloConfig::DiasBloqueioMotorista()
{
    // A NULL or non-numeric value gives 0 days.
    return ValorConfiguracao(QStringLiteral("confbloqmotefetpend")).toInt();
}

QString ModeloConfig::StatusPedidoCarregamento()
{
    return ValorConfiguracao(QStringLiteral("confcarregpvsta")).toString();
}

kv::Decimal ModeloConfig::DiferencaCustoEntrada()
{
    kv::Decimal valor;
    kv::Decimal::fromVariant(ValorConfiguracao(QStringLiteral("confdifcustoentrada")), &valor);
    return valor;
}

bool ModeloConfig::UsaAtualizacaoEntrada()
{
    // Only an exact "S" turns the option on; "s", "N" or a NULL all give false.
    return ValorConfiguracao(QStringLiteral("confusaratualizentrada")).toString() == QLatin1String("S");
}

bool ModeloConfig::UsaAtualizacaoPrecoFuturo()
{
    return ValorConfiguracao(QStringLiteral("confusaratualizprecofuturo")).toString() == QLatin1String("S");
}
