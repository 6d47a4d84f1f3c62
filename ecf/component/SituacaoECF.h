#pragma once
// After a printer error, or a step left under way by an earlier attempt,
// the printer is asked what it did before anything is recorded or rolled
// back: an error (a lost answer above all) does not mean the command was
// not carried out. The printer's state, its last document number (COO),
// its count of cancelled coupons and its count of reductions Z decide
// whether a coupon was closed, is still open (it is then cancelled) or
// never came to be, and whether a cancellation went through; where they
// cannot tell, the outcome is unknown and the cashier is asked, naming the
// coupon. The rule is written out in this folder's README.

#include "ecf/base/RegistrosECF.h"

#include <QString>

class TRURoECF;

namespace kv {

// What the printer says it holds.
struct SituacaoECF {
    TRURoECFEstado estado = estDesconhecido;
    QString numCupom;       // its last document number, trimmed
    QString cancelamentos;  // its count of cancelled coupons, trimmed; empty when unknown (it keeps none)
    QString reducoes;       // its count of reductions Z, trimmed; read only with the count of cancelled
                            // coupons (that count may restart at a Z), empty when unknown
};

// Reads them; raises what the printer raises for its state and number.
SituacaoECF LeSituacaoECF(TRURoECF &ecf);

// A coupon under way: the printer as it was before the coupon opened, the
// number it gave once the coupon was open (empty when that reading did not
// come), and whether its payment was sent (before that no coupon can have
// been closed). `etapaIncerta`: how far it went was read back from a record
// that may lag behind the printer, so the payment may have been sent even
// when `pagamento` says not.
struct CupomEmCurso {
    SituacaoECF antes;
    QString numero;
    bool pagamento = false;
    bool etapaIncerta = false;
};

enum class DesfechoCupom {
    Fechado,     // the coupon was closed and stands
    NaoEmitido,  // no coupon stands: none was opened, or the open one was cancelled
    Desconhecido,  // the printer did not say, kept an open coupon it would not cancel, or cannot
                   // tell a coupon cancelled from a closed one
};

struct ApuracaoCupom {
    DesfechoCupom desfecho = DesfechoCupom::Desconhecido;
    QString numero;  // Fechado: the coupon's number. Desconhecido: the coupon the cashier is
                     // asked about, when the printer answered but cannot tell (empty when it did
                     // not answer: it must be asked again)
    QString erro;    // Desconhecido: why
};

// What the printer did with a coupon under way: a coupon still open is
// cancelled; a free printer that printed nothing since is not issued; a
// free printer at the coupon's number or past it, whose payment was sent,
// closed it when its count of cancelled coupons did not move (and no
// reduction Z lies between); one it cancelled while open leaves the printer
// at its number with the count grown. Anything else is unknown and names
// the coupon for the cashier.
ApuracaoCupom ApuraCupom(TRURoECF &ecf, const CupomEmCurso &cupom);

enum class DesfechoCancelamento { Cancelado, NaoCancelado, Desconhecido };

struct ApuracaoCancelamento {
    DesfechoCancelamento desfecho = DesfechoCancelamento::Desconhecido;
    bool perguntar = false;  // Desconhecido: the printer answered but cannot tell; the cashier is asked
    QString erro;            // Desconhecido: why
};

// Whether the printer cancelled the coupon `cupom` (its last one when
// `antes` was read) since then, asked later: only its count of cancelled
// coupons can say, and only while it is comparable (a count missing, gone
// back, or that a reduction Z may have restarted leaves it unknown, and
// the cashier is asked). A coupon open now was not cancelled.
ApuracaoCancelamento ApuraCancelamento(TRURoECF &ecf, const SituacaoECF &antes, const QString &cupom);

// Two counters of the printer alike: printers answer them with leading
// zeros ("001234") or without.
bool MesmoNumeroECF(const QString &a, const QString &b);

// Cancels the printer's last coupon and asks it at once whether it did
// (the cancellation's answer may be lost while the printer did it): its
// count of cancelled coupons decides or, where that count says nothing,
// its last number moved by the cancellation; `erro` gets the printer's
// error and what the inquiry could not learn.
DesfechoCancelamento CancelaCupomECF(TRURoECF &ecf, const SituacaoECF &antes, QString *erro = nullptr);

// A coupon open in the printer (sale or payment).
inline bool CupomAbertoECF(TRURoECFEstado e)
{
    return e == estVenda || e == estPagamento;
}

} // namespace kv
