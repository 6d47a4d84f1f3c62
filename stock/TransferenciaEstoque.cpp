/*
 * Builds a stock transfer between two companies and saves it as a pair of invoices with one number
 * and series: the outgoing one at the origin and an entry at the destination.
 * TTransferenciaEstoque holds the header, the transfer operation's data and the item lines as
 * column maps in memory. LancaItem validates an item and IncluiItem computes its value and taxes
 * into a line, replacing any line of the same product. Grava then writes, in one transaction, the
 * locks and stock re-check, the numbering, the outgoing invoice with its stock and batch
 * movements, and the entry invoice under the corresponding operation with its movements,
 * blocked-quantity recount and, for pending operations, its release. Free functions give the SQL
 * for the operation search and the transfers report, and check that report's company fields.
 */
#include "stock/TransferenciaEstoque.h"

#include "core/QuantidadeLote.h"
#include "core/RotinasData.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/EstoqueItemEntrada.h"
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "sales/orders/RotinasPedido.h"
#include "stock/ComandosEstoque.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace kv {

const char *const TituloTransferencia = "TRANSFERENCIA DE MERCADORIA [v24.06.28.01]";

namespace {

// The product's main packaging, the first when the register left two: the
// database does not keep it to one per product.
const char *const kEmbalagemPrincipal = "uvetipo='P' order by uvecod limit 1";

// The rounding of every value this file rounds itself.
const Rounding Par = Rounding::HalfEven;

QString txt(const char *t)
{
    return QString::fromUtf8(t);
}

// A null column reads as a default Decimal, the zero this file compares and sums against.
Decimal campoDecimal(const TQuery &q, const char *c)
{
    const TField *f = q.FieldByName(QString::fromLatin1(c));
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

QString campoTexto(const TQuery &q, const char *c)
{
    return q.FieldByName(QString::fromLatin1(c))->AsString().trimmed();
}

// The operation statuses under which item quantities are held to the origin's available stock.
bool gerencial(const QString &status)
{
    return status == QLatin1String("G") || status == QLatin1String("GC");
}

// Timestamps are bound as text in this format.
QString horario(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One row written from its columns by name, every value bound.
void insereLinha(const char *tabela, const std::map<QString, QVariant> &colunas)
{
    // A std::map iterates in column-name order, and names, markers and values are appended
    // together, so they line up; example: {nfcod: 5, nfsta: "FT"} gives "insert into nf
    // (nfcod,nfsta) values (:0,:1)" bound with 5 and "FT".
    QStringList nomes, marcas;
    QVariantList valores;
    for (const auto &[nome, valor] : colunas) {
        nomes << nome;
        marcas << QLatin1Char(':') + QString::number(valores.size());
        valores << valor;
    }
    ExecutaSQL(QStringLiteral("insert into ") + QString::fromLatin1(tabela) + QStringLiteral(" (")
                   + nomes.join(QLatin1Char(',')) + QStringLiteral(") values (") + marcas.join(QLatin1Char(','))
                   + QLatin1Char(')'),
               valores);
}

// Seventeen markers: the eleven shared values of movimentaLinha's base, then invoice, user,
// partner, operation, origin text and the invoice again; the batch variant below takes fourteen,
// with the batch code at :6.
const QString SqlMovimento = QStringLiteral(
    "select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),cast(:6 as text),"
    "cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);");
const QString SqlMovimentoPendente = QStringLiteral(
    "select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),cast(:6 as text),"
    "cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);");
const QString SqlMovimentoLote = QStringLiteral(
    "select f_insert_estlotemv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),:6,cast(:7 as text),"
    "cast(:8 as text),cast(:9 as numeric),cast(:10 as text),cast(:11 as text),:12,:13);");

// The stock movement of one line of the invoice `nota` (and its pending
// movement when the operation keeps pending stock); the movement records
// the invoice, whose cancellation gives back by it.
void movimentaLinha(const LinhaTransferencia &l, int empresa, const QString &natureza, const DadosOperacao &op,
                    const char *historico, int nota, int usuario, int parceiro, const char *origem)
{
    // The eleven leading values are shared by both statements; each call appends its six to a
    // copy, so the base stays intact for the pending one.
    const QVariantList base{empresa,
                            l.inteiro("nfiprocod"),
                            l.inteiro("nfiuvecod"),
                            l.texto("nfiuvedes"),
                            l.texto("nfiuveun"),
                            l.valor("nfiuvemult"),
                            natureza,
                            op.status,
                            l.valor("nfiqtde"),
                            txt(TituloTransferencia),
                            txt(historico)};
    // The invoice code is bound at :11 and again at :16.
    ExecutaSQL(SqlMovimento, QVariantList(base) << nota << usuario << parceiro << op.codigo << txt(origem) << nota);
    if (op.estoquePendente == QLatin1String("S"))
        ExecutaSQL(SqlMovimentoPendente,
                   QVariantList(base) << nota << usuario << parceiro << op.codigo << txt(origem) << nota);
}

// The corresponding entry operation as operacaoEntrada fills it: its code, its species, the CFOP
// for the two companies' states and its PIS/COFINS CST.
struct OperacaoEntrada {
    int codigo = 0;
    QString especie;
    int cfop = 0;
    QString cstPisCofins;
};

// The corresponding entry operation of the transfer operation, with the
// refusals that come before anything is numbered or written.
OperacaoEntrada operacaoEntrada(int operacao, int origem, int destino)
{
    const QString codigo = QString::number(operacao);
    // The outgoing operation's own species is checked first; a code below 1 for the corresponding
    // one is refused next.
    if (RetornaValor(QStringLiteral("select opnfesp from opnf where opnfcod=:0"), operacao).toString().trimmed().isEmpty())
        throw Exception(QStringLiteral("A operação de Saída: ") + codigo + QStringLiteral(" não possui Espécie."));
    OperacaoEntrada e;
    e.codigo = RetornaValor(QStringLiteral("select opnfcorresp from opnf where opnfcod=:0"), operacao).toInt();
    if (e.codigo < 1)
        throw Exception(txt("Não foi encontrada uma operação de Entrada correspondente à operação: ") + codigo);
    const QString corresp = QString::number(e.codigo);
    const auto q = AbreConsulta(QStringLiteral("select opnfesp, opnfcfopcode, opnfcfopcodi, opnfpis_cst from opnf "
                                               "where opnfcod=:0"),
                                e.codigo);
    e.especie = campoTexto(*q, "opnfesp");
    if (e.especie.isEmpty())
        throw Exception(QStringLiteral("A operação de Entrada correspondente: ") + corresp
                        + txt(" não possui Espécie."));
    const QString sqlUf = QStringLiteral("select munufsigla from mun join par on parmuncod = muncod where parcod =:0 ");
    // Same state when the origin's and destination's municipalities carry the same state code;
    // example: both companies in one state take opnfcfopcode, otherwise opnfcfopcodi.
    const bool mesmoEstado = RetornaValor(sqlUf, origem).toString().trimmed()
                             == RetornaValor(sqlUf, destino).toString().trimmed();
    e.cfop = q->FieldByName(mesmoEstado ? QStringLiteral("opnfcfopcode") : QStringLiteral("opnfcfopcodi"))->AsInteger();
    if (e.cfop <= 0)
        throw Exception(QStringLiteral("Não foi encontrada um CFOP de Entrada na operação: ") + corresp);
    e.cstPisCofins = campoTexto(*q, "opnfpis_cst");
    if (e.cstPisCofins.isEmpty())
        throw Exception(QStringLiteral("Não foi encontrada um CST Pis/Cofins de Entrada na operação: ") + corresp);
    return e;
}

// The company the entry-update service posts to is the current one; the
// transfer's entry belongs to the destination.
struct EmpresaCorrente {
    int anterior;
    // The previous company is restored on destruction, also when the service throws.
    explicit EmpresaCorrente(int empresa) : anterior(CodigoEmpresa) { CodigoEmpresa = empresa; }
    ~EmpresaCorrente() { CodigoEmpresa = anterior; }
};

} // namespace

QVariant LinhaTransferencia::valor(const char *coluna) const
{
    // An absent column gives a null QVariant, which inteiro reads as 0 and texto as an empty text.
    const auto it = colunas.find(QString::fromLatin1(coluna));
    return it == colunas.end() ? QVariant() : it->second;
}

Decimal LinhaTransferencia::decimal(const char *coluna) const
{
    return ValorDecimal(valor(coluna));
}

int LinhaTransferencia::inteiro(const char *coluna) const
{
    return valor(coluna).toInt();
}

QString LinhaTransferencia::texto(const char *coluna) const
{
    return valor(coluna).toString();
}

QString SqlOperacoesTransferencia(int origem, int destino, int tipo)
{
    // The numbers are the program's own integers, written into the text.
    QString conjunto;
    // One select per operation column of tribtransf for this origin-to-destination pair; union
    // drops an operation that appears in more than one column.
    for (const char *coluna : {"tribtransfprincopnfcod", "tribtransfalternopnfcod", "tribtransfalter2nopnfcod"}) {
        if (!conjunto.isEmpty())
            conjunto += QStringLiteral(" union ");
        conjunto += QStringLiteral("select opnfcod, cast(opnfdes || ' - ' || opnfsta as varchar(254)) as descricao "
                                   "from opnf join tribtransf on %1 = opnfcod where opnfsit = 'A' and opnfnat = 'S' "
                                   "and opnftopnfcod in ('TF') and tribtransforigempparcod = %2 and "
                                   "tribtransfdestempparcod = %3")
                        .arg(QString::fromLatin1(coluna))
                        .arg(origem)
                        .arg(destino);
    }
    // Type 1 gives the description of the operation code in :0; any other type lists code and
    // description whose description matches the pattern in :0.
    if (tipo == 1)
        return QStringLiteral("select descricao from (") + conjunto + QStringLiteral(") o where opnfcod = :0");
    return QStringLiteral("select opnfcod as Codigo, descricao as Descricao from (") + conjunto
           + QStringLiteral(") o where descricao like :0 order by descricao");
}

EmbalagemTransferencia CarregaEmbalagemTransferencia(int origem, int produto, int embalagem, bool operacaoPendente)
{
    // A pending operation measures availability without the pending stock; trunc keeps the whole
    // part, and coalesce makes a missing figure 0.
    const QString disponivel = operacaoPendente ? ExpressaoEstoqueDisponivelSemPendente()
                                                : ExpressaoEstoqueDisponivel();
    const auto q = AbreConsulta(QStringLiteral("select uvedes, uveun, uvemult, estcustoreal, trunc(coalesce(")
                                    + disponivel
                                    + QStringLiteral(", 0)) as disponivel from uve join est on estprocod = uveprocod "
                                                     "where uveprocod = :0 and uvecod = :1 and estempparcod = :2"),
                                QVariantList{produto, embalagem, origem});
    EmbalagemTransferencia e;
    // No packaging or no stock row of the origin leaves encontrada false and every other member as
    // constructed.
    if (q->IsEmpty())
        return e;
    e.encontrada = true;
    e.descricao = q->FieldByName(QStringLiteral("uvedes"))->AsString();
    e.unidade = q->FieldByName(QStringLiteral("uveun"))->AsString();
    e.mult = campoDecimal(*q, "uvemult");
    e.custoReal = campoDecimal(*q, "estcustoreal");
    e.disponivel = campoDecimal(*q, "disponivel");
    return e;
}

void TTransferenciaEstoque::Novo()
{
    // Emission and departure both start at the server's current time; the operation and lines are
    // cleared.
    const QDateTime agora = DataHoraServidor();
    cabecalho = CabecalhoTransferencia();
    cabecalho.emissao = agora;
    cabecalho.saida = agora;
    operacao = DadosOperacao();
    linhas.clear();
}

void TTransferenciaEstoque::CarregaOperacaoTransferencia(int codigo)
{
    operacao = DadosOperacao();
    // A code of zero or less leaves the operation blank but is still stored, and ValidaItem and
    // Grava then refuse it.
    if (codigo > 0)
        CarregaOperacao(codigo, operacao);
    cabecalho.operacao = codigo;
}

void TTransferenciaEstoque::ValidaItem(const EntradaItemTransferencia &e) const
{
    using R = ERecusaTransferencia;
    // Header checks come first, then the item's quantity, fractions, multiplier, order and
    // availability, then its tax data; each refusal is tagged with the name of the field it
    // concerns.
    if (cabecalho.operacao <= 0)
        throw R(txt("Informe a operação da transferência."), QStringLiteral("operacao"));
    if (cabecalho.origem <= 0)
        throw R(QStringLiteral("Informe a Empresa Origem."), QStringLiteral("origem"));
    if (cabecalho.destino <= 0)
        throw R(QStringLiteral("Informe a Empresa Destino."), QStringLiteral("destino"));
    if (cabecalho.origem == cabecalho.destino)
        throw R(QStringLiteral("As Empresas Origem e Destino devem ser diferentes."), QStringLiteral("destino"));
    if (e.qtde <= Decimal())
        throw R(QStringLiteral("A quantidade do item deve ser maior que zero!"), QStringLiteral("produto"));
    // The typed text is checked, not the number: "2,0" is refused even though its value is whole.
    if (!usaQtdeFracionada && (e.qtdeTexto.contains(QLatin1Char(',')) || e.qtdeTexto.contains(QLatin1Char('.'))))
        throw R(txt("O sistema está configurado para utilizar somente quantidades inteiras.\r\n"
                    "Não é permitido inserir valores fracionados!\r\n"
                    "Se você deseja trabalhar com quantidades fracionadas vá em: \r\n"
                    "Parâmetros -> Parâmetros, na aba Pedidos de venda e marque a opção "
                    "\"usar quantidade fracionada.\" "),
                QStringLiteral("quantidade"));
    if (e.mult <= Decimal())
        throw R(QStringLiteral("O multiplicador do item deve ser maior que zero!"), QStringLiteral("produto"));
    const bool limitaEstoque = gerencial(operacao.status);
    // Order and availability are required only for the statuses gerencial accepts; the
    // availability here is the packaging figure the caller read, while Grava re-checks in base
    // units.
    if (limitaEstoque && operacao.cped && cabecalho.pedido <= 0)
        throw R(QStringLiteral("Informe o pedido deste item."), QStringLiteral("produto"));
    if (limitaEstoque && e.qtde > e.disponivel)
        throw R(txt("A quantidade Disponível é menor que a quantidade informada!"), QStringLiteral("quantidade"));

    const auto q = AbreConsulta(
        QStringLiteral(
            "select tribgtcod, tribregtribcod, proncm, empregtribcod, mun_orig.munufsigla, empparcod, "
            "par_orig.pardes from pro join est on procod = estprocod and estempparcod = :1 "
            "join emp on empparcod = estempparcod join par par_orig on par_orig.parcod = empparcod "
            "join mun mun_orig on mun_orig.muncod = par_orig.parmuncod join par par_dest on par_dest.parcod = :2 "
            "join mun mun_dest on mun_dest.muncod = par_dest.parmuncod "
            "join lp on lpempparcod = estempparcod and lpuf = mun_dest.munufsigla "
            "left join regtrib on regtribcod = empregtribcod left join preco on precoprocod = procod and precolpcod "
            "= lpcod left join trib on tribncm = proncm and tribuforig = mun_orig.munufsigla and tribufdest = "
            "mun_dest.munufsigla and tribregtribcod = regtribcod and tribufdest = lpuf left join gt on gtcod = "
            "tribgtcod where procod = :0 limit 1"),
        // Bound in the order the markers occur.
        QVariantList{cabecalho.origem, cabecalho.destino, e.produto});
    const QString produto = QStringLiteral("produto");
    // No row when an inner join misses: the product's stock row at the origin, the origin's
    // company, party and municipality, the destination's party and municipality, or an origin
    // price list for the destination's state.
    if (q->IsEmpty())
        throw R(txt("Não foi possível encontrar dados de tributação para esse produto!"), produto);
    const QString ncm = campoTexto(*q, "proncm");
    if (ncm.isEmpty() || ncm == QLatin1String("0"))
        throw R(QStringLiteral("NCM não cadastrado para o produto!"), produto);
    // The tax group, the tax row's regime and the company's regime are checked in that order, each
    // with its own message.
    if (q->FieldByName(QStringLiteral("tribgtcod"))->AsInteger() == 0)
        throw R(txt("Tributação não cadastrada para esse produto.\r\n NCM: ") + ncm + QLatin1Char('!'), produto);
    if (q->FieldByName(QStringLiteral("tribregtribcod"))->AsInteger() == 0)
        throw R(txt("Tributação não cadastrada para o Regime desse produto\r\n NCM: ") + ncm + QLatin1Char('!'),
                produto);
    if (q->FieldByName(QStringLiteral("empregtribcod"))->AsInteger() == 0)
        throw R(txt("Regime de Tributação não cadastrado para empresa: \r\n")
                    + q->FieldByName(QStringLiteral("empparcod"))->AsString() + QStringLiteral(" - ")
                    + campoTexto(*q, "pardes"),
                produto);
}

int TTransferenciaEstoque::LocalizaLinha(int produto, int embalagem) const
{
    // A negative packaging matches any packaging; the first match wins, -1 when none.
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].inteiro("nfiprocod") == produto && (embalagem < 0 || linhas[i].inteiro("nfiuvecod") == embalagem))
            return int(i);
    return -1;
}

