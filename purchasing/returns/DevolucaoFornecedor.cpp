/*
 * Plans and writes returns to the supplier for the products of a loading. DistribuiDevolucao
 * spreads each product's quantity over the supplier's entry lines that still have something to
 * return, oldest issue first. It copies each line's values and taxes the copy again under the
 * return operation, and a product that cannot be taxed so is dropped with a warning.
 * GravaDevolucaoFornecedor then runs in one transaction: after locking the company's returns it
 * checks each line's remaining quantity and the stock again. It then writes one return invoice per
 * entry invoice used, with its items, its nfe row and one stock movement per line.
 */
#include "purchasing/returns/DevolucaoFornecedor.h"

#include "core/SqlHelpers.h"
#include "invoicing/records/InsereLinha.h"
#include "invoicing/returns/DevolucaoFornecedor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kv {

namespace {

// The history text written on every stock movement a return creates.
const QString kHistoricoDevForn = QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR POR CARREGAMENTO");

// The entry line's numeric columns a return line carries.
const char *const kValoresDevForn[] = {
    "nfivl", "nfivlunit", "nfivltabunit", "nficustoreal", "nfibcicms", "nfivlicms", "nfialiqicms",
    "nfipercredbcicms", "nfivlpautaicms", "nfibcicmsst", "nfivlicmsst", "nfialiqicmsst", "nfipercredbcicmsst",
    "nfivlpautaicmsst", "nfivlipi", "nfialiqipi", "nfivlisento", "nfivloutros", "nfialiqpis", "nfivlpis",
    "nfivlpautapis", "nfialiqcofins", "nfivlcofins", "nfivlpautacofins", "nfivlcredicmssn", "nfialiqcredsn",
    "nfivldesprat", "nfivldespnrat", "nfivlvensug", "nfivldesc", "nfivloutrasdesp", "nfivlfrete", "nfivlseguro"};

Decimal decimalDevForn(TQuery &q, const QString &nome)
{
    // FindField rather than FieldByName: a missing column or a null value gives zero instead of an
    // error.
    TField *f = q.FindField(nome);
    return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

Decimal decimalVarDevForn(const QVariant &v)
{
    Decimal d;
    // A null value gives zero, which is also what a missing pesos entry yields later.
    if (!v.isNull())
        Decimal::fromVariant(v, &d);
    return d;
}

QString textoDevForn(TQuery &q, const char *nome)
{
    return q.FieldByName(QLatin1String(nome))->AsString().trimmed();
}

// The state of a partner's municipality.
QString ufDevForn(int parceiro)
{
    // The state is compared for the company and the supplier to choose between the operation's
    // internal and interstate CFOP and tax group.
    return RetornaValor(QStringLiteral("Select munufsigla from par,mun where parcod = :0 and parmuncod=muncod"), parceiro)
        .toString()
        .trimmed();
}

// What the return operation gives every copied line: the CFOP and the tax
// group of the company and supplier's case, read once per spread.
struct OperacaoDevForn {
    int cfop = 0;
    bool temGrupo = false;
    bool isento = false;
    QString cst;
    Decimal aliquota, reducao;
    // The return PIS/COFINS situation of each entry situation met.
    QHash<QString, QString> cstDevolucao;
};

// Reads the operation's CFOP and tax group for the internal or interstate case. When the group
// code is zero or has no row, temGrupo stays false: the copies then keep their entry ICMS values
// and CST.
OperacaoDevForn operacaoDevForn(int empresa, int fornecedor, int operacao)
{
    const bool interna = ufDevForn(empresa) == ufDevForn(fornecedor);
    const auto op = AbreConsulta(QStringLiteral("select opnfcfopcode, opnfcfopcodi, opnfgtcode, opnfgtcodi from opnf where "
                                                "opnfcod = :0"),
                                 operacao);
    OperacaoDevForn o;
    o.cfop = op->FieldByName(interna ? QStringLiteral("opnfcfopcode") : QStringLiteral("opnfcfopcodi"))->AsInteger();
    const int grupo = op->FieldByName(interna ? QStringLiteral("opnfgtcode") : QStringLiteral("opnfgtcodi"))->AsInteger();
    const auto gt = AbreConsulta(QStringLiteral("select gtisento, gtcstcod, gtaliqicms, gtpercredbc from gt where gtcod = :0"),
                                 grupo);
    o.temGrupo = grupo > 0 && !gt->IsEmpty();
    if (o.temGrupo) {
        o.isento = textoDevForn(*gt, "gtisento") == QLatin1String("S");
        o.cst = textoDevForn(*gt, "gtcstcod");
        o.aliquota = decimalDevForn(*gt, QStringLiteral("gtaliqicms"));
        o.reducao = decimalDevForn(*gt, QStringLiteral("gtpercredbc"));
    }
    return o;
}

// The ICMS, CST and CFOP of a copied line under the return operation.
// Empty on success, else the message that refuses the copy.
QString tributaDevForn(LinhaDevolucao &l, OperacaoDevForn &o, int empresa, int fornecedor)
{
    // References into the map, so the writes below change the line itself, and operator[] adds a
    // zero entry if the column is absent.
    Decimal &bc = l.valores[QStringLiteral("nfibcicms")];
    Decimal &icms = l.valores[QStringLiteral("nfivlicms")];
    if (o.temGrupo) {
        const Decimal vl = l.valores.value(QStringLiteral("nfivl"));
        l.valores[QStringLiteral("nfipercredbcicms")] = o.reducao;
        l.valores[QStringLiteral("nfialiqicms")] = o.aliquota;
        if (!o.isento) {
            const Decimal pauta = decimalVarDevForn(RetornaValor(
                QStringLiteral("select estvlpautaicms from est where estprocod = :0 and estempparcod = :1"),
                QVariantList{l.produto, empresa}));
            // The ICMS base is chosen in order: the product's per-unit pauta times the entry
            // quantity, otherwise the value reduced by the percentage, otherwise the full value.
            // For example, a value of 200 with a 60% reduction gives a base of 120; at a 12% rate
            // the ICMS is 14.40 and 80 goes to outros. The values still cover the whole entry line
            // at this point.
            if (pauta > Decimal())
                bc = l.qtdeEntrada * pauta;
            else if (o.reducao > Decimal())
                bc = (vl * o.reducao).divide(100, 4, Rounding::HalfEven);
            else
                bc = vl;
            if (o.aliquota.isZero())
                bc = Decimal();
            icms = (o.aliquota * bc).divide(100, 4, Rounding::HalfEven);
            l.valores[QStringLiteral("nfivloutros")] = vl - bc;
        } else {
            // For an exempt group the whole value goes to isento, while the base and ICMS keep the
            // values copied from the entry.
            l.valores[QStringLiteral("nfivlisento")] = vl;
        }
        if (!o.cst.isEmpty())
            l.cst = o.cst;
    }
    int cfop = o.cfop;
    // Without a CFOP on the operation, the reverse of the entry's CFOP is looked up for this
    // company and supplier. When that also gives nothing above zero, the copy is refused.
    if (cfop < 1)
        cfop = RetornaValor(QStringLiteral("select cfoprevcfopcod from cfop_reverso where cfoprevempparcod=:0 and "
                                           "cfoprevforparcod=:1 and cfoprevcfopcodreverso=:2"),
                            QVariantList{empresa, fornecedor, l.cfop})
                   .toInt();
    if (cfop < 1)
        return QStringLiteral("Não foi possível encontrar um CFOP reverso referente ao cfop: ") + QString::number(l.cfop);
    l.cfop = cfop;

    // The PIS/COFINS situation must have its return situation under the
    // company's tax regime.
    auto devolucaoLida = o.cstDevolucao.constFind(l.cstPisCofins);
    // One query per entry PIS/COFINS situation in each spread. An empty answer is cached too, so
    // the same situation is refused again without another query.
    if (devolucaoLida == o.cstDevolucao.constEnd())
        devolucaoLida = o.cstDevolucao.insert(
            l.cstPisCofins,
            RetornaValor(QStringLiteral("select cstpiscofins_cstdevol from cstpiscofins join regtrib on regtribcod = "
                                        "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and empparcod = "
                                        ":0 where cstpiscofins_cod = :1"),
                         QVariantList{empresa, l.cstPisCofins})
                .toString()
                .trimmed());
    const QString devolucao = devolucaoLida.value();
    if (devolucao.isEmpty())
        return QStringLiteral("O produto: ") + l.descricao
               + QStringLiteral(" não possui uma CST Pis/Cofins de devolução referente ao CST: ") + l.cstPisCofins;
    return {};
}

// One return line copying the entry line (invoice, product, packaging).
LinhaDevolucao copiaLinhaDevForn(int entrada, int produto, int embalagem, const Decimal &q)
{
    // A single query brings the entry line, its invoice's number and series, the product's data,
    // and the first supplier code recorded for the product.
    const auto s = AbreConsulta(QStringLiteral("select nfi.*, nfnum, nfserie, prodes, proref, prouvenf, (select "
                                               "fpecodproforn from fpe where fpeprocod = nfiprocod and fpeforparcod = "
                                               "nfparcod and fpeempparcod = nfempparcod limit 1) as codforn from nfi join "
                                               "nf on nfcod = nfinfcod join pro on procod = nfiprocod where nfinfcod = :0 "
                                               "and nfiprocod = :1 and nfiuvecod = :2"),
                                QVariantList{entrada, produto, embalagem});
    LinhaDevolucao l;
    l.entrada = entrada;
    l.entradaNum = s->FieldByName(QStringLiteral("nfnum"))->AsInteger();
    l.entradaSerie = textoDevForn(*s, "nfserie");
    l.produto = produto;
    l.referencia = textoDevForn(*s, "proref");
    l.descricao = textoDevForn(*s, "prodes");
    l.codFornecedor = textoDevForn(*s, "codforn");
    l.embalagem = embalagem;
    l.embalagemDes = textoDevForn(*s, "nfiuvedes");
    l.embalagemUn = textoDevForn(*s, "nfiuveun");
    // The packaging multiplier is taken as a whole number.
    l.embalagemMult = Decimal(decimalDevForn(*s, QStringLiteral("nfiuvemult")).toInt());
    l.qtdeEntrada = decimalDevForn(*s, QStringLiteral("nfiqtde"));
    l.qtdeDevol = q;
    for (const char *c : kValoresDevForn)
        l.valores.insert(QLatin1String(c), decimalDevForn(*s, QLatin1String(c)));
    l.cst = textoDevForn(*s, "nficstcod");
    l.csosn = textoDevForn(*s, "nficsosncod");
    l.cstIpi = textoDevForn(*s, "nficstipicod");
    l.cstPisCofins = textoDevForn(*s, "nficstpiscofinscod");
    l.cfop = s->FieldByName(QStringLiteral("nficfopcod"))->AsInteger();
    // The product's first 'P' packaging, by lowest code. pQtde turns the returned quantity into
    // that packaging: 24 returned in packs of 12, with a 'P' multiplier of 6, gives (24 / 12) × 6
    // = 12. A zero multiplier leaves pQtde at its default.
    const QVariantList p = RetornaValor(QStringLiteral("select uvecod, uvedes, uveun, uvemult from uve where uveprocod = "
                                                       ":0 and uvetipo = 'P' order by uvecod limit 1"),
                                        produto)
                               .toList();
    l.pEmbalagem = p.value(0).toInt();
    l.pEmbalagemDes = p.value(1).toString();
    l.pEmbalagemUn = p.value(2).toString();
    l.pEmbalagemMult = decimalVarDevForn(p.value(3));
    l.uvenf = textoDevForn(*s, "prouvenf");
    if (l.embalagemMult > Decimal())
        l.pQtde = (q / l.embalagemMult) * l.pEmbalagemMult;
    return l;
}

} // namespace

QString TituloDevolucaoFornecedor()
{
    return QStringLiteral("DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]");
}

// Each entry line's quantity minus what non-deleted exit-nature invoices pointing back to its
// invoice already return of the same product and packaging. An entry of 100 with live returns of
// 30 and 20 leaves 50; a deleted return is not subtracted. Only non-deleted entries of operation
// types AR, CO or SR count, for products with a 'P' packaging. Only positive remainders are kept,
// oldest issue first.
QString SqlEntradasDevolviveis()
{
    return QStringLiteral(R"(select * from (select nfinfcod, nfiuvecod, nfdtemi, nfiqtde - coalesce((select sum(r.nfiqtde)
  from nf d join opnf od on od.opnfcod = d.nfopnfcod and od.opnfnat = 'S' join nfi r on r.nfinfcod = d.nfcod
 where d.nfdevolnfcod = nf.nfcod and d.nfsta <> 'EX' and r.nfiprocod = nfi.nfiprocod and r.nfiuvecod = nfi.nfiuvecod), 0)
  as disponivel
  from nfi join pro on procod = nfiprocod join nf on nfcod = nfinfcod
  join opnf on opnfcod = nfopnfcod and opnfnat = 'E'
 where nfsta <> 'EX' and opnftopnfcod in ('AR','CO','SR') and nfinfparcod = :0 and nfinfempparcod = :1
   and nfiprocod = :2
   and exists (select 1 from uve where uveprocod = procod and uvetipo = 'P')) x
 where disponivel > 0 order by nfdtemi, nfinfcod, nfiuvecod)");
}

