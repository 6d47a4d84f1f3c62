/*
 * Builds and saves the delivery invoice of a future sale. MontaEntrega loads the sale invoice, its
 * items and its batches into an EntregaVendaFutura held as column maps. DefineOperacaoEntrega,
 * DefineQuantidadeItem and DefineQuantidadeLote then fill it in against what remains undelivered.
 * PostaEntrega checks it, drops zero lines and derives each item's proportional values and the
 * header totals. GravaEntrega locks the sale and stock, numbers the invoice and, in one
 * transaction, writes header, items, NF-e row and batches while moving stock. The other functions
 * supply the sale list's SQL, printing and cancellation.
 */
#include "invoicing/issue/EntregaVendaFutura.h"

#include "core/Mensagem.h"
#include "core/NumeracaoNotaFiscal.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TRelatorioJasper.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "invoicing/returns/CfopDevolucao.h"
#include "invoicing/returns/RateioDevolucao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/RegistroTelas.h"

#include <QStringList>

namespace kv {

namespace {

// The history text passed to both stock-movement calls in GravaEntrega.
const char *const kHistorico = "LANCAMENTO DE VENDA FUTURA";

QString texto(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toString();
}

int inteiro(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toInt();
}

// Tries the variant as a Decimal and falls back to parsing its text; a null or missing column
// stays at the default Decimal.
Decimal dec(const QVariantMap &linha, const char *coluna)
{
    Decimal d;
    const QVariant v = linha.value(QLatin1String(coluna));
    if (v.isValid() && !v.isNull() && !Decimal::fromVariant(v, &d))
        d = Decimal::fromString(v.toString());
    return d;
}

// The overloads let callers pass an int or a Decimal without wrapping it; the Decimal one stores
// the value's own variant form, which dec reads back.
void poe(QVariantMap &linha, const char *coluna, const QVariant &valor)
{
    linha.insert(QLatin1String(coluna), valor);
}

void poe(QVariantMap &linha, const char *coluna, int valor)
{
    linha.insert(QLatin1String(coluna), QVariant(valor));
}

void poe(QVariantMap &linha, const char *coluna, const Decimal &valor)
{
    linha.insert(QLatin1String(coluna), valor.toVariant());
}

// Every row of the statement, its columns by name.
std::vector<QVariantMap> linhas(const QString &sql, const QVariant &parametros)
{
    std::vector<QVariantMap> resultado;
    const auto q = AbreConsulta(sql, parametros);
    for (; !q->Eof(); q->Next()) {
        QVariantMap linha;
        // Names are lower-cased so that lookups by the lower-case column constants used here find
        // them whatever case the driver reports.
        for (const TField *f : q->Fields())
            linha.insert(f->FieldName().toLower(), f->Value());
        resultado.push_back(linha);
    }
    return resultado;
}

// One row written with the columns of `colunas` that it holds.
void insere(const char *tabela, const QStringList &colunas, const QVariantMap &linha)
{
    QStringList nomes;
    QStringList marcas;
    QVariantList valores;
    // Columns the row lacks are skipped, and placeholders are numbered by position among the
    // columns written. With columns a, b, c and only a and c present, the statement becomes insert
    // into t (a,c) values (:0,:1).
    for (const QString &c : colunas) {
        if (!linha.contains(c))
            continue;
        marcas << QStringLiteral(":%1").arg(valores.size());
        nomes << c;
        valores << linha.value(c);
    }
    ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(QLatin1String(tabela), nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
               valores);
}

const QStringList &colunasCabecalho()
{
    // Only header keys named here reach the insert; any other key in the header map is never
    // written.
    static const QStringList c = QStringLiteral(
        "nfcadusuparcod nfcadhorario nfaltusuparcod nfalthorario nfcod nfempparcod nfparcod nfnum nfserie nfsta "
        "nfdtemi nfdtsai nfhrsai nfopnfcod nfespecie nftipoemissao nfmodelo nfvl nfvlpro nfbcicms nfvlicms "
        "nfbcicmsst nfvlicmsst nfvlfrete nfvlseguro nfvldesc nfvloutrasdesp nfvlipi nfvlisento nfvloutros "
        "nftipofrete nfpesobruto nfpesoliq nfvol nfnumvol nfpvcod nfplpgcod nftccod nfrcaparcod nfsupparcod "
        "nfrcaauxparcod nfcarcod nfcarcodorig nfordcar nftranspcod nfveicod nfmotparcod nfconhecfretecod nfpccod "
        "nfdevolnum nfdevolserie nfmotivdevolnfcod nfdevolnfcod nfvendfutnum nfvendfutserie nfvendfutnfcod")
                                      .split(QLatin1Char(' '));
    return c;
}

const QStringList &colunasItem()
{
    // The item columns written for each delivery item; keys an item holds outside this list never
    // reach the database.
    static const QStringList c = QStringLiteral(
        "nfiqtdedevolpend nfiqtdedevolreprocesso "
        "nficadusuparcod nficadhorario nfinfempparcod nfinfparcod nfinfnum nfinfserie nfinfcod nfiprocod nfiuvecod "
        "nfiuvedes nfiuveun nfiuvemult nfiqtde nfivltabunit nfivlunit nfivl nfivlfrete nfivldesc nfivldesprat "
        "nfivldespnrat nficustocompra nficustoreal nfiforparcod nficfopcod nficstcod nficsosncod nfialiqcredsn "
        "nfivlcredicmssn nfibcicms nfivlpautaicms nfipercredbcicms nfialiqicms nfivlicms nfibcicmsst "
        "nfivlpautaicmsst nfipercredbcicmsst nfialiqicmsst nfivlicmsst nficstipicod nfialiqipi nfivlipi "
        "nfivlpautaipi nficstpiscofinscod nfialiqpis nfivlpautapis nfivlpis nfialiqcofins nfivlpautacofins "
        "nfivlcofins nfivloutrasdesp nfivlisento nfivloutros nfivlseguro nfivlfreteconhecfrete nfiaprovcredicms "
        "nfibcpis nfibccofins nfibcqtpis nfibcqtcofins nfipuvecod nfipuvedes nfipuveun nfipuvemult nfipqtde "
        "nfipvltabunit nfipvlunit nfiuvenf nfiseq nfivloutrasdespforn nfialiqiva")
                                      .split(QLatin1Char(' '));
    return c;
}

const QStringList &colunasLote()
{
    static const QStringList c = QStringLiteral(
        "nfilotenfempparcod nfilotenfparcod nfilotenfnum nfilotenfserie nfilotenfcod nfiloteprocod nfiloteuvecod "
        "nfiloteuvedes nfiloteuveun nfiloteuvemult nfilotelotecod nfiloteqtde nfilotepuvecod nfilotepuvedes "
        "nfilotepuveun nfilotepuvemult nfiloteuvenf nfilotecadhorario nfilotecadusuparcod")
                                      .split(QLatin1Char(' '));
    return c;
}

// Columns a delivery item takes from the sale item as they stand.
const char *const kCopiadas[] = {
    "nfiprocod",      "nfiuvecod",        "nfiuvedes",      "nfiuveun",          "nfiuvemult",
    "nfipuvecod",     "nfipuvedes",       "nfipuveun",      "nfipuvemult",       "nfipvltabunit",
    "nfipvlunit",     "nfivltabunit",     "nfivlunit",      "nfivlfrete",        "nfivldesc",
    "nfivldesprat",   "nfivldespnrat",    "nficustocompra", "nficustoreal",      "nficsosncod",
    "nfialiqcredsn",  "nfialiqicms",      "nfialiqiva",     "nfialiqipi",        "nfipercredbcicms",
    "nfipercredbcicmsst", "nfivlpautaicms", "nfivlpautaicmsst", "nfivlpautaipi", "nfialiqpis",
    "nfivlpautapis",  "nfivlpis",         "nfibcpis",       "nfibcqtpis",        "nfialiqcofins",
    "nfivlpautacofins", "nfivlcofins",    "nfibccofins",    "nfibcqtcofins"};

// Batch columns copied from the sale's batch rows. The quantity is not copied: it is set only for
// a total delivery or by DefineQuantidadeLote.
const char *const kCopiadasLote[] = {"nfiloteprocod",  "nfiloteuvecod",   "nfiloteuvedes",  "nfiloteuveun",
                                     "nfiloteuvemult", "nfilotepuvecod",  "nfilotepuvedes", "nfilotepuveun",
                                     "nfilotepuvemult", "nfilotelotecod"};

// Columns whose delivery value is the sale item's share.
const char *const kProporcionais[] = {"nfivl",         "nfibcicms",      "nfivlicms",      "nfibcpis",
                                      "nfivlpis",      "nfibccofins",    "nfivlcofins",    "nficustocompra",
                                      "nficustoreal",  "nfivlisento",    "nfivldesprat",   "nfivldespnrat",
                                      "nfivlseguro",   "nfivlipi"};

// Returns the first sale item with the same product and packaging, or null when that pair is not
// on the sale. The pointer aims into e.itensVenda and stays valid only while that vector is
// unchanged.
const QVariantMap *itemVenda(const EntregaVendaFutura &e, int produto, int embalagem)
{
    for (const QVariantMap &i : e.itensVenda)
        if (inteiro(i, "nfiprocod") == produto && inteiro(i, "nfiuvecod") == embalagem)
            return &i;
    return nullptr;
}

// The delivery CFOP of a sale item under the delivery's operation; 0 when none.
int cfopEntrega(const EntregaVendaFutura &e, int produto, int embalagem)
{
    // Reads the operation from the delivery header (0 while none has been set), together with the
    // sale and the sale's company.
    return CfopDevolucao(inteiro(e.cabecalho, "nfopnfcod"), e.venda, inteiro(e.notaVenda, "nfempparcod"), produto,
                         embalagem);
}

QString uveNf(const QVariantMap &origem, const char *pmult, const char *mult)
{
    // Returns 'P' when the two multipliers are equal and 'V' otherwise; for example, 12 and 12
    // give 'P', and 12 and 1 give 'V'.
    return dec(origem, pmult) == dec(origem, mult) ? QStringLiteral("P") : QStringLiteral("V");
}

// The sale required live, its lines covering the delivery's, and the batch
// rows covering the delivery's batches, against the rows as they stand now
// (under the sale's lock, which this takes first).
void confereRestantes(const EntregaVendaFutura &e)
{
    // Every delivered quantity, keyed by product and packaging, is handed to ExigeOrigemViva in a
    // single list.
    QList<QuantidadeDerivada> entregues;
    for (const QVariantMap &i : e.itens)
        entregues << QuantidadeDerivada{inteiro(i, "nfiprocod"), inteiro(i, "nfiuvecod"), dec(i, "nfiqtde")};
    ExigeOrigemViva(e.venda, DocumentoDerivado::EntregaFutura, entregues);
    // The batch lines are checked after that call, one query each, so they read the remaining
    // quantities under the sale's lock.
    for (const QVariantMap &l : e.lotes)
        if (QuantidadeRestanteLote(e.venda, inteiro(l, "nfiloteprocod"), inteiro(l, "nfiloteuvecod"),
                                   inteiro(l, "nfilotelotecod"))
            < dec(l, "nfiloteqtde"))
            throw Exception(QStringLiteral("Não se pode devolver mais do que a quantidade restante."));
}

} // namespace

// Returns the sale list's statement as lines joined by newlines; :0 is the company and, with
// comCarregamento, :1 is the load. Only operations flagged for future delivery appear.
QString SQLNotasVendaFutura(QChar modo, bool soEmissaoPropria, const QString &filtroAdicional, bool comCarregamento,
                            const QString &juncaoAdicional)
{
    QStringList s;
    s << QStringLiteral("select distinct nfcod,nfnum,nfserie,nfempparcod,nfparcod,nfdtemi,nfvl,  ")
      << QStringLiteral("       nfcadhorario,nfdevolnum,nfdevolserie,nftipoemissao,nfdevolnfcod  ")
      << QStringLiteral("      ,nfvendfutnum,nfvendfutserie,nfvendfutnfcod                       ")
      << QStringLiteral("from nf") << QStringLiteral("     join opnf on opnfcod = nfopnfcod and")
      << QStringLiteral("                  (nfsta<>'EX')     and")
      << QStringLiteral("                  opnfusaentregafutura = 'S' and")
      << QStringLiteral("                  nfempparcod = :0")
      << (soEmissaoPropria ? QStringLiteral(" and nftipoemissao = 'P' ") : QString()) << filtroAdicional
      << (comCarregamento ? QStringLiteral(" and nfcarcod=:1") : QString());
    // Mode 'N' lists sales of type VE, VV or VI and appends juncaoAdicional; any other mode lists
    // type SR and ignores that join. Both modes keep exit nature only.
    if (modo == QLatin1Char('N'))
        s << QStringLiteral("and opnftopnfcod in ('VE','VV','VI')") << QStringLiteral("and opnfnat = 'S' ")
          << juncaoAdicional;
    else
        s << QStringLiteral("and opnftopnfcod in ('SR')") << QStringLiteral("and opnfnat = 'S' ");
    s << QStringLiteral("order by nfcadhorario desc, nfnum desc");
    return s.join(QLatin1Char('\n'));
}

QString JuncaoNFeVendaFutura()
{
    // For operation statuses GC and C, the invoice's NF-e row must have no cancellation, voiding
    // or denial protocol. Other statuses pass on the join alone, which still requires an NF-e row.
    return QStringLiteral("join nfe on nfenfcod = nfcod             and case when opnfsta in ('GC','C')              "
                          "        then                           nfe_infcanc_nprot is null                         "
                          "  and nfe_infinut_nprot is null                           and nfe_infdeneg_nprot is null "
                          "                     else true                 end ");
}

QString TituloVendaFutura()
{
    // This title is also written into the stock movements.
    return QStringLiteral("ENTREGA DE VENDA FUTURA [v21.01.04.01]");
}

Decimal QuantidadeRestanteItem(int venda, int produto, int embalagem)
{
    // The product and packaging's quantity on the sale, minus the quantities on every
    // non-cancelled invoice that names the sale as its future sale. For example, 10 sold, 4
    // delivered and 3 on a cancelled delivery leaves 6. Parameters :0–:2 and :3–:5 repeat the same
    // three values.
    return Decimal::fromString(
        RetornaValor(QStringLiteral("select coalesce(sum(nfiqtde),0) - coalesce((select sum(d.nfiqtde) from nf join nfi "
                                    "d on nfcod = d.nfinfcod where nfvendfutnfcod = :0 and nfsta <> 'EX' and "
                                    "d.nfiprocod = :1 and d.nfiuvecod = :2),0) from nfi where nfinfcod = :3 and "
                                    "nfiprocod = :4 and nfiuvecod = :5"),
                     QVariantList{venda, produto, embalagem, venda, produto, embalagem})
            .toString());
}

Decimal QuantidadeRestanteLote(int venda, int produto, int embalagem, int lote)
{
    // The same remainder worked out per batch, with the batch code also matched on both sides.
    return Decimal::fromString(
        RetornaValor(QStringLiteral("select coalesce(sum(nfiloteqtde),0) - coalesce((select sum(d.nfiloteqtde) from nf "
                                    "join nfilote d on nfcod = d.nfilotenfcod where nfvendfutnfcod = :0 and nfsta <> "
                                    "'EX' and d.nfiloteprocod = :1 and d.nfiloteuvecod = :2 and d.nfilotelotecod = "
                                    ":3),0) from nfilote where nfilotenfcod = :4 and nfiloteprocod = :5 and "
                                    "nfiloteuvecod = :6 and nfilotelotecod = :7"),
                     QVariantList{venda, produto, embalagem, lote, venda, produto, embalagem, lote})
            .toString());
}

void MontaEntrega(EntregaVendaFutura &e, int venda, bool total)
{
    // Resets the whole structure first, so a second call for another sale keeps nothing from the
    // first.
    e = EntregaVendaFutura{};
    e.venda = venda;
    const auto notas = linhas(QStringLiteral("Select nf.*,pardes,opnftopnfcod,opnfsta,opnfesp from nf join par on "
                                             "parcod = nfparcod join opnf on opnfcod = nfopnfcod where nfcod = :0"),
                              venda);
    // An unknown sale throws while e holds only the sale code.
    if (notas.empty())
        throw Exception(QStringLiteral("Nota fiscal de venda não encontrada."));
    e.notaVenda = notas.front();
    const QVariantMap &v = e.notaVenda;
    // Keeps the status's first two characters, trimmed; PostaEntrega compares this with the
    // delivery operation's status.
    e.statusVenda = texto(v, "opnfsta").left(2).trimmed();
    // Species CF marks a sale on a fiscal coupon.
    const bool cupom = texto(v, "opnfesp").trimmed() == QLatin1String("CF");

    QVariantMap &c = e.cabecalho;
    const QDateTime agora = DataHoraServidor();
    // Key, number and series start empty: PostaEntrega assigns the key, and GravaEntrega assigns
    // the number and series.
    poe(c, "nfcod", 0);
    poe(c, "nfnum", 0);
    poe(c, "nfserie", QString());
    poe(c, "nfempparcod", v.value(QStringLiteral("nfempparcod")));
    // A coupon sale takes the company itself as the delivery's partner; any other sale takes the
    // sale's partner.
    poe(c, "nfparcod", cupom ? v.value(QStringLiteral("nfempparcod")) : v.value(QStringLiteral("nfparcod")));
    for (const char *col : {"nfsta", "nftipofrete", "nfrcaparcod", "nfrcaauxparcod", "nfsupparcod", "nfpvcod"})
        poe(c, col, v.value(QLatin1String(col)));
    poe(c, "nfdtemi", agora);
    poe(c, "nfdtsai", agora);
    poe(c, "nfcadhorario", agora);
    poe(c, "nfcadusuparcod", CodigoUsuario);
    // The sale's number, series and key link the delivery back to it; the remaining-quantity
    // queries find deliveries through nfvendfutnfcod.
    poe(c, "nfvendfutnum", v.value(QStringLiteral("nfnum")));
    poe(c, "nfvendfutserie", v.value(QStringLiteral("nfserie")));
    poe(c, "nfvendfutnfcod", venda);
    // The observation quotes the sale. For a coupon it shows characters 2 to 4 of the series as
    // PDV, so series 'X007' shows PDV:007.
    const QString data = v.value(QStringLiteral("nfdtemi")).toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    e.observacao = cupom ? QStringLiteral(" Nota de venda futura referente ao Cupom Fiscal: ") + texto(v, "nfnum")
                               + QStringLiteral(" PDV:") + texto(v, "nfserie").mid(1, 3) + QStringLiteral(" De:") + data
                         : QStringLiteral(" Nota de venda futura referente à nota: ") + texto(v, "nfnum")
                               + QStringLiteral(" Serie:") + texto(v, "nfserie") + QStringLiteral(" De:") + data;

    // Sale items come ordered by product and packaging, and each becomes one delivery item in the
    // same order. Index n of e.itens therefore matches index n of e.itensVenda until PostaEntrega
    // removes lines.
    e.itensVenda = linhas(QStringLiteral("select nfi.* from nfi where nfinfcod = :0 order by nfiprocod, nfiuvecod"),
                          venda);
    for (const QVariantMap &iv : e.itensVenda) {
        QVariantMap i;
        poe(i, "nfinfempparcod", iv.value(QStringLiteral("nfinfempparcod")));
        poe(i, "nfinfparcod", iv.value(QStringLiteral("nfinfparcod")));
        // Number and series are placeholders until GravaEntrega fills them from the drawn number.
        poe(i, "nfinfnum", 0);
        poe(i, "nfinfserie", QString());
        for (const char *col : kCopiadas)
            poe(i, col, iv.value(QLatin1String(col)));
        poe(i, "nfiuvenf", uveNf(iv, "nfipuvemult", "nfiuvemult"));
        // An item sold without an ICMS CST is delivered as taxed by the
        // simple regime without credit.
        const QString cst = texto(iv, "nficstcod").trimmed();
        poe(i, "nficstcod", cst.isEmpty() ? QStringLiteral("102") : cst);
        // Pending and reprocessing quantities start at zero; DefineQuantidadeItem refuses any
        // quantity below them.
        poe(i, "nfiqtdedevolpend", Decimal());
        poe(i, "nfiqtdedevolreprocesso", Decimal());
        poe(i, "nficstipicod", iv.value(QStringLiteral("nficstipicod")));
        poe(i, "nficstpiscofinscod", iv.value(QStringLiteral("nficstpiscofinscod")));
        poe(i, "nficfopcod", iv.value(QStringLiteral("nficfopcod")));
        e.itens.push_back(i);
        // A total delivery takes each item's whole remainder and its delivery CFOP at once. At the
        // first item with no CFOP it drops that item's CFOP, shows the message and throws EAbort,
        // leaving the items built so far in e.
        if (total) {
            // n is the index of the item just pushed.
            const std::size_t n = e.itens.size() - 1;
            const Decimal resto = QuantidadeRestanteItem(venda, inteiro(iv, "nfiprocod"), inteiro(iv, "nfiuvecod"));
            const int cfop = cfopEntrega(e, inteiro(iv, "nfiprocod"), inteiro(iv, "nfiuvecod"));
            if (cfop == 0) {
                e.itens[n].remove(QStringLiteral("nficfopcod"));
                Mensagem(MensagemCfopDevolucao(), 8);
                throw EAbort();
            }
            poe(e.itens[n], "nficfopcod", cfop);
            poe(e.itens[n], "nfiqtde", resto);
        }
    }

    // Batch rows of the sale, ordered by batch code. With total, each row takes its batch's
    // remainder; otherwise it has no quantity until DefineQuantidadeLote sets one.
    for (const QVariantMap &lv : linhas(QStringLiteral("select nfilote.* from nfilote where nfilotenfcod = :0 Order by "
                                                       "nfilotelotecod"),
                                        venda)) {
        QVariantMap l;
        for (const char *col : kCopiadasLote)
            poe(l, col, lv.value(QLatin1String(col)));
        poe(l, "nfiloteuvenf", uveNf(lv, "nfilotepuvemult", "nfiloteuvemult"));
        poe(l, "nfilotenfcod", 0);
        if (total)
            poe(l, "nfiloteqtde",
                QuantidadeRestanteLote(venda, inteiro(lv, "nfiloteprocod"), inteiro(lv, "nfiloteuvecod"),
                                       inteiro(lv, "nfilotelotecod")));
        e.lotes.push_back(l);
    }
}

void DefineOperacaoEntrega(EntregaVendaFutura &e, int operacao)
{
    // Only stores the operation. The CFOP lookups in MontaEntrega and DefineQuantidadeItem read it
    // from the header, and PostaEntrega reads its status.
    poe(e.cabecalho, "nfopnfcod", operacao);
}

void DefineQuantidadeItem(EntregaVendaFutura &e, std::size_t n, const Decimal &qtde)
{
    // at throws std::out_of_range for an index past the last item.
    QVariantMap &i = e.itens.at(n);
    const int produto = inteiro(i, "nfiprocod");
    const int embalagem = inteiro(i, "nfiuvecod");
    // The CFOP is looked up before the quantity checks; when none is found the item's CFOP is
    // dropped, the message is shown and EAbort is thrown.
    const int cfop = cfopEntrega(e, produto, embalagem);
    if (cfop == 0) {
        i.remove(QStringLiteral("nficfopcod"));
        Mensagem(MensagemCfopDevolucao(), 8);
        throw EAbort();
    }
    // The check runs against the database's current remainder, so another delivery saved meanwhile
    // lowers the limit; GravaEntrega checks again under the sale's lock.
    if (QuantidadeRestanteItem(e.venda, produto, embalagem) < qtde)
        throw Exception(QStringLiteral("Não se pode entregar mais do que a quantidade restante a ser vendida."));
    // The new quantity may not fall below the item's pending or reprocessing quantity.
    if (qtde < dec(i, "nfiqtdedevolpend"))
        throw Exception(QStringLiteral("A Quantidade entregar pendente não pode ser maior que a quantidade vendida."));
    if (qtde < dec(i, "nfiqtdedevolreprocesso"))
        throw Exception(
            QStringLiteral("A Quantidade entregar para Reprocesso não pode ser maior que a quantidade vendida."));
    // CFOP and quantity are stored only after every check has passed.
    poe(i, "nficfopcod", cfop);
    poe(i, "nfiqtde", qtde);
}

void DefineQuantidadeLote(EntregaVendaFutura &e, std::size_t n, const Decimal &qtde)
{
    QVariantMap &l = e.lotes.at(n);
    // Bounded by the batch's remainder on the sale alone; PostaEntrega compares the batches with
    // their item.
    if (QuantidadeRestanteLote(e.venda, inteiro(l, "nfiloteprocod"), inteiro(l, "nfiloteuvecod"),
                               inteiro(l, "nfilotelotecod"))
        < qtde)
        throw Exception(QStringLiteral("Não se pode devolver mais do que a quantidade restante."));
    poe(l, "nfiloteqtde", qtde);
}

void PostaEntrega(EntregaVendaFutura &e, const QString &descricaoOperacao)
{
    QVariantMap &c = e.cabecalho;
    const int operacao = inteiro(c, "nfopnfcod");
    // These checks run before anything is changed: an operation must be set, and at least one item
    // must have a positive quantity.
    if (operacao <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal de venda futura."));
    bool algum = false;
    for (const QVariantMap &i : e.itens)
        algum = algum || dec(i, "nfiqtde") > Decimal();
    if (!algum)
        throw Exception(QStringLiteral("Informe a qtde do(s) produto(s)."));
    const QVariantList op =
        RetornaValor(QStringLiteral("Select opnfsta,opnfesp from opnf where opnfcod = :0"), operacao).toList();
    // Reads the operation's status (first two characters) and its species. A sale of status 'G'
    // accepts only a delivery operation that is also of status 'G'.
    e.statusEntrega = op.value(0).toString().left(2).trimmed();
    poe(c, "nfespecie", op.value(1).toString());
    if (e.statusVenda == QLatin1String("G") && e.statusEntrega != QLatin1String("G"))
        throw Exception(QStringLiteral("Esta operação não é compatível com a venda futura parcial."));
    // For each item with batch lines, the batches' sum in base units must equal the item's. For
    // example, 2 boxes × 12 = 24 needs batch lines summing to 24 units, such as 10×1 + 14×1. A
    // zero multiplier counts as 1, and items without batch lines are skipped.
    for (const QVariantMap &i : e.itens) {
        // Compared in base units: a batch row keeps the unit of the sale's
        // batch row (the invoicing run's are in units), the item its
        // packaging.
        bool temLote = false;
        Decimal soma;
        for (const QVariantMap &l : e.lotes)
            if (inteiro(l, "nfiloteprocod") == inteiro(i, "nfiprocod")
                && inteiro(l, "nfiloteuvecod") == inteiro(i, "nfiuvecod")) {
                temLote = true;
                soma += dec(l, "nfiloteqtde").multiply(dec(l, "nfiloteuvemult").isZero() ? Decimal(1)
                                                                                        : dec(l, "nfiloteuvemult"));
            }
        const Decimal multItem = dec(i, "nfiuvemult").isZero() ? Decimal(1) : dec(i, "nfiuvemult");
        if (temLote && soma != dec(i, "nfiqtde").multiply(multItem))
            throw Exception(
                QStringLiteral(" A quantitdade devolvida do produto está inferior às somas das quantidades devolvidas "
                               "nos lotes. ")
                + QLatin1Char('\n') + QStringLiteral(" Produto : ") + texto(i, "nfiprocod") + QLatin1Char('\n')
                + QStringLiteral(" Quantidade devolvida calculada nos lotes  : ") + soma.divide(multItem).toString()
                + QLatin1Char('\n')
                + QStringLiteral(" Quantidade devolvida no item : ") + dec(i, "nfiqtde").toString());
    }
    // The number itself is drawn inside the save's transaction: here only
    // whether the operation has one to give.
    if (!TemNumeracaoNotaFiscal(CodigoEmpresa, operacao))
        throw Exception(QStringLiteral("Não foi encontrado um layout para esta operação ") + QString::number(operacao)
                        + QStringLiteral(" - ") + descricaoOperacao
                        + QStringLiteral(" que esteja associado à empresa.") + QLatin1Char('\n')
                        + QStringLiteral("Contate o suporte técnico."));
    // The key is drawn once, so posting the same delivery again keeps it.
    if (inteiro(c, "nfcod") <= 0)
        poe(c, "nfcod", RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt());
    poe(c, "nftipoemissao", QStringLiteral("P"));
    // Header totals are reset before the items are summed below, so posting again does not double
    // them.
    for (const char *col : {"nfvl", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlpro", "nfvlfrete",
                            "nfvlseguro", "nfvloutrasdesp", "nfvldesc", "nfvlipi", "nfvlisento", "nfvloutros",
                            "nfpesobruto", "nfpesoliq", "nfvol"})
        poe(c, col, Decimal());
    poe(c, "nfmodelo", QStringLiteral("55"));

    // Lines with a zero or unset quantity are removed only now, after the checks. From here
    // e.itens no longer lines up by index with e.itensVenda, which is why items are matched by
    // product and packaging.
    std::erase_if(e.itens, [](const QVariantMap &i) { return !(dec(i, "nfiqtde") > Decimal()); });
    std::erase_if(e.lotes, [](const QVariantMap &l) { return !(dec(l, "nfiloteqtde") > Decimal()); });

    // The state of the sale's partner decides the ST treatment below.
    const QString uf = RetornaValor(QStringLiteral("select munufsigla from mun where muncod = (select parmuncod from "
                                                   "par where parcod = :0)"),
                                    inteiro(e.notaVenda, "nfparcod"))
                           .toString()
                           .trimmed();
    // Adds v to a header total read back from the map, starting from the zero set above.
    auto soma = [&c](const char *col, const Decimal &v) { poe(c, col, dec(c, col) + v); };
    for (QVariantMap &i : e.itens) {
        const QVariantMap *ivp = itemVenda(e, inteiro(i, "nfiprocod"), inteiro(i, "nfiuvecod"));
        // An item whose product and packaging are not on the sale keeps its values and adds
        // nothing to the totals.
        if (!ivp)
            continue;
        const QVariantMap &iv = *ivp;
        const Decimal q = dec(i, "nfiqtde");
        const Decimal qv = dec(iv, "nfiqtde");
        // Each proportional column is the sale item's value scaled by Proporcional from the
        // delivered quantity q against the sold quantity qv.
        auto p = [&](const char *col) { return Proporcional(dec(iv, col), q, qv); };
        for (const char *col : kProporcionais)
            poe(i, col, p(col));
        // In the Federal District the delivery carries no ST; the sale's ST
        // share travels as other expenses.
        if (uf == QLatin1String("DF")) {
            poe(i, "nfialiqicmsst", Decimal());
            poe(i, "nfibcicmsst", Decimal());
            poe(i, "nfivlicmsst", Decimal());
            poe(i, "nfivloutros", p("nfivloutros"));
            poe(i, "nfivloutrasdesp", p("nfivlicmsst"));
        } else {
            poe(i, "nfialiqicmsst", iv.value(QStringLiteral("nfialiqicmsst")));
            poe(i, "nfibcicmsst", p("nfibcicmsst"));
            poe(i, "nfivlicmsst", p("nfivlicmsst"));
            poe(i, "nfivloutros", p("nfivloutros"));
            poe(i, "nfivloutrasdesp", p("nfivloutrasdesp"));
        }
        // Stored as the delivered quantity times the item's multiplier; for example, 4 × 12 = 48.
        poe(i, "nfipqtde", q.multiply(dec(i, "nfiuvemult")));
        // With no IPI CST on the sale, the column is removed so it is not written. Otherwise the
        // value is the CST's return code from cst_ipi, or '99' when that code is null.
        if (texto(iv, "nficstipicod").trimmed().isEmpty())
            i.remove(QStringLiteral("nficstipicod"));
        else
            poe(i, "nficstipicod",
                RetornaValor(QStringLiteral("select coalesce(cst_ipi_devol,'99') from cst_ipi where cst_ipicod = :0"),
                             texto(iv, "nficstipicod"))
                    .toString());
        // The PIS/COFINS CST is replaced by its return CST under the company's tax regime. When
        // none is found the post aborts, leaving e.itens already trimmed and the earlier items
        // already recomputed.
        const QString cstPis = texto(iv, "nficstpiscofinscod");
        const QString devol =
            RetornaValor(QStringLiteral("select cstpiscofins_cstdevol from cstpiscofins join regtrib on regtribcod = "
                                        "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and empparcod = "
                                        "%1 where cstpiscofins_cod = :0")
                             .arg(CodigoEmpresa),
                         cstPis)
                .toString();
        if (devol.trimmed().isEmpty())
            throw Exception(QStringLiteral("Não foi possivel encontrar uma CST de devolução revefente à CST:") + cstPis);
        poe(i, "nficstpiscofinscod", devol);

        // The header value adds goods, freight, insurance, ST, IPI and other expenses, then
        // subtracts the discount. For example, 120 + 0 + 0 + 15 + 5 + 0 − 10 = 130.
        soma("nfvl", dec(i, "nfivl") + dec(i, "nfivlfrete") + dec(i, "nfivlseguro") + dec(i, "nfivlicmsst")
                         + dec(i, "nfivlipi") + dec(i, "nfivloutrasdesp") - dec(i, "nfivldesc"));
        soma("nfbcicms", dec(i, "nfibcicms"));
        soma("nfvlicms", dec(i, "nfivlicms"));
        soma("nfbcicmsst", dec(i, "nfibcicmsst"));
        soma("nfvlicmsst", dec(i, "nfivlicmsst"));
        soma("nfvlpro", dec(i, "nfivl"));
        soma("nfvlipi", dec(i, "nfivlipi"));
        soma("nfvlisento", dec(i, "nfivlisento"));
        soma("nfvloutros", dec(i, "nfivloutros"));
        soma("nfvloutrasdesp", dec(i, "nfivloutrasdesp"));
        // Weights and volume come from the packaging register and are multiplied by the delivered
        // quantity; a missing or unreadable value counts as zero.
        const QVariantList pesos =
            RetornaValor(QStringLiteral("select uvepesobruto,uvepesoliq,uvevolume from uve where uveprocod = :0 and "
                                        "uvecod= :1"),
                         QVariantList{inteiro(i, "nfiprocod"), inteiro(i, "nfiuvecod")})
                .toList();
        Decimal d;
        soma("nfpesobruto", (Decimal::fromVariant(pesos.value(0), &d) ? d : Decimal()).multiply(q));
        soma("nfpesoliq", (Decimal::fromVariant(pesos.value(1), &d) ? d : Decimal()).multiply(q));
        soma("nfvol", (Decimal::fromVariant(pesos.value(2), &d) ? d : Decimal()).multiply(q));
    }
    // Set only when every step above has succeeded.
    e.postada = true;
}

void GravaEntrega(EntregaVendaFutura &e)
{
    // A delivery saved once cannot be saved again through the same structure.
    if (e.gravada)
        throw Exception(QStringLiteral("Esta entrega já foi gravada."));
    QVariantMap &c = e.cabecalho;
    const int codigo = inteiro(c, "nfcod");
    const int empresa = CodigoEmpresa;
    // The static variable's address serves as this function's owner token in the transaction
    // control.
    static int dono;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The sale's row first, as its cancellation takes it: two deliveries
        // of one sale saved at once wait here, and the second sees what the
        // first delivered; a sale cancelled meanwhile refuses. Then the
        // batches and stock rows of the products, in the run's order.
        confereRestantes(e);
        // The products of the delivered items, in item order, for the stock and numbering lock.
        std::vector<int> produtos;
        for (const QVariantMap &i : e.itens)
            produtos.push_back(inteiro(i, "nfiprocod"));
        TravaEstoqueNumeracao(empresa, produtos, true);
        // The number last, under the locks above: a save that fails gives it
        // back with its rollback, and another workstation numbering in the
        // same series waits for this one to end.
        const NumeroSerieNF numero = NumeraNotaFiscal(empresa, inteiro(c, "nfopnfcod"), TravaNumeracao::Nenhuma);
        poe(c, "nfnum", numero.numero);
        poe(c, "nfserie", numero.serie);

        // The header insert takes the header keys named in colunasCabecalho.
        insere("nf", colunasCabecalho(), c);
        // The observation is written by a separate update because nfobs is not among the header's
        // insert columns.
        ExecutaSQL(QStringLiteral("update nf set nfobs=:0 where nfcod = :1"), QVariantList{e.observacao, codigo});
        int seq = 0;
        for (QVariantMap &i : e.itens) {
            poe(i, "nfinfcod", codigo);
            poe(i, "nfinfnum", numero.numero);
            poe(i, "nfinfserie", numero.serie);
            // Items are numbered from 1 in their order after the zero lines were removed.
            poe(i, "nfiseq", ++seq);
            poe(i, "nficadusuparcod", CodigoUsuario);
            poe(i, "nficadhorario", c.value(QStringLiteral("nfcadhorario")));
            const QVariant qtde = dec(i, "nfiqtde").toVariant();
            // Lowers the delivery partner's stock of the product and packaging by the delivered
            // quantity; when there is no estcli row, the update changes nothing.
            ExecutaSQL(QStringLiteral("update estcli set estcliest=(estcliest - :0) where estcliparcod = :1 and "
                                      "estcliprocod = :2 and estcliuvecod = :3"),
                       QVariantList{qtde, inteiro(c, "nfparcod"), inteiro(i, "nfiprocod"), inteiro(i, "nfiuvecod")});
            // Records an exit stock movement ('S') with the delivery operation's status, the title
            // and history, the invoice number and the key.
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                      "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                      "text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);"),
                       QVariantList{empresa, inteiro(i, "nfiprocod"), inteiro(i, "nfiuvecod"), texto(i, "nfiuvedes"),
                                    texto(i, "nfiuveun"), dec(i, "nfiuvemult").toVariant(), QStringLiteral("S"),
                                    e.statusEntrega, qtde, TituloVendaFutura(), QString::fromLatin1(kHistorico),
                                    inteiro(c, "nfnum"), CodigoUsuario, inteiro(c, "nfparcod"),
                                    inteiro(c, "nfopnfcod"), QStringLiteral("ENTREGA FUTURA"), codigo});
        }
        // Items are inserted after the stock loop, carrying the keys and stamps that loop filled
        // in.
        for (const QVariantMap &i : e.itens)
            insere("nfi", colunasItem(), i);

