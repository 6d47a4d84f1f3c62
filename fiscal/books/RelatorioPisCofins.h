#pragma once
// The PIS/COFINS selection of invoices: the filters, the invoice, item and
// total statements with every typed value bound as a parameter, and the five
// totals of a selection. The form only reads its controls into the filter.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <array>

namespace kv::fiscal {

struct FiltroPisCofins {
    enum Comparacao { MaiorOuIgual = 0, Inferior = 1, Entre = 2 };
    enum TipoData { Lancamento = 0, Emissao = 1, Saida = 2 };
    enum Ordem { OrdemLancamento = 0, OrdemEmissao, OrdemSaida, OrdemParceiro, OrdemCarregamento };

    int empresa = 0;
    QChar natureza = u'E';
    QString especie = QStringLiteral("NF");
    QString numero, serie, parceiro, carregamento, operacao;
    bool excluidas = false;
    bool qualquerData = false;
    int tipoData = Lancamento;
    QDate inicio, fim;
    int comparacao = MaiorOuIgual;
    QString valor1, valor2;
    int ordem = OrdemLancamento;
    bool crescente = true;
};

// A statement and its positional parameters (":0", ":1" ... in order).
struct ComandoPisCofins {
    QString sql;
    QVariantList parametros;
};

// [0] invoices, [1] products, [2] exempt, [3] taxed, [4] apuration.
using TotaisPisCofins = std::array<kv::Decimal, 5>;

// The invoice rows of the grid, grouped and ordered as the filter says.
ComandoPisCofins ComandoNotasPisCofins(const FiltroPisCofins &f);
// The five totals over the same invoices (the apuration net of each item's
// credit reduction).
ComandoPisCofins ComandoTotaisPisCofins(const FiltroPisCofins &f);
TotaisPisCofins TotaisPisCofinsDe(const FiltroPisCofins &f);
// The items of one invoice: parameters number, series, partner, company.
QString ComandoItensPisCofins();

} // namespace kv::fiscal
