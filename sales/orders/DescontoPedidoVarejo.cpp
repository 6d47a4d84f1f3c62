#include "sales/orders/DescontoPedidoVarejo.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "sales/orders/PrecoPedido.h"

namespace descontopedidovarejo {

using kv::Decimal;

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

}  // namespace descontopedidovarejo

namespace kv {

using namespace descontopedidovarejo;

void RateiaDescontoPedido(TDataSet *pedido, TDataSet *itens, const Decimal &subtotal, const Decimal &valor,
                          const Decimal &percentual, bool comparaCentavos)
{
    const Decimal total = subtotal - valor;
    campoDesconto(pedido, "pvvt")->SetAsDecimal(total);
    Decimal soma;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const Decimal bruto = campoDesconto(itens, "pvivv")->AsDecimal();
        itens->Edit();
        campoDesconto(itens, "pvivvate")->SetAsDecimal(bruto - bruto * percentual / Decimal(100));
        itens->Post();
        soma += campoDesconto(itens, "pvivvate")->AsDecimal() * campoDesconto(itens, "pviqtde")->AsDecimal();
    }
    itens->First();
    const bool difere = comparaCentavos ? soma.format(u"#,##0.00") != total.format(u"#,##0.00") : soma != total;
    const Decimal quantidade = itens->IsEmpty() ? Decimal() : campoDesconto(itens, "pviqtde")->AsDecimal();
    // A first item without quantity cannot take the difference.
    if (difere && !quantidade.isZero()) {
        itens->Edit();
        campoDesconto(itens, "pvivvate")
            ->SetAsDecimal(campoDesconto(itens, "pvivvate")->AsDecimal() + (total - soma) / quantidade);
        itens->Post();
    }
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
    RateiaDescontoPedido(pedido, itens, subtotal, desconto, c.aprovacao ? TextoParaValor(campos.Edit10) : percentual,
                         c.aprovacao);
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
    const Decimal desconto = percentual / Decimal(100) * subtotal;
    campoDesconto(pedido, "pvdesc")->SetAsDecimal(desconto);
    RateiaDescontoPedido(pedido, itens, subtotal, desconto, percentual, c.aprovacao);
    return ResultadoDescontoPV::Aplicado;
}

}  // namespace kv
