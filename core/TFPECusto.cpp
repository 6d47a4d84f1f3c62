/*
 * Works out the cost parts of one supplier product line. The constructor reads the company's five
 * switches from conf and the supplier-product rule row from fpe. The caller then sets the invoice
 * amounts (Vl*), Qtde and Mult before asking for any value. The unit methods divide an invoice
 * amount by Qtde times Mult when its switch is on, and use regra when it is off. The line methods
 * choose the same way through linha, for a quantity the caller passes in.
 */
#include "core/TFPECusto.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"

namespace {

// Gives a default-constructed Decimal when the column can't be read as a decimal, so a null or
// non-numeric column never stops the load.
kv::Decimal decimal(const QVariant &v)
{
    kv::Decimal d;
    return kv::Decimal::fromVariant(v, &d) ? d : kv::Decimal();
}

} // namespace

TFPECusto::TFPECusto(int proCod, int forCod) : ProCod(proCod)
{
    if (proCod <= 0 || forCod <= 0)
        return;
    const QVariantList chaves = RetornaValor(
        QStringLiteral("select confusafretecustoentr, confusaipicustoentr, confusastcustoentr, "
                       "confusaoutrasdespcustoentr, confusaoutrasdespforncustoentr from conf where confempparcod = :0"),
        CodigoEmpresa).toList();
    // A switch is on only when its column exists and reads "S". With positive codes but no conf
    // row, the list is empty and all five switches turn off.
    auto ligado = [&](int i) { return i < chaves.size() && chaves[i].toString() == QLatin1String("S"); };
    UsaFrete = ligado(0);
    UsaIPI = ligado(1);
    UsaST = ligado(2);
    UsaOutrasDesp = ligado(3);
    UsaOutrasDespForn = ligado(4);

    const QVariantList r = RetornaValor(
        QStringLiteral("select fpeforparcod, fpefrete, fpeipi, fpest, fpeoutrasdesp, fpeoutrasdespforn, "
                       "fpefretetipovalor, fpeipitipovalor, fpesttipovalor, fpeoutrasdesptipovalor, "
                       "fpeoutrasdespforntipovalor from fpe where fpeforparcod = :0 and fpeempparcod = :1 and "
                       "fpeprocod = :2"),
        QVariantList{forCod, CodigoEmpresa, proCod}).toList();
    // With no rule row, or a row whose supplier code is not positive, the rule values stay default
    // and the types stay empty. Each switched-off component then gives that default through regra
    // or linha.
    if (r.size() < 11 || r[0].toInt() <= 0)
        return;
    fpefrete = decimal(r[1]);
    fpeipi = decimal(r[2]);
    fpest = decimal(r[3]);
    fpeoutrasdesp = decimal(r[4]);
    fpeoutrasdespforn = decimal(r[5]);
    fpefretetipovalor = r[6].toString();
    fpeipitipovalor = r[7].toString();
    fpesttipovalor = r[8].toString();
    fpeoutrasdesptipovalor = r[9].toString();
    fpeoutrasdespforntipovalor = r[10].toString();
}

kv::Decimal TFPECusto::regra(const kv::Decimal &valor, const QString &tipo) const
{
    // A percentage of the unit purchase value: VlCompra 200 with Qtde 10 and Mult 1 gives 20 per
    // unit, and a rule of 5 gives 20 * 5 / 100 = 1. Any other type, the empty one included, is a
    // fixed value per unit.
    if (tipo == QLatin1String("P"))
        return porUnidade(VlCompra) * valor / kv::Decimal(100);
    return valor;
}

kv::Decimal TFPECusto::linha(bool usaNota, const kv::Decimal &nota, const kv::Decimal &valor, const QString &tipo,
                             const kv::Decimal &quantidade) const
{
    if (usaNota)
        return nota;
    // A percentage of the whole line: VlCompra 200 and a rule of 5 give 10. A fixed rule scales by
    // the quantity passed in, not by Qtde times Mult: 0.5 times 10 gives 5.
    if (tipo == QLatin1String("P"))
        return VlCompra * valor / kv::Decimal(100);
    return valor * quantidade;
}

kv::Decimal TFPECusto::FreteLinha(const kv::Decimal &quantidade) const
{
    return linha(UsaFrete, VlFrete, fpefrete, fpefretetipovalor, quantidade);
}

kv::Decimal TFPECusto::IPILinha(const kv::Decimal &quantidade) const
{
    return linha(UsaIPI, VlIPI, fpeipi, fpeipitipovalor, quantidade);
}

kv::Decimal TFPECusto::STLinha(const kv::Decimal &quantidade) const
{
    return linha(UsaST, VlST, fpest, fpesttipovalor, quantidade);
}

kv::Decimal TFPECusto::OutrasDespesasLinha(const kv::Decimal &quantidade) const
{
    // This component's invoice amount is the sum of the non-apportioned expenses, the insurance
    // and the other expenses.
    return linha(UsaOutrasDesp, VlDespNRat + VlSeguro + VlOutrasDesp, fpeoutrasdesp, fpeoutrasdesptipovalor,
                 quantidade);
}

kv::Decimal TFPECusto::OutrasDespesasFornecedorLinha(const kv::Decimal &quantidade) const
{
    return linha(UsaOutrasDespForn, VlOutrasDespForn, fpeoutrasdespforn, fpeoutrasdespforntipovalor, quantidade);
}

kv::Decimal TFPECusto::FreteUnitario() const
{
    return UsaFrete ? porUnidade(VlFrete) : regra(fpefrete, fpefretetipovalor);
}

kv::Decimal TFPECusto::IPIUnitario() const
{
    return UsaIPI ? porUnidade(VlIPI) : regra(fpeipi, fpeipitipovalor);
}

kv::Decimal TFPECusto::STUnitario() const
{
    return UsaST ? porUnidade(VlST) : regra(fpest, fpesttipovalor);
}

kv::Decimal TFPECusto::OutrasDespesasUnitario() const
{
    if (!UsaOutrasDesp)
        return regra(fpeoutrasdesp, fpeoutrasdesptipovalor);
    // Each of the three amounts is divided on its own, matching the sum used by
    // OutrasDespesasLinha.
    return porUnidade(VlDespNRat) + porUnidade(VlSeguro) + porUnidade(VlOutrasDesp);
}

kv::Decimal TFPECusto::OutrasDespesasFornecedorUnitario() const
{
    return UsaOutrasDespForn ? porUnidade(VlOutrasDespForn) : regra(fpeoutrasdespforn, fpeoutrasdespforntipovalor);
}
