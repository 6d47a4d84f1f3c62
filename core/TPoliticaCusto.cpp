/*
 * Computes a product line's purchase cost by copying its values into a TFPECusto, whose line
 * methods supply five of the charges, then adding the remaining charges and subtracting the
 * discount. The accounting cost hands that purchase cost to a TPoliticaCustoContabil, whose
 * credits come from the Set methods. CalculaCustoItemEntrada fills a TPoliticaCusto from the item
 * row on screen or from the stored invoice item, then returns the cost kind asked for.
 */
#include "core/TPoliticaCusto.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TDataSet.h"

#include <QStringList>

#include <functional>
#include <iterator>

TPoliticaCusto::TPoliticaCusto(int proCod, int forCod)
    : Contabil(std::make_unique<TPoliticaCustoContabil>()),
      FPECusto(std::make_unique<TFPECusto>(proCod, forCod)),
      ProCod(proCod)
{
}

TPoliticaCusto::~TPoliticaCusto() = default;

kv::Decimal TPoliticaCusto::QuantidadeTotal()
{
    // Qtde 0 and Mult 12 become 1 and 12, giving 12, and the fields stay changed for later calls.
    if (Qtde.sign() <= 0)
        Qtde = 1;
    if (Mult.sign() <= 0)
        Mult = 1;
    return Qtde * Mult;
}

kv::Decimal TPoliticaCusto::VlFreteCusto()
{
    // Each charge is asked of TFPECusto with the corrected line quantity.
    return FPECusto->FreteLinha(QuantidadeTotal());
}

kv::Decimal TPoliticaCusto::VlIPICusto()
{
    return FPECusto->IPILinha(QuantidadeTotal());
}

kv::Decimal TPoliticaCusto::VlSTCusto()
{
    return FPECusto->STLinha(QuantidadeTotal());
}

kv::Decimal TPoliticaCusto::VlOutrasDespCusto()
{
    return FPECusto->OutrasDespesasLinha(QuantidadeTotal());
}

kv::Decimal TPoliticaCusto::VlOutrasDespFornCusto()
{
    return FPECusto->OutrasDespesasFornecedorLinha(QuantidadeTotal());
}

kv::Decimal TPoliticaCusto::CustoCompra()
{
    TFPECusto &f = *FPECusto;
    // Copying comes first so TFPECusto holds this line's values when the charge methods below run.
    // A quantity or multiplier that is not positive is not copied, which leaves TFPECusto's own.
    f.VlCompra = VlCompra;
    if (Qtde.sign() > 0)
        f.Qtde = Qtde;
    if (Mult.sign() > 0)
        f.Mult = Mult;
    f.VlFrete = VlFrete;
    f.VlIPI = VlIPI;
    f.VlST = VlST;
    f.VlOutrasDesp = VlOutrasDesp;
    f.VlDespNRat = VlDespNRat;
    f.VlSeguro = VlSeguro;
    f.VlOutrasDespForn = VlOutrasDespForn;
    const kv::Decimal soma = VlFreteCusto() + VlCompra + VlIPICusto() + VlSTCusto() + VlOutrasDespCusto() +
                             VlOutrasDespFornCusto() + VlFreteConhecFrete + VlSiscomex + VlMarMerc + VlII + VlImpPis +
                             VlImpCofins + VlImpICMS + VlExtra - VlDesc;
    // Half-even to four places: 10.12345 gives 10.1234 and 10.12355 gives 10.1236.
    return soma.round(4, kv::Rounding::HalfEven);
}

kv::Decimal TPoliticaCusto::CustoContabil()
{
    // The purchase cost is recomputed on every call and stored in Contabil before the credits are
    // taken off.
    Contabil->CustoCompra = CustoCompra();
    return Contabil->CustoContabil(QuantidadeTotal());
}

namespace {

kv::Decimal decimal(const QVariant &v)
{
    kv::Decimal d;
    // A value that does not convert, including a null from a missing column, gives a default
    // Decimal.
    return kv::Decimal::fromVariant(v, &d) ? d : kv::Decimal();
}

// The item's values by column name, from a dataset row or the stored item.
struct ValoresItem {
    std::function<QVariant(const char *)> valor;
    kv::Decimal num(const char *c) const { return decimal(valor(c)); }
    // Only an exact "S" counts as true.
    bool sim(const char *c) const { return valor(c).toString() == QLatin1String("S"); }
};

} // namespace

