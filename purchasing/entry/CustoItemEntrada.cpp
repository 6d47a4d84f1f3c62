/*
 * Prices and posts the item lines of a goods entry. PreparaItensEntrada numbers each line, copies
 * the header's key fields onto it, stores its purchase and real cost from CalculaCustoItemEntrada,
 * collects one stock posting per line and records a price suggestion. LancaEstoqueItensEntrada
 * then locks the products' stock rows and applies those postings, the order GravaItensEntrada
 * keeps. ConfereDiferencaCusto rejects an entry whose per-unit costs stray from the stored ones
 * beyond a tolerance. RestauraUltimaEntrada works out the stock columns to write back when an
 * entry is deleted.
 */
#include "purchasing/entry/CustoItemEntrada.h"

#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"

#include <QStringList>
#include <QVariantList>

#include <set>

namespace custoitementrada {

using kv::Decimal;
using kv::DecimalCampo;
using kv::InteiroCampo;

// A variant that doesn't convert gives a default-constructed Decimal, so the callers' sign checks
// treat a missing cost as no cost.
Decimal decimal(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d : Decimal();
}

// Four decimal places with grouped thousands, the format of every cost and percentage in the
// rejection message.
QString quatroCasas(const Decimal &v)
{
    return v.format(u"#,##0.0000");
}

} // namespace custoitementrada

namespace kv {

// Only runs for operations with cv set. Every line out of tolerance is collected before a single
// throw, so the message lists them all. Lines whose quantity, stored cost or entry cost isn't
// positive are never judged. The difference is relative to the entry's cost: stored 10 and entry 8
// give |10 - 8| * 100 / 8 = 25%, which is rejected under a tolerance of 20.
void ConfereDiferencaCusto(TDataSource *nota, TDataSource *itens, const DadosOperacao &operacao,
                           const Decimal &tolerancia)
{
    using namespace custoitementrada;
    if (!operacao.cv)
        return;
    const TDataSet &cabecalho = *nota->DataSet();
    TDataSet &linhas = *itens->DataSet();
    const int empresa = InteiroCampo(cabecalho, "nfempparcod");
    const int nfcod = InteiroCampo(cabecalho, "nfcod");
    QStringList fora;
    PercorreLinhas(linhas, [&] {
        const int produto = InteiroCampo(linhas, "nfiprocod");
        // Both costs per base unit: the stored cost is one (the entry
        // update divides by the units), so the line's cost is divided by its
        // packagings times their multiplier, not by the packagings alone.
        const Decimal multiplicador = DecimalCampo(linhas, "nfiuvemult");
        // A multiplier that isn't positive counts as 1, so 3 packagings without a multiplier are 3
        // units rather than 0.
        const Decimal quantidade =
            DecimalCampo(linhas, "nfiqtde") * (multiplicador.sign() > 0 ? multiplicador : Decimal(1));
        if (quantidade.sign() <= 0)
            return;
        const Decimal atual =
            decimal(RetornaValor(QStringLiteral("select estcustocompra from est where estprocod = :0 and estempparcod "
                                                "=:1 "),
                                 QVariantList{produto, empresa}))
                .round(4, Rounding::HalfEven);
        const Decimal novo = decimal(CalculaCustoItemEntrada(nota, itens, nfcod, produto, QLatin1Char('C'), 0))
                                 .divide(quantidade, 4, Rounding::HalfEven);
        if (atual.sign() <= 0 || novo.sign() <= 0)
            return;
        const Decimal diferenca = ((atual - novo) * Decimal(100)).divide(novo).abs();
        if (diferenca <= tolerancia)
            return;
        fora << QStringLiteral("-----------------------------------------")
             << QStringLiteral("Produto       : ")
                    + RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), produto)
                          .toString()
                          .trimmed()
             << QStringLiteral("Custo Atual   : ") + quatroCasas(atual)
             << QStringLiteral("Custo da Nota : ") + quatroCasas(novo)
             << QStringLiteral("Diferença : ") + quatroCasas(diferenca) + QLatin1Char('%');
    });
    if (fora.isEmpty())
        return;
    throw Exception(QStringLiteral("Entrada não permitida.\r\nDiferença entre o custo atual e custo entrada fora dos "
                                   "limites estabelecidos.\r\nLimite estabelecido: ")
                    + quatroCasas(tolerancia) + QStringLiteral("%\r\n") + fora.join(QStringLiteral("\r\n")));
}

