#pragma once
// The cost components of one supplier product line, per unit: each comes
// from the invoice's amount when the company's switch for it is on, and from
// the supplier-product rule (a percentage of the unit purchase value, or a
// fixed value per unit) when it is off.

#include "platform/db/Decimal.h"

#include <QString>

class TFPECusto
{
public:
    // Reads the company's switches and the supplier-product rules only when
    // both codes are positive; otherwise every switch stays on.
    TFPECusto(int proCod, int forCod);

    int ProCod = 0;
    kv::Decimal VlCompra, VlFrete, VlIPI, VlST, VlOutrasDesp, VlDespNRat, VlSeguro, VlOutrasDespForn;
    kv::Decimal Qtde = 1;
    kv::Decimal Mult = 1;

    bool UsaFrete = true;
    bool UsaIPI = true;
    bool UsaST = true;
    bool UsaOutrasDesp = true;
    bool UsaOutrasDespForn = true;

    kv::Decimal fpefrete, fpeipi, fpest, fpeoutrasdesp, fpeoutrasdespforn;
    QString fpefretetipovalor, fpeipitipovalor, fpesttipovalor, fpeoutrasdesptipovalor, fpeoutrasdespforntipovalor;

    // The caller gives a positive quantity and multiplier: they divide as
    // they stand.
    kv::Decimal FreteUnitario() const;
    kv::Decimal IPIUnitario() const;
    kv::Decimal STUnitario() const;
    kv::Decimal OutrasDespesasUnitario() const;
    kv::Decimal OutrasDespesasFornecedorUnitario() const;

    // The same components for a whole line of `quantidade` units: an invoice
    // amount as it stands when its switch is on; otherwise the rule's value
    // per unit times the quantity, a percentage rule being that percentage of
    // the line's purchase value. Nothing is divided, so a line of millions of
    // units keeps every decimal of its amounts.
    kv::Decimal FreteLinha(const kv::Decimal &quantidade) const;
    kv::Decimal IPILinha(const kv::Decimal &quantidade) const;
    kv::Decimal STLinha(const kv::Decimal &quantidade) const;
    kv::Decimal OutrasDespesasLinha(const kv::Decimal &quantidade) const;
    kv::Decimal OutrasDespesasFornecedorLinha(const kv::Decimal &quantidade) const;

private:
    kv::Decimal quantidade() const { return Qtde * Mult; }
    kv::Decimal porUnidade(const kv::Decimal &valor) const { return valor / quantidade(); }
    kv::Decimal regra(const kv::Decimal &valor, const QString &tipo) const;
    kv::Decimal linha(bool usaNota, const kv::Decimal &nota, const kv::Decimal &valor, const QString &tipo,
                      const kv::Decimal &quantidade) const;
};
