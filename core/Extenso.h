#pragma once
// Amounts and dates written out in Portuguese words, for cheques, receipts
// and contracts.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

// 123.45 with the money flag gives "cento e vinte e três reais e quarenta e
// cinco centavos"; 21 without it gives "vinte e um".
QString ValorPorExtenso(bool moeda, const kv::Decimal &valor);
// "vinte e cinco de dezembro de dois mil vinte e seis"; day, month and year
// are taken on the server.
QString DataPorExtenso(const QDate &data);
