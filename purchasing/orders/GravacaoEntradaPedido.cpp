/*
 * Saves a received purchase order as an entry invoice and deletes such an entry again, each inside
 * one transaction that is undone and rethrown on any exception. GravaEntradaPedido closes the
 * order, numbers and inserts the invoice header, then its other expenses, items, instalments and
 * payables, moves stock and lots, and recounts blocked stock last. ExcluiEntradaPedido reverses
 * these steps from the stored rows, restoring cost and last-entry data per product. Statements
 * with named values go through executaNomeado, which turns them into positional parameters. The
 * stock update clauses come from PartesEstoqueItem on save and restauraUltimaEntrada on deletion.
 * ConfereExclusaoAtualizada and ConfereEstoqueExclusaoPedido return an empty string when deletion
 * may go on and a message otherwise.
 */
#include "purchasing/orders/GravacaoEntradaPedido.h"

#include "core/NumeracaoNotaFiscal.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "purchasing/orders/PedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/RotinasPedido.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kv {

namespace {

// An insert of the row's columns that hold a value, by name (the names are
// the dataset's own, read from the table).
void insereLinha(const char *tabela, const QVariantMap &linha)
{
    // Column names and ':n' markers are built side by side, so the n-th marker always binds the
    // n-th kept value; a QVariantMap iterates in key order, e.g. {a:1, b:null, c:2} gives insert
    // into t (a,c) values (:0,:1).
    QStringList colunas, marcas;
    QVariantList valores;
    for (auto it = linha.cbegin(); it != linha.cend(); ++it) {
        // Null and invalid values are left out of the column list entirely, so the insert names no
        // such column.
        if (it.value().isNull() || !it.value().isValid())
            continue;
        colunas << it.key();
        marcas << QStringLiteral(":%1").arg(valores.size());
        valores << it.value();
    }
    ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(QString::fromLatin1(tabela), colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
               valores);
}

bool simNao(const QString &sql, const QVariant &param)
{
    // Only an exact 'S' after trimming counts as yes; null or any other text is no.
    return RetornaValor(sql, param).toString().trimmed() == QLatin1String("S");
}

QVariant dataHora(const QVariant &v)
{
    // A date-only value becomes midnight of that day; any other type, including a full date-time,
    // is returned unchanged, so callers can call toDateTime on either.
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v;
}

// The payable of an other expense whose operation creates payables: one
// instalment, with its document numbered after the entry.
void LancaPagarDespesaPedido(const QVariantMap &d, const QDateTime &lancamentoNota, const QDateTime &emissaoNota,
                             const QDateTime &momento)
{
    const int empresa = d.value(QStringLiteral("nfodnfempparcod")).toInt();
    const int operacao = d.value(QStringLiteral("nfodopnfcod")).toInt();
    // The operation's account and cost center are read separately; a value of zero or less is left
    // unset on the title below, while the payable document receives it as read (zero when null).
    const QVariant conta = RetornaValor(QStringLiteral("select opnf_conta_id from opnf where opnfcod=:0"), operacao);
    const QVariant cc = RetornaValor(QStringLiteral("select opnf_cc_id from opnf where opnfcod=:0"), operacao);
    const Decimal valor = ValorColuna(d, QStringLiteral("nfodvc"));
    const QDate vencimento = d.value(QStringLiteral("nfoddvenc")).toDate();
    const int cobranca = d.value(QStringLiteral("nfodtccod")).toInt();
    TituloPagar t;
    t.empresa = empresa;
    // The title's code is also the key of its instalment below, so the title is launched before
    // the instalment.
    t.codigo = NumeroTituloPagar(empresa);
    t.tipo = QStringLiteral("CPF");
    t.modeloGerador = QStringLiteral("OD");
    t.parceiro = t.credor = d.value(QStringLiteral("nfodforparcod")).toInt();
    t.documento = d.value(QStringLiteral("nfodnum")).toInt();
    t.serie = d.value(QStringLiteral("nfodserie")).toString();
    t.emissao = dataHora(d.value(QStringLiteral("nfoddemi"))).toDateTime();
    // The launch keeps only the day of the entry's launch date, at midnight.
    t.lancamento = QDateTime(lancamentoNota.date(), QTime(0, 0));
    t.valor = valor;
    t.observacao = QStringLiteral("Referente a despesas de entrada de Mercadorias");
    t.funcionario = CodigoUsuario;
    t.notaFiscal = d.value(QStringLiteral("nfodnfnum")).toString();
    // The entry it belongs to: its deletion finds it by it.
    if (d.value(QStringLiteral("nfodnfcod")).toInt() > 0)
        t.nota = d.value(QStringLiteral("nfodnfcod")).toInt();
    if (conta.toInt() > 0)
        t.conta = conta.toInt();
    if (cc.toInt() > 0)
        t.centroCusto = cc.toInt();
    LancaTituloPagar(t);

    // A single instalment, number 1, carries the whole expense value; its due date and original
    // due date start equal.
    ParcelaPagar p;
    p.empresa = empresa;
    p.titulo = t.codigo;
    p.numero = 1;
    p.vencimento = p.vencimentoOriginal = vencimento;
    p.valor = valor;
    p.situacao = QStringLiteral("E");
    p.cobranca = cobranca;
    p.lancamento = p.competencia = DataHoraServidor();
    LancaParcelaPagar(p);

    DadosPagarEntrada dados;
    dados.empresa = empresa;
    dados.emissao = emissaoNota;
    dados.momento = momento;
    dados.funcionario = CodigoUsuario;
    dados.conta = conta.toInt();
    dados.centroCusto = cc.toInt();
    // The document reference is the entry's number followed by '-1', after the single instalment's
    // number.
    const DocumentoPagar doc =
        DocumentoParcelaPedido(p, dados, t.parceiro, QStringLiteral("Lancamento automatico ref despesas entrada mercadoria"),
                               d.value(QStringLiteral("nfodnfnum")).toString() + QStringLiteral("-1"));
    LancaDocumentoPagar(doc);
}

bool entradaEstoque(const DadosOperacao &op)
{
    // G and GC are the statuses that gate the last-entry data on save and the availability check
    // on deletion.
    return op.status == QLatin1String("G") || op.status == QLatin1String("GC");
}

bool ajusteOuPA(const DadosOperacao &op)
{
    // AJ and PA operations never update the last-entry columns, even when they move stock.
    return op.tipoOperacao == QLatin1String("AJ") || op.tipoOperacao == QLatin1String("PA");
}

// Each stock row is touched in product order, so two saves of the same
// products never wait on each other crosswise.
std::vector<QVariantMap> porProduto(std::vector<QVariantMap> itens, const char *coluna)
{
    // stable_sort keeps items of the same product in their input order; the vector is taken by
    // value, so the caller's list is left as it was.
    std::stable_sort(itens.begin(), itens.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QString::fromLatin1(coluna)).toInt() < b.value(QString::fromLatin1(coluna)).toInt();
    });
    return itens;
}