Decimal QtdeDevolvivel(int fornecedor, int empresa, int produto)
{
    // The same lines summed; coalesce gives zero when none is left.
    return decimalVarDevForn(RetornaValor(QStringLiteral("select coalesce(sum(disponivel), 0) from (")
                                              + SqlEntradasDevolviveis() + QStringLiteral(") y"),
                                          QVariantList{fornecedor, empresa, produto}));
}

DistribuicaoDevolucao DistribuiDevolucao(const QList<ItemCarregamento> &carregamento, int empresa, int fornecedor,
                                         int operacao)
{
    DistribuicaoDevolucao d;
    // The operation is read once for the whole loading, so its CST cache serves every product.
    OperacaoDevForn op = operacaoDevForn(empresa, fornecedor, operacao);
    QSet<int> notasVistas;
    int seq = 0;
    // Each item is taken by value: its notas, disponivel and codFornecedor are filled in on the
    // copy that goes into d.carregamento.
    for (ItemCarregamento item : carregamento) {
        // The supplier's entry lines of the product with what each has left
        // to return, oldest issue first.
        const auto lista = AbreConsulta(
            SqlEntradasDevolviveis(),
            QVariantList{fornecedor, empresa, item.produto});
        Decimal r = item.qtde;
        item.notas = 0;
        item.disponivel = Decimal();
        QList<LinhaDevolucao> doItem;
        QString recusa;
        for (; !lista->Eof(); lista->Next()) {
            const Decimal disponivel = decimalDevForn(*lista, QStringLiteral("disponivel"));
            // Every listed line adds to disponivel, even after the quantity is covered or refused,
            // so the item shows everything the supplier's entries still allow.
            item.disponivel += disponivel;
            if (r <= Decimal() || !recusa.isEmpty())
                continue;
            ++item.notas;
            // Each line takes what is left, up to its own remainder. For 50 loaded over lines of
            // 30 and 40, the first takes 30 and the second 20, so notas is 2. Any quantity still
            // uncovered after the last line is not refused here.
            const Decimal q = r <= disponivel ? r : disponivel;
            r -= q;
            LinhaDevolucao l = copiaLinhaDevForn(lista->FieldByName(QStringLiteral("nfinfcod"))->AsInteger(), item.produto,
                                                 lista->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger(), q);
            recusa = tributaDevForn(l, op, empresa, fornecedor);
            if (!recusa.isEmpty())
                continue;
            // The sequence runs across the whole loading. Lines kept before a product's refusal
            // have already used their numbers, so a gap is left.
            l.seq = ++seq;
            if (item.codFornecedor.isEmpty())
                item.codFornecedor = l.codFornecedor;
            doItem << l;
        }
        // The first refusal drops the product and every line copied for it, and only the message
        // is kept.
        if (!recusa.isEmpty()) {
            // The product cannot be returned as it stands: it leaves the
            // loading with the lines copied for it.
            d.avisos << recusa;
            continue;
        }
        // Each entry invoice is listed once, in the order first met.
        for (const LinhaDevolucao &l : std::as_const(doItem)) {
            if (!notasVistas.contains(l.entrada)) {
                notasVistas.insert(l.entrada);
                d.notas << NotaEntradaUsada{l.entrada, l.entradaNum, l.entradaSerie};
            }
        }
        d.linhas << doItem;
        d.carregamento << item;
    }
    return d;
}

