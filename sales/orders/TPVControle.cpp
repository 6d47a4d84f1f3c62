/*
 * Keeps one order's items in memory (product, packaging, table price, sale price, quantity) and
 * derives their discount. Items are loaded from pvi for an order and company, and an update
 * replaces the item of the same product and packaging. After each update or removal, the new total
 * discount is reported to the IPedido, when there is one. PermiteDesconto compares an allowed
 * amount with the discount a rate would give on table prices, both taken at two decimals.
 */
#include "sales/orders/TPVControle.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

#include <algorithm>

namespace tpvcontrole {

// The amount as shown in cents and read back, as the screen compares it.
kv::Decimal emCentavos(const kv::Decimal &valor)
{
    // Formats with two decimals and reads the text back, e.g. 1234.5 becomes "1,234.50" before
    // TextoParaValor parses it.
    return TextoParaValor(valor.format(u"#,##0.00"));
}

}  // namespace tpvcontrole

kv::Decimal TPVIBean::Desconto() const
{
    // Difference of the line totals, e.g. 3 × 10.00 − 3 × 9.50 = 1.50; it is negative when the
    // sale price is above the table price.
    return quantidade * precoTabela - quantidade * precoVenda;
}

TPVControle::TPVControle(IPedido *pedido) : m_pedido(pedido) { }

void TPVControle::CarregarItens(int pedido)
{
    // Uses the session's company.
    CarregarItens(pedido, CodigoEmpresa);
}

void TPVControle::CarregarItens(int pedido, int empresa)
{
    // Cleared first, so an order code of zero or less leaves an empty list.
    m_itens.clear();
    if (pedido <= 0)
        return;
    const auto q = AbreConsulta(QStringLiteral("select pviprocod,pviuvecod, pvivltab,pvivlven,pviqtdeatecar from pvi "
                                               "where pvipvcod =:0 and pvipvempparcod = :1"),
                                QVariantList{pedido, empresa});
    // Fields are read by position, in the order of the select.
    for (; !q->Eof(); q->Next())
        m_itens.push_back({q->Fields()[0]->AsInteger(), q->Fields()[1]->AsInteger(), q->Fields()[2]->AsDecimal(),
                           q->Fields()[3]->AsDecimal(), q->Fields()[4]->AsDecimal()});
}

TPVIBean *TPVControle::Localiza(int produto, int embalagem)
{
    const auto it = std::find_if(m_itens.begin(), m_itens.end(),
                                 [&](const TPVIBean &i) { return i.produto == produto && i.embalagem == embalagem; });
    // The pointer refers into the vector and becomes invalid after any later insertion or removal.
    return it == m_itens.end() ? nullptr : &*it;
}

void TPVControle::Remove(int produto, int embalagem)
{
    // Removes every item with this product and packaging, duplicates included.
    std::erase_if(m_itens, [&](const TPVIBean &i) { return i.produto == produto && i.embalagem == embalagem; });
}

void TPVControle::AtualizarItem(int produto, int embalagem, const kv::Decimal &precoTabela,
                                const kv::Decimal &precoVenda, const kv::Decimal &quantidade)
{
    // The replaced item moves to the end of the list.
    Remove(produto, embalagem);
    m_itens.push_back({produto, embalagem, precoTabela, precoVenda, quantidade});
    if (m_pedido)
        m_pedido->AtualizarValorDesconto(TotalDesconto());
}

void TPVControle::RemoverItem(int produto, int embalagem)
{
    Remove(produto, embalagem);
    if (m_pedido)
        m_pedido->AtualizarValorDesconto(TotalDesconto());
}

kv::Decimal TPVControle::TotalDesconto() const
{
    kv::Decimal total;
    for (const TPVIBean &i : m_itens)
        total += i.Desconto();
    return total;
}

bool TPVControle::PermiteDesconto(const kv::Decimal &valorPermitido, const kv::Decimal &taxa) const
{
    kv::Decimal tabela, comTaxa;
    for (const TPVIBean &i : m_itens) {
        tabela += i.quantidade * i.precoTabela;
        // tabela − comTaxa is the sum of quantity × taxa × table price, e.g. 2 × 100.00 at a rate
        // of 0.05 gives 10.00.
        comTaxa += i.quantidade * ((kv::Decimal(1) - taxa) * i.precoTabela);
    }
    // True when the allowed amount covers that discount, so an allowed 10.00 passes in the example
    // above. An empty list gives a discount of zero.
    return tpvcontrole::emCentavos(valorPermitido) - tpvcontrole::emCentavos(tabela - comTaxa) >= kv::Decimal();
}