void TTransferenciaEstoque::ExcluiLinha(int indice)
{
    // An out-of-range index leaves the list unchanged.
    if (indice >= 0 && indice < int(linhas.size()))
        linhas.erase(linhas.begin() + indice);
}

Decimal TTransferenciaEstoque::ValorTotal() const
{
    Decimal total;
    // IncluiItem sets nficustoreal to the line value, so this is the sum of the line values.
    for (const LinhaTransferencia &l : linhas)
        total += l.decimal("nficustoreal");
    return total;
}

int TTransferenciaEstoque::LancaItem(const EntradaItemTransferencia &e, int usuario)
{
    // IncluiItem alone computes the line without any of these checks.
    ValidaItem(e);
    return IncluiItem(e, usuario);
}

int TTransferenciaEstoque::IncluiItem(const EntradaItemTransferencia &e, int usuario)
{
    // Everything is computed into a new line first: a failing statement
    // leaves the list as it was.
    LinhaTransferencia l;
    const QDateTime agora = DataHoraServidor();
    const Decimal qtde = e.qtde;
    const Decimal mult = e.mult;
    // The line is a column map that Grava later inserts whole, so each define names an nfi column.
    l.define("nficadusuparcod", usuario);
    l.define("nfialtusuparcod", usuario);
    l.define("nficadhorario", horario(agora));
    l.define("nfialthorario", horario(agora));
    l.define("nfiforparcod", cabecalho.destino);
    l.define("nfiprocod", e.produto);
    l.define("nfiuvecod", e.embalagem);
    l.define("nfiuvedes", e.embalagemDes);
    l.define("nfiuveun", e.unidade);
    l.define("nfiqtde", qtde);
    l.define("nfiuvemult", mult);
    // The value is per base unit: the line's cost is that of the units it
    // moves, as its value is.
    const Decimal vl = (mult * e.valor).multiply(qtde, 4, Par);
    // Example: 3 packages of 12 at 1.50 per unit: (12 × 1.50) × 3 = 54.0000, set as real and
    // purchase cost and, when the tax query finds a row, as nfivl.
    l.define("nficustoreal", vl);
    l.define("nficustocompra", vl);
    // Tax columns start at zero so they exist even when the tax query below finds nothing; the
    // line then carries no taxes.
    for (const char *c : {"nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp", "nfivlisento",
                          "nfivlicms", "nfivloutros", "nfivlicmsst", "nfivlpis", "nfivlcofins"})
        l.define(c, Decimal());

    const auto p = AbreConsulta(QStringLiteral("select uvecod, uvedes, uveun, uvemult, prouvenf from uve join pro on "
                                               "procod = uveprocod where uveprocod = :0 and ")
                                    + QString::fromLatin1(kEmbalagemPrincipal),
                                e.produto);
    // The main packaging columns are set only for a packaging with a positive code; nfipqtde is in
    // base units, 3 packages of 12 giving 36.
    if (!p->IsEmpty() && p->FieldByName(QStringLiteral("uvecod"))->AsInteger() > 0) {
        l.define("nfipuvecod", p->FieldByName(QStringLiteral("uvecod"))->AsInteger());
        l.define("nfipuvedes", p->FieldByName(QStringLiteral("uvedes"))->AsString());
        l.define("nfipuveun", p->FieldByName(QStringLiteral("uveun"))->AsString());
        l.define("nfipuvemult", campoDecimal(*p, "uvemult"));
        l.define("nfiuvenf", p->FieldByName(QStringLiteral("prouvenf"))->Value());
        l.define("nfipqtde", qtde * mult);
    }

    const auto t = AbreConsulta(
        QStringLiteral(
            "select case when opnfpiscofins='S' then opnfpis else cstpiscofins_aliq_pis end as pisaliq, "
            "case when opnfpiscofins='S' then opnfpis_cst else estcstpiscofinscod end as piscst, "
            "case when opnfpiscofins='S' then opnfpis_aliqvalor else estvlpautapis end as pisvlpauta, "
            "case when opnfpiscofins='S' then opnfcofins else cstpiscofins_aliq_cofins end as cofinsaliq, "
            "case when opnfpiscofins='S' then opnfcofins_aliqvalor else estvlpautacofins end as cofinsvlpauta, "
            "estvlpautaicms as pauta, gtpercredbc as percrbcicms, gtaliqicms as aliqicms, gtcstcod as cst, "
            "case when opnfcfop = 'S' and tribuforig = tribufdest then opnfcfopcode "
            "when opnfcfop = 'S' and tribuforig <> tribufdest then opnfcfopcodi else gtcfopcod end as cfopcod, "
            "estvlpautast as pautaret, gtstaliqicms as aliqicmsret, gtstpercredbc as percrbcicmsret, "
            "gtstiva as aliqiva, gtisento as isento, "
            "case when opnfipi = 'S' then opnfaliqipi else estaliqipi end as percipi, "
            "case when opnfipi = 'S' then opnfcstipi else estcstipicod end as ipi_cst, "
            "gtcsosncod, gtperccredicmssn as gtpcredsn, estcustoreal, ben_cbenef, opnfsta "
            "from opnf join pro on procod = :1 join est on procod = estprocod and estempparcod = :2 "
            "join emp on empparcod = estempparcod join par on parcod = empparcod join mun on muncod = parmuncod "
            "join lp on lpempparcod = estempparcod and lpuf = (select md.munufsigla from par pd join mun md on "
            "md.muncod = pd.parmuncod where pd.parcod = :3) "
            "left join regtrib on regtribcod = empregtribcod "
            "left join cstpiscofins on cstpiscofins_cod = estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod "
            "left join trib on tribncm = proncm and tribuforig = mun.munufsigla and tribregtribcod = regtribcod and "
            "tribufdest = lpuf "
            "left join tribpro on regtribcod = tribproregtribcod and tribprouforig = mun.munufsigla and "
            "tribproufdest = lpuf and tribproprocod = procod "
            "left join gt on gtcod = case when opnfgt = 'S' and tribuforig = tribufdest then opnfgtcode "
            "when opnfgt = 'S' and tribuforig <> tribufdest then opnfgtcodi else coalesce(tribprogtcod, tribgtcod) "
            "end "
            "left join beneficios on ben_id = gt_ben_id "
            "where opnfcod = :0 limit 1"),
        // Bound in the order the markers occur.
        QVariantList{e.produto, cabecalho.origem, cabecalho.destino, cabecalho.operacao});
    // The whole tax computation runs only when the operation row is found and the inner joins
    // match; otherwise the zeros above stand.
    if (!t->IsEmpty()) {
        const auto d = [&](const char *c) { return campoDecimal(*t, c); };
        const Decimal cem(100);
        l.define("nfivl", vl);
        l.define("nfivlunit", mult * e.valor);
        l.define("nfivltabunit", mult * e.valor);
        l.define("nfipvlunit", e.valor);
        l.define("nfipvltabunit", e.valor);
        l.define("nfivldesc", Decimal());
        l.define("nfivldespnrat", Decimal());
        l.define("nficfopcod", t->FieldByName(QStringLiteral("cfopcod"))->Value());
        l.define("nficstcod", t->FieldByName(QStringLiteral("cst"))->Value());
        l.define("nfivlpautaicms", d("pauta"));
        l.define("nfialiqicms", d("aliqicms"));
        l.define("nfipercredbcicms", d("percrbcicms"));

        Decimal vlIcms;
        // ICMS base: the pauta times the quantity of packages when positive, else the value
        // reduced by the percentage, else the full value; example: value 54, reduction 60, rate 18
        // gives base 32.4000, ICMS 5.8320 and 21.6000 in nfivloutros.
        if (campoTexto(*t, "isento") != QLatin1String("S")) {
            const Decimal base = d("pauta").sign() > 0          ? qtde * d("pauta")
                                 : d("percrbcicms").sign() > 0 ? (vl * d("percrbcicms") / cem).round(4, Par)
                                                               : vl;
            vlIcms = (base * d("aliqicms") / cem).round(4, Par);
            l.define("nfibcicms", base);
            l.define("nfivlicms", vlIcms);
            l.define("nfivloutros", vl - base);
        } else {
            l.define("nfivlisento", vl);
        }
        l.define("nficsosncod", t->FieldByName(QStringLiteral("gtcsosncod"))->Value());
        l.define("nfialiqcredsn", d("gtpcredsn"));
        // The credit is on the units the line moves, at their real cost.
        l.define("nfivlcredicmssn", (qtde * mult * d("estcustoreal") * d("gtpcredsn") / cem).round(4, Par));
        l.define("nfialiqicmsst", d("aliqicmsret"));
        l.define("nfivlpautaicmsst", d("pautaret"));
        l.define("nfipercredbcicmsst", d("percrbcicmsret"));

        const QString status = campoTexto(*t, "opnfsta");
        // IPI and ST are computed only for the statuses GC and C; the IPI value enters the ST
        // base.
        if (status == QLatin1String("GC") || status == QLatin1String("C")) {
            const Decimal vlIpi = (vl * d("percipi") / cem).round(4, Par);
            l.define("nfivlipi", vlIpi);
            if (d("aliqicmsret").sign() > 0) {
                // Example with no pauta or reduction: value 54, IPI 10% gives 5.4000 and base
                // 59.4000; an IVA of 40 gives 83.1600; at 18% that is 14.9688, less ICMS 5.8320,
                // so ST 9.1368.
                const Decimal base = d("pautaret").sign() > 0 ? qtde * d("pautaret")
                                     : d("percrbcicmsret").sign() > 0
                                         ? ((vl + vlIpi) * d("percrbcicmsret") / cem).round(4, Par)
                                         : (vl + vlIpi).round(4, Par);
                const Decimal bcSt = (base * (d("aliqiva") / cem + Decimal(1))).round(4, Par);
                l.define("nfibcicmsst", bcSt);
                l.define("nfivlicmsst", (bcSt * d("aliqicmsret") / cem - vlIcms).round(4, Par));
            }
        }
        l.define("nficstipicod", t->FieldByName(QStringLiteral("ipi_cst"))->Value());
        l.define("nfialiqipi", d("percipi"));

        l.define("nficstpiscofinscod", t->FieldByName(QStringLiteral("piscst"))->Value());
        // PIS and COFINS take the pauta figure when positive, else the rate on the line value,
        // rounded to two decimals where the other taxes keep four; example: 54 at 1.65% is 0.891,
        // stored as 0.89.
        const auto contribuicao = [&](const char *aliq, const char *pauta, const char *colAliq, const char *colPauta,
                                      const char *colValor) {
            l.define(colAliq, d(aliq));
            l.define(colPauta, d(pauta));
            l.define(colValor, d(pauta).sign() > 0 ? (qtde * d(pauta) / cem).round(2, Par)
                                                   : (vl * d(aliq) / cem).round(2, Par));
        };
        contribuicao("pisaliq", "pisvlpauta", "nfialiqpis", "nfivlpautapis", "nfivlpis");
        contribuicao("cofinsaliq", "cofinsvlpauta", "nfialiqcofins", "nfivlpautacofins", "nfivlcofins");
        l.define("nficbenef", t->FieldByName(QStringLiteral("ben_cbenef"))->Value());
    }

    // A line of the same product, whatever its packaging, is replaced in place, so quantities are
    // not summed and the line keeps its position; a new product is appended.
    const int existente = LocalizaLinha(e.produto, -1);
    if (existente >= 0) {
        linhas[existente] = l;
        return existente;
    }
    linhas.push_back(l);
    return int(linhas.size()) - 1;
}