        // The NF-e row takes the key, company, number, series and partner, plus the header's
        // stamps.
        QVariantMap nfe;
        poe(nfe, "nfenfcod", codigo);
        poe(nfe, "nfenfempparcod", c.value(QStringLiteral("nfempparcod")));
        poe(nfe, "nfenfnum", c.value(QStringLiteral("nfnum")));
        poe(nfe, "nfenfserie", c.value(QStringLiteral("nfserie")));
        poe(nfe, "nfenfparcod", c.value(QStringLiteral("nfparcod")));
        poe(nfe, "nfecadhorario", c.value(QStringLiteral("nfcadhorario")));
        poe(nfe, "nfecadusuparcod", c.value(QStringLiteral("nfcadusuparcod")));
        insere("nfe",
               QStringLiteral("nfenfcod nfenfempparcod nfenfnum nfenfserie nfenfparcod nfecadhorario nfecadusuparcod")
                   .split(QLatin1Char(' ')),
               nfe);

        // Each batch row takes the invoice's key, number, series, partner and stamps before its
        // insert.
        for (QVariantMap &l : e.lotes) {
            poe(l, "nfilotenfcod", codigo);
            poe(l, "nfilotenfempparcod", c.value(QStringLiteral("nfempparcod")));
            poe(l, "nfilotenfnum", c.value(QStringLiteral("nfnum")));
            poe(l, "nfilotenfserie", c.value(QStringLiteral("nfserie")));
            poe(l, "nfilotenfparcod", c.value(QStringLiteral("nfparcod")));
            poe(l, "nfilotecadhorario", c.value(QStringLiteral("nfcadhorario")));
            poe(l, "nfilotecadusuparcod", c.value(QStringLiteral("nfcadusuparcod")));
            insere("nfilote", colunasLote(), l);
        }
        // The batches leave as their rows record them (quantity times
        // multiplier), as the delivery's cancellation brings them back.
        ExecutaSQL(QStringLiteral("select f_nf_lotes_movimenta(:0, 'S', :1, :2, :3, :4)"),
                   QVariantList{codigo, e.statusEntrega, TituloVendaFutura(), QString::fromLatin1(kHistorico),
                                CodigoUsuario});
        // Commits only after every write; any exception goes to the catch below.
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        // Rolls back and clears the number and series so the structure can be posted and saved
        // again; the key is kept.
        TControleTransacao::DesfazerTransacao(&dono);
        // The rollback gave the number back: the next attempt draws again.
        poe(c, "nfnum", 0);
        poe(c, "nfserie", QString());
        throw;
    }
    e.gravada = true;
    // Runs after the commit, outside the transaction, for the session's company.
    ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), CodigoEmpresa);
}

void ImprimeEntregaVendaFutura(int nota)
{
    // Runs the report with the invoice key as P_NFCOD.
    TRelatorioVisualizador relatorio(QStringLiteral("th_mapa_sep_nf"));
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_NFCOD"), nota);
    relatorio.Executa(0);
}

void CancelaEntregaVendaFutura(int nota)
{
    // An invoice that is already cancelled only shows a message.
    if (RetornaValor(QStringLiteral("select nfsta from nf where nfcod = :0 "), nota).toString().trimmed()
        == QLatin1String("EX")) {
        Mensagem(QStringLiteral("Esta nota fical já está cancelada"), 8);
        return;
    }
    // No return-credit check: a delivery never carries a returned invoice,
    // so that check would refuse every delivery of positive value.
    if (Mensagem(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), 16) != 6)
        return;
    // Reached only when Mensagem returns 6; the cancellation itself is done by the screen opened
    // here by name.
    MostraTela(QStringLiteral("TFormCancNF"));
}

} // namespace kv
