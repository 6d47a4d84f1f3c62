#pragma once
// After a printer error, the printer is asked what it did before anything
// is rolled back: an error (a lost answer above all) does not mean the
// command was not carried out. The printer's state, its last document
// number (COO) and its count of cancelled coupons decide whether a coupon
// was closed, is still open (it is then cancelled) or never came to be,
// and whether a cancellation went through.

#include "ecf/base/RegistrosECF.h"

#include <QString>

class TRURoECF;

namespace kv {

// What the printer says it holds.
struct SituacaoECF {
    TRURoECFEstado estado = estDesconhecido;
    QString numCupom;       // its last document number, trimmed
    QString cancelamentos;  // its count of cancelled coupons, trimmed; empty when unknown (it keeps none)
};

// Reads the three; raises what the printer raises.
SituacaoECF LeSituacaoECF(TRURoECF &ecf);

// A coupon under way: the printer as it was before the coupon opened, the
// number it gave once the coupon was open (empty when that reading did not
// come), and whether its payment was sent (before that no coupon can have
// been closed).
struct CupomEmCurso {
    SituacaoECF antes;
    QString numero;
    bool pagamento = false;
};

enum class DesfechoCupom {
    Fechado,     // the coupon was closed and stands
    NaoEmitido,  // no coupon stands: none was opened, or the open one was cancelled
    Desconhecido,  // the printer did not say (or kept an open coupon it would not cancel, or
                   // cannot tell a coupon cancelled while open from a closed one)
};

struct ApuracaoCupom {
    DesfechoCupom desfecho = DesfechoCupom::Desconhecido;
    QString numero;  // Fechado: the coupon's number; Desconhecido: the printer's last
                     // coupon, when it answered but keeps no count of cancelled coupons
                     // (only the cashier can say whether that one stands)
    QString erro;    // Desconhecido: why
};

// After an error in the middle of a coupon: a coupon still open is
// cancelled; a free printer whose last document is the coupon (a number
// past the one before it opened, and no cancellation since) has closed it.
// A printer that does not count its cancelled coupons cannot tell a coupon
// cancelled while open from a closed one: that is unknown, and the cashier
// is asked what the printer printed.
ApuracaoCupom ApuraCupom(TRURoECF &ecf, const CupomEmCurso &cupom);

enum class DesfechoCancelamento { Cancelado, NaoCancelado, Desconhecido };

// Whether the printer cancelled its last coupon since `antes` was read: its
// count of cancelled coupons grew or, on a printer that keeps none, its
// last document number moved (a coupon open now was not cancelled).
DesfechoCancelamento ApuraCancelamento(TRURoECF &ecf, const SituacaoECF &antes, QString *erro = nullptr);

// Two counters of the printer alike: printers answer them with leading
// zeros ("001234") or without.
bool MesmoNumeroECF(const QString &a, const QString &b);

// Cancels the printer's last coupon and asks it whether it did (the
// cancellation's answer may be lost while the printer did it); `erro` gets
// the printer's error and what the inquiry could not learn.
DesfechoCancelamento CancelaCupomECF(TRURoECF &ecf, const SituacaoECF &antes, QString *erro = nullptr);

// A coupon open in the printer (sale or payment).
inline bool CupomAbertoECF(TRURoECFEstado e)
{
    return e == estVenda || e == estPagamento;
}

} // namespace kv