// Returns the postings in line order for LancaEstoqueItensEntrada. Each line is edited, filled and
// posted in turn, with the progress callback called once per line.
std::vector<PostagemEstoqueItem> PreparaItensEntrada(const ContextoGravacaoEntrada &c)
{
    using namespace custoitementrada;
    TDataSet &cabecalho = *c.Nota->DataSet();
    TDataSet &itens = *c.Itens->DataSet();
    std::vector<PostagemEstoqueItem> postagens;
    // Without pending changes to the lines, nothing is renumbered or priced and the caller gets no
    // postings.
    if (!itens.UpdatesPending())
        return postagens;
    const int nfcod = InteiroCampo(cabecalho, "nfcod");
    const int empresa = InteiroCampo(cabecalho, "nfempparcod");
    const struct {
        const char *item, *nota;
    } chaves[] = {{"nfinfcod", "nfcod"},
                  {"nfinfnum", "nfnum"},
                  {"nfinfserie", "nfserie"},
                  {"nfinfparcod", "nfparcod"},
                  {"nfinfempparcod", "nfempparcod"},
                  {"nficadhorario", "nfcadhorario"},
                  {"nficadusuparcod", "nfcadusuparcod"}};
    // The sequence restarts at 1 on every call and follows dataset order. It also keys the price
    // suggestion of the line.
    int sequencia = 0;
    // Controls stay disabled for the whole loop and are re-enabled on both the normal and the
    // failing path.
    itens.DisableControls();
    try {
        for (itens.First(); !itens.Eof(); itens.Next()) {
            if (c.Progresso)
                c.Progresso();
            itens.Edit();
            itens.FieldByName(QStringLiteral("nfiseq"))->SetAsInteger(++sequencia);
            for (const auto &ch : chaves)
                itens.FieldByName(QString::fromLatin1(ch.item))
                    ->SetValue(cabecalho.FieldByName(QString::fromLatin1(ch.nota))->Value());
            const int produto = InteiroCampo(itens, "nfiprocod");
            const Decimal compra =
                decimal(CalculaCustoItemEntrada(c.Nota, c.Itens, nfcod, produto, QLatin1Char('C'), 0));
            const Decimal real = decimal(CalculaCustoItemEntrada(c.Nota, c.Itens, nfcod, produto, QLatin1Char('R'), 0));
            itens.FieldByName(QStringLiteral("nficustocompra"))->SetAsDecimal(compra);
            itens.FieldByName(QStringLiteral("nficustoreal"))->SetAsDecimal(real);
            // Built while the line is still in edit, so the posting reads the costs and header
            // keys just set on it.
            postagens.push_back(PreparaEstoqueItem(c));
            itens.Post();
            // The suggestion's unit cost is the real cost per base unit: a real cost of 120 over 2
            // packagings of 6 gives 10. When the units are zero, no cost is passed.
            const Decimal unidades = DecimalCampo(itens, "nfiuvemult") * DecimalCampo(itens, "nfiqtde");
            LancaSugestaoPreco(nfcod, sequencia, produto, InteiroCampo(itens, "nfiuvecod"),
                               unidades.isZero() ? std::nullopt
                                                 : std::optional(real.divide(unidades, 4, Rounding::HalfEven)),
                               empresa);
        }
    } catch (...) {
        // On any failure, a line left in edit is cancelled and controls are re-enabled before
        // rethrowing. Lines posted before the failing one keep their changes.
        if (itens.State() == dsEdit)
            itens.Cancel();
        itens.EnableControls();
        throw;
    }
    itens.EnableControls();
    return postagens;
}

// Does nothing when there are no postings or when the operation doesn't post stock. Otherwise it
// locks every product's row before the first movement.
void LancaEstoqueItensEntrada(const ContextoGravacaoEntrada &c, const std::vector<PostagemEstoqueItem> &postagens)
{
    using namespace custoitementrada;
    if (postagens.empty() || !OperacaoPostaEstoque(c.Operacao))
        return;
    // The lines' stock rows before the first movement, in product order,
    // so two entries of the same products never wait for each other in a
    // circle.
    TDataSet &itens = *c.Itens->DataSet();
    // The std::set gives distinct products in ascending order. The list goes to the database as an
    // array literal such as "{3,17,42}".
    std::set<int> produtos;
    PercorreLinhas(itens, [&] { produtos.insert(InteiroCampo(itens, "nfiprocod")); });
    QStringList lista;
    for (int p : produtos)
        lista << QString::number(p);
    ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, cast(:1 as integer[]))"),
               QVariantList{InteiroCampo(*c.Nota->DataSet(), "nfempparcod"),
                            QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')});
    for (const PostagemEstoqueItem &p : postagens)
        PostaEstoqueItem(p);
}

void GravaItensEntrada(const ContextoGravacaoEntrada &c)
{
    // Preparation finishes for every line before any lock or stock movement happens.
    LancaEstoqueItensEntrada(c, PreparaItensEntrada(c));
}

