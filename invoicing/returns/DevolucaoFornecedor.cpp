/*
 * Writes a return of goods to a supplier against an earlier entry invoice: the new invoice, its
 * items and batches, its stock movements and, when the company allows it, a receivable with one
 * document per instalment. GravaDevolucaoFornecedor does all of this inside one GravaNaTransacao
 * call. It takes the company's return lock and the entry row's lock, checks the request, and has
 * EstoqueDevolucaoFornecedor lock and read the products' stock. It then checks each line again
 * against what is left of the entry and against that stock. CodigosItemDevolucaoFornecedor works
 * out the CFOP and tax codes of a returned item, and the Recusa functions give a refusal text,
 * empty when the quantities are accepted. Each item amount is the entry's amount scaled by the
 * returned share of the entry quantity.
 */
#include "invoicing/returns/DevolucaoFornecedor.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "invoicing/records/InsereLinha.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <vector>

namespace kv {

namespace {

// History text written on every item and batch stock movement of the return, including the batch
// exits made by f_nf_lotes_movimenta.
const QString kHistorico = QStringLiteral("LANCAMENTO DE DEVOLUÇÃO PARA FORNECEDOR");
// Used both by RecusaQuantidadeDevolucaoFornecedor and by the save when a line or batch exceeds
// what is left of the entry, so both paths show the same text.
const QString kRecusaDisponivel =
    QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!");
const QString kRecusaPendente =
    QStringLiteral("A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade a Devolver!");

// The entry item's columns a returned item keeps as they are.
const char *const kCopiadas[] = {"nfiuvedes", "nfiuveun", "nfiuvemult", "nfivltabunit", "nfivlunit", "nfialiqicms",
                                 "nfivlpautaicms", "nfialiqicmsst", "nfivlpautaicmsst", "nfialiqipi", "nfivlpautaipi",
                                 "nfivlpautapis", "nfialiqpis", "nfivlpautacofins", "nfialiqcofins", "nfialiqcredsn",
                                 "nfivlvensug", "nficustoreal", "nficustocompra", "nfifcpaliqicms", "nfifcpaliqicmsst",
                                 "nfiibsaliqmun", "nfiibspercredmun", "nfiibsaliquf", "nfiibspercreduf", "nficbsaliq",
                                 "nficbspercred", "nficlasstribcod"};
// The amounts that go back in proportion to the quantity. IPI and ST are
// among them whether or not the company shows them on the items: a partial
// return carrying the entry's whole IPI and ST would overstate its total.
const char *const kProporcionais[] = {
    "nfivl",         "nfibcicms",     "nfivlicms",       "nfibcfcp",      "nfifcpvlqicms",   "nfibcfcpst",
    "nfifcpvlqicmsst", "nfivlisento", "nfivloutros",     "nfivldesprat",  "nfivldespnrat",   "nfivldesc",
    "nfivloutrasdesp", "nfivlfrete",  "nfivlseguro",     "nfivlcredicmssn", "nfivlpis",      "nfivlcofins",
    "nfiibsvlmun",   "nfiibsvluf",    "nficbsvl",        "nficbsbc",      "nfiibsbcuf",      "nfiibsbcmun",
    "nfivlipi",      "nfibcicmsst",   "nfivlicmsst"};

// A missing column and a null value both give a default Decimal. Such an amount then adds nothing
// to the sums, and its proportional share is zero.
Decimal valorForn(TQuery &q, const char *nome)
{
    TField *f = q.FindField(QLatin1String(nome));
    return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

// Only Decimal values are turned into text; values of any other type, null included, are bound
// exactly as read.
QVariant brutoForn(TQuery &q, const char *nome)
{
    // Numbers bound as their exact text, never as the screen formats them.
    const QVariant v = q.FieldByName(QLatin1String(nome))->Value();
    return v.userType() == qMetaTypeId<Decimal>() ? QVariant(v.value<Decimal>().toString()) : v;
}

// Amounts are bound as the Decimal's own text rather than as a double, so the computed share
// reaches the column with all its digits.
QVariant numeroForn(const Decimal &d)
{
    return d.toString();
}

// Numbers as the user would type them: no trailing zeros.
QString geralForn(const Decimal &d)
{
    // Goes through a double printed with up to 15 significant digits, so 2.5000 prints as 2.5 and
    // 10.0000 prints as 10.
    return QString::number(d.toString().toDouble(), 'g', 15);
}

// State of the partner's municipality. The company's state and the supplier's state are compared
// to choose between the same-state and interstate codes.
QString ufForn(int parceiro)
{
    return RetornaValor(QStringLiteral("select munufsigla from mun join par on parmuncod = muncod and parcod =:0 "),
                        parceiro)
        .toString();
}

// What is left to return of the entry item (or batch) after the returns
// not cancelled; null when the entry has no such line.
QVariant restoItemForn(int entrada, int produto, int embalagem)
{
    // The entry line's quantity minus the quantities on returns whose nfdevolnfcod is this entry
    // and whose status is not 'EX'. Example: entry of 10, a live return of 3 and an 'EX' return of
    // 2 give 10 - 3 = 7. The keys are bound twice, once for the subquery and once for the outer
    // row.
    return RetornaValor(
        QStringLiteral("select s.nfiqtde - coalesce((select sum(r.nfiqtde) from nf join nfi r on r.nfinfcod = nfcod "
                       "where nfdevolnfcod = :0 and nfsta <> 'EX' and r.nfiprocod = :1 and r.nfiuvecod = :2), 0) from "
                       "nfi s where s.nfinfcod = :3 and s.nfiprocod = :4 and s.nfiuvecod = :5"),
        QVariantList{entrada, produto, embalagem, entrada, produto, embalagem});
}

// The same count per batch: the entry batch row's nfiloteqtde minus the batch quantities of this
// entry's returns that are not in 'EX'.
QVariant restoLoteForn(int entrada, int produto, int embalagem, int lote)
{
    return RetornaValor(
        QStringLiteral("select s.nfiloteqtde - coalesce((select sum(r.nfiloteqtde) from nf join nfilote r on "
                       "r.nfilotenfcod = nfcod where nfdevolnfcod = :0 and nfsta <> 'EX' and r.nfiloteprocod = :1 and "
                       "r.nfiloteuvecod = :2 and r.nfilotelotecod = :3), 0) from nfilote s where s.nfilotenfcod = :4 "
                       "and s.nfiloteprocod = :5 and s.nfiloteuvecod = :6 and s.nfilotelotecod = :7"),
        QVariantList{entrada, produto, embalagem, lote, entrada, produto, embalagem, lote});
}

Decimal comoDecimalForn(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

} // namespace

// True only when the company's conf row holds 'S'. Any other value, or no value, means the save
// creates no receivable.
bool PermiteCPRDevolucao(int empresa)
{
    return RetornaValor(QStringLiteral("select conf_perm_cpr_nfdev from conf where confempparcod =:0"), empresa)
               .toString()
           == QLatin1String("S");
}

// With 'S' the observation is left as the user typed it. With anything else, the save appends the
// IPI and ST totals to nfobs.
bool DestacaIPISTDevolucao(int empresa)
{
    return RetornaValor(QStringLiteral("select empdestacaripistdevolforn from emp where empparcod = :0"), empresa)
               .toString()
           == QLatin1String("S");
}

// The entry item is read through the callback by column name. CFOP: the operation's same-state or
// interstate CFOP, chosen by whether company and supplier share a state; if that is below 1, the
// return CFOP registered for the entry item's CFOP. If both are below 1, an exception names the
// product.
CodigosDevolucaoFornecedor CodigosItemDevolucaoFornecedor(int operacao, int fornecedor,
                                                          const std::function<QVariant(const char *)> &entrada)
{
    CodigosDevolucaoFornecedor c;
    const QString produto = entrada("prodes").toString();
    const QString cstIpi = entrada("nficstipicod").toString().trimmed();
    // An entry CST without a row in cst_ipi gives none; a row without a
    // return code gives "99".
    if (!cstIpi.isEmpty())
        c.cstIpi = RetornaValor(QStringLiteral("select coalesce(cst_ipi_devol,'99') from cst_ipi where cst_ipicod = :0"),
                                cstIpi)
                       .toString();
    // An empty ICMS CST on the entry becomes '040'; any other value is kept as the entry's code.
    const QString cstIcms = entrada("nficstcod").toString().trimmed();
    c.cstIcms = cstIcms.isEmpty() ? QStringLiteral("040") : cstIcms;

    const bool mesmoEstado = ufForn(CodigoEmpresa) == ufForn(fornecedor);
    c.cfop = RetornaValor(mesmoEstado ? QStringLiteral("Select opnfcfopcode from opnf where opnfcod = :0")
                                      : QStringLiteral("Select opnfcfopcodi from opnf where opnfcod = :0"),
                          operacao)
                 .toInt();
    const QString cfopEntrada = entrada("nficfopcod").toString();
    if (c.cfop < 1)
        c.cfop = RetornaValor(QStringLiteral("select cfop_devolucao from cfop where cfopcod=:0"), cfopEntrada.toInt())
                     .toInt();
    if (c.cfop < 1)
        throw Exception(QStringLiteral("O produto: ") + produto
                        + QStringLiteral(" não possui um cfop reverso compatível com o CFOP: ") + cfopEntrada
                        + QStringLiteral(" para esse fornecedor \r\nou \r\na operação ") + QString::number(operacao)
                        + QStringLiteral(" não possui um CFOP padrão configurado.\r\nNão é possivel prosseguir com a "
                                         "devolução."));

    // PIS/COFINS CST: the operation's own code first, else the return CST registered for the
    // entry's CST under the company's tax regime. An empty result from both throws, naming the
    // product and the entry CST.
    c.cstPisCofins =
        RetornaValor(QStringLiteral("Select opnfpis_cst from opnf where opnfcod = :0"), operacao).toString().trimmed();
    const QString cstPisCofinsEntrada = entrada("nficstpiscofinscod").toString().trimmed();
    if (c.cstPisCofins.isEmpty())
        c.cstPisCofins = RetornaValor(QStringLiteral("select cstpiscofins_cstdevol from cstpiscofins join regtrib on "
                                                     "regtribcod = cstpiscofins_regtribcod join emp on empregtribcod = "
                                                     "regtribcod and empparcod = :0 where cstpiscofins_cod = :1"),
                                      QVariantList{CodigoEmpresa, cstPisCofinsEntrada})
                             .toString()
                             .trimmed();
    if (c.cstPisCofins.isEmpty())
        throw Exception(QStringLiteral("O produto: ") + produto
                        + QStringLiteral(" não possui uma CST Pis/Cofins de devolução referente ao CST: ")
                        + cstPisCofinsEntrada);

    // CSOSN comes from the tax group in opnfgtcode, whatever the states, and from the entry item
    // when that group has none. The benefit code is read only when opnfgt is 'S', from opnfgtcode
    // or opnfgtcodi according to the state comparison.
    const QVariant csosn =
        RetornaValor(QStringLiteral("select gtcsosncod from opnf join gt on opnfgtcode = gtcod where opnfcod = :0"),
                     operacao);
    c.csosn = csosn.toString().trimmed().isEmpty() ? entrada("nficsosncod") : csosn;
    if (RetornaValor(QStringLiteral("Select opnfgt from opnf where opnfcod = :0"), operacao).toString()
        == QLatin1String("S"))
        c.cbenef = RetornaValor(
            QStringLiteral("select ben_cbenef from opnf join gt on %1 = gtcod join beneficios on gt_ben_id = ben_id "
                           "where opnfcod = :0")
                .arg(mesmoEstado ? QLatin1String("opnfgtcode") : QLatin1String("opnfgtcodi")),
            operacao);
    return c;
}

// Checks run in a fixed order and only the first failure is returned: free stock (G, GC),
// accounting stock (C, GC), what is left of the entry, pending left, then pending not above the
// returned quantity. Example: status 'G', free stock 5, return 6 gives the first message with both
// figures to two decimals. An empty string means accepted.
QString RecusaQuantidadeDevolucaoFornecedor(const QString &status, const QuantidadesDevolucaoFornecedor &q)
{
    const auto f = [](const Decimal &d) { return d.format(u"#,##0.00"); };
    const bool gerencial = status == QLatin1String("G") || status == QLatin1String("GC");
    const bool contabil = status == QLatin1String("C") || status == QLatin1String("GC");
    if (gerencial && q.estoqueDisponivel < q.devolver)
        return QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade disponível em "
                              "Estoque!\r\nQtde. Devol.:")
               + f(q.devolver) + QStringLiteral("\r\nQtde.       :") + f(q.estoqueDisponivel);
    if (contabil && q.estoqueContabil < q.devolver)
        return QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil "
                              "disponível.\r\nQtde. Devol.:")
               + f(q.devolver) + QStringLiteral("\r\nQtde. Cont. :") + f(q.estoqueContabil);
    if (q.disponivel < q.devolver)
        return kRecusaDisponivel;
    if (q.pendenteDisponivel < q.pendenteDevolver)
        return QStringLiteral("A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade Pendente "
                              "disponível para devolução!");
    if (q.devolver < q.pendenteDevolver)
        return kRecusaPendente;
    return {};
}

// Applies only to statuses G and GC, and skips items without batches. An item's batch quantities
// and batch pendings must each add up exactly to the item's values. Example: item 5 with batches
// of 2 and 2 sums to 4 and is refused. The first item that differs ends the check.
QString RecusaLotesDevolucaoFornecedor(const QString &status, const DevolucaoFornecedor &d)
{
    if (status != QLatin1String("G") && status != QLatin1String("GC"))
        return {};
    for (const ItemDevolucaoFornecedor &i : d.itens) {
        if (i.lotes.isEmpty())
            continue;
        Decimal qtde, pendente;
        for (const LoteDevolucaoFornecedor &l : i.lotes) {
            qtde += l.qtde;
            pendente += l.pendente;
        }
        const QString produto = QString::number(i.produto);
        if (qtde != i.qtde)
            return QStringLiteral(" A quantitdade devolvida do produto está inferior às somas das quantidades "
                                  "devolvidas nos lotes. \r\n Produto : ")
                   + produto + QStringLiteral("\r\n Quantidade devolvida calculada nos lotes  : ") + geralForn(qtde)
                   + QStringLiteral("\r\n Quantidade devolvida no item : ") + geralForn(i.qtde);
        if (pendente != i.pendente)
            return QStringLiteral(" A quantitdade Pendente devolvida do produto está inferior às somas das "
                                  "quantidades pendentes devolvidas nos lotes. \r\n Produto : ")
                   + produto + QStringLiteral("\r\n Quantidade Pendente devolvida calculada nos lotes  : ")
                   + geralForn(pendente) + QStringLiteral("\r\n Quantidade Pendente devolvida no item : ")
                   + geralForn(i.pendente);
    }
    return {};
}

// The share of an amount for q of Q units: 100.00 for 3 of 12 gives 25. When Q is zero the result
// is zero, so no division takes place.
Decimal ParteDevolucaoFornecedor(const Decimal &valor, const Decimal &q, const Decimal &Q)
{
    if (Q.isZero())
        return Decimal();
    // The product of two four-decimal numbers is exact; the quotient keeps
    // every decimal the exact type holds.
    return valor.multiply(q).divide(Q);
}

// Products are sorted and duplicates dropped, so each product is locked once and in ascending
// order. The status keeps its first two characters. When opnfbloqest is 'S', blocked stock counts
// as free.
EstoqueDevolucaoFornecedor::EstoqueDevolucaoFornecedor(int empresa, int operacao, const std::vector<int> &produtos)
    : m_empresa(empresa), m_produtos(produtos)
{
    std::sort(m_produtos.begin(), m_produtos.end());
    m_produtos.erase(std::unique(m_produtos.begin(), m_produtos.end()), m_produtos.end());
    const QVariantList op = RetornaValor(QStringLiteral("select opnfsta, opnfbloqest from opnf where opnfcod = :0"),
                                         operacao)
                                .toList();
    m_status = op.value(0).toString().left(2).trimmed();
    m_bloqueio = op.value(1).toString().trimmed() == QLatin1String("S");
    // Batches, stock rows, then the numbering lock: the invoicing run's
    // order; the figures are read after them.
    TravaEstoqueNumeracao(empresa, m_produtos, true);
    // One row per product that has a stock row. A product without one gets a default Saldo when
    // Recusa reads it through m_saldo[].
    const auto estoque = AbreConsulta(
        QStringLiteral("select estprocod, f_est_livre(estqtde, estqtderes, estqtdebloq, estqtdepend, estqtdediverg) as "
                       "livre, coalesce(estqtdebloq, 0) as bloq, coalesce(estqtdecont, 0) as cont, "
                       "coalesce(estqtdepend, 0) as pend from est where estempparcod = :0 and estprocod = "
                       "any(cast(:1 as integer[])) order by estprocod"),
        QVariantList{empresa, arranjoProdutos()});
    for (; !estoque->Eof(); estoque->Next()) {
        Saldo s;
        s.livre = valorForn(*estoque, "livre");
        // Blocked stock counts as free for an operation with blocked stock.
        s.livreComBloqueado = s.livre + valorForn(*estoque, "bloq");
        s.contabil = valorForn(*estoque, "cont");
        s.pendente = valorForn(*estoque, "pend");
        m_saldo.insert(estoque->FieldByName(QStringLiteral("estprocod"))->AsInteger(), s);
    }
}

// Converts free stock from units into the packaging, checks the request with
// RecusaQuantidadeDevolucaoFornecedor and, when accepted, deducts it from the kept balances.
// Example: 24 free units with multiplier 6 give 4 available. If the multiplier is zero or not
// found, 0 is available.
QString EstoqueDevolucaoFornecedor::Recusa(int produto, int embalagem, const Decimal &disponivel,
                                           const Decimal &devolver, const Decimal &pendente)
{
    Saldo &s = m_saldo[produto];
    const Decimal mult = comoDecimalForn(
        RetornaValor(QStringLiteral("select uvemult from uve where uvecod = :0 and uveprocod = :1"),
                     QVariantList{embalagem, produto}));
    QuantidadesDevolucaoFornecedor q;
    const Decimal livre = m_bloqueio ? s.livreComBloqueado : s.livre;
    q.estoqueDisponivel = mult.isZero() ? Decimal() : livre.divide(mult);
    q.estoqueContabil = s.contabil;
    q.pendenteDisponivel = s.pendente;
    q.disponivel = disponivel;
    q.devolver = devolver;
    q.pendenteDevolver = pendente;
    const QString recusa = RecusaQuantidadeDevolucaoFornecedor(m_status, q);
    if (!recusa.isEmpty())
        return recusa;
    // What this line takes, the next lines of the product no longer see.
    const Decimal unidades = devolver * mult;
    const Decimal pendentes = pendente * mult;
    // Free stock falls by the returned units less the pending ones. Example: 3 packs of 6 with 1
    // pending take 18 - 6 = 12 units.
    if (m_status == QLatin1String("G") || m_status == QLatin1String("GC")) {
        // The damaged units leave pending stock with the stock: free stock
        // keeps them out either way.
        s.livre -= unidades - pendentes;
        s.livreComBloqueado -= unidades - pendentes;
    }
    // The accounting balance falls by the quantity in packaging, not in units. The pending balance
    // falls by the pending quantity whatever the status.
    if (m_status == QLatin1String("C") || m_status == QLatin1String("GC"))
        s.contabil -= devolver;
    s.pendente -= pendente;
    return {};
}

void EstoqueDevolucaoFornecedor::Conclui() const
{
    // Under an operation that takes blocked stock the returned units are no
    // longer held back for the entry: the recount counts the return's lines
    // against the entry's.
    if (!m_bloqueio)
        return;
    ExecutaSQL(QStringLiteral("select f_estoque_refaz(:0, 'estqtdebloq', cast(:1 as integer[]))"),
               QVariantList{m_empresa, arranjoProdutos()});
}

// A PostgreSQL array literal of the product codes, such as {3,7,12}, which the queries cast to
// integer[]. No products give {}.
QString EstoqueDevolucaoFornecedor::arranjoProdutos() const
{
    QStringList lista;
    for (int p : m_produtos)
        lista << QString::number(p);
    return QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A transaction-scoped advisory lock keyed on a fixed text hash and the company. It is held until
// the transaction ends, so two returns of one company run one after the other.
void TravaDevolucaoEntrada(int empresa)
{
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('devolucao de entrada'), :0)"), empresa);
}

// r is filled inside the lambda and returned once GravaNaTransacao has run it.
DevolucaoFornecedorGravada GravaDevolucaoFornecedor(const DevolucaoFornecedor &d)
{
    DevolucaoFornecedorGravada r;
    GravaNaTransacao([&] {
        const int empresa = CodigoEmpresa;
        // The company's return lock first (the return by loading map takes
        // it too): a return in progress on another workstation is committed
        // before this one reads what is left to return.
        TravaDevolucaoEntrada(empresa);
        // Then the entry invoice's row: a second return of the same entry
        // waits here and then sees what this one returned.
        const auto entrada = AbreConsulta(QStringLiteral("select nfcod from nf where nfcod = :0 and nfempparcod = :1 "
                                                         "for update"),
                                          QVariantList{d.entrada, empresa});
        // These checks run after both locks, so they see the entry as any concurrent return left
        // it.
        if (d.operacao <= 0)
            throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
        if (d.motivo <= 0)
            throw Exception(QStringLiteral("Informe o Motivo da Devolução."));
        if (entrada->IsEmpty() || d.itens.isEmpty())
            throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
        // A deleted or cancelled entry has nothing left to return.
        ExigeOrigemViva(d.entrada, DocumentoDerivado::DevolucaoFornecedor);
        if (d.saida.isValid() && d.emissao.isValid() && d.saida < d.emissao)
            throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
        // Lines with a zero or negative quantity are dropped before every later step, including
        // the lot checks of the entry. If none are left, the save is refused.
        QList<ItemDevolucaoFornecedor> itens;
        for (const ItemDevolucaoFornecedor &i : d.itens)
            if (i.qtde > Decimal())
                itens << i;
        if (itens.isEmpty())
            throw Exception(QStringLiteral("Pelo menos um produto precisa ter a quantidade devolvida maior que zero."));
        // Every kept line must carry a CFOP registered with nature 'S'.
        for (const ItemDevolucaoFornecedor &i : itens)
            if (!ExisteRegistro(QStringLiteral("select cfopcod from cfop where cfopnat='S' and cfopcod=:0"), i.cfop))
                throw Exception(QStringLiteral("Possui item com CFOP inválido!"));

        const auto op = AbreConsulta(QStringLiteral("select opnfsta, opnfesp, opnftipoemissaonf, coalesce(opnf_conta_id, "
                                                    "0) as conta, coalesce(opnf_cc_id, 0) as cc, opnfbloqest from opnf "
                                                    "where opnfcod = :0"),
                                     d.operacao);
        if (op->IsEmpty())
            throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
        // The status is compared as 'G', 'C' or 'GC' to choose which balances are checked and
        // moved. The emission type must be 'P' or 'T' and is written to nftipoemissao.
        const QString status = op->FieldByName(QStringLiteral("opnfsta"))->AsString().left(2).trimmed();
        const QString emissao = op->FieldByName(QStringLiteral("opnftipoemissaonf"))->AsString().trimmed().toUpper();
        if (emissao != QLatin1String("P") && emissao != QLatin1String("T"))
            throw Exception(QStringLiteral("A operação não tem o Tipo de emissão configurado."));

        // The stock rows of the returned products, locked in product order
        // after the entry's: two returns of different entries of one product
        // cannot both take its last free units.
        std::vector<int> codigos;
        for (const ItemDevolucaoFornecedor &i : itens)
            codigos.push_back(i.produto);
        // Building the stock object takes the stock and numbering locks and reads the balances. It
        // must come after the entry lock and before the per-line checks that use it.
        EstoqueDevolucaoFornecedor estoque(empresa, d.operacao, codigos);

        // What is left of each line, read under the entry's lock, and the
        // stock, under its own: the checks of the screen, made again.
        for (const ItemDevolucaoFornecedor &i : itens) {
            // A null rest means the entry has no line for this product and packaging. It is
            // refused with the same text as a quantity that is too large.
            const QVariant resto = restoItemForn(d.entrada, i.produto, i.embalagem);
            if (resto.isNull())
                throw Exception(kRecusaDisponivel);
            const QString recusa = estoque.Recusa(i.produto, i.embalagem, comoDecimalForn(resto), i.qtde, i.pendente);
            if (!recusa.isEmpty())
                throw Exception(recusa);
            // Batches with zero quantity are skipped. Each other batch must fit what is left of
            // the entry's batch, and its pending quantity must not exceed its quantity.
            for (const LoteDevolucaoFornecedor &l : i.lotes) {
                if (l.qtde <= Decimal())
                    continue;
                const QVariant restoL = restoLoteForn(d.entrada, i.produto, i.embalagem, l.lote);
                if (restoL.isNull() || l.qtde > comoDecimalForn(restoL))
                    throw Exception(kRecusaDisponivel);
                if (l.pendente > l.qtde)
                    throw Exception(kRecusaPendente);
            }
        }
        const QString recusaLotes = RecusaLotesDevolucaoFornecedor(status, d);
        if (!recusaLotes.isEmpty())
            throw Exception(recusaLotes);

        // f_seqnf gives the operation's next number and series; a number of 0 or below means no
        // numbering layout was found. The invoice code comes from its own sequence.
        const QVariantList n =
            RetornaValor(QStringLiteral("select numero,serie from f_seqnf(:0,:1)"), QVariantList{empresa, d.operacao})
                .toList();
        if (n.value(0).toInt() <= 0)
            throw Exception(QStringLiteral("Não foi possível encontrar um layout de numeração de nota para a operação: ")
                            + QString::number(d.operacao));
        r.nfnum = n.value(0).toInt();
        r.nfserie = n.value(1).toString();
        r.nfcod = RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt();
        // agora comes from DataHoraServidor and stamps registrations and instalment dates. inicio
        // is the database's now(), the transaction's start, and dates the receivable's launch and
        // documents.
        const QDateTime agora = DataHoraServidor();
        const QDateTime inicio = RetornaValor(QStringLiteral("select cast(now() as timestamp)")).toDateTime();
        const bool destaca = DestacaIPISTDevolucao(empresa);

        // The items, with the invoice's sums.
        Decimal pesob, pesol, vol, vlpro, bcicms, vlicms, bcicmsst, vlicmsst, frete, seguro, desc, outrasdesp, vlipi,
            isento, outros;
        Decimal obsIpi, obsBcSt, obsSt;
        // Each item's columns and values are built first and inserted only after the invoice
        // header, because the header's totals need every item.
        struct Linha {
            QStringList colunas;
            QVariantList valores;
        };
        QList<Linha> linhas;
        int seq = 0;
        for (const ItemDevolucaoFornecedor &i : itens) {
            const auto s = AbreConsulta(QStringLiteral("select * from nfi where nfinfcod = :0 and nfiprocod = :1 and "
                                                       "nfiuvecod = :2"),
                                        QVariantList{d.entrada, i.produto, i.embalagem});
            // Q, the entry line's quantity, divides every proportional amount. With Q zero, all of
            // those amounts are zero.
            const Decimal Q = valorForn(*s, "nfiqtde");
            Linha l;
            l.colunas = QStringList{"nficadusuparcod", "nficadhorario", "nfiseq", "nfinfcod", "nfinfempparcod",
                                    "nfinfparcod", "nfinfnum", "nfinfserie", "nfiprocod", "nfiuvecod", "nfiqtde",
                                    "nfiqtdedevolpend", "nficfopcod", "nficstcod", "nficstipicod",
                                    "nficstpiscofinscod", "nficsosncod", "nficbenef"};
            // seq numbers the items from 1 in the order of the kept lines. Quantities are bound as
            // text.
            l.valores = QVariantList{CodigoUsuario, agora, ++seq, r.nfcod, empresa, d.fornecedor, r.nfnum, r.nfserie,
                                     i.produto, i.embalagem, numeroForn(i.qtde), numeroForn(i.pendente), i.cfop, i.cstIcms,
                                     i.cstIpi, i.cstPisCofins, i.csosn, i.cbenef};
            // The copied columns follow kCopiadas, so nfiuvedes, nfiuveun and nfiuvemult sit next
            // to each other. The stock movement below reads them by that position.
            for (const char *c : kCopiadas) {
                l.colunas << QLatin1String(c);
                l.valores << brutoForn(*s, c);
            }
            QMap<QString, Decimal> v;
            for (const char *c : kProporcionais) {
                const Decimal parte = ParteDevolucaoFornecedor(valorForn(*s, c), i.qtde, Q);
                v.insert(QLatin1String(c), parte);
                l.colunas << QLatin1String(c);
                // A column that is null on the entry stays null on the return instead of becoming
                // 0. Its zero share still enters the sums.
                l.valores << (s->FieldByName(QLatin1String(c))->IsNull() ? QVariant() : numeroForn(parte));
            }
            linhas << l;
            const auto pesos = RetornaValor(QStringLiteral("select uvepesobruto,uvepesoliq,uvevolume from uve where "
                                                           "uveprocod = :0 and uvecod= :1"),
                                            QVariantList{i.produto, i.embalagem})
                                   .toList();
            // Weights and volume are per packaging, multiplied by the returned quantity.
            pesob += comoDecimalForn(pesos.value(0)) * i.qtde;
            pesol += comoDecimalForn(pesos.value(1)) * i.qtde;
            vol += comoDecimalForn(pesos.value(2)) * i.qtde;
            vlpro += v.value(QStringLiteral("nfivl"));
            bcicms += v.value(QStringLiteral("nfibcicms"));
            vlicms += v.value(QStringLiteral("nfivlicms"));
            bcicmsst += v.value(QStringLiteral("nfibcicmsst"));
            // The ST total includes the FCP ST share; obsSt, used in the observation, does not.
            vlicmsst += v.value(QStringLiteral("nfivlicmsst")) + v.value(QStringLiteral("nfifcpvlqicmsst"));
            frete += v.value(QStringLiteral("nfivlfrete"));
            seguro += v.value(QStringLiteral("nfivlseguro"));
            desc += v.value(QStringLiteral("nfivldesc"));
            outrasdesp += v.value(QStringLiteral("nfivloutrasdesp"));
            vlipi += v.value(QStringLiteral("nfivlipi"));
            isento += v.value(QStringLiteral("nfivlisento"));
            outros += v.value(QStringLiteral("nfivloutros"));
            // The observation's IPI adds each item's share rounded half-even to two decimals, so
            // it can differ by cents from the unrounded vlipi.
            obsIpi += v.value(QStringLiteral("nfivlipi")).round(2, Rounding::HalfEven);
            obsBcSt += v.value(QStringLiteral("nfibcicmsst"));
            obsSt += v.value(QStringLiteral("nfivlicmsst"));
        }
        // Invoice total = products + freight + insurance + other expenses + IPI + ST (with FCP ST)
        // - discount. Example: 100 + 10 + 0 + 0 + 5 + 8 - 3 = 120.
        r.nfvl = vlpro + frete + seguro + outrasdesp + vlipi + vlicmsst - desc;
        r.observacao = d.observacao;
        // When the company does not show IPI and ST, their three totals follow the user's
        // observation, one per line.
        if (!destaca) {
            QStringList obs;
            if (!r.observacao.isEmpty())
                obs << r.observacao;
            obs << QStringLiteral("Total IPI:") + obsIpi.format(u"#,##0.00") + QLatin1Char(' ')
                << QStringLiteral("Base Calc ICMS ST:") + obsBcSt.format(u"#,##0.00") + QLatin1Char(' ')
                << QStringLiteral("Valor ICMS ST:") + obsSt.format(u"#,##0.00") + QLatin1Char(' ');
            r.observacao = obs.join(QLatin1Char('\n'));
        }
        // Invalid dates are written as null.
        const auto nulo = [](const QDate &x) { return x.isValid() ? QVariant(x) : QVariant(); };
        const auto entradaNf = RetornaValor(QStringLiteral("select nfnum, nfserie from nf where nfcod = :0"), d.entrada)
                                   .toList();
        // The header has status 'FT' and model '55', and points to the entry through nfdevolnfcod,
        // nfdevolnum and nfdevolserie. restoItemForn and restoLoteForn count this return against
        // the entry through that link.
        InsereLinha("nf",
                    {"nfcod", "nfsta", "nfempparcod", "nfcadusuparcod", "nfcadhorario", "nfdtemi", "nfdtsai",
                     "nftipofrete", "nfmodelo", "nfparcod", "nfopnfcod", "nfmotivdevolnfcod", "nfdevolnum",
                     "nfdevolserie", "nfdevolnfcod", "nftipoemissao", "nfespecie", "nfnum", "nfserie", "nfvl", "nfvlpro",
                     "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete", "nfvlseguro", "nfvldesc",
                     "nfvloutrasdesp", "nfvlipi", "nfvlisento", "nfvloutros", "nfpesobruto", "nfpesoliq", "nfvol",
                     "nfobs"},
                    {r.nfcod, QStringLiteral("FT"), empresa, CodigoUsuario, agora, nulo(d.emissao), nulo(d.saida),
                     d.frete, QStringLiteral("55"), d.fornecedor, d.operacao, d.motivo, entradaNf.value(0),
                     entradaNf.value(1), d.entrada, emissao, op->FieldByName(QStringLiteral("opnfesp"))->AsString(),
                     r.nfnum, r.nfserie, numeroForn(r.nfvl), numeroForn(vlpro), numeroForn(bcicms), numeroForn(vlicms),
                     numeroForn(bcicmsst), numeroForn(vlicmsst), numeroForn(frete), numeroForn(seguro), numeroForn(desc),
                     numeroForn(outrasdesp), numeroForn(vlipi), numeroForn(isento), numeroForn(outros), numeroForn(pesob), numeroForn(pesol),
                     numeroForn(vol), r.observacao});
        InsereLinha("nfe",
                    {"nfecadusuparcod", "nfecadhorario", "nfenfempparcod", "nfenfparcod", "nfenfnum", "nfenfserie",
                     "nfenfcod"},
                    {CodigoUsuario, agora, empresa, d.fornecedor, r.nfnum, r.nfserie, r.nfcod});

        // Items are inserted in the same order in which linhas was built, so index k pairs each
        // kept item with its row.
        for (int k = 0; k < itens.size(); ++k) {
            const ItemDevolucaoFornecedor &i = itens.at(k);
            InsereLinha("nfi", linhas.at(k).colunas, linhas.at(k).valores);
            const QVariantList &lv = linhas.at(k).valores;
            const int iDes = linhas.at(k).colunas.indexOf(QStringLiteral("nfiuvedes"));
            const QVariant uvedes = lv.value(iDes), uveun = lv.value(iDes + 1), mult = lv.value(iDes + 2);
            // The movement's parameters are positional: index 8 holds the quantity, which the
            // pending movement overwrites with the pending quantity.
            QVariantList mov{empresa, i.produto, i.embalagem, uvedes, uveun, mult, QStringLiteral("S"), status,
                             numeroForn(i.qtde), d.origem, kHistorico, r.nfnum, CodigoUsuario};
            // The movement names the return's supplier and operation, as every
            // invoice's own movements do: its cancellation finds them so.
            RetornaValor(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                        "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                        "text),cast(:10 as text),:11,:12,:13,:14,null::text,:15);"),
                         mov + QVariantList{d.fornecedor, d.operacao, r.nfcod});
            if (i.pendente > Decimal()) {
                // The pending movement names the return too: its cancellation
                // gives the damaged units back to pending stock by it.
                mov[8] = numeroForn(i.pendente);
                ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                                          "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as text),cast(:8 as "
                                          "numeric),cast(:9 as text),cast(:10 as text),:11,:12,:13,:14,null::text,:15);"),
                           mov + QVariantList{d.fornecedor, d.operacao, r.nfcod});
            }
        }
        // The blocked-stock recount runs after every item movement has been written, so it counts
        // the complete return.
        estoque.Conclui();
        for (const ItemDevolucaoFornecedor &i : itens) {
            for (const LoteDevolucaoFornecedor &l : i.lotes) {
                if (l.qtde <= Decimal())
                    continue;
                const auto e = AbreConsulta(QStringLiteral("select nfiloteuvedes, nfiloteuveun, nfiloteuvemult from "
                                                           "nfilote where nfilotenfcod = :0 and nfiloteprocod = :1 and "
                                                           "nfiloteuvecod = :2 and nfilotelotecod = :3"),
                                            QVariantList{d.entrada, i.produto, i.embalagem, l.lote});
                InsereLinha("nfilote",
                            {"nfilotecadusuparcod", "nfilotecadhorario", "nfilotenfcod", "nfilotenfempparcod",
                             "nfilotenfparcod", "nfilotenfnum", "nfilotenfserie", "nfiloteprocod", "nfiloteuvecod",
                             "nfiloteuvedes", "nfiloteuveun", "nfiloteuvemult", "nfilotelotecod", "nfiloteqtde",
                             "nfiloteqtdedevolpend"},
                            {CodigoUsuario, agora, r.nfcod, empresa, d.fornecedor, r.nfnum, r.nfserie, i.produto,
                             i.embalagem, brutoForn(*e, "nfiloteuvedes"), brutoForn(*e, "nfiloteuveun"),
                             brutoForn(*e, "nfiloteuvemult"), l.lote, numeroForn(l.qtde), numeroForn(l.pendente)});
                // Only the pending batch movement is written here, with the pending quantity at
                // index 9. The ordinary batch exits come from f_nf_lotes_movimenta after the loop.
                QVariantList mov{empresa, i.produto, i.embalagem, brutoForn(*e, "nfiloteuvedes"),
                                 brutoForn(*e, "nfiloteuveun"), brutoForn(*e, "nfiloteuvemult"), l.lote, QStringLiteral("S"),
                                 status, numeroForn(l.qtde), d.origem, kHistorico, r.nfnum, CodigoUsuario};
                const QString lote = QStringLiteral(
                    "select %1(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as numeric),:6, cast(:7 as "
                    "text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), cast(:11 as text), :12, :13) ");
                if (l.pendente > Decimal()) {
                    mov[9] = numeroForn(l.pendente);
                    RetornaValor(lote.arg(QLatin1String("f_insert_estlotependmv")), mov);
                }
            }
        }
        // The batches leave as their rows record them, the way a
        // cancellation of this return brings them back.
        ExecutaSQL(QStringLiteral("select f_nf_lotes_movimenta(:0, 'S', :1, :2, :3, :4)"),
                   QVariantList{r.nfcod, status, d.origem, kHistorico, CodigoUsuario});

        // The receivable from the supplier: one title of the instalments'
        // sum, one document per instalment.
        if (PermiteCPRDevolucao(empresa) && !d.parcelas.isEmpty()) {
            // A receivable is created only when the company allows it and instalments were given.
            // Both the operation's account and its cost centre must then be set.
            const int conta = op->FieldByName(QStringLiteral("conta"))->AsInteger();
            const int cc = op->FieldByName(QStringLiteral("cc"))->AsInteger();
            if (conta == 0)
                throw Exception(QStringLiteral("É necessário configurar uma conta de crédito para a operação de nota "
                                               "fiscal: ")
                                + QString::number(d.operacao));
            if (cc == 0)
                throw Exception(QStringLiteral("É necessário configurar um centro de custo para a operação de nota "
                                               "fiscal: ")
                                + QString::number(d.operacao));
            // The title's value is the sum of the instalment values.
            Decimal total;
            for (const ParcelaDevolucaoFornecedor &p : d.parcelas)
                total += p.valor;
            // The company code is a number of the session, not typed text.
            const int cpr = RetornaValor(QStringLiteral("Select nextval('seq_cpr%1')").arg(empresa)).toInt();
            InsereLinha("cpr",
                        {"cprempparcod", "cprcod", "cprtipo", "cpr_conta_id", "cpr_cc_id", "cprmodg", "cprnfcod",
                         "cprparcod", "cprdocnum", "cprdocserie", "cprprev", "cprdemi", "cprdlan", "cprvt", "cprobs",
                         "cprfunparcod", "cprdevparcod", "cpr_cart_codigo", "cpr_notafiscal"},
                        {empresa, cpr, QStringLiteral("CRO"), conta, cc, QStringLiteral("NF"), r.nfcod, d.fornecedor,
                         r.nfnum, r.nfserie, QStringLiteral("N"), nulo(d.emissao), inicio, numeroForn(total),
                         QStringLiteral("Referente a devolução de Mercadoria"), CodigoUsuario, d.fornecedor, 1,
                         QString::number(r.nfnum)});
            // Instalments are numbered from 1: cprpgcod and docparc carry the number and cprpgcodo
            // the one before it. doc_notafiscal joins the invoice number and the instalment, such
            // as 1234-2. cde links each instalment to its document, and docs records the
            // document's 'LA' status.
            int parcela = 1;
            for (const ParcelaDevolucaoFornecedor &p : d.parcelas) {
                InsereLinha("cprpg",
                            {"cprpgcprempparcod", "cprpgcprcod", "cprpgcod", "cprpgsta", "cprpgcodo", "cprpg_d_lanc",
                             "cprpg_d_competencia", "cprpgdvenc", "cprpgdvenco", "cprpgtccod", "cprpgv", "cprpgparc"},
                            {empresa, cpr, parcela, QStringLiteral("E"), parcela - 1, agora, agora, p.vencimento,
                             p.vencimento, p.cobranca, numeroForn(p.valor), QString::number(parcela)});
                const int doc = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
                InsereLinha("doc",
                            {"doccod", "docempparcod", "doctipo", "docsta", "docdsta", "docdlan", "docfunparcod",
                             "docdemi", "docdvenc", "docdvenco", "docv", "doctccod", "docdesc", "docjuros",
                             "docdevparcod", "docobs", "doc_d_competencia", "doc_cart_codigo", "doc_conta_id",
                             "doc_cc_id", "docnum", "doc_notafiscal", "docparc"},
                            {doc, empresa, QStringLiteral("CRO"), QStringLiteral("LA"), inicio, inicio, CodigoUsuario,
                             nulo(d.emissao), p.vencimento, p.vencimento, numeroForn(p.valor), p.cobranca, 0, 0,
                             d.fornecedor, QStringLiteral("Lancamento automatico ref Devolução para Fornecedor."),
                             inicio, 1, conta, cc, QString::number(r.nfnum),
                             QString::number(r.nfnum) + QLatin1Char('-') + QString::number(parcela),
                             QString::number(parcela)});
                InsereLinha("cde", {"cdecprpgcprempparcod", "cdecprpgcprcod", "cdecprpgcod", "cdedoccod"},
                            {empresa, cpr, parcela, doc});
                InsereLinha("docs", {"docsdocempparcod", "docsdoccod", "docsdocsta", "docsd", "docsfunparcod"},
                            {empresa, doc, QStringLiteral("LA"), inicio, CodigoUsuario});
                ++parcela;
            }
        }
    });
    return r;
}

} // namespace kv