void TTransferenciaEstoque::confereDisponivel(bool travado) const
{
    // Only the statuses gerencial accepts limit the transfer to the available stock.
    if (!gerencial(operacao.status))
        return;
    // In base units, whatever the packaging of the line.
    const QString disponivel = operacao.estoquePendente == QLatin1String("S")
                                   ? ExpressaoEstoqueDisponivelSemPendente()
                                   : ExpressaoEstoqueDisponivelUnidades();
    // The locking variant adds for update, so inside Grava's transaction the rows read stay held
    // until it ends.
    const QString sql = QStringLiteral("select coalesce(") + disponivel
                        + QStringLiteral(", 0) from est where estprocod = :0 and estempparcod = :1")
                        + (travado ? QStringLiteral(" for update") : QString());
    for (const LinhaTransferencia &l : linhas) {
        // Example: 3 packages of 12 are 36 units; with 30 free at the origin the line is refused,
        // naming its product.
        const Decimal unidades = l.decimal("nfiqtde") * l.decimal("nfiuvemult");
        const Decimal livre = ValorDecimal(RetornaValor(sql, QVariantList{l.inteiro("nfiprocod"), cabecalho.origem}));
        if (unidades > livre)
            throw ERecusaTransferencia(txt("A quantidade Disponível é menor que a quantidade informada!\r\nProduto: ")
                                           + QString::number(l.inteiro("nfiprocod")),
                                       QStringLiteral("quantidade"));
    }
}