// The item's units: quantity times the packaging multiplier.
Decimal unidades(const QVariantMap &item)
{
    // For example 3 boxes with multiplier 12 give 36 units, the value written to estqtdeue.
    return ValorColuna(item, QStringLiteral("nfiqtde")).multiply(ValorColuna(item, QStringLiteral("nfipuvemult")));
}

} // namespace

QString MensagemPedidoNaoAberto(int pedido)
{
    return QStringLiteral("O pedido %1 não está mais em aberto: outra estação já deu entrada nele. Nada foi gravado.")
        .arg(pedido);
}

QString MensagemPedidoAlterado(int pedido)
{
    return QStringLiteral("O pedido %1 foi alterado em outra estação depois que foi escolhido. Escolha-o novamente. "
                          "Nada foi gravado.")
        .arg(pedido);
}

QStringList PartesEstoqueItem(const DadosOperacao &op)
{
    // The quantities move by the entry's movement and the blocked stock by
    // its recount; here only the last entry's data and the cost.
    QStringList p;
    // Last-entry columns are set only for stock-entering statuses that are neither AJ nor PA and
    // whose operation posts stock.
    if (entradaEstoque(op) && !ajusteOuPA(op) && OperacaoPostaEstoque(op))
        p << QStringLiteral("estdue = :d") << QStringLiteral("est_uenfnum = :n") << QStringLiteral("est_uenfserie = :s")
          << QStringLiteral("estqtdeue = Cast(:q as numeric)");
    // In an update every right-hand side sees the row as it was before, so estcustoant receives
    // the cost held before this entry and estcre the item's new cost; an empty list tells the
    // caller to skip the update.
    if (op.cv)
        p << QStringLiteral("estcustoant = estcre") << QStringLiteral("estcre = Cast(:c as numeric)");
    return p;
}

