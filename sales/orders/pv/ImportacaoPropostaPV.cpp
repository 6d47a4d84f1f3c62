/*
 * Brings an approved proposal into the order being typed. tbImportPropClick checks the
 * representative and customer, lets the screen pick a code through the two lookups
 * SQLBuscaProposta builds, and sets that code on the order. It then reads the items with
 * LeProposta, hands the header to AplicaCabecalho and claims the proposal with
 * ReservaPropostaPedido in its own transaction. Only when all of that passes are the items fed one
 * by one through the entry row by ImportaItens. A refusal before that shows its message, unless
 * the message is empty or the exception is an abort, and cancels the order's pending edit.
 */
#include "sales/orders/pv/ImportacaoPropostaPV.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/pv/EntradaItemPV.h"

#include <QVariantList>

namespace kv {

QString SQLBuscaProposta(int tipo, int cliente)
{
    // The same columns serve both kinds; only the where clause differs.
    const QString lista = QStringLiteral(
        "Select picod as Código, pinum as Cotação, parfan as fantasia, picadhorario as data, pivl as Valor "
        "from pi join par on piparcod = parcod ");
    // Kind 1 binds the code to :0. Every other kind lists the customer's 'AA' proposals, newest
    // first; the coalesce to 0 keeps a null pvpropcod from making the not in match nothing.
    if (tipo == 1)
        return lista + QStringLiteral("where picod = :0");
    // The customer's code is a number from the order row.
    return lista
           + QStringLiteral("where pista = 'AA' "
                            "and picod not in (select distinct(coalesce(pvpropcod,0)) from pv where pvsta not in "
                            "('EX')) "
                            "and cast(parfan as varchar(60)) like :0 "
                            "and picliparcod = %1 "
                            "order by picod desc ")
                 .arg(cliente);
}

PropostaPV LeProposta(int proposta, int empresa)
{
    // One row per proposal item and packaging of type 'P' of its product,
    // in the proposal's order. The application of the stock row is not used, so a stock row without
    // one does not drop the item.
    const auto q = AbreConsulta(QStringLiteral(R"(select picod,piiprocod,piiqtde,piivl,uvecod,
  coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-coalesce(estqtdediverg,0)-coalesce(estqtdepend,0)),0)
    /(case when uvemult > 0 then uvemult else 1 end) as estqtdedisp,
  picadusuparcod,piobs,appsigla,picliparcod
from pi
join pii on picod = piipicod
join est    on estprocod = piiprocod and
               estempparcod = piipiempparcod
left join app on estappcod = appcod
join uve on uveprocod   = piiprocod and
            uvetipo     = 'P'
where picod =:0 and
      piempparcod = :1 and
      pista = 'AA'
order by piiseq, piiprocod, uvecod)"),
                                QVariantList{proposta, empresa});
    PropostaPV p;
    // Header fields are taken from the first row only; with no rows the proposal keeps no items
    // and customer 0.
    for (bool primeira = true; !q->Eof(); q->Next(), primeira = false) {
        if (primeira) {
            p.observacao = q->FieldByName(QStringLiteral("piobs"))->AsString();
            p.cliente = q->FieldByName(QStringLiteral("picliparcod"))->AsInteger();
        }
        // Each row appends an item, so a product with two packagings of type 'P' gives two items
        // with the same quantity.
        p.itens.append({q->FieldByName(QStringLiteral("piiprocod"))->AsInteger(),
                        q->FieldByName(QStringLiteral("uvecod"))->AsInteger(),
                        q->FieldByName(QStringLiteral("piiqtde"))->AsDecimal()});
    }
    return p;
}

Decimal QuantidadeProposta(const Decimal &quantidade)
{
    // Whole packages, with halves going to the even number: 2.5 gives 2 and 3.5 gives 4.
    return quantidade.round(0, Rounding::HalfEven);
}