namespace {

QVariant numeroDevForn(const Decimal &d)
{
    // Numbers are passed to the database as their text.
    return d.toString();
}

QString descreveProdutoDevForn(const LinhaDevolucao &l)
{
    return QString::number(l.produto) + QStringLiteral(" - ") + l.descricao;
}

QString descreveNotaDevForn(const LinhaDevolucao &l)
{
    return QString::number(l.entradaNum) + QStringLiteral(" série ") + l.entradaSerie;
}

// The checks that need nothing but the lines: one line per entry line.
void recusaRepetidasDevForn(const QList<LinhaDevolucao> &linhas)
{
    // The key is entry invoice, product and packaging. The second line with the same key raises
    // before any transaction starts.
    QSet<QString> chaves;
    for (const LinhaDevolucao &l : linhas) {
        const QString chave = QStringLiteral("%1/%2/%3").arg(l.entrada).arg(l.produto).arg(l.embalagem);
        if (chaves.contains(chave))
            throw Exception(QStringLiteral("O produto ") + descreveProdutoDevForn(l)
                            + QStringLiteral(" aparece mais de uma vez na devolução da nota de entrada ")
                            + descreveNotaDevForn(l) + QStringLiteral(". Informe-o uma única vez."));
        chaves.insert(chave);
    }
}

} // namespace

