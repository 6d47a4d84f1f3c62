/*
 * Releases pending goods-entry invoices ('NA') into stock as a batch. The caller queues invoices
 * with AdicionaNota, then calls Atualiza. Atualiza first checks lots and NF-e data outside the
 * transaction. Inside one transaction it then copies the outgoing NF-e data of transfers, moves
 * each invoice to 'SA', and updates its items' stock, last-entry and cost columns. It also posts
 * average costs through LancaCustoMedio, recounts blocked stock and, when configured, recomputes
 * future sale prices. Any exception rolls the whole batch back and is rethrown.
 */
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"
#include "purchasing/entry/EstoqueItemEntrada.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "sales/pricing/TPoliticaPreco.h"
#include "shell/ModeloConfig.h"

#include <QHash>
#include <QStringList>

namespace atualizacaoentrada {

using kv::Decimal;
using Nota = TServicoAtualizacaoEntrada::TNota;

// A transfer whose sending company issued NF-e for it.
bool TransferenciaComNFe(const Nota &n)
{
    // Both conditions are needed: only a transfer whose operation emits NF-e has an outgoing
    // invoice to copy data from.
    return n.TipoOperacao.trimmed() == QLatin1String("TF") && OperacaoEmiteNFe(n.Operacao);
}

bool NFeCompleta(const TServicoAtualizacaoEntrada::TNFEInfo &i)
{
    // Only the key and the protocol are checked; the other protocol fields may be blank.
    return !i.Chave.trimmed().isEmpty() && !i.Protocolo.trimmed().isEmpty();
}

Decimal decimal(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

bool ehGerencial(const QString &status)
{
    // The two statuses that touch stock columns, the 'G'/'GC' kinds the header names.
    return status == QLatin1String("G") || status == QLatin1String("GC");
}

// The units of the product that other entries of the company posted at
// their save and that are not released yet ('NA').
Decimal naoLiberadas(int produto, int nfcod)
{
    // Only other invoices are summed (nfcod <> :2): the invoice being released counts its own
    // units through its per-line pending amounts.
    Decimal d;
    Decimal::fromVariant(
        RetornaValor(QStringLiteral("select coalesce(sum(nfiqtde * nfiuvemult), 0) from nfi join nf on nfcod = "
                                    "nfinfcod join opnf on opnfcod = nfopnfcod where nfsta = 'NA' and nfempparcod = "
                                    ":0 and nfiprocod = :1 and nfcod <> :2 and opnfsta in ('G', 'GC') and "
                                    "f_opnf_posta_estoque(opnftopnfcod, opnf_nao_mov_est)"),
                     QVariantList{CodigoEmpresa, produto, nfcod}),
        &d);
    return d;
}

// One item row of the note: the stock, last-entry and cost columns of the
// product, in one relative statement with bound values.
void AtualizaItem(const TQuery &item, const DadosOperacao &op, int nfcod, bool atualizaCusto, bool todasEmpresas,
                  const Decimal &jaNoEstoque)
{
    const QString status = op.status.trimmed();
    // A line whose operation neither has a stock status nor sets op.cv changes nothing.
    if (!ehGerencial(status) && !op.cv)
        return;
    const int produto = item.FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
    // Units in base units: nfiqtde times the unit multiplier. Example: 2 boxes of 12 give 24
    // units.
    const Decimal unidades = decimal(item, "nfiqtde") * decimal(item, "nfiuvemult");
    const QVariant parceiro = item.FieldByName(QStringLiteral("nfparcod"))->Value();
    const QVariant horario = item.FieldByName(QStringLiteral("nficadhorario"))->Value();
    const QVariant numero = item.FieldByName(QStringLiteral("nfinfnum"))->Value();
    const QVariant serie = item.FieldByName(QStringLiteral("nfinfserie"))->Value();
    const QVariant qtde = kv::ArredondaCusto(unidades).toVariant();

    kv::AtribuicoesEst colunas;
    // The columns depend on the operation: bloqueiaEstoque 'N' writes last purchase and last
    // entry, 'BO' writes last entry with its series, and any other value writes a shorter
    // last-entry set.
    if (ehGerencial(status)) {
        const QString tipo = op.tipoOperacao.trimmed();
        if (op.bloqueiaEstoque.trimmed() == QLatin1String("N")) {
            colunas = {{QStringLiteral("estdtultcompra"), item.FieldByName(QStringLiteral("nfdtemi"))->Value()},
                       {QStringLiteral("estforparcodultcompra"), parceiro},
                       {QStringLiteral("estqtdeultcompra"), qtde},
                       {QStringLiteral("estforparcodultentr"), parceiro},
                       {QStringLiteral("estdtultentr"), horario},
                       {QStringLiteral("estqtdeultentr"), qtde},
                       {QStringLiteral("estnfultentr"), numero},
                       {QStringLiteral("estserieultentr"), serie}};
        } else if (tipo == QLatin1String("BO")) {
            colunas = {{QStringLiteral("estdtultentr"), horario},
                       {QStringLiteral("estforparcodultentr"), parceiro},
                       {QStringLiteral("estqtdeultentr"), qtde},
                       {QStringLiteral("estnfultentr"), numero},
                       {QStringLiteral("estserieultentr"), serie}};
        } else {
            colunas = {{QStringLiteral("estqtdeultentr"), qtde},
                       {QStringLiteral("estdtultentr"), horario},
                       {QStringLiteral("estforparcodultentr"), parceiro},
                       {QStringLiteral("estnfultentr"), numero}};
        }
    }
    if (op.cv && atualizaCusto) {
        // Takes the first line of this product by nfiseq, so repeated lines of one product all
        // read the unit price and taxes of the first.
        const auto linha = AbreConsulta(
            QStringLiteral("select nfivlunit, nfivloutrasdespforn, nfivlipi, nfivlpis, nfivlcofins from nfi where "
                           "nfinfcod = :0 and nfiprocod = :1 and nfinfempparcod = :2 order by nfiseq limit 1"),
            QVariantList{nfcod, produto, CodigoEmpresa});
        const Decimal compra = decimal(item, "nficustocompra");
        const Decimal real = decimal(item, "nficustoreal");
        // A zero-unit line divides by 1, so its totals are written as they are rather than
        // failing.
        const Decimal divisor = unidades.isZero() ? Decimal(1) : unidades;
        const auto porUnidade = [&](const Decimal &v) { return v.divide(divisor, 4, kv::Rounding::HalfEven); };
        // Last-entry costs are written only for stock statuses with a positive purchase cost; the
        // average cost below is posted even without that.
        if (ehGerencial(status) && compra.sign() > 0) {
            const Decimal mult = decimal(item, "nfiuvemult").isZero() ? Decimal(1) : decimal(item, "nfiuvemult");
            colunas.push_back({QStringLiteral("estcustocompra"), porUnidade(compra).toVariant()});
            colunas.push_back({QStringLiteral("estcustoreal"), porUnidade(real).toVariant()});
            // The unit price is per purchase unit, so it is divided by the multiplier. Example:
            // 120.00 a box of 12 gives 10.0000. A zero multiplier is taken as 1.
            colunas.push_back({QStringLiteral("estvlnfultentr"),
                               decimal(*linha, "nfivlunit").divide(mult, 4, kv::Rounding::HalfEven).toVariant()});
            colunas.push_back({QStringLiteral("estvloutrosdespfornultentr"),
                               porUnidade(decimal(*linha, "nfivloutrasdespforn")).toVariant()});
            colunas.push_back({QStringLiteral("estvlipiultentr"), porUnidade(decimal(*linha, "nfivlipi")).toVariant()});
            colunas.push_back({QStringLiteral("estvlcredpiscofinsultentr"),
                               porUnidade(decimal(*linha, "nfivlpis") + decimal(*linha, "nfivlcofins")).toVariant()});
        }
        // The averages weigh the stock as it was before this entry: the
        // stock posting of the save already put the entry's units (and those
        // of its later lines of the same product) into `estqtde`, and so did
        // the saves of entries not released yet, whose units the averages do
        // not hold either.
        kv::LancamentoCustoMedio l;
        l.Origem = QString::fromLatin1(kv::OrigemCustoMedioNota);
        l.Documento = nfcod;
        l.Empresa = CodigoEmpresa;
        l.Produto = produto;
        l.Unidades = unidades;
        // Example: a line cost of 240.00 over 24 units gives 10.0000 per unit.
        l.CustoCompra = porUnidade(compra);
        l.CustoReal = porUnidade(real);
        // Whether the entry's own posting put its units into `estqtde`
        // before the release: the save's one answer.
        l.NoEstoque = ehGerencial(status) && kv::OperacaoPostaEstoque(op);
        // Example: lines of 10 and 4 of one product, plus 6 on another unreleased entry. The first
        // line gets 14 + 6 = 20 and the second gets 4 + 6 = 10.
        l.JaNoEstoque = l.NoEstoque ? jaNoEstoque + naoLiberadas(produto, nfcod) : Decimal();
        l.TodasEmpresas = todasEmpresas;
        kv::LancaCustoMedio(l);
    }
    // Nothing to write when the status is not a stock one and no cost columns were added.
    if (colunas.empty())
        return;

    QVariantList valores;
    // The self-assignment gives the statement a first assignment, so the column list can be
    // appended after it.
    QString sql = QStringLiteral("Update est set estappcod = estappcod");
    sql += kv::TextoAtribuicoes(colunas, valores);
    sql += QStringLiteral(" where (estprocod = ") + kv::ParametroSQL(valores, produto) + QLatin1Char(')');
    // With todasEmpresas the stock and cost columns reach the product's row in every company,
    // matching what gravaMedias does for the averages.
    if (!todasEmpresas)
        sql += QStringLiteral(" and (estempparcod = ") + kv::ParametroSQL(valores, CodigoEmpresa) + QLatin1Char(')');
    ExecutaSQL(sql, valores);
}

// The blocked stock of the note's products brought to its recount, which
// no longer counts the units the update released (f_entrada_bloqueada: an
// operation of entries with blocked stock keeps them blocked).
void LiberaBloqueio(int nfcod)
{
    // The subquery picks the invoice's distinct, non-null products and passes them as one array to
    // f_estoque_refaz for the invoice's company.
    ExecutaSQL(QStringLiteral("select f_estoque_refaz(nfempparcod, 'estqtdebloq', array(select distinct nfiprocod "
                              "from nfi where nfinfcod = nfcod and nfiprocod is not null order by 1)) from nf where "
                              "nfcod = :0"),
               nfcod);
}

// The future sale price of every product of the note in each underived
// price book of every company that keeps the product, from its accounting
// cost as just written.
void AtualizaPrecoFuturo(int nfcod)
{
    const auto q = AbreConsulta(
        QStringLiteral(
            "select distinct procod, lpcod, estcustoreal, precomargideal, precovlvendafuturo, precovlvendaatual, "
            "gtaliqefet, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins, gtibsaliqmun, gtibspercredmun, gtibsaliquf, "
            "gtibspercreduf, gtcbsaliq, gtcbspercred, precoperccom, lppercfrete, precoperccomercial, emppercirpj, "
            "empperccsll, emppercdespfixa from nfi join pro on procod = nfiprocod join est on estprocod = procod "
            "join emp on empparcod = estempparcod join par on parcod = empparcod join mun on muncod = parmuncod "
            "join regtrib on regtribcod = empregtribcod join cstpiscofins on cstpiscofins_cod = estcstpiscofinscod "
            "and cstpiscofins_regtribcod = empregtribcod left join preco on precoprocod = procod left join lp on "
            "lpcod = precolpcod and lpempparcod = empparcod left join tribpro on tribproregtribcod = empregtribcod "
            "and tribprouforig = munufsigla and tribproufdest = lpuf and tribproprocod = procod left join trib on "
            "tribregtribcod = empregtribcod and tribuforig = munufsigla and tribufdest = lpuf and tribncm = proncm "
            "left join gt on gtcod = coalesce(tribprogtcod, tribgtcod) where nfinfcod = :0 and lpcod is not null "
            "and not (coalesce(lplpcod,0) > 0) order by procod, lpcod"),
        nfcod);
    // One row per product and price book. Only books that have an lpcod and are not derived from
    // another book (no positive lplpcod) are recalculated.
    for (; !q->Eof(); q->Next()) {
        const auto d = [&](const char *c) { return decimal(*q, c); };
        Decimal percPisCofins, custoTotal, sugerido, margemFuturo, margemAtual, finalSugerido;
        CalculaPoliticaPreco(percPisCofins, custoTotal, sugerido, margemFuturo, margemAtual, finalSugerido,
                             d("cstpiscofins_aliq_pis"), d("cstpiscofins_aliq_cofins"), d("estcustoreal"),
                             d("precoperccom"), d("precoperccomercial"), d("lppercfrete"), d("gtaliqefet"),
                             d("emppercdespfixa"), d("precomargideal"), d("precovlvendafuturo"),
                             d("precovlvendaatual"), d("emppercirpj"), d("empperccsll"), d("gtibsaliqmun"),
                             d("gtibspercredmun"), d("gtibsaliquf"), d("gtibspercreduf"), d("gtcbsaliq"),
                             d("gtcbspercred"));
        // Only the suggested price is kept, rounded to four decimals; the other outputs of
        // CalculaPoliticaPreco are discarded.
        ExecutaSQL(QStringLiteral("update preco set precovlvendafuturo = :0 where precoprocod =:1       and "
                                  "precolpcod =:2"),
                   QVariantList{sugerido.round(4, kv::Rounding::HalfEven).toVariant(),
                                q->FieldByName(QStringLiteral("procod"))->AsInteger(),
                                q->FieldByName(QStringLiteral("lpcod"))->AsInteger()});
    }
}

} // namespace atualizacaoentrada

void TServicoAtualizacaoEntrada::AdicionaNota(int Codigo, int Numero, const QString &Serie, int Parceiro,
                                              int Operacao, const QString &TipoOperacao)
{
    // Invoices are appended as given; the same code added twice is queued twice, and the second is
    // skipped when liberaEstoque finds it already moved.
    TNota n;
    n.Codigo = Codigo;
    n.Numero = Numero;
    n.Serie = Serie;
    n.Parceiro = Parceiro;
    n.Operacao = Operacao;
    n.TipoOperacao = TipoOperacao;
    m_notas.push_back(n);
}

void TServicoAtualizacaoEntrada::Atualiza(bool AtualizaCusto, bool VerificaNFe)
{
    // An empty batch opens no transaction.
    if (m_notas.empty())
        return;
    // These checks run before the transaction: each throws one message listing every offending
    // invoice number, so nothing is written unless all pass.
    validaLotes();
    carregaDadosNFe();
    if (VerificaNFe)
        validaEnvioNFe();
    TControleTransacao::IniciarTransacao(this);
    try {
        gravaDadosNFe();
        // NF-e data is saved before the stock release; both share the transaction, so a failure in
        // either undoes both.
        liberaEstoque(AtualizaCusto);
        if (ModeloConfig::UsaAtualizacaoPrecoFuturo())
            for (const TNota &n : m_notas)
                atualizacaoentrada::AtualizaPrecoFuturo(n.Codigo);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // catch (...) also rolls back on non-database exceptions before rethrowing, so the caller
        // still sees the original error.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

void TServicoAtualizacaoEntrada::validaLotes() const
{
    QStringList pendentes;
    for (const TNota &n : m_notas) {
        try {
            // Flags an invoice with any lot-controlled product whose line quantity differs from
            // the sum of its lots. A product with no lots counts 0 lots, so it is flagged.
            const bool falta = ExisteRegistro(
                QStringLiteral("select 'S' from nfi join est on estprocod = nfiprocod and estempparcod = "
                               "nfinfempparcod where nfinfcod = :0 and est.estusacontrolelote = 'S' and "
                               "nfiqtde <> coalesce((select sum(nfiloteqtde) from nfilote where nfilotenfcod = "
                               "nfinfcod and nfiloteprocod = nfiprocod and nfiloteuvecod = nfiuvecod), 0) limit 1"),
                n.Codigo);
            if (falta)
                pendentes << QString::number(n.Numero);
        } catch (const Exception &e) {
            // A query failure does not stop the check: the invoice is listed with the error text,
            // and the combined exception is thrown below.
            pendentes << QString::number(n.Numero) + QStringLiteral(" - ") + e.Message();
        }
    }
    if (pendentes.isEmpty())
        return;
    throw Exception(QStringLiteral("As notas abaixo têm produtos com Lotes a serem lançados.\r\n"
                                   "É necessário fazer a entrada dos lotes antes de liberar as notas.\r\n\r\n")
                    + pendentes.join(QStringLiteral("\r\n")));
}

void TServicoAtualizacaoEntrada::carregaDadosNFe()
{
    for (TNota &n : m_notas) {
        // Invoices that are not transfers with NF-e, or that already carry a key and protocol, are
        // left as they are.
        if (!atualizacaoentrada::TransferenciaComNFe(n) || atualizacaoentrada::NFeCompleta(n.NFEInfo))
            continue;
        // Looks up the sender's outgoing invoice: same number and series, issued by the partner
        // (nfempparcod) to this company (nfparcod).
        const auto q = AbreConsulta(
            QStringLiteral("select nfcod, nfechave, nfe_infprot_nprot, nfe_infprot_dhrecbto, nfe_infprot_msg, "
                           "nfe_infprot_tpamb, nfe_infprot_veraplic, nfe_infprot_digval, nfe_infprot_cstat from nf "
                           "join nfe on nfenfcod = nfcod where nfnum = :0 and nfserie = :1 and nfparcod = :2 and "
                           "nfempparcod = :3"),
            QVariantList{n.Numero, n.Serie, CodigoEmpresa, n.Parceiro});
        // No matching outgoing invoice: NFEInfo stays as it was, and validaEnvioNFe lists the
        // invoice if it is still incomplete.
        if (q->FieldByName(QStringLiteral("nfcod"))->AsInteger() <= 0)
            continue;
        const auto texto = [&](const char *c) { return q->FieldByName(QString::fromLatin1(c))->AsString(); };
        n.NFEInfo = {texto("nfechave"),        texto("nfe_infprot_nprot"),   texto("nfe_infprot_dhrecbto"),
                     texto("nfe_infprot_msg"), texto("nfe_infprot_tpamb"),   texto("nfe_infprot_veraplic"),
                     texto("nfe_infprot_digval"), texto("nfe_infprot_cstat")};
    }
}

void TServicoAtualizacaoEntrada::validaEnvioNFe() const
{
    QStringList pendentes;
    // This check runs only when Atualiza is asked for it. Without it, a transfer with incomplete
    // NF-e data is still released.
    for (const TNota &n : m_notas)
        if (atualizacaoentrada::TransferenciaComNFe(n) && !atualizacaoentrada::NFeCompleta(n.NFEInfo))
            pendentes << QString::number(n.Numero);
    if (pendentes.isEmpty())
        return;
    throw Exception(QStringLiteral("As notas abaixo não tiveram sua saida enviada para Receita Federal. \r\n"
                                   "É necessário enviá-las antes de dar entrada nestas notas.\r\n\r\n")
                    + pendentes.join(QStringLiteral("\r\n")));
}

void TServicoAtualizacaoEntrada::gravaDadosNFe() const
{
    for (const TNota &n : m_notas) {
        // A transfer whose outgoing invoice was not found keeps the NF-e row
        // it has: empty texts would only erase what was typed on the entry.
        if (!atualizacaoentrada::TransferenciaComNFe(n) || n.NFEInfo.Chave.trimmed().isEmpty())
            continue;
        const TNFEInfo &i = n.NFEInfo;
        ExecutaSQL(QStringLiteral("update nfe set nfechave = :0, nfe_infprot_nprot = :1, nfe_infprot_dhrecbto = "
                                      ":2, nfe_infprot_msg = :3, nfe_infprot_tpamb = :4, nfe_infprot_veraplic = :5, "
                                      "nfe_infprot_digval = :6, nfe_infprot_cstat = :7 where nfenfcod = :8"),
                       QVariantList{i.Chave, i.Protocolo, i.DataRecebimento, i.MensagemProtocolo, i.Ambiente,
                                    i.VersaoAplicativo, i.DigestValue, i.StatusProtocolo, n.Codigo});
    }
}

void TServicoAtualizacaoEntrada::liberaEstoque(bool atualizaCusto) const
{
    // A missing or null setting is read as 'N'; any other value makes every company's row receive
    // the costs.
    const bool todasEmpresas =
        RetornaValor(QStringLiteral("select coalesce(conf_atualiza_custo_empresas,'N') from conf where "
                                        "confempparcod = :0"),
                         CodigoEmpresa)
            .toString()
            .trimmed()
        != QLatin1String("N");
    for (const TNota &n : m_notas) {
        // The move comes first and decides: an invoice that another
        // workstation released (or deleted) since it was listed is not
        // released twice. The row stays locked until the transaction ends.
        const auto movida = AbreConsulta(
            QStringLiteral("update nf set nfsta = 'SA' where nfsta = 'NA' and nfcod = :0 returning nfcod"), n.Codigo);
        // An empty result means the invoice was no longer 'NA', so none of its items, costs or
        // blocked stock are touched.
        if (movida->IsEmpty())
            continue;
        DadosOperacao op;
        CarregaOperacao(n.Operacao, op);
        const auto itens = AbreConsulta(
            QStringLiteral("select nfiprocod,nfdtemi,nfparcod,nfinfnum,nficadhorario,nfiqtde,nfiuvemult,nfinfserie,"
                           "nficustoreal,nficustocompra from nfi join nf on nfinfcod = nfcod where nfinfcod = :0 "
                           "order by nfiseq"),
            n.Codigo);
        // The units of each product the invoice still has to weigh: the
        // stock before a line is the stock less these.
        QHash<int, kv::Decimal> pendentes;
        // First pass: total units per product over the whole invoice. Example: lines of 10 and 4
        // of one product give 14.
        for (; !itens->Eof(); itens->Next())
            pendentes[itens->FieldByName(QStringLiteral("nfiprocod"))->AsInteger()] +=
                atualizacaoentrada::decimal(*itens, "nfiqtde") * atualizacaoentrada::decimal(*itens, "nfiuvemult");
        // First() rewinds the result set after the totalling pass. Each line receives the units
        // still pending, including its own and those of later lines, and then subtracts its own.
        // Example: 14 for the first line, then 4 for the second, then 0.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            kv::Decimal &pendente = pendentes[itens->FieldByName(QStringLiteral("nfiprocod"))->AsInteger()];
            atualizacaoentrada::AtualizaItem(*itens, op, n.Codigo, atualizaCusto, todasEmpresas, pendente);
            pendente = pendente
                       - atualizacaoentrada::decimal(*itens, "nfiqtde") * atualizacaoentrada::decimal(*itens, "nfiuvemult");
        }
        // Runs after every item line of the invoice is updated, once per released invoice.
        atualizacaoentrada::LiberaBloqueio(n.Codigo);
    }
}
