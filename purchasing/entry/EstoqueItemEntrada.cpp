/*
 * Builds and runs the stock posting of the current line of a goods entry. PreparaEstoqueItem reads
 * the header, the line and the operation. It writes the line's pending quantity, its five unit
 * cost columns and its suggested value, and returns the arguments of f_insert_estmv, those of
 * f_insert_estpendmv when it applies, and an update of the product's `est` row. PostaEstoqueItem
 * runs these in that order. UltimaEntradaDaLinha derives the last-entry columns and unit costs
 * through TFPECusto, and TextoAtribuicoes turns them into bound assignments, each value's
 * placeholder taken in the order the clauses are appended.
 */
#include "purchasing/entry/EstoqueItemEntrada.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFPECusto.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "purchasing/entry/CamposEntrada.h"
#include "registers/RotinasCadastros.h"

namespace estoqueitementrada {

using kv::Decimal;

// Historic text and origin that the stock movement functions record for an entry.
const char *const kHistorico = "LANCAMENTO ENTRADA DE MERCADORIA";
const char *const kOrigem = "ENTRADA MERCADORIA";

using kv::DecimalCampo;
using kv::InteiroCampo;
using kv::TextoCampo;

QVariant custo(const Decimal &valor)
{
    // Rounds to four decimals, halves to even, before the value becomes a parameter; 2.00005 gives
    // 2.0000.
    return kv::ArredondaCusto(valor).toVariant();
}

// A line's value per unit, rounded once from the exact quotient.
QVariant porUnidade(const Decimal &valor, const Decimal &unidades)
{
    // For example, a value of 10 over 3 units gives 3.3333.
    return valor.divide(unidades, 4, kv::Rounding::HalfEven).toVariant();
}

// The stock movement's first parameters, as both functions take them.
QVariantList movimento(const TDataSet &nota, const TDataSet &itens, const DadosOperacao &op)
{
    // The eight leading arguments shared by f_insert_estmv and f_insert_estpendmv: company,
    // product, packaging code, description, unit, multiplier, nature and status, trimmed. Each
    // caller appends its own tail.
    return {InteiroCampo(nota, "nfempparcod"),
            InteiroCampo(itens, "nfiprocod"),
            InteiroCampo(itens, "nfiuvecod"),
            TextoCampo(itens, "nfiuvedes"),
            TextoCampo(itens, "nfiuveun"),
            DecimalCampo(itens, "nfiuvemult").toVariant(),
            op.natureza.trimmed(),
            op.status.trimmed()};
}

} // namespace estoqueitementrada