QList<NotaDevolucaoGravada> GravaDevolucaoFornecedor(const DadosDevolucaoFornecedor &d)
{
    // An empty list is refused before anything is locked or read.
    if (d.linhas.isEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal importando o arquivo XML."));
    recusaRepetidasDevForn(d.linhas);

    QList<NotaDevolucaoGravada> gravadas;
    GravaNaTransacao([&] {
        // Every return of the company's entries waits here for the one in
        // progress, then reads what that one left to return.
        TravaDevolucaoEntrada(d.empresa);
        for (const LinhaDevolucao &l : d.linhas) {
            // The remainder of this exact entry line, read again after the lock. If another return
            // took 90 of the 100 since the spread, 10 is left, and a line asking for 20 is
            // refused.
            const Decimal resta = decimalVarDevForn(RetornaValor(
                QStringLiteral("select s.nfiqtde - coalesce((select sum(r.nfiqtde) from nf join opnf on opnfcod = "
                               "nfopnfcod and opnfnat = 'S' join nfi r on r.nfinfcod = nfcod where nfdevolnfcod = "
                               "s.nfinfcod and nfsta <> 'EX' and r.nfiprocod = s.nfiprocod and r.nfiuvecod = "
                               "s.nfiuvecod), 0) from nfi s join nf e on e.nfcod = s.nfinfcod and e.nfsta <> 'EX' where "
                               "s.nfinfcod = :0 and s.nfiprocod = :1 and s.nfiuvecod = :2"),
                QVariantList{l.entrada, l.produto, l.embalagem}));
            if (l.qtdeDevol > resta)
                throw Exception(QStringLiteral("O produto ") + descreveProdutoDevForn(l)
                                + QStringLiteral(" da nota de entrada ") + descreveNotaDevForn(l)
                                + QStringLiteral(" tem apenas ") + resta.toBr(2)
                                + QStringLiteral(" a devolver e a devolução pede ") + l.qtdeDevol.toBr(2)
                                + QStringLiteral(". Outra devolução foi gravada: importe os itens novamente."));
        }
        // The stock the return takes, by the rule of every return to the
        // supplier: free stock (blocked stock too under an operation that
        // takes it), read under the stock rows' locks, each line against
        // what the lines before it left.
        std::vector<int> produtos;
        // The list can name a product more than once when it comes from several entry invoices.
        for (const LinhaDevolucao &l : d.linhas)
            produtos.push_back(l.produto);
        EstoqueDevolucaoFornecedor estoque(d.empresa, d.operacao, produtos);
        for (const LinhaDevolucao &l : d.linhas) {
            const QString recusa = estoque.Recusa(l.produto, l.embalagem, l.qtdeDevol, l.qtdeDevol, Decimal());
            if (!recusa.isEmpty())
                throw Exception(QStringLiteral("O produto ") + descreveProdutoDevForn(l)
                                + QStringLiteral(" não pode ser devolvido: ") + recusa);
        }

        const auto op = AbreConsulta(QStringLiteral("select opnfdes, opnfsta, opnfesp, opnfcfopcode, opnfcfopcodi from "
                                                    "opnf where opnfcod = :0"),
                                     d.operacao);
        const QString statusOp = textoDevForn(*op, "opnfsta");
        // Decides the internal or interstate CFOP of the operation, used when the entry CFOP has
        // no return CFOP.
        const bool interna = ufDevForn(d.empresa) == ufDevForn(d.fornecedor);
        const int cfopOperacao =
            op->FieldByName(interna ? QStringLiteral("opnfcfopcode") : QStringLiteral("opnfcfopcodi"))->AsInteger();
        // One server time stamps every invoice, item and movement of this save.
        const QDateTime agora = DataHoraServidor();

        for (const NotaEntradaUsada &entrada : d.notas) {
            QList<const LinhaDevolucao *> linhas;
            for (const LinhaDevolucao &l : d.linhas)
                if (l.entrada == entrada.nfcod)
                    linhas << &l;
            // An entry invoice with no line in this save is skipped, so it draws no number.
            if (linhas.isEmpty())
                continue;
            const QVariantList n = RetornaValor(QStringLiteral("select empresa,layout,numero,serie from f_seqnf(:0,:1) "),
                                                QVariantList{d.empresa, d.operacao})
                                       .toList();
            // f_seqnf gives the company, layout, number and series for the operation. A company of
            // zero or less means there is no layout, and the save stops with that message.
            if (n.value(0).toInt() <= 0)
                throw Exception(QStringLiteral("Não foi encontrado um layout para esta operação ")
                                + QString::number(d.operacao) + QStringLiteral(" - ") + textoDevForn(*op, "opnfdes")
                                + QStringLiteral(" que esteja associado à empresa.\r\nContate o suporte técnico."));
            NotaDevolucaoGravada g;
            // The invoice's code is drawn from the nf_nfcod_seq sequence before any row is
            // written, since the items need it.
            g.nfcod = RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt();
            g.nfnum = n.value(2).toInt();
            g.nfserie = n.value(3).toString();
            g.entrada = entrada.nfcod;

            // The lines first, in memory: the header carries their sums.
            struct Linha {
                QStringList colunas;
                QVariantList valores;
            };
            QList<Linha> itens;
            Decimal vl, vlpro, bcicms, vlicms, bcicmsst, vlicmsst, vlipi, vlisento, vloutros, pesob, pesol, vol;
            int nfiseq = 0;
            for (const LinhaDevolucao *l : std::as_const(linhas)) {
                const Decimal q = l->qtdeDevol;
                const Decimal Q = l->qtdeEntrada;
                const auto v = [&](const char *c) { return l->valores.value(QLatin1String(c)); };
                // The entry line's values in proportion to the quantity returned.
                const auto parte = [&](const char *c) {
                    // The entry value in proportion to the quantity returned, to 2 places. For
                    // example, 36.00 of ICMS on 100 units, with 25 returned, gives 9.00. A zero
                    // entry quantity gives zero.
                    return Q.isZero() ? Decimal() : (v(c) * q).divide(Q, 2, Rounding::HalfEven);
                };
                const Decimal unit = Q.isZero() ? Decimal() : v("nfivl").divide(Q, 4, Rounding::HalfEven);
                // The unit price is the entry total over its quantity, to 4 places, and the item
                // value is that unit times the quantity returned, to 2 places. For example, 100.00
                // over 3 gives 33.3333, and 2 returned gives 66.67.
                const Decimal ivl = unit.multiply(q, 2, Rounding::HalfEven);
                const Decimal ibc = parte("nfibcicms"), iicms = parte("nfivlicms"), ibcst = parte("nfibcicmsst"),
                              iicmsst = parte("nfivlicmsst"), ioutros = parte("nfivloutros"), iipi = parte("nfivlipi"),
                              iisento = parte("nfivlisento");
                QVariant cstIpi;
                if (!l->cstIpi.isEmpty())
                    cstIpi = RetornaValor(QStringLiteral("select coalesce(cst_ipi_devol,'99') from cst_ipi where "
                                                         "cst_ipicod = :0"),
                                          l->cstIpi)
                                 .toString();
                // Read again here, not from the spread's cache. An empty answer writes null.
                const QString cstPisCofins = RetornaValor(
                    QStringLiteral("select cstpiscofins_cstdevol from cstpiscofins join regtrib on regtribcod = "
                                   "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and empparcod = :0 "
                                   "where cstpiscofins_cod = :1"),
                    QVariantList{d.empresa, l->cstPisCofins}).toString();
                // The CFOP comes first from the return CFOP of the line's CFOP (the one
                // tributaDevForn set), then from the operation's CFOP, then from the line's own.
                int cfop = RetornaValor(QStringLiteral("select cfop_devolucao from cfop where cfopcod = :0 "), l->cfop)
                               .toInt();
                if (cfop < 1)
                    cfop = cfopOperacao;
                // The operation without a CFOP of its own keeps the reverse
                // CFOP the copy found.
                if (cfop < 1)
                    cfop = l->cfop;
                // The columns and values pair up by position, so any column added or moved must
                // change both lists in the same place.
                itens << Linha{
                    {"nfinfcod", "nfinfnum", "nfinfserie", "nfinfparcod", "nfinfempparcod", "nfiprocod", "nfiseq",
                     "nfiuvecod", "nfiuvedes", "nfiuveun", "nfiuvemult", "nfipuvecod", "nfipuvedes", "nfipuveun",
                     "nfipuvemult", "nfiuvenf", "nfipqtde", "nfipvltabunit", "nfivltabunit", "nfipvlunit",
                     "nficustoreal", "nfiqtde", "nfivlunit", "nfivl", "nficstcod", "nfivlpautaicms", "nfipercredbcicms",
                     "nfialiqicms", "nfibcicms", "nfivlicms", "nfibcicmsst", "nfivlicmsst", "nfivloutros", "nfivlipi",
                     "nfivlisento", "nfivlpautaicmsst", "nfipercredbcicmsst", "nfialiqicmsst", "nficstpiscofinscod",
                     "nfialiqpis", "nfivlpis", "nfivlpautapis", "nfialiqcofins", "nfivlcofins", "nfivlpautacofins",
                     "nficsosncod", "nfivlcredicmssn", "nfialiqcredsn", "nficstipicod", "nficfopcod"},
                    {g.nfcod, g.nfnum, g.nfserie, d.fornecedor, d.empresa, l->produto, ++nfiseq, l->embalagem,
                     l->embalagemDes, l->embalagemUn, numeroDevForn(l->embalagemMult),
                     l->pEmbalagem > 0 ? QVariant(l->pEmbalagem) : QVariant(), l->pEmbalagemDes, l->pEmbalagemUn,
                     numeroDevForn(l->pEmbalagemMult), l->uvenf, numeroDevForn(l->pQtde), numeroDevForn(v("nfivltabunit")),
                     numeroDevForn(v("nfivltabunit")), numeroDevForn(v("nfivlunit")), numeroDevForn(v("nficustoreal")),
                     numeroDevForn(q), numeroDevForn(unit), numeroDevForn(ivl), l->cst.isEmpty() ? QVariant() : l->cst,
                     numeroDevForn(v("nfivlpautaicms")), numeroDevForn(v("nfipercredbcicms")),
                     numeroDevForn(v("nfialiqicms")), numeroDevForn(ibc), numeroDevForn(iicms), numeroDevForn(ibcst),
                     numeroDevForn(iicmsst), numeroDevForn(ioutros), numeroDevForn(iipi), numeroDevForn(iisento),
                     numeroDevForn(v("nfivlpautaicmsst")), numeroDevForn(v("nfipercredbcicmsst")),
                     numeroDevForn(v("nfialiqicmsst")), cstPisCofins.isEmpty() ? QVariant() : cstPisCofins,
                     numeroDevForn(v("nfialiqpis")), numeroDevForn(v("nfivlpis")), numeroDevForn(v("nfivlpautapis")),
                     numeroDevForn(v("nfialiqcofins")), numeroDevForn(v("nfivlcofins")),
                     numeroDevForn(v("nfivlpautacofins")), l->csosn.isEmpty() ? QVariant() : QVariant(l->csosn.toInt()),
                     numeroDevForn(v("nfivlcredicmssn")), numeroDevForn(v("nfialiqcredsn")), cstIpi,
                     cfop > 0 ? QVariant(cfop) : QVariant()}};
                // The invoice total is the products plus IPI plus ICMS-ST.
                vl += ivl + iipi + iicmsst;
                vlpro += ivl;
                bcicms += ibc;
                vlicms += iicms;
                bcicmsst += ibcst;
                vlicmsst += iicmsst;
                vlipi += iipi;
                vlisento += iisento;
                vloutros += ioutros;
                // The weights and volume of the returned packaging times the quantity. With no
                // packaging row the list is empty and each value counts as zero.
                const QVariantList pesos = RetornaValor(QStringLiteral("select uvepesobruto,uvepesoliq,uvevolume  from uve "
                                                                       "where uveprocod = :0 and uvecod= :1 "),
                                                        QVariantList{l->produto, l->embalagem})
                                               .toList();
                pesob += decimalVarDevForn(pesos.value(0)) * q;
                pesol += decimalVarDevForn(pesos.value(1)) * q;
                vol += decimalVarDevForn(pesos.value(2)) * q;
            }

            const QString dataEntrada = RetornaValor(QStringLiteral("select nfdtemi from nf where nfcod =:0 "),
                                                     entrada.nfcod)
                                            .toDateTime()
                                            .toString(QStringLiteral("dd/MM/yyyy"));
            // The user's observation, followed by the number, series and issue date of the entry
            // being returned.
            const QString obs = d.observacao + QStringLiteral("\r\n") + QStringLiteral("Retorno referente à ")
                                + QStringLiteral("Nota: ") + QString::number(entrada.nfnum) + QStringLiteral("  ")
                                + QStringLiteral("Serie:") + entrada.serie + QStringLiteral("  ") + QStringLiteral("De : ")
                                + dataEntrada;
            // The nfdevol columns point back to the entry, and that link is what the
            // returnable-quantity queries subtract by. Freight, insurance, other expenses and
            // discount are written as zero. The emission type is 'P' for an operation at GC or C,
            // otherwise 'T'.
            InsereLinha("nf",
                          {"nfcod", "nfnum", "nfserie", "nfempparcod", "nfparcod", "nfopnfcod", "nftranspcod", "nfveicod",
                           "nfobs", "nfsta", "nfcadusuparcod", "nfcadhorario", "nfdtemi", "nfdtsai", "nfhrsai",
                           "nftipofrete", "nfmodelo", "nftipoemissao", "nfespecie", "nfdevolnum", "nfdevolserie",
                           "nfdevolnfcod", "nfpvcod", "nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst",
                           "nfvlicmsst", "nfvlipi", "nfvlisento", "nfvloutros", "nfvlfrete", "nfvlseguro",
                           "nfvloutrasdesp", "nfvldesc", "nfpesobruto", "nfpesoliq", "nfvol"},
                          {g.nfcod, g.nfnum, g.nfserie, d.empresa, d.fornecedor, d.operacao, d.transportadora, d.veiculo,
                           obs, QStringLiteral("FT"), d.usuario, agora, agora, agora, agora.time(), d.tipoFrete,
                           d.modelo.left(2),
                           statusOp == QLatin1String("GC") || statusOp == QLatin1String("C") ? QStringLiteral("P")
                                                                                            : QStringLiteral("T"),
                           textoDevForn(*op, "opnfesp"), entrada.nfnum, entrada.serie, entrada.nfcod, entrada.nfcod,
                           numeroDevForn(vl), numeroDevForn(vlpro), numeroDevForn(bcicms), numeroDevForn(vlicms),
                           numeroDevForn(bcicmsst), numeroDevForn(vlicmsst), numeroDevForn(vlipi), numeroDevForn(vlisento),
                           numeroDevForn(vloutros), 0, 0, 0, 0, numeroDevForn(pesob), numeroDevForn(pesol),
                           numeroDevForn(vol)});
            for (const Linha &i : std::as_const(itens))
                InsereLinha("nfi", i.colunas, i.valores);
            InsereLinha("nfe",
                          {"nfecadusuparcod", "nfecadhorario", "nfenfempparcod", "nfenfparcod", "nfenfnum", "nfenfserie",
                           "nfenfcod"},
                          {d.usuario, agora, d.empresa, d.fornecedor, g.nfnum, g.nfserie, g.nfcod});
            for (const LinhaDevolucao *l : std::as_const(linhas))
                ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                          "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                          "text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);"),
                           QVariantList{d.empresa, l->produto, l->embalagem, l->embalagemDes, l->embalagemUn,
                                        numeroDevForn(l->embalagemMult), QStringLiteral("S"), statusOp,
                                        numeroDevForn(l->qtdeDevol), TituloDevolucaoFornecedor(), kHistoricoDevForn,
                                        g.nfcod, d.usuario, d.fornecedor, d.operacao,
                                        QStringLiteral("DEVOLUCAO FORNECEDOR"), g.nfcod});
            gravadas << g;
        }
        // Called once, after every invoice and its movements have been written.
        estoque.Conclui();
    });
    // The invoices written, in the order of d.notas.
    return gravadas;
}

} // namespace kv
