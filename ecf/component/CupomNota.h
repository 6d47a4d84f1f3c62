#pragma once
// The fiscal coupon of an invoice, worked out before it opens: every line
// of the invoice, each sold at the invoice's unit price with an amount off
// (or on) that brings the line, as this printer rounds or truncates it, to
// the line's net value; the lines must then come to the invoice's total.
// An invoice whose coupon could not close on its total is refused here,
// naming the invoice and the difference, so that no coupon is left open
// or paid with a figure the printer would not take.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVector>

class TRURoECF;

namespace kv {

// How the coupon's messages name an invoice: "Nota 5001 (código 801)".
QString NomeNotaCupom(const QString &nfnum, int nfcod);

struct ItemCupomNota {
    QString codigo, descricao, unidade;
    // The line's ICMS rate and CST, for the caller's rate text, and that text.
    kv::Decimal aliquotaICMS;
    QString cst;
    QString aliquota;
    kv::Decimal qtde, unitario;
    // The line's net value and the amount that turns the printer's line
    // total into it: off ("D") or on ("A").
    kv::Decimal valor;
    kv::Decimal ajuste;
    QString descontoAcrescimo = QStringLiteral("D");
};

struct CupomNota {
    QVector<ItemCupomNota> itens;
    kv::Decimal total;  // the lines' sum, the invoice's total
};

// The lines of invoice `nfcod` (every one, whatever the stock rows) for the
// coupon on this printer; raises naming `nomeNota` when a line cannot be
// sold (no product, no quantity, no value) or the lines do not come to
// `nfvl`.
CupomNota MontaCupomNota(TRURoECF &ecf, int nfcod, const kv::Decimal &nfvl, const QString &nomeNota);

// The line total the printer makes of a quantity at a unit price: both as
// it takes them, its quantity adjustment, and its rounding or truncation.
kv::Decimal TotalItemECF(TRURoECF &ecf, kv::Decimal qtde, kv::Decimal unitario);

// Sells the coupon's lines, each with its own rate text.
void VendeItensCupomNota(TRURoECF &ecf, const CupomNota &cupom);

} // namespace kv