// Worked case: stored cost 6, price 10 and tax share 20 give a margin of 100 - (60 + 20) = 20. The
// divisor is then 1 - 40/100 = 0.6, so a unit cost of 7.2 suggests 12. The inner joins insert no
// row when the product lacks a stock row in the company, a list-1 price or an f_preco row for that
// packaging.
void LancaSugestaoPreco(int nfcod, int sequencia, int produto, int embalagem,
                        const std::optional<Decimal> &custoUnitario, int empresa)
{
    // C the stored purchase cost, P the current price, STP the price's tax
    // share; the margin M that P gives over C, then the price that keeps M
    // over the new unit cost. Without a price (P not positive) the suggestion
    // is the stored cost and the margin 0; a margin that leaves no divisor
    // suggests 0.
    ExecutaSQL(QStringLiteral(R"(
insert into nfisugpr ( nfisugprnfcod, nfisugprseq, nfisugprprocod, nfisugpruvecod, nfisugprcustocompraant,
                       nfisugprstp, nfisugprmargatual, nfisugprvlvendasug, nfisugprvlvendaatual, nfisugprcustorealant )
select :0, :1, :2, :3, estcustocompra, fprstp,
       case when precovlvendaatual > 0 then f_arredonda(m.margem, 4) else 0 end,
       case when precovlvendaatual > 0 then
              case when 1 - (fprstp + m.margem) / 100 > 0
                   then f_arredonda(cast(:4 as numeric) / (1 - (fprstp + m.margem) / 100), 4)
                   else 0 end
            else estcustocompra end,
       precovlvendaatual, estcustoreal
  from est
  join preco on precoprocod = estprocod and precolpcod = 1
  join f_preco(1, null, null, null, null, cast(:5 as text), null) on fprprocod = :6 and fprembcod = :7
 cross join lateral (select case when precovlvendaatual > 0
                                 then 100 - (estcustocompra / precovlvendaatual * 100 + fprstp) end as margem) m
 where estprocod = :8 and estempparcod = :9)"),
        QVariantList{nfcod, sequencia, produto, embalagem, custoUnitario ? custoUnitario->toVariant() : QVariant(),
                     QString::number(produto), produto, embalagem, produto, empresa});
}

// Returns nothing for operations without cv. Only completed purchase entries ('CO', nature 'E',
// status GC or G, cv 'S', not deleted) are considered, latest by emission date and then by code.
AtribuicoesEst RestauraUltimaEntrada(const DadosOperacao &operacao, int nfcod, int produto, int empresa)
{
    using namespace custoitementrada;
    if (!operacao.cv)
        return {};
    // The latest line of the product; when it is the deleted entry's, the
    // latest line of another entry gives the data, however many lines of the
    // product the deleted entry holds.
    const QString sql = QStringLiteral(
        "select nficustoreal, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, nfcod, nfdtemi, "
        "nfiprocod, nfiqtde, nfiuvemult, nfivl, nfivlfrete, nfivlipi, nfivldesc, nfivlicmsst, "
        "nfivloutrasdesp, nficustocompra, nfivldespnrat, nfialiqicms, nfivlicms, nfivlseguro, "
        "nfialiqpis, nfialiqcofins, nfivlpis, nfivlcofins, nfivloutrasdespforn, nfialiqicmsefet, "
        "nfivlicmsefet from nfi join nf on nfcod = nfinfcod join opnf on opnfcod = nfopnfcod "
        "where nfiprocod = :0 and nfinfempparcod = :1 and opnfnat = 'E' and opnftopnfcod = 'CO' "
        "and opnfsta in ('GC','G') and opnfcv = 'S' and nfsta <> 'EX' and nfcod <> :2 "
        "order by nfdtemi desc, nfcod desc limit 1");
    // The first run passes 0 as the excluded code to find the latest qualifying line. When that
    // line belongs to another entry, the stock data came from that entry and nothing is restored.
    const auto ultima = AbreConsulta(sql, QVariantList{produto, empresa, 0});
    if (!ultima->IsEmpty() && InteiroCampo(*ultima, "nfcod") != nfcod)
        return {};
    // Reached when the latest line is the deleted entry's own, or when no line qualified. The same
    // query, now excluding that entry, finds the line to restore from.
    const auto linhas = AbreConsulta(sql, QVariantList{produto, empresa, nfcod});
    // No other entry remains, so costs and values are zeroed, the date and number are cleared and
    // the partner is set to 0.
    if (linhas->IsEmpty()) {
        AtribuicoesEst zerados;
        for (const char *coluna :
             {"estcustoreal", "estvlnfultentr", "estvloutrosdespfornultentr", "estvlfreteultentr", "estvldescultentr",
              "estvlipiultentr", "estvlstultentr", "estvloutrosultentr", "estcustocompra", "estperccredicmsultentr",
              "estvlcredicmsultentr", "estperccredpiscofinsultentr", "estvlcredpiscofinsultentr"})
            zerados.emplace_back(QString::fromLatin1(coluna), Decimal().toVariant());
        zerados.emplace_back(QStringLiteral("estdtultentr"), QVariant());
        zerados.emplace_back(QStringLiteral("estnfultentr"), QVariant());
        zerados.emplace_back(QStringLiteral("estforparcodultentr"), 0);
        zerados.emplace_back(QStringLiteral("estqtdeultentr"), Decimal().toVariant());
        return zerados;
    }
    // The series is trimmed before UltimaEntradaDaLinha builds the assignments from the number,
    // series, partner and emission date of that line.
    return UltimaEntradaDaLinha(*linhas, InteiroCampo(*linhas, "nfinfnum"),
                                linhas->FieldByName(QStringLiteral("nfinfserie"))->AsString().trimmed(),
                                InteiroCampo(*linhas, "nfinfparcod"),
                                linhas->FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().date())
        .Atribuicoes;
}

} // namespace kv