namespace kv {

QString TextoAtribuicoes(const AtribuicoesEst &atribuicoes, QVariantList &valores)
{
    QString texto;
    // Each pair adds ", column = :n", with ParametroSQL appending the value to valores; an empty
    // list gives empty text and binds nothing.
    for (const auto &[coluna, valor] : atribuicoes)
        texto += QStringLiteral(", ") + coluna + QStringLiteral(" = ") + ParametroSQL(valores, valor);
    return texto;
}

Decimal ArredondaCusto(const Decimal &valor)
{
    return valor.round(4, Rounding::HalfEven);
}

UltimaEntrada UltimaEntradaDaLinha(const TDataSet &linha, int numero, const QString &serie, int parceiro,
                                   const QDate &data)
{
    using namespace estoqueitementrada;
    const Decimal quantidade = DecimalCampo(linha, "nfiqtde");
    // Units are quantity times the packaging multiplier: 5 boxes of 12 give 60 units, the divisor
    // of most per-unit columns below.
    const Decimal unidades = quantidade * DecimalCampo(linha, "nfiuvemult");
    // TFPECusto gets the line's totals, quantity and multiplier, and yields the unit freight, IPI,
    // ST and expenses. Each is rounded to four decimals and serves both `est` and the line's own
    // cost columns.
    TFPECusto fpe(InteiroCampo(linha, "nfiprocod"), parceiro);
    fpe.VlCompra = DecimalCampo(linha, "nfivl");
    fpe.Qtde = quantidade;
    fpe.Mult = DecimalCampo(linha, "nfiuvemult");
    fpe.VlFrete = DecimalCampo(linha, "nfivlfrete");
    fpe.VlIPI = DecimalCampo(linha, "nfivlipi");
    fpe.VlST = DecimalCampo(linha, "nfivlicmsst");
    fpe.VlOutrasDesp = DecimalCampo(linha, "nfivloutrasdesp");
    fpe.VlDespNRat = DecimalCampo(linha, "nfivldespnrat");
    fpe.VlSeguro = DecimalCampo(linha, "nfivlseguro");
    fpe.VlOutrasDespForn = DecimalCampo(linha, "nfivloutrasdespforn");
    UltimaEntrada u;
    u.Frete = ArredondaCusto(fpe.FreteUnitario());
    u.IPI = ArredondaCusto(fpe.IPIUnitario());
    u.ST = ArredondaCusto(fpe.STUnitario());
    u.OutrasDespesas = ArredondaCusto(fpe.OutrasDespesasUnitario());
    u.OutrasDespesasFornecedor = ArredondaCusto(fpe.OutrasDespesasFornecedorUnitario());
    // estqtdeultentr holds the units rounded, and the value columns are per unit, except the
    // effective ICMS credit, which is divided by the packaging quantity.
    u.Atribuicoes = {
        {QStringLiteral("estdtultentr"), data},
        {QStringLiteral("estnfultentr"), numero},
        {QStringLiteral("estserieultentr"), serie},
        {QStringLiteral("estforparcodultentr"), parceiro},
        {QStringLiteral("estqtdeultentr"), custo(unidades)},
        {QStringLiteral("estvlnfultentr"), porUnidade(DecimalCampo(linha, "nfivl"), unidades)},
        {QStringLiteral("estvldescultentr"), porUnidade(DecimalCampo(linha, "nfivldesc"), unidades)},
        {QStringLiteral("estvlfreteultentr"), u.Frete.toVariant()},
        {QStringLiteral("estvlipiultentr"), u.IPI.toVariant()},
        {QStringLiteral("estvlstultentr"), u.ST.toVariant()},
        {QStringLiteral("estvloutrosultentr"), u.OutrasDespesas.toVariant()},
        {QStringLiteral("estvloutrosdespfornultentr"), u.OutrasDespesasFornecedor.toVariant()},
        {QStringLiteral("estperccredicmsultentr"), custo(DecimalCampo(linha, "nfialiqicms"))},
        {QStringLiteral("estvlcredicmsultentr"), porUnidade(DecimalCampo(linha, "nfivlicms"), unidades)},
        {QStringLiteral("estperccredicmsefetultentr"), custo(DecimalCampo(linha, "nfialiqicmsefet"))},
        // The effective ICMS credit per packaging, as the tax screens keep it.
        {QStringLiteral("estvlcredicmsefetultentr"), porUnidade(DecimalCampo(linha, "nfivlicmsefet"), quantidade)},
        {QStringLiteral("estperccredpiscofinsultentr"),
         custo(DecimalCampo(linha, "nfialiqpis") + DecimalCampo(linha, "nfialiqcofins"))},
        {QStringLiteral("estvlcredpiscofinsultentr"),
         porUnidade(DecimalCampo(linha, "nfivlpis") + DecimalCampo(linha, "nfivlcofins"), unidades)},
    };
    return u;
}

PostagemEstoqueItem PreparaEstoqueItem(const ContextoGravacaoEntrada &c)
{
    using namespace estoqueitementrada;
    PostagemEstoqueItem p;
    const DadosOperacao &op = c.Operacao;
    // When the operation posts no stock, p comes back empty, and its empty Estoque makes
    // PostaEstoqueItem do nothing. The line's fields and suggested value are then left untouched.
    if (!OperacaoPostaEstoque(op))
        return p;
    const TDataSet &nota = *c.Nota->DataSet();
    TDataSet &itens = *c.Itens->DataSet();
    const int produto = InteiroCampo(itens, "nfiprocod");
    const Decimal quantidade = DecimalCampo(itens, "nfiqtde");
    const Decimal unidades = quantidade * DecimalCampo(itens, "nfiuvemult");

    p.Movimento = movimento(nota, itens, op);
    // Tail after the eight shared arguments: the quantity in packagings (not units), routine,
    // historic, invoice number, user, partner, operation and origin, and the entry key, 17 values
    // in all for :0 to :16.
    p.Movimento << quantidade.toVariant() << c.Rotina << QString::fromLatin1(kHistorico) << InteiroCampo(nota, "nfnum")
                << CodigoUsuario << InteiroCampo(nota, "nfparcod") << InteiroCampo(nota, "nfopnfcod")
                << QString::fromLatin1(kOrigem) << InteiroCampo(nota, "nfcod");

    // Read again at posting: the operation may have been changed since the
    // screen loaded it.
    if (RetornaValor(QStringLiteral("select opnfestpend from opnf where opnfcod = :0"), op.codigo).toString().trimmed()
        == QLatin1String("S"))
        itens.FieldByName(QStringLiteral("nfiqtdedevolpend"))->SetAsDecimal(quantidade);
    // Holds the whole quantity when opnfestpend is 'S', otherwise whatever the line already
    // carried; only a positive figure produces the pending movement.
    const Decimal pendente = DecimalCampo(itens, "nfiqtdedevolpend");
    if (pendente.sign() > 0) {
        p.Pendente = movimento(nota, itens, op);
        // 13 values in all, for :0 to :12 of f_insert_estpendmv.
        p.Pendente << pendente.toVariant() << c.Rotina << QString::fromLatin1(kHistorico)
                   << InteiroCampo(nota, "nfnum") << CodigoUsuario;
    }

    QString &sql = p.Estoque;
    QVariantList &valores = p.ValoresEstoque;
    // A no-op assignment, so that every clause added after it can begin with a comma.
    sql = QStringLiteral("Update est set estappcod = estappcod ");
    const QString status = op.status.trimmed();
    // Quantities on order and blocked move only for status G or GC. With cped, estqtdecompra falls
    // by the units, and estqtdebloq rises unless the type is AJ or PA; for example, 60 units take
    // 60 off order and add 60 to blocked.
    if (status == QLatin1String("G") || status == QLatin1String("GC")) {
        // A product never ordered has no quantity on order yet: it counts as 0.
        if (op.cped)
            sql += QStringLiteral(",estqtdecompra = coalesce(estqtdecompra, 0) - cast(")
                   + ParametroSQL(valores, unidades.toVariant()) + QStringLiteral(" as numeric) ");
        const QString tipo = op.tipoOperacao.trimmed();
        if (tipo != QLatin1String("AJ") && tipo != QLatin1String("PA"))
            sql += QStringLiteral(", estqtdebloq = coalesce(estqtdebloq, 0) + cast(")
                   + ParametroSQL(valores, unidades.toVariant()) + QStringLiteral(" as numeric)");
    }
    // With cv, the last-entry assignments join the update, and the same five rounded unit costs
    // are written into the line, so the line and `est` carry equal figures.
    if (op.cv) {
        const UltimaEntrada ultima =
            UltimaEntradaDaLinha(itens, InteiroCampo(nota, "nfnum"), TextoCampo(nota, "nfserie"),
                                 InteiroCampo(nota, "nfparcod"), c.Momento.date());
        sql += TextoAtribuicoes(ultima.Atribuicoes, valores);
        const std::pair<const char *, Decimal> linha[] = {
            {"nfivlfretecusto", ultima.Frete},
            {"nfivlipicusto", ultima.IPI},
            {"nfivlicmsstcusto", ultima.ST},
            {"nfivloutrasdespcusto", ultima.OutrasDespesas},
            {"nfivloutrasdespforncusto", ultima.OutrasDespesasFornecedor}};
        for (const auto &[coluna, valor] : linha)
            itens.FieldByName(QString::fromLatin1(coluna))->SetAsDecimal(valor);
    }
    // One parameter per statement: the order of the numbers is the order of
    // the values.
    sql += QStringLiteral(" Where (estprocod=") + ParametroSQL(valores, produto);
    // The `est` row is picked by the line's nfinfempparcod, not by the header's company.
    sql += QStringLiteral(")  and (estempparcod= ") + ParametroSQL(valores, InteiroCampo(itens, "nfinfempparcod"))
           + QLatin1Char(')');

    // Reached only for operations that post stock, since the early return above skips it.
    PreencheValorVendaSugerido(c);
    return p;
}

void PostaEstoqueItem(const PostagemEstoqueItem &p)
{
    // An empty Estoque marks a preparation that posts nothing; the pending movement runs only when
    // its arguments were filled.
    if (p.Estoque.isEmpty())
        return;
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
                              "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                              "text),:11,:12,:13,:14,cast(:15 as text),:16);"),
               p.Movimento);
    if (!p.Pendente.isEmpty())
        ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                  "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                  "text),cast(:10 as text),:11,:12);"),
                   p.Pendente);
    // The `est` update runs last, after both movement functions.
    ExecutaSQL(p.Estoque, p.ValoresEstoque);
}

void LancaEstoqueItem(const ContextoGravacaoEntrada &c)
{
    PostaEstoqueItem(PreparaEstoqueItem(c));
}

void PreencheValorVendaSugerido(const ContextoGravacaoEntrada &c)
{
    using namespace estoqueitementrada;
    TDataSet &itens = *c.Itens->DataSet();
    const Decimal quantidade = DecimalCampo(itens, "nfiqtde");
    // A zero quantity leaves nfivlvensug as it was, and no division by zero takes place.
    if (quantidade.isZero())
        return;
    Decimal real;
    Decimal::fromVariant(CalculaCustoItemEntrada(c.Nota, c.Itens, InteiroCampo(*c.Nota->DataSet(), "nfcod"),
                                                 InteiroCampo(itens, "nfiprocod"), QLatin1Char('R'), 0),
                         &real);
    // The figure from CalculaCustoItemEntrada covers the whole line, and dividing it by the
    // packaging quantity gives it per packaging: 120 over 10 gives 12.0000.
    itens.FieldByName(QStringLiteral("nfivlvensug"))->SetAsDecimal(real.divide(quantidade, 4, Rounding::HalfEven));
}

} // namespace kv