namespace {

// A statement whose values are named (":q", ":p" ...): each occurrence
// becomes a positional parameter of its own, in order of appearance.
void executaNomeado(QString sql, const QVariantMap &valores)
{
    // Names are lowercase letters up to a word boundary; a name used twice becomes two parameters
    // with the same value, and a name missing from the map binds an empty QVariant.
    static const QRegularExpression nome(QStringLiteral(":([a-z]+)\\b"));
    QVariantList lista;
    QString saida;
    qsizetype de = 0;
    for (auto it = nome.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Example: 'a = :q where b = :p' becomes 'a = :0 where b = :1', bound with the values of q
        // then p.
        saida += sql.mid(de, m.capturedStart() - de) + QStringLiteral(":%1").arg(lista.size());
        lista << valores.value(m.captured(1));
        de = m.capturedEnd();
    }
    // The text after the last name is appended unchanged.
    saida += sql.mid(de);
    ExecutaSQL(saida, lista);
}

void lancaEstoqueItem(const DadosOperacao &op, const QVariantMap &item, int numero, const QString &serie,
                      const QDate &dia, int nfcod, int parceiro)
{
    const int produto = item.value(QStringLiteral("nfipprocod")).toInt();
    const int empresa = item.value(QStringLiteral("nfinfempparcod")).toInt();
    // The stock moves by the entry's movement, only when its operation puts
    // entries into stock (the one answer every entry asks); the operation's
    // status is the kind of stock it moves.
    const QString status = op.status.trimmed();
    // Statuses C, G and GC move stock; any other status skips the movement but may still update
    // est below. The unit's description and unit come from an aggregate subquery, which always
    // yields one row, so the movement function runs once even when the packaging is not
    // registered, then receiving null description and unit.
    if (OperacaoPostaEstoque(op)
        && (status == QLatin1String("C") || status == QLatin1String("G") || status == QLatin1String("GC")))
        ExecutaSQL(QStringLiteral("select f_insert_estmv(:0, :1, :2, u.uvedes::text, u.uveun::text, "
                                  "cast(:3 as numeric), 'E', cast(:4 as text), cast(:5 as numeric), cast(:6 as "
                                  "text), cast(:7 as text), :8, :9, :10, :11, cast(:12 as text), :13) from (select "
                                  "max(uvedes) as uvedes, max(uveun) as uveun from uve where uvecod = :14 and "
                                  "uveprocod = :15) u"),
                   QVariantList{empresa, produto, item.value(QStringLiteral("nfipuvessegcod")),
                                ValorColuna(item, QStringLiteral("nfipuvemult")).toVariant(), status,
                                ValorColuna(item, QStringLiteral("nfiqtde")).toVariant(),
                                QStringLiteral("ENTRADA DE PEDIDO DE COMPRA"),
                                QStringLiteral("LANCAMENTO ENTRADA DE PEDIDO DE COMPRA"), numero, CodigoUsuario,
                                parceiro, op.codigo, QStringLiteral("ENTRADA PEDIDO COMPRA"), nfcod,
                                item.value(QStringLiteral("nfipuvessegcod")), produto});
    // Values for names the chosen clauses do not use are ignored, since executaNomeado binds only
    // names found in the text.
    const QStringList partes = PartesEstoqueItem(op);
    if (partes.isEmpty())
        return;
    executaNomeado(QStringLiteral("Update est set ") + partes.join(QStringLiteral(", "))
                       + QStringLiteral(" Where (estprocod= :p) and (estempparcod= :e)"),
                   {{QStringLiteral("q"), unidades(item).toVariant()},
                    {QStringLiteral("c"), ValorColuna(item, QStringLiteral("nficre")).toVariant()},
                    {QStringLiteral("d"), dia},
                    {QStringLiteral("n"), numero},
                    {QStringLiteral("s"), serie},
                    {QStringLiteral("p"), produto},
                    {QStringLiteral("e"), empresa}});
}

// The blocked stock of the entry's products brought to its recount.
void recontaBloqueio(int empresa, const std::vector<QVariantMap> &itens)
{
    QStringList lista;
    // Product codes form an array literal such as '{12,40}' cast to integer[] in the statement; a
    // product listed on two items appears twice.
    for (const QVariantMap &i : itens)
        lista << QString::number(i.value(QStringLiteral("nfipprocod")).toInt());
    if (lista.isEmpty())
        return;
    ExecutaSQL(QStringLiteral("select f_estoque_refaz(:0, 'estqtdebloq', cast(:1 as integer[]))"),
               QVariantList{empresa, QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')});
}

} // namespace

EntradaGravada GravaEntradaPedido(const GravacaoEntradaPedido &g)
{
    // The header is copied because its keys, number, series and HTML are written into it before
    // insertion.
    QVariantMap cab = g.Cabecalho;
    const int empresa = cab.value(QStringLiteral("nfempparcod")).toInt();
    const int parceiro = cab.value(QStringLiteral("nfparcod")).toInt();
    EntradaGravada r;
    r.numero = cab.value(QStringLiteral("nfnum")).toInt();
    r.serie = cab.value(QStringLiteral("nfserie")).toString().trimmed();

    // The transaction is keyed by the request's address, and the same address confirms or undoes
    // it below.
    TControleTransacao::IniciarTransacao(&g);
    try {
        const QDateTime momento = DataHoraServidor();

        // The order first: a second workstation receiving it waits here for
        // the first and then finds it no longer open.
        if (g.Pedido > 0) {
            // The order as the screen read it: lines or instalments changed
            // on the order screen since would be received as they were.
            // Read after the order's row lock: a workstation saving it
            // meanwhile has committed by then.
            if (!g.VersaoPedido.isEmpty()) {
                // When the screen supplied a version, the order is locked and compared with it; an
                // order no longer open or changed since it was read aborts before anything is
                // written.
                switch (TravaPedidoCompra(g.Pedido, CodigoEmpresa, g.VersaoPedido)) {
                case SituacaoPedidoCompra::NaoAberto:
                    throw Exception(MensagemPedidoNaoAberto(g.Pedido));
                case SituacaoPedidoCompra::Alterado:
                    throw Exception(MensagemPedidoAlterado(g.Pedido));
                case SituacaoPedidoCompra::Aberto:
                    break;
                }
            }
            // The order's received total is the sum of the received lines' values.
            Decimal valor;
            for (const LinhaRecebida &l : g.LinhasPedido)
                valor += l.valor;
            // The condition pcsta = 'AA' makes this update match no row once the order is
            // invoiced, so any count other than one aborts with the not-open message; this also
            // holds for callers that sent no version.
            if (ExecutaComValores(QStringLiteral("update pc set pcsta = 'FT', pc_pcsobs = :0, pcfunparcod = :1, "
                                               "pcqtdetitensent = :2, pcvtent = :3 where pccod = :4 and "
                                               "pcempparcod = :5 and pcsta = 'AA'"),
                                {QStringLiteral("Pedido Faturado na tela de Entrada de Pedido de compra."),
                                 CodigoUsuario, int(g.LinhasPedido.size()), valor.toVariant(), g.Pedido, CodigoEmpresa})
                != 1)
                throw Exception(MensagemPedidoNaoAberto(g.Pedido));
            // Each line records its received quantity and the save moment, matched by product,
            // packaging, order and company.
            for (const LinhaRecebida &l : g.LinhasPedido)
                ExecutaSQL(QStringLiteral("update pci set pciqtdeent = :0, pcidue = :1 where pciprocod = :2 and "
                                          "pciuvessegcod = :3 and pcipccod = :4 and pcipcempparcod = :5"),
                           QVariantList{l.recebida.toVariant(), momento, l.produto, l.embalagem, g.Pedido,
                                        CodigoEmpresa});
        }

        // An adjustment takes the next number of its series here, so a
        // failed save gives it back.
        if (g.Operacao.tipoOperacao == QLatin1String("AJ")) {
            // Numbering inside the transaction is what lets a rollback return the number; other
            // operations keep the header's number and series.
            const NumeroSerieNF ns = NumeraNotaFiscal(empresa, g.Operacao.codigo, TravaNumeracao::Nenhuma);
            r.numero = ns.numero;
            r.serie = ns.serie;
        }
        // The entry's internal code is drawn from the sequence before the header insert, because
        // expenses, stock movements, payables and lots all refer to it.
        r.nfcod = RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt();
        cab.insert(QStringLiteral("nfcod"), r.nfcod);
        cab.insert(QStringLiteral("nfnum"), r.numero);
        cab.insert(QStringLiteral("nfserie"), r.serie);
        // The header is inserted as the caller built it except for the four keys written here.
        cab.insert(QStringLiteral("nf_html_importacao"), g.Html);
        insereLinha("nf", cab);

        // Issue and launch dates are normalized to date-times for the payables below.
        const QDateTime emissao = dataHora(cab.value(QStringLiteral("nfdemi"))).toDateTime();
        const QDateTime lancamento = dataHora(cab.value(QStringLiteral("nfdlan"))).toDateTime();

        // Each expense is copied, given the entry's keys and inserted; it gets a payable only when
        // its operation's opnfcpr flag is 'S'.
        for (QVariantMap d : g.Despesas) {
            d.insert(QStringLiteral("nfodnfnum"), r.numero);
            d.insert(QStringLiteral("nfodnfserie"), r.serie);
            d.insert(QStringLiteral("nfodnfparcod"), parceiro);
            d.insert(QStringLiteral("nfodnfempparcod"), empresa);
            d.insert(QStringLiteral("nfodnfcod"), r.nfcod);
            insereLinha("nfod", d);
            if (simNao(QStringLiteral("Select opnfcpr from opnf where opnfcod = :0"), d.value(QStringLiteral("nfodopnfcod")).toInt()))
                LancaPagarDespesaPedido(d, lancamento, emissao, momento);
        }

        // Items go in ascending product code, so the est rows are updated in that order.
        for (QVariantMap i : porProduto(g.Itens, "nfipprocod")) {
            i.insert(QStringLiteral("nfinfnum"), r.numero);
            i.insert(QStringLiteral("nfinfserie"), r.serie);
            i.insert(QStringLiteral("nfinfparcod"), parceiro);
            i.insert(QStringLiteral("nfinfempparcod"), empresa);
            // The caller's nfinfcod is dropped, so the insert does not name that column.
            i.remove(QStringLiteral("nfinfcod"));
            // The stock update comes before the price read below, so the est row read already
            // holds this item's changes.
            lancaEstoqueItem(g.Operacao, i, r.numero, r.serie, momento.date(), r.nfcod, parceiro);
            // The suggested price keeps the product's margin over its price.
            auto est = AbreConsulta(QStringLiteral("Select estpp,estmarg from est where estprocod=:0 and estempparcod=:1"),
                                    QVariantList{i.value(QStringLiteral("nfipprocod")).toInt(), empresa});
            // Suggested price = estpp × (1 + estmarg/100), e.g. 10.00 with margin 30 gives 13.00;
            // it stays a default Decimal when there is no est row or no price.
            Decimal sugerido;
            if (!est->Eof() && !est->Fields()[0]->IsNull())
                sugerido = est->Fields()[0]->AsDecimal().multiply(
                    Decimal(1) + est->Fields()[1]->AsDecimal().divide(Decimal(100)));
            i.insert(QStringLiteral("nfivvsug"), sugerido.toVariant());
            insereLinha("nfi", i);
        }

        // Instalments are stored with the number and series this save assigned.
        for (const ParcelaNota &p : g.Parcelas)
            ExecutaSQL(QStringLiteral("insert into nfpg (nfpgnfempparcod, nfpgnfparcod, nfpgnfnum, nfpgnfserie, nfpgcod, "
                                      "nfpgv, nfpgdvenc, nfpgtccod) values (:0, :1, :2, :3, :4, :5, :6, :7)"),
                       QVariantList{empresa, parceiro, r.numero, r.serie, p.cod, p.valor.toVariant(), p.vencimento,
                                    p.cobranca});
        // Payables are generated only when the operation creates them and there is at least one
        // instalment.
        if (g.Operacao.geraCPR && !g.Parcelas.empty()) {
            DadosPagarEntrada d;
            d.empresa = empresa;
            d.nfcod = r.nfcod;
            d.parceiro = parceiro;
            d.numero = r.numero;
            d.serie = r.serie;
            d.emissao = emissao;
            d.lancamento = lancamento;
            d.conta = g.Operacao.conta;
            d.centroCusto = g.Operacao.centroCusto;
            d.momento = momento;
            d.funcionario = CodigoUsuario;
            LancaPagarEntradaPedido(g.Parcelas, VendorItens(g.Itens), cab.value(QStringLiteral("nfqtdediasp")).toInt(), d);
        }

        // The status history takes the header's nfsta as the caller sent it.
        RegistraStatusNF(r.numero, r.serie, parceiro, cab.value(QStringLiteral("nfsta")).toString(),
                         QStringLiteral("Nota Fiscal Lançada na Tela de Entrada de Nota com Pedido de Compra "), momento);

        // Lots are stored first and then moved in with the operation's status as an 'E' movement.
        if (g.ControleLote) {
            GravaLotes(g.Lotes, {r.numero, parceiro, empresa, r.nfcod, r.serie});
            MovimentaLotesEntrada(r.nfcod, empresa, r.numero, g.Operacao.status, QStringLiteral("E"),
                                  QStringLiteral("ENTRADA DE PEDIDO DE COMPRA"),
                                  QStringLiteral("ALIMENTANDO LOTE - ENTRADA DE PEDIDO DE COMPRA"));
        }
        // Blocked stock is recounted after every movement of this save.
        recontaBloqueio(empresa, g.Itens);
        TControleTransacao::ConfirmarTransacao(&g);
    } catch (const EDBEngineError &e) {
        // The rollback happens before the error is translated or rethrown; SQLSTATE 23505 is
        // PostgreSQL's unique violation, and only the one on nf_natural_key becomes the
        // duplicate-invoice message.
        TControleTransacao::DesfazerTransacao(&g);
        // Another workstation stored the same supplier invoice meanwhile.
        if (e.SqlState() == QLatin1String("23505") && e.Message().contains(QLatin1String("nf_natural_key")))
            throw Exception(QStringLiteral("Nota Fiscal já cadastrada."));
        throw;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&g);
        throw;
    }
    return r;
}

// --- deletion

QString ConfereExclusaoAtualizada(const QString &status, int funcionario)
{
    // An empty result lets deletion go on: status NA always passes, any other status only for an
    // employee whose function code is 1 or 16.
    if (status.trimmed() == QLatin1String("NA"))
        return {};
    const int funcao = RetornaValor(QStringLiteral("select funfunccod from fun where funparcod=:0"), funcionario).toInt();
    if (funcao == 1 || funcao == 16)
        return {};
    return QStringLiteral("Esta Nota Fiscal já foi atualizada!");
}

QString ConfereEstoqueExclusaoPedido(const ChaveEntradaPedido &k, const DadosOperacao &op)
{
    // Blocked stock is corrected for the company before availability is read, for every operation,
    // including those that skip the check below.
    ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0)"), k.empresa);
    // Only statuses G and GC are checked; others return empty at once.
    if (!entradaEstoque(op))
        return {};
    auto itens = AbreConsulta(
        QStringLiteral("select nfipprocod, nfiqtde, nfipuvemult, (select prodes from pro where procod = nfipprocod) from "
                       "nfi where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3"),
        QVariantList{k.numero, k.serie, k.parceiro, k.empresa});
    for (; !itens->Eof(); itens->Next()) {
        const int produto = itens->Fields()[0]->AsInteger();
        // The units to remove are quantity times multiplier, e.g. 2 × 12 = 24; with 20 available
        // the message names the product and both amounts.
        const Decimal qtde = itens->Fields()[1]->AsDecimal().multiply(itens->Fields()[2]->AsDecimal());
        Decimal disponivel;
        Decimal::fromVariant(RetornaValor(QStringLiteral("select ") + ExpressaoEstoqueDisponivelUnidades()
                                              + QStringLiteral(" as qtde from est where estprocod =:0 and estempparcod =:1"),
                                          QVariantList{produto, k.empresa}),
                             &disponivel);
        // The first item that does not fit returns its message; later items are not checked.
        if (qtde > disponivel)
            return QStringLiteral(" O produto: %1 - %2 não possui quantidade disponível compatível com a quantidade do "
                                  "item na nota fiscal.\n Qtde. a ser excluída: %3\n Qtde. disponível em estoque: %4\n"
                                  " Isso ocorreu provavelmente porque a quantidade de estoque liberada nessa nota está "
                                  "sendo utilizada em algum pedido de venda ou ordem de produção.\n Verifique quais "
                                  "desses estão reservando a mercadoria e tente novamente.")
                .arg(produto)
                .arg(itens->Fields()[3]->AsString(), qtde.toString(), disponivel.toString());
    }
    return {};
}

