#pragma once
// Single settings of the current company's configuration row, read from the
// database at every call (nothing is cached, so a change counts at once).

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>

class ModeloConfig
{
public:
    ModeloConfig() = delete;

    // The column of the current company's conf row as RetornaValor gives it
    // (a NULL becomes its type's default). An empty name gives an invalid
    // QVariant without a query.
    static QVariant ValorConfiguracao(const QString &coluna);

    static int DiasBloqueioMotorista();
    static QString StatusPedidoCarregamento();
    static kv::Decimal DiferencaCustoEntrada();
    static bool UsaAtualizacaoEntrada();
    static bool UsaAtualizacaoPrecoFuturo();
};
