#include "sales/orders/DescontoPedidoVarejo.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "sales/orders/PrecoPedido.h"

namespace descontopedidovarejo {

using kv::Decimal;
using kv::Rounding;

TField *campoDesconto(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// pvdesc back to the text it had when the field was entered.
void restauraValor(TDataSet *pedido, const QString &lembrado)
{
    if (lembrado.trimmed().isEmpty())
        campoDesconto(pedido, "pvdesc")->Clear();
    else
        campoDesconto(pedido, "pvdesc")->SetAsDecimal(TextoParaValor(lembrado));
}

// The current item's total as the order adds it up: quantity times net
// unit value, in cents.
Decimal totalLinha(TDataSet *itens)
{
    return (campoDesconto(itens, "pviqtde")->AsDecimal() * campoDesconto(itens, "pvivvate")->AsDecimal())
        .round(2, Rounding::HalfEven);
}

// The unit value of four decimals whose line, in cents, is `alvo`: the
// nearest to alvo / quantity, or that one when none of its neighbours
// reaches the cent (a quantity above 100 steps past it).
Decimal unitarioDoTotal(const Decimal &alvo, const Decimal &quantidade)
{
    const Decimal proximo = (alvo / quantidade).round(4, Rounding::HalfEven);
    const Decimal passo = Decimal::fromString(QStringLiteral("0.0001"));
    for (int i = 0; i <= 4; ++i)
        for (const Decimal &u : {proximo + passo * Decimal(i), proximo - passo * Decimal(i)})
            if ((quantidade * u).round(2, Rounding::HalfEven) == alvo)
                return u;
    return proximo;
}

}  // namespace descontopedidovarejo

namespace kv {

using namespace descontopedidovarejo;

void RateiaDescontoPedido(TDataSet *pedido, TDataSet *itens, const Decimal &subtotal, const Decimal &valor,
                          const Decimal &percentual)
{
    const Decimal desconto = valor.round(2, Rounding::HalfEven);
    const Decimal bruto = subtotal.round(2, Rounding::HalfEven);
    Decimal total = bruto - desconto;
    Decimal soma;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const Decimal unitario = campoDesconto(itens, "pvivv")->AsDecimal();
        itens->Edit();
        campoDesconto(itens, "pvivvate")
            ->SetAsDecimal((unitario - unitario * percentual / Decimal(100)).round(4, Rounding::HalfEven));
        itens->Post();
        soma += totalLinha(itens);
    }
    itens->First();
    const Decimal quantidade = itens->IsEmpty() ? Decimal() : campoDesconto(itens, "pviqtde")->AsDecimal();
    // A first item without quantity cannot take the difference.
    if (soma != total && !quantidade.isZero()) {
        const Decimal antes = totalLinha(itens);
        itens->Edit();
        campoDesconto(itens, "pvivvate")->SetAsDecimal(unitarioDoTotal(antes + total - soma, quantidade));
        itens->Post();
        soma += totalLinha(itens) - antes;
    }
    // A first line so large that no unit price of four decimals reaches the
    // cent leaves the order total at the sum of the lines, the discount
    // taking the difference: the lines always add up to the total.
    total = soma;
    campoDesconto(pedido, "pvvt")->SetAsDecimal(total);
    campoDesconto(pedido, "pvdesc")->SetAsDecimal(bruto - total);
}

ResultadoDescontoPV SaiDescontoValorPV(TDataSet *pedido, TDataSet *itens, CamposDescontoPV &campos,
                                       const ContextoDescontoPV &c)
{
    if (itens->IsEmpty()) {
        if (c.aprovacao)
            Mensagem(QStringLiteral("Não há nenhum valor a ser descontado"), 8);
        campos.Edit10.clear();
        return ResultadoDescontoPV::Nada;
    }
    if (campos.valor == campos.lembrado) {
        campos.lembrado.clear();
        return ResultadoDescontoPV::Nada;
    }
    const Decimal subtotal = TextoParaValor(campos.Edit11);
    const Decimal desconto = campoDesconto(pedido, "pvdesc")->AsDecimal();
    if (subtotal <= desconto) {
        Mensagem(QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"), c.aprovacao ? 8 : 4);
        restauraValor(pedido, campos.lembrado);
        return ResultadoDescontoPV::Recusado;
    }
    const Decimal percentual = desconto / subtotal * Decimal(100);
    if (!c.aprovacao && !DescontoClientePermitido(c.clienteUsaDescontoPedido, percentual, c.descontoPedidoCliente)) {
        Mensagem(QStringLiteral("Não é possível conceder esse desconto para esse cliente"), 4);
        restauraValor(pedido, campos.lembrado);
        return ResultadoDescontoPV::Recusado;
    }
    campos.Edit10 = percentual.format(u"#,##0.00");
    RateiaDescontoPedido(pedido, itens, subtotal, desconto, c.aprovacao ? TextoParaValor(campos.Edit10) : percentual);
    return ResultadoDescontoPV::Aplicado;
}

ResultadoDescontoPV SaiDescontoPercentualPV(TDataSet *pedido, TDataSet *itens, CamposDescontoPV &campos,
                                            const ContextoDescontoPV &c)
{
    if (itens->IsEmpty()) {
        if (c.aprovacao)
            campos.Edit10.clear();
        campoDesconto(pedido, "pvdesc")->Clear();
        return ResultadoDescontoPV::Nada;
    }
    if (campos.Edit10 == campos.lembrado) {
        campos.lembrado.clear();
        return ResultadoDescontoPV::Nada;
    }
    // A percentage that is no number is refused as the others are: the
    // one before it comes back and nothing is spread.
    if (!TextoNumerico(campos.Edit10)) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("%Desconto")), 4);
        campos.Edit10 = campos.lembrado;
        return ResultadoDescontoPV::Recusado;
    }
    const Decimal percentual = TextoParaValor(campos.Edit10);
    if (percentual >= Decimal(100)) {
        Mensagem(QStringLiteral("Só é possível conceder um desconto menor que 100%"), c.aprovacao ? 8 : 4);
        campos.Edit10 = campos.lembrado;
        return ResultadoDescontoPV::Recusado;
    }
    if (!c.aprovacao && !DescontoClientePermitido(c.clienteUsaDescontoPedido, percentual, c.descontoPedidoCliente)) {
        Mensagem(QStringLiteral("Não é possível conceder esse desconto para esse cliente."), 4);
        campos.Edit10 = campos.lembrado;
        return ResultadoDescontoPV::Recusado;
    }
    const Decimal subtotal = TextoParaValor(campos.Edit11);
    RateiaDescontoPedido(pedido, itens, subtotal, percentual / Decimal(100) * subtotal, percentual);
    return ResultadoDescontoPV::Aplicado;
}

}  // namespace kv