QVariant CalculaCustoItemEntrada(TDataSource *nota, TDataSource *item, int nfCod, int proCod, QChar tipo, int)
{
    // The screen path needs the invoice dataset open and an item dataset. Otherwise the item is
    // read from the database by invoice, product and the session's company.
    const bool daTela = nota && nota->DataSet() && nota->DataSet()->Active() && item && item->DataSet();
    int fornecedor = 0;
    ValoresItem v;
    QVariantList armazenado;
    static const char *const colunas[] = {
        "nfiuvemult", "nfiqtde", "nfivl", "nfialiqicms", "nfivlipi", "nfivldesc", "nfivloutrasdesp",
        "nfivldespnrat", "nfivlfrete", "nfivlseguro", "nfvlpro", "nfivlicmsst", "nfivlicms", "nfvlpro",
        "nfivlfreteconhecfrete", "nfiaprovcredicms", "nfivlpis", "nfivlcofins", "nfibcicms",
        "nfivloutrasdespforn", "nfiaprovcredpiscofins", "nfiaprovcredipi"};
    if (daTela) {
        fornecedor = nota->DataSet()->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
        TDataSet *itens = item->DataSet();
        // Values come from the item dataset's current row, so that row must already be the wanted
        // item.
        v.valor = [itens](const char *c) { return itens->FieldByName(QString::fromLatin1(c))->Value(); };
    } else {
        fornecedor = RetornaValor(QStringLiteral("select nfparcod from nf where nfcod =:0"), nfCod).toInt();
        QStringList lista;
        for (const char *c : colunas)
            lista << QString::fromLatin1(c);
        // One row is fetched with its columns in the order of colunas, so a value is found by its
        // name's position in that array.
        armazenado = RetornaValor(
            QStringLiteral("Select ") + lista.join(QStringLiteral(", ")) +
                QStringLiteral(" From nfi join nf on nfinfcod = nfcod and nfcod = :0 and nfiprocod = :1 and "
                               "nfempparcod =:2"),
            QVariantList{nfCod, proCod, CodigoEmpresa}).toList();
        // A name not in colunas, or a row shorter than the list, yields an invalid variant, which
        // decimal turns into a default Decimal.
        v.valor = [&armazenado](const char *c) {
            for (int i = 0; i < int(std::size(colunas)); ++i)
                if (qstrcmp(colunas[i], c) == 0)
                    return i < armazenado.size() ? armazenado[i] : QVariant();
            return QVariant();
        };
    }

    TPoliticaCusto p(proCod, fornecedor);
    p.VlCompra = v.num("nfivl");
    p.VlFrete = v.num("nfivlfrete");
    p.VlSeguro = v.num("nfivlseguro");
    p.VlDesc = v.num("nfivldesc");
    p.Mult = v.num("nfiuvemult");
    p.Qtde = v.num("nfiqtde");
    p.VlIPI = v.num("nfivlipi");
    p.VlOutrasDesp = v.num("nfivloutrasdesp");
    p.VlDespNRat = v.num("nfivldespnrat");
    p.VlST = v.num("nfivlicmsst");
    p.VlFreteConhecFrete = v.num("nfivlfreteconhecfrete");
    p.VlOutrasDespForn = v.num("nfivloutrasdespforn");
    p.SetVlCredICMS(v.num("nfivlicms"));
    // PIS and COFINS are credited as one sum.
    p.SetVlCredPisCofins(v.num("nfivlpis") + v.num("nfivlcofins"));
    // The item's IPI value serves both as the IPI charge and as the IPI credit.
    p.SetVlCredIPI(v.num("nfivlipi"));
    p.SetAproveitaCredICMS(v.sim("nfiaprovcredicms"));
    p.SetAproveitaCredPisCofins(v.sim("nfiaprovcredpiscofins"));
    p.SetAproveitaCredIPI(v.sim("nfiaprovcredipi"));
    // Only the item on the screen carries the effective ICMS; the stored
    // path leaves it at 0, as its statement does not read it.
    if (daTela)
        p.SetVlICMSEfetivo(v.num("nfivlicmsefet"));

    switch (tipo.toLatin1()) {
    case 'C':
        return p.CustoCompra().toVariant();
    case 'R':
        return p.CustoContabil().toVariant();
    case 'T': {
        // The purchase cost is computed here and again inside CustoContabil, from the same values.
        const kv::Decimal compra = p.CustoCompra();
        return QVariantList{compra.toVariant(), p.CustoContabil().toVariant()};
    }
    default:
        return QVariant();
    }
}
