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

private:
    kv::Decimal quantidade() const { return Qtde * Mult; }
    kv::Decimal porUnidade(const kv::Decimal &valor) const { return valor / quantidade(); }
    kv::Decimal regra(const kv::Decimal &valor, const QString &tipo) const;
};