namespace {

// The product's cost and last-entry data as the entry's deletion leaves
// them: from the next earlier cost-updating entries, cleared when none is
// left; nothing when a later entry exists.
QStringList restauraUltimaEntrada(const ChaveEntradaPedido &k, int produto, QVariantMap &valores)
{
    // At most the three newest cost-updating entries of the product are read, newest by issue date
    // then code; the entry being deleted still exists at this point and can be among them.
    auto q = AbreConsulta(
        QStringLiteral("select nficre,nfinfnum,nfinfserie,nfinfparcod,nfinfempparcod,nfdemi,nfiqtde,nfipuvemult from nf "
                       "join nfi on nfnum = nfinfnum and nfserie = nfinfserie and nfparcod = nfinfparcod and nfempparcod = "
                       "nfinfempparcod join opnf on nfopnfcod = opnfcod and opnfnat = 'E' and opnftopnfcod <> 'AJ' and "
                       "opnfsta in ('GC','G') and nfsta <> 'EX' and nfipprocod =:0 and nfinfempparcod=:1 and opnfcv = 'S' "
                       "order by nfdemi desc, nfcod desc limit 3"),
        QVariantList{produto, k.empresa});
    // esta marks the row that is the entry being deleted, compared by number, trimmed series,
    // partner and company.
    struct Linha {
        QVariant cre, num, serie, demi;
        Decimal unidades;
        bool esta;
    };
    std::vector<Linha> linhas;
    for (; !q->Eof(); q->Next())
        linhas.push_back({q->Fields()[0]->Value(), q->Fields()[1]->Value(), q->Fields()[2]->Value(),
                          q->Fields()[5]->Value(), q->Fields()[6]->AsDecimal().multiply(q->Fields()[7]->AsDecimal()),
                          q->Fields()[1]->AsInteger() == k.numero && q->Fields()[2]->AsString().trimmed() == k.serie
                              && q->Fields()[3]->AsInteger() == k.parceiro && q->Fields()[4]->AsInteger() == k.empresa});
    // linha clamps the index to the last row, so with two rows linha(2) returns the second.
    const auto linha = [&](size_t i) -> const Linha & { return linhas[std::min(i, linhas.size() - 1)]; };
    const auto atribui = [&](QStringList &p, const char *coluna, const QVariant &v) {
        // Names follow the map's size: valores arrives holding p and e, so the first is 'rc', then
        // 'rd' and so on, all lowercase, so executaNomeado recognizes them.
        const QString nome = QStringLiteral("r") + QString(QChar(char16_t(u'a' + valores.size())));
        p << QString::fromLatin1(coluna) + QStringLiteral(" = :") + nome;
        valores.insert(nome, v);
    };
    QStringList p;
    // If the deleted entry is newest and others follow, all six columns come from the next one; if
    // it is second, only the previous cost changes; if it is older than the three read or absent,
    // nothing changes.
    if (linhas.empty() || (linhas[0].esta && linhas.size() == 1)) {
        // The deleted entry was the only one: nothing is left to restore.
        p << QStringLiteral("estcre = 0") << QStringLiteral("estcustoant = 0") << QStringLiteral("est_uenfnum = null")
          << QStringLiteral("est_uenfserie = null") << QStringLiteral("estqtdeue = 0") << QStringLiteral("estdue = null");
    } else if (linhas[0].esta) {
        // Example rows [deleted, B, C]: estcre takes B's cost, estcustoant C's cost, and the
        // last-entry data B's; with [deleted, B] both costs come from B.
        atribui(p, "estcre", linha(1).cre);
        atribui(p, "estcustoant", linha(2).cre);
        atribui(p, "est_uenfnum", linha(1).num);
        atribui(p, "est_uenfserie", linha(1).serie);
        atribui(p, "estqtdeue", linha(1).unidades.toVariant());
        atribui(p, "estdue", linha(1).demi);
    } else if (linhas.size() > 1 && linhas[1].esta) {
        // With [A, deleted, C] the current cost stays A's and only estcustoant moves to C's.
        atribui(p, "estcustoant", linha(2).cre);
    }
    return p;
}

} // namespace