TransferenciaGravada TTransferenciaEstoque::Grava(int usuario, const std::function<bool(const QString &)> &pergunta,
                                                  QString *avisoPosterior)
{
    // Header checks first, then the corresponding entry operation, which can refuse too, then the
    // items and dates, all before any lock or number.
    CabecalhoTransferencia &c = cabecalho;
    // The required header fields first: nothing is numbered for a header
    // that cannot be saved.
    if (c.origem <= 0)
        throw ERecusaTransferencia(txt("É obrigatório o preenchimento do campo Empresa"), QStringLiteral("origem"));
    if (c.destino <= 0)
        throw ERecusaTransferencia(txt("É obrigatório o preenchimento do campo Parceiro"), QStringLiteral("destino"));
    if (c.origem == c.destino)
        throw ERecusaTransferencia(QStringLiteral("As Empresas Origem e Destino devem ser diferentes."),
                                   QStringLiteral("destino"));
    if (c.operacao <= 0)
        throw ERecusaTransferencia(txt("Informe a operação da nota fiscal."), QStringLiteral("operacao"));
    const OperacaoEntrada entrada = operacaoEntrada(c.operacao, c.origem, c.destino);
    if (linhas.empty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));

    const QDateTime agora = DataHoraServidor();
    const QDateTime emissao = c.emissao.isValid() ? c.emissao : agora;
    const QDateTime saida = c.saida.isValid() ? c.saida : agora;
    if (SaidaAntesDaEmissao(emissao, saida))
        throw Exception(txt("Data de emissão não pode ser posterior à data de saída."));
    if (emissao > agora)
        throw Exception(txt("Data de emissão não pode ser posterior à data atual."));
    if (saida > agora)
        throw Exception(txt("A data de saída não pode ser posterior à data atual."));
    // Example: emission on day 1 and departure on day 5 are 4 days and ask the first question; 11
    // days or more ask the second; 3 or fewer ask nothing.
    const qint64 dias = emissao.date().daysTo(saida.date());
    const auto confirma = [&](const char *texto) {
        // Without a callback, or on a negative answer, the save stops through Abort, before
        // anything is locked or numbered.
        if (!pergunta || !pergunta(txt(texto)))
            Abort();
    };
    if (dias > 3 && dias < 11)
        confirma("A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?");
    else if (dias >= 11)
        confirma("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?");

    // vlPro sums the line values; vl adds freight, insurance, ST, IPI and other expenses and takes
    // off discounts.
    Decimal vlPro, vl;
    for (const LinhaTransferencia &l : linhas) {
        vlPro += l.decimal("nfivl");
        vl += l.decimal("nfivl") + l.decimal("nfivlfrete") + l.decimal("nfivlseguro") + l.decimal("nfivlicmsst")
              + l.decimal("nfivlipi") + l.decimal("nfivloutrasdesp") - l.decimal("nfivldesc");
    }
    // A stock already gone is refused before anything is locked; the check
    // that decides runs again under the rows' locks.
    confereDisponivel(false);

    TransferenciaGravada g;
    const void *dono = this;
    // The transaction's owner is this object; the catch below rolls it back on any failure.
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Both companies' stock rows of the products, in one fixed order
        // (company, then product): two transfers between the same pair, in
        // either direction, wait for each other instead of deadlocking, and
        // the second one reads what the first left.
        QList<int> produtos;
        for (const LinhaTransferencia &l : linhas)
            produtos << l.inteiro("nfiprocod");
        // Example: transfers from 3 to 7 and from 7 to 3 both lock company 3's rows, then company
        // 7's.
        for (int empresa : {std::min(c.origem, c.destino), std::max(c.origem, c.destino)})
            TravaEstoqueProdutos(empresa, produtos);
        confereDisponivel(true);

        // The number is drawn here, after the locks and the re-check: a
        // refused or failed transfer rolls it back and leaves no gap.
        const auto seq = AbreConsulta(QStringLiteral("select empresa,layout,numero,serie from f_seqnf(:0,:1) "),
                                      QVariantList{c.origem, c.operacao});
        g.numero = seq->FieldByName(QStringLiteral("numero"))->AsInteger();
        g.serie = seq->FieldByName(QStringLiteral("serie"))->AsString();
        if (g.numero <= 0)
            throw Exception(QStringLiteral("Não foi encontrado um número de nota para a operação :")
                            + QString::number(c.operacao) + QStringLiteral(" e Empresa: ") + QString::number(c.origem)
                            + QStringLiteral(" - ")
                            + RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), c.origem)
                                  .toString());
        // The outgoing invoice's internal code; the entry's code comes from the same sequence
        // further down.
        g.saida = RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt();

        // Read again here; operacaoEntrada already refused an operation without a species.
        const QString especie = RetornaValor(QStringLiteral("select opnfesp from opnf where opnfcod=:0"), c.operacao)
                                    .toString()
                                    .trimmed();
        // Transport and vehicle are written as null when not positive, the model is cut to two
        // characters, and the emission time doubles as the registration time.
        insereLinha("nf", {{QStringLiteral("nfcod"), g.saida},
                           {QStringLiteral("nfempparcod"), c.origem},
                           {QStringLiteral("nfparcod"), c.destino},
                           {QStringLiteral("nfnum"), g.numero},
                           {QStringLiteral("nfserie"), g.serie},
                           {QStringLiteral("nfsta"), QStringLiteral("FT")},
                           {QStringLiteral("nfopnfcod"), c.operacao},
                           {QStringLiteral("nfespecie"), especie},
                           {QStringLiteral("nfmodelo"), c.modelo.left(2)},
                           {QStringLiteral("nftipofrete"), QString::number(c.tipoFrete)},
                           {QStringLiteral("nftipoemissao"), QStringLiteral("P")},
                           {QStringLiteral("nftranspcod"), c.transportadora > 0 ? QVariant(c.transportadora) : QVariant()},
                           {QStringLiteral("nfveicod"), c.veiculo > 0 ? QVariant(c.veiculo) : QVariant()},
                           {QStringLiteral("nfdtemi"), horario(emissao)},
                           {QStringLiteral("nfdtsai"), horario(saida)},
                           {QStringLiteral("nfcadhorario"), horario(emissao)},
                           {QStringLiteral("nfcadusuparcod"), usuario},
                           {QStringLiteral("nfvlpro"), vlPro.toVariant()},
                           {QStringLiteral("nfvl"), vl.toVariant()},
                           {QStringLiteral("nfobs"), c.observacao}});
        insereLinha("nfe", {{QStringLiteral("nfenfcod"), g.saida},
                            {QStringLiteral("nfenfempparcod"), c.origem},
                            {QStringLiteral("nfenfparcod"), c.destino},
                            {QStringLiteral("nfenfnum"), g.numero},
                            {QStringLiteral("nfenfserie"), g.serie},
                            {QStringLiteral("nfecadusuparcod"), usuario},
                            {QStringLiteral("nfecadhorario"), horario(agora)}});

        // The batch rows written for the outgoing invoice, kept to write the entry's batches from.
        std::vector<std::map<QString, QVariant>> lotes;
        int seqItem = 0;
        for (LinhaTransferencia &l : linhas) {
            // The invoice keys and a sequence starting at 1 go into the stored lines themselves,
            // and the catch removes them again, so a retried save starts from the same lines.
            l.define("nfinfempparcod", c.origem);
            l.define("nfinfnum", g.numero);
            l.define("nfinfserie", g.serie);
            l.define("nfinfparcod", c.destino);
            l.define("nfinfcod", g.saida);
            l.define("nfiseq", ++seqItem);
            insereLinha("nfi", l.colunas);
            // Origin stock leaves with nature S, the destination as partner.
            movimentaLinha(l, c.origem, QStringLiteral("S"), operacao, "SAIDA DE TRANSFERENCIA ENTRE FILIAIS", g.saida,
                           usuario, c.destino, "SAIDA TRANSFERENCIA");

            const int produto = l.inteiro("nfiprocod");
            // Batches are apportioned only where the origin's stock row has estusacontrolelote set
            // to S.
            if (RetornaValor(QStringLiteral("select estusacontrolelote from est where estprocod =:0 and estempparcod =:1 "),
                             QVariantList{produto, c.origem})
                    .toString()
                    .trimmed()
                != QLatin1String("S"))
                continue;
            const Decimal mult = l.decimal("nfiuvemult");
            // f_apontar_lote is asked for the line's base units, rounded to four decimals; only
            // its rows with a positive faploteqtdeate are taken.
            const auto ap = AbreConsulta(
                QStringLiteral("select faploteempparcod,faploteprocod,faplotecod, faplotedes,faplotepartida,"
                               "faplotedtfab,faplotedtvenc, faplotelab,faploteqtdeped,faploteqtdedisp,faploteqtdeate "
                               "from f_apontar_lote( :0,:1,cast(:2 as numeric(14,4))) where faploteqtdeate>0"),
                QVariantList{c.origem, produto, (l.decimal("nfiqtde") * mult).round(4, Par).toVariant()});
            for (; !ap->Eof(); ap->Next()) {
                const int lote = ap->FieldByName(QStringLiteral("faplotecod"))->AsInteger();
                // The batch's quantity and multiplier from QuantidadeLoteNaEmbalagem go both into
                // the batch movement and into the nfilote row.
                const QuantidadeLote qtdeLote = QuantidadeLoteNaEmbalagem(campoDecimal(*ap, "faploteqtdeate"), mult);
                ExecutaSQL(SqlMovimentoLote,
                           QVariantList{c.origem, produto, l.inteiro("nfiuvecod"), l.texto("nfiuvedes"),
                                        l.texto("nfiuveun"), qtdeLote.multiplicador.toVariant(), lote, QStringLiteral("S"),
                                        operacao.status, qtdeLote.qtde.toVariant(), txt(TituloTransferencia),
                                        QStringLiteral("SAIDA DE MERCADORIA EM LANCAMENTO DE TRANSFERENCIA DE MERCADORIA"),
                                        g.saida, usuario});
                // Each batch row is inserted at once and kept in lotes for the entry side.
                lotes.push_back({{QStringLiteral("nfilotecadusuparcod"), usuario},
                                 {QStringLiteral("nfilotecadhorario"), horario(agora)},
                                 {QStringLiteral("nfilotenfempparcod"), ap->FieldByName(QStringLiteral("faploteempparcod"))->AsInteger()},
                                 {QStringLiteral("nfilotenfparcod"), c.destino},
                                 {QStringLiteral("nfilotenfnum"), g.numero},
                                 {QStringLiteral("nfilotenfserie"), g.serie},
                                 {QStringLiteral("nfilotenfcod"), g.saida},
                                 {QStringLiteral("nfiloteprocod"), produto},
                                 {QStringLiteral("nfiloteuvecod"), l.inteiro("nfiuvecod")},
                                 {QStringLiteral("nfiloteuvedes"), l.texto("nfiuvedes")},
                                 {QStringLiteral("nfiloteuveun"), l.texto("nfiuveun")},
                                 {QStringLiteral("nfiloteuvemult"), qtdeLote.multiplicador.toVariant()},
                                 {QStringLiteral("nfilotelotecod"), lote},
                                 {QStringLiteral("nfiloteqtde"), qtdeLote.qtde.toVariant()},
                                 {QStringLiteral("nfilotepuvecod"), l.valor("nfipuvecod")},
                                 {QStringLiteral("nfilotepuvedes"), l.valor("nfipuvedes")},
                                 {QStringLiteral("nfilotepuveun"), l.valor("nfipuveun")},
                                 {QStringLiteral("nfilotepuvemult"), l.valor("nfipuvemult")},
                                 {QStringLiteral("nfiloteuvenf"), l.valor("nfiuvenf")},
                                 {QStringLiteral("nfilotepqtde"), qtdeLote.qtde.toVariant()}});
                insereLinha("nfilote", lotes.back());
            }
        }

        // The destination's entry invoice, under the corresponding operation.
        // Its stock, blocked quantity and batches enter only when that
        // operation moves stock, the one answer the entry's release and
        // deletion also ask: they then find the units where they look.
        DadosOperacao opEntrada;
        CarregaOperacao(entrada.codigo, opEntrada);
        const bool entraEstoque = OperacaoPostaEstoque(opEntrada);
        // The entry's code from the same sequence; its number and series are the outgoing
        // invoice's.
        g.entrada = RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt();
        const QDateTime horaEntrada = DataHoraServidor();
        // The entry invoice swaps company and partner, takes the corresponding operation and
        // species, and zeroes its transport, weights and sales codes.
        insereLinha("nf", {{QStringLiteral("nfcadusuparcod"), usuario},
                           {QStringLiteral("nfcadhorario"), horario(horaEntrada)},
                           {QStringLiteral("nfcod"), g.entrada},
                           {QStringLiteral("nfempparcod"), c.destino},
                           {QStringLiteral("nfparcod"), c.origem},
                           {QStringLiteral("nfnum"), g.numero},
                           {QStringLiteral("nfserie"), g.serie},
                           {QStringLiteral("nfsta"), QStringLiteral("NA")},
                           {QStringLiteral("nfdtemi"), horario(horaEntrada)},
                           {QStringLiteral("nfdtsai"), horario(horaEntrada)},
                           {QStringLiteral("nfhrsai"), horaEntrada.time().toString(QStringLiteral("HH:mm:ss"))},
                           {QStringLiteral("nfopnfcod"), entrada.codigo},
                           {QStringLiteral("nfespecie"), entrada.especie},
                           {QStringLiteral("nftipoemissao"), QStringLiteral("T")},
                           {QStringLiteral("nfmodelo"), c.modelo.left(2)},
                           {QStringLiteral("nfvl"), vl.toVariant()},
                           {QStringLiteral("nfvlpro"), vlPro.toVariant()},
                           {QStringLiteral("nftipofrete"), QStringLiteral("0")},
                           {QStringLiteral("nfpesobruto"), 0},
                           {QStringLiteral("nfpesoliq"), 0},
                           {QStringLiteral("nfvol"), 0},
                           {QStringLiteral("nfnumvol"), 0},
                           {QStringLiteral("nfobs"), QString()},
                           {QStringLiteral("nfpvcod"), 0},
                           {QStringLiteral("nfplpgcod"), 0},
                           {QStringLiteral("nftccod"), 0},
                           {QStringLiteral("nfrcaparcod"), 0},
                           {QStringLiteral("nfsupparcod"), 0},
                           {QStringLiteral("nfrcaauxparcod"), 0},
                           {QStringLiteral("nfcarcod"), 0},
                           {QStringLiteral("nftranspcod"), 0},
                           {QStringLiteral("nfveicod"), 0},
                           {QStringLiteral("nfmotparcod"), 0}});
        insereLinha("nfe", {{QStringLiteral("nfecadusuparcod"), usuario},
                            {QStringLiteral("nfecadhorario"), horario(horaEntrada)},
                            {QStringLiteral("nfenfempparcod"), c.destino},
                            {QStringLiteral("nfenfparcod"), c.origem},
                            {QStringLiteral("nfenfnum"), g.numero},
                            {QStringLiteral("nfenfserie"), g.serie},
                            {QStringLiteral("nfenfcod"), g.entrada}});
        QStringList produtosEntrada;
        for (const LinhaTransferencia &saidaLinha : linhas) {
            // A copy of the outgoing line, so the stored lines keep their outgoing columns.
            LinhaTransferencia l = saidaLinha;
            // These columns are dropped from the entry item.
            for (const char *fora : {"nfialtusuparcod", "nfialthorario", "nfivlpautaicms", "nfivlpautaicmsst",
                                     "nfivlpautaipi"})
                l.colunas.erase(QString::fromLatin1(fora));
            // Registration user and time are the entry's; company and partner are swapped, and the
            // CFOP and CST are the corresponding operation's, while the sequence number stays the
            // outgoing one.
            l.define("nficadusuparcod", usuario);
            l.define("nficadhorario", horario(horaEntrada));
            l.define("nfinfempparcod", c.destino);
            l.define("nfinfparcod", c.origem);
            l.define("nfinfcod", g.entrada);
            l.define("nficfopcod", entrada.cfop);
            l.define("nficstpiscofinscod", entrada.cstPisCofins);
            // The entry keeps the outgoing multipliers as they are: the
            // destination receives in base units exactly what the origin
            // sent (a multiplier rounded to a whole number would post 4 x 2
            // in for 4 x 2.5 out).
            insereLinha("nfi", l.colunas);
            // Without a stock posting the entry item is written with no movement and its product
            // stays out of the recount.
            if (!entraEstoque)
                continue;
            movimentaLinha(l, c.destino, QStringLiteral("E"), opEntrada, "ENTRADA DE TRANSFERENCIA ENTRE FILIAIS",
                           g.entrada, usuario, c.destino, "ENTRADA TRANSFERENCIA");
            produtosEntrada << QString::number(l.inteiro("nfiprocod"));
        }
        // The entered quantity is blocked as the recount counts the entry
        // (f_entrada_bloqueada): by its operation, awaiting its update.
        if (!produtosEntrada.isEmpty())
            ExecutaSQL(QStringLiteral("select f_estoque_refaz(:0, 'estqtdebloq', cast(:1 as integer[]))"),
                       QVariantList{c.destino,
                                    QLatin1Char('{') + produtosEntrada.join(QLatin1Char(',')) + QLatin1Char('}')});
        // Each batch row is taken by value and adapted to the entry; its destination movement runs
        // only when the operation posts stock, but its nfilote row is written either way.
        for (std::map<QString, QVariant> lote : lotes) {
            const QVariant produto = lote[QStringLiteral("nfiloteprocod")];
            const QVariant codLote = lote[QStringLiteral("nfilotelotecod")];
            if (entraEstoque) {
                // A batch new to the destination gets its stock row there with
                // this movement (f_estlote_movimenta).
                ExecutaSQL(SqlMovimentoLote,
                           QVariantList{c.destino, produto, lote[QStringLiteral("nfiloteuvecod")],
                                        lote[QStringLiteral("nfiloteuvedes")], lote[QStringLiteral("nfiloteuveun")],
                                        lote[QStringLiteral("nfiloteuvemult")], codLote, QStringLiteral("E"),
                                        opEntrada.status, lote[QStringLiteral("nfiloteqtde")], txt(TituloTransferencia),
                                        QStringLiteral("ENTRADA DE MERCADORIA EM LANCAMENTO DE TRANSFERENCIA DE "
                                                       "MERCADORIA"),
                                        g.entrada, usuario});
            }
            lote[QStringLiteral("nfilotecadhorario")] = horario(horaEntrada);
            lote[QStringLiteral("nfilotenfempparcod")] = c.destino;
            lote[QStringLiteral("nfilotenfparcod")] = c.origem;
            lote[QStringLiteral("nfilotenfcod")] = g.entrada;
            insereLinha("nfilote", lote);
        }

        // Only an entry operation with pending stock is released through the service.
        if (opEntrada.estoquePendente == QLatin1String("S")) {
            // The service is handed the entry invoice it releases, at the
            // company that receives it.
            const EmpresaCorrente empresa(c.destino);
            TServicoAtualizacaoEntrada servico;
            servico.AdicionaNota(g.entrada, g.numero, g.serie, c.origem, entrada.codigo, opEntrada.tipoOperacao);
            servico.Atualiza(true, false);
        }
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // After the rollback the invoice keys are removed from the lines, so they are as before
        // the save; the failure is then rethrown.
        TControleTransacao::DesfazerTransacao(dono);
        for (LinhaTransferencia &l : linhas)
            for (const char *c : {"nfinfempparcod", "nfinfnum", "nfinfserie", "nfinfparcod", "nfinfcod", "nfiseq"})
                l.colunas.erase(QString::fromLatin1(c));
        throw;
    }

    // Runs after the commit, so its failure cannot undo the transfer; the message reaches the
    // caller only when avisoPosterior is given.
    try {
        ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), c.destino);
    } catch (const Exception &e) {
        // The transfer is saved; the blocked figures wait for the next treatment.
        if (avisoPosterior)
            *avisoPosterior = e.Message();
    }
    return g;
}