bool ReservaPropostaPedido(int proposta, int pedido, int empresa)
{
    // This static byte's address identifies the transaction's owner; the same address begins,
    // confirms and undoes it.
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Keyed by the proposal: the second workstation waits here and then
        // sees the first one's order.
        ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('pi'), :0)"), proposta);
        // The order itself is left out, so importing again into the same order passes; excluded
        // orders ('EX') do not hold the proposal.
        const bool usada = ExisteRegistro(QStringLiteral("select pvcod from pv where pvpropcod = :0 and "
                                                         "coalesce(pvsta,'') <> 'EX' and not (pvcod = :1 and "
                                                         "pvempparcod = :2)"),
                                          QVariantList{proposta, pedido, empresa});
        if (!usada)
            ExecutaSQL(QStringLiteral("update pv set pvpropcod = :0 where pvcod = :1 and pvempparcod = :2"),
                       QVariantList{proposta, pedido, empresa});
        TControleTransacao::ConfirmarTransacao(&dono);
        // Returned after the commit, which also releases the advisory lock.
        return !usada;
    } catch (...) {
        // Any error undoes the check and the update together before it is raised again.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

ImportacaoPropostaPV::ImportacaoPropostaPV(EntradaItemPV &entrada) : m_entrada(entrada) {}

void ImportacaoPropostaPV::tbImportPropClick()
{
    PedidoPV &pedido = m_entrada.Pedido;
    PropostaPV proposta;
    try {
        if (pedido.Inteiro("pvrcaparcod") <= 0)
            throw Exception(QStringLiteral("Informe o Vendedor (RCA)."));
        const int cliente = pedido.Inteiro("pvcliparcod");
        if (cliente <= 0)
            throw Exception(QStringLiteral("Informe o Cliente."));
        // Without a lookup set, the code is 0 and the import ends as if the list had been closed.
        const int codigo = EscolheProposta ? EscolheProposta(SQLBuscaProposta(2, cliente), SQLBuscaProposta(1, cliente))
                                           : 0;
        // Closing the list without a choice ends the import without a word.
        if (codigo <= 0)
            throw Exception(QString());
        // The code goes into the order's header first, so every later refusal is discarded by the
        // Cancel below.
        pedido.Define("pvpropcod", codigo);
        proposta = LeProposta(codigo, pedido.Empresa());
        // With no items (no approved proposal of this company under the code), the header is left
        // alone, yet the code is still reserved and nothing is entered.
        if (!proposta.itens.isEmpty()) {
            proposta.observacaoPedido =
                RetornaValor(QStringLiteral("select coalesce(confpvobsprop,'') from conf where confempparcod = :0"),
                             pedido.Empresa())
                    .toString();
            // The proposal's customer is written over the one the order had.
            pedido.Define("pvcliparcod", proposta.cliente);
            if (AplicaCabecalho)
                AplicaCabecalho(proposta);
        }
        // The proposal is claimed last, after the header was applied; a refusal here still cancels
        // the header edit like the other refusals.
        if (!ReservaPropostaPedido(codigo, pedido.Codigo(), pedido.Empresa()))
            throw Exception(QStringLiteral("Esta proposta já foi importada em outro pedido."));
    } catch (const BaseException &e) {
        // An empty message or an abort ends the import silently.
        if (!e.message().isEmpty() && !dynamic_cast<const EAbort *>(&e))
            Mensagem(e.message(), 4);
        if (pedido.Editando())
            pedido.Pedido.Cancel();
        return;
    }
    // Outside the try: an exception from an item is not caught here and does not cancel the
    // header.
    ImportaItens(proposta.itens);
}

int ImportacaoPropostaPV::ImportaItens(const QList<ItemPropostaPV> &itens)
{
    int aplicados = 0;
    for (const ItemPropostaPV &item : itens) {
        // Called before each item, not once.
        if (MostraItens)
            MostraItens();
        // Each item starts from a cleared entry row searched by product code, so nothing of the
        // previous item carries over.
        m_entrada.LimpaEntrada();
        m_entrada.ModoBusca = QStringLiteral("Pro.");
        m_entrada.Entrada.ProCod = QString::number(item.produto);
        m_entrada.Entrada.UVECod = QString::number(item.embalagem);
        m_entrada.LocalizaProduto();
        // Rounded before formatting with no decimals, so 1234.5 enters as 1234.
        m_entrada.Entrada.Qtde = QuantidadeProposta(item.quantidade).format(u"#,##0");
        m_entrada.CarregaPrecoItem();
        // Only items the entry row accepts are counted; a refused one does not stop the loop.
        if (m_entrada.AplicaItem())
            ++aplicados;
    }
    return aplicados;
}

} // namespace kv