void ExcluiEntradaPedido(const ChaveEntradaPedido &k, int pedido)
{
    // The natural key bound by every statement below: :0 number, :1 series, :2 partner, :3
    // company.
    const QVariantList chave{k.numero, k.serie, k.parceiro, k.empresa};
    TControleTransacao::IniciarTransacao(&k);
    try {
        // The entry's row locked first: a second workstation deleting it
        // waits here and then finds it gone.
        auto nf = AbreConsulta(QStringLiteral("select nfsta, nfopnfcod, nfcod from nf where nfnum = :0 and nfserie = :1 "
                                              "and nfparcod = :2 and nfempparcod = :3 and nfsta <> 'EX' for update"),
                               chave);
        // An entry in status EX is treated as already gone.
        if (nf->Eof())
            throw Exception(QStringLiteral("Esta Nota Fiscal não existe mais: outra estação já a excluiu."));
        const QString statusNota = nf->Fields()[0]->AsString().trimmed();
        DadosOperacao op;
        CarregaOperacao(nf->Fields()[1]->AsInteger(), op);
        const int nfcod = nf->Fields()[2]->AsInteger();
        // The undo check runs before anything changes; its last argument says whether this entry
        // moved stock.
        ConfereDesfazEntrada(nfcod, k.empresa, op, statusNota, entradaEstoque(op) && OperacaoPostaEstoque(op));
        EstornaCustoMedio(QString::fromLatin1(OrigemCustoMedioNota), nfcod);

        // Items are read into memory in product order before the stock reversal, since nfi is
        // deleted further down.
        std::vector<QVariantMap> itens;
        auto qi = AbreConsulta(QStringLiteral("select nfipprocod, nfiqtde, nfipuvemult from nfi where nfinfnum = :0 and "
                                              "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 "
                                              "order by nfipprocod"),
                               chave);
        for (; !qi->Eof(); qi->Next())
            itens.push_back({{QStringLiteral("nfipprocod"), qi->Fields()[0]->AsInteger()},
                             {QStringLiteral("nfiqtde"), qi->Fields()[1]->Value()},
                             {QStringLiteral("nfipuvemult"), qi->Fields()[2]->Value()}});
        // The stock goes out exactly as the entry's own movements put it in.
        ExecutaSQL(QStringLiteral("select f_entrada_estoque_estorna(:0, :1, :2, :3)"),
                   QVariantList{nfcod, QStringLiteral("ENTRADA DE PEDIDO DE COMPRA"),
                                QStringLiteral("EXCLUSAO DE ENTRADA DE PEDIDO DE COMPRA"), CodigoUsuario});
        // Cost and last-entry columns are recomputed only for operations with cv set; with no
        // clauses no update runs.
        for (const QVariantMap &i : itens) {
            const int produto = i.value(QStringLiteral("nfipprocod")).toInt();
            QStringList p;
            // p and e are seeded first, so the restored columns' names start after them.
            QVariantMap valores{{QStringLiteral("p"), produto}, {QStringLiteral("e"), k.empresa}};
            if (op.cv)
                p += restauraUltimaEntrada(k, produto, valores);
            if (!p.isEmpty())
                executaNomeado(QStringLiteral("update est set %1 Where estprocod= :p and estempparcod= :e")
                                   .arg(p.join(QStringLiteral(", "))),
                               valores);
        }

        // Lots: what the entry put in goes out again, from the company's lot
        // stock and from the lot.
        MovimentaLotesEntrada(nfcod, k.empresa, k.numero, op.status, QStringLiteral("S"),
                              QStringLiteral("ENTRADA DE PEDIDO DE COMPRA"),
                              QStringLiteral("BAIXANDO LOTE - EXCLUSAO DE ENTRADA DE PEDIDO DE COMPRA"));
        // By the lot's key: a lot a correction added to the entry came in
        // without the lot's number.
        auto ql = AbreConsulta(QStringLiteral("select nfiltqtde, nfiltuvemult, nfiltid from nfilote Where "
                                              "nfiltnfnum = :0 and nfiltnfserie = :1 and nfiltnfparcod = :2 and "
                                              "nfiltnfempparcod = :3"),
                               chave);
        // Each lot row takes quantity × multiplier out of both the lot's stock and its entered
        // quantity; the pair is bound twice because each occurrence has its own parameter.
        for (; !ql->Eof(); ql->Next())
            ExecutaSQL(QStringLiteral("update lote set ltestoque = ltestoque - cast((:0)*(:1) as numeric), ltqtdeentrada = "
                                      "ltqtdeentrada - cast((:2)*(:3) as numeric) Where ltid = :4"),
                       QVariantList{ql->Fields()[0]->Value(), ql->Fields()[1]->Value(), ql->Fields()[0]->Value(),
                                    ql->Fields()[1]->Value(), ql->Fields()[2]->Value()});
        // The entry's lot rows are deleted only after they have adjusted the lots.
        ExecutaSQL(QStringLiteral("delete from nfilote Where nfiltnfnum = :0 and nfiltnfserie = :1 and nfiltnfparcod = :2 "
                                  "and nfiltnfempparcod = :3"),
                   chave);

        // The entry's payables and those of its other expenses.
        ExcluiPagarNota(nfcod, k.empresa);
        // Child rows are deleted before the nf header they refer to.
        for (const char *sql :
             {"delete from nfod where nfodnfnum = :0 and nfodnfserie = :1 and nfodnfparcod = :2 and nfodnfempparcod = :3",
              "delete from nfpg where nfpgnfnum = :0 and nfpgnfserie = :1 and nfpgnfparcod = :2 and nfpgnfempparcod = :3",
              "delete from nfi where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3",
              "delete from nfs where nfsnfnum = :0 and nfsnfserie = :1 and nfsnfparcod = :2 and nfsnfempparcod = :3",
              "delete from nf where nfnum = :0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3"})
            ExecutaSQL(QString::fromLatin1(sql), chave);

        // The order goes back to open (AA) with its received count and value zeroed.
        if (pedido > 0)
            ExecutaSQL(QStringLiteral("update pc set pcsta = 'AA', pc_pcsobs = :0, pcfunparcod = :1, pcqtdetitensent = 0, "
                                      "pcvtent = 0 where pccod = :2 and pcempparcod = :3"),
                       QVariantList{QStringLiteral("Pedido Estornado na Exclusão de nota de compra."), CodigoUsuario,
                                    pedido, CodigoEmpresa});
        // Blocked and reserved stock are recounted for the session company after every reversal.
        ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0)"), CodigoEmpresa);
        ExecutaSQL(QStringLiteral("select f_corrige_res(:0)"), CodigoEmpresa);
        TControleTransacao::ConfirmarTransacao(&k);
    } catch (...) {
        // Any failure undoes every step of the deletion before rethrowing.
        TControleTransacao::DesfazerTransacao(&k);
        throw;
    }
}

} // namespace kv