QString SqlConsultaTransferencias()
{
    // Per product, out and in quantities in base units (quantity × multiplier) of transfer
    // invoices issued by company :0 to partner :1, emitted between dates :2 and :3, skipping
    // status EX; the balance is out minus in, and the unit and description come from the main
    // packaging.
    return QStringLiteral(
        "select orig.parcod as orig_parcod, orig.parfan as orig_pardes, dest.parcod as dest_parcod, "
        "dest.parfan as dest_pardes, procod, prodes, "
        "(select uveun from uve where uveprocod=procod and ")
           + QString::fromLatin1(kEmbalagemPrincipal)
           + QStringLiteral(") as uveun, (select uvedes from uve where uveprocod=procod and ")
           + QString::fromLatin1(kEmbalagemPrincipal)
           + QStringLiteral(") as uvedes, "
        "coalesce(sum(case when opnfnat='S' then nfiqtde*nfiuvemult end),0) as qt_saida, "
        "coalesce(sum(case when opnfnat='E' then nfiqtde*nfiuvemult end),0) as qt_entrada, "
        "sum(case when opnfnat='S' then nfiqtde*nfiuvemult else -nfiqtde*nfiuvemult end) as qt_saldo "
        "from nf join opnf on nfopnfcod=opnfcod join nfi on nfcod=nfinfcod join pro on nfiprocod=procod "
        "join par orig on nfempparcod=orig.parcod join par dest on nfparcod=dest.parcod "
        "where nfsta<>'EX' and opnftopnfcod='TF' and nfempparcod=:0 and nfparcod=:1 "
        "and DATE(nfdtemi) between :2 and :3 "
        "group by orig_parcod,orig_pardes,dest_parcod,dest_pardes,procod,prodes,uveun,uvedes order by prodes");
}

void ValidaEmpresasConsulta(const QString &origem, const QString &destino)
{
    // Origin is checked before destination; example: "  12 " and "12" both read 12 and are refused
    // as the same company, while "abc" or "0" refuses the origin.
    bool okOrigem = false, okDestino = false;
    const int o = origem.trimmed().toInt(&okOrigem);
    const int d = destino.trimmed().toInt(&okDestino);
    if (!okOrigem || o == 0)
        throw ERecusaTransferencia(QStringLiteral("Selecione a Empresa Origem."), QStringLiteral("origem"));
    if (!okDestino || d == 0)
        throw ERecusaTransferencia(QStringLiteral("Selecione a Empresa Destino."), QStringLiteral("destino"));
    if (o > 0 && o == d)
        throw ERecusaTransferencia(txt("Você deve selecionar empresas diferentes."), QStringLiteral("origem"));
}

} // namespace kv
