#pragma once
// A value split into instalments with their due dates, as the service
// invoice and the sales-order forms offer them: the parts are cut to cents
// with the remainder on the first, and the dates step by month (same day of
// the month) or by a number of days.

#include "platform/db/Decimal.h"

#include <QDate>

#include <vector>

struct TParcelaInfo {
    int Numero = 0;      // 1-based
    kv::Decimal Valor;
    QDate Vencimento;
};

// `NumParcelas` instalments of `Valor`, numbered from 1; none for a count
// not above 0. Raises what GeraVencimentos raises, and then gives no list.
std::vector<TParcelaInfo> GeraParcelasInfo(int NumParcelas, bool Mensal, int Intervalo, const kv::Decimal &Valor,
                                           const QDate &PrimeiroVencimento);
// Each part cut to cents, the first one also taking what the cut left:
// 100.00 in 3 gives 33.34, 33.33, 33.33. Empty for a count not above 0.
std::vector<kv::Decimal> DivideValorParcelas(int NumParcelas, const kv::Decimal &Valor);
// The first due date, then monthly on the same day of the month (the text
// "dd/mm/yyyy" read with the system date format: a day the month lacks
// raises kv::EConvertError "'31/02/2025' is not a valid date"), or every
// `Intervalo` days.
std::vector<QDate> GeraVencimentos(int NumParcelas, bool Mensal, int Intervalo, const QDate &PrimeiroVencimento);
