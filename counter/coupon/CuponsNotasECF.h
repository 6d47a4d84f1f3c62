#pragma once
// Fiscal coupons printed afterwards for invoices of series 'ECF': the list
// of invoices still without a coupon, the tax-rate text of an item, the
// coupon of one invoice with its record in nfecf, and the cancellation of
// the printer's last coupon together with its invoice. Window-less; the
// utility form fills its controls from here.

#include "platform/db/Decimal.h"
#include "sales/orders/ConsultaPedido.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TRURoECF;

namespace kv {

// The filters of the invoice list, as the user typed them.
struct FiltroCuponsNotas {
    int empresa = 0;
    QString parceiro;  // a partner code typed as text
    bool qualquerData = false;
    int tipoData = 0;  // 0 registration, 1 issue, 2 departure
    QDate de, ate;
    int tipoValor = 0;  // 0 ">=", 1 "<", 2 "between"
    QString valor1, valor2;
    QString numero;
};

// The invoices of the company still without a coupon, one row per invoice
// with the sums of its items, ordered by registration; every value bound.
SqlComParametros SqlCuponsNotas(const FiltroCuponsNotas &filtro);
// The totals of the same rows: products, exempt, other and invoice value.
SqlComParametros SqlTotaisCuponsNotas(const FiltroCuponsNotas &filtro);

// The rate text of an item: the ICMS rate "#,##0.00" when above 0, else
// "II" (exempt CSTs) or "FF" (substitution CSTs); none for any other CST.
std::optional<QString> AliquotaItemCupom(const kv::Decimal &aliquota, const QString &cst);

// An invoice of the list as its coupon needs it.
struct NotaCupom {
    int nfcod = 0;
    QString nfnum;
    QString tcdes;
    std::optional<QString> pvecfcpf, pvnomecliente;
    kv::Decimal nfvl;
};

enum class ResultadoCupomNota { Impresso, JaImpresso };

// The printer's serial must be one of the company's printers (ecf);
// otherwise "Esta impressora instalada não está configurada para a esta
// empresa." is raised.
void VerificaImpressoraDaEmpresa(TRURoECF &ecf, int empresa);

// Prints the coupon of one invoice and records it in nfecf. The coupon
// under way (the invoice, the printer's serial, its last document and
// cancellations) is committed in nfecfcurso before the coupon opens and
// removed in the transaction that records the coupon's number, so that an
// attempt that fails, or a program that stops, leaves it for the next
// attempt: that one asks the printer and records a coupon it closed
// without printing another. Its stage is written before the payment is
// sent, or the coupon is cancelled there and the reason raised. Before a
// coupon opens, the steps this printer was left with for other invoices
// are settled the same way (AcertaPendenciasECF; one the printer cannot
// account for refuses, naming it). The invoice's nfecf row
// is locked and read again: another workstation that printed it meanwhile
// gives JaImpresso and nothing is printed. Every item is checked, and the
// coupon's total against the invoice's, before the coupon opens; a coupon
// left open by an earlier failure is cancelled first. After a printer
// error the printer is asked what it did: a coupon it closed is recorded;
// one still open is cancelled and the error raised naming the invoice.
// Where the printer answers but cannot tell, the cashier is asked, naming
// the coupon, with nothing locked. Called with no transaction open.
ResultadoCupomNota ImprimeCupomNota(TRURoECF &ecf, const NotaCupom &nota);

// Settles the steps this printer was left with (nfecfcurso), before it
// prints anything else: a coupon it closed is recorded on its invoice, one
// it did not issue is dropped; a cancellation it did is kept for its
// invoice (ConcluiCancelamentosEmCurso cancels that), one it did not is
// dropped. Where the printer answers but cannot tell (it keeps no count of
// cancelled coupons, the count restarted at a reduction Z, a stage that may
// lag behind it), the cashier is asked, naming the coupon, with nothing
// locked; a step it does not account for (a silent printer) raises, naming
// the invoice. Every screen calls this before a coupon of its own opens on
// the printer (ImprimeCupomNota does). Called with no transaction open.
void AcertaPendenciasECF(TRURoECF &ecf);

// A reading of the printer (X, Z, the fiscal memory), run as `leitura`
// only once the printer's steps are settled (AcertaPendenciasECF) and its
// cancellations finished (ConcluiCancelamentosEmCurso): a reading moves
// the printer's number, and a Z may restart its count of cancelled
// coupons, which is what tells a cancelled coupon. Refused, naming the
// coupon, while a cancellation stays pending on the printer.
void ExecutaLeituraECF(TRURoECF &ecf, const std::function<void()> &leitura);

// A reading of a screen that holds no printer of its own (the retail order
// screen's, through the maker's library): the workstation's printer, as
// "Utilitário ECF" set it up, is made active and settled as
// ExecutaLeituraECF does, then let go before `leitura` runs, since the
// library opens the port itself. Registered as the core's reading hook.
void LeituraNaImpressoraDaEstacao(const std::function<void()> &leitura);

// The invoice of the printer's coupon `numero` of `serie` (0: none); a coupon
// recorded on more than one invoice is refused, naming them.
int NotaDoCupom(const QString &numero, const QString &serie);

// Cancels the printer's last coupon and, when the printer says it did right
// after the command (its count of cancelled coupons grew or, where that
// count says nothing, its last number moved, also after a lost answer),
// the invoice through the
// coupon-cancellation manager. Everything that can refuse the invoice's
// cancellation is tried (and undone) before `preparaImpressora` and the
// printer; the printer's last coupon, read just before, must still be
// `numeroAntes` and no coupon may be open. The cancellation under way is
// committed in nfecfcurso before the printer is asked; when the printer
// cancelled but the invoice could not be (or the printer did not say), it
// stays, and the next call for the invoice, or ConcluiCancelamentosEmCurso,
// finishes it without asking the printer to cancel again: asked later, only
// the count of cancelled coupons says, and where it cannot (missing, or
// restarted at a reduction Z) the cashier is asked. True when the invoice
// was cancelled.
bool CancelaUltimoCupomNota(TRURoECF &ecf, int nota, const QString &numeroAntes,
                            const std::function<void()> &preparaImpressora);

// A coupon cancellation left under way on the printer of `serie`.
struct CancelamentoCupomEmCurso {
    int nota = 0;
    QString cupom;
};
std::optional<CancelamentoCupomEmCurso> CancelamentoEmCurso(const QString &serie);

// Finishes the cancellations left under way on this printer whose coupon
// it shows cancelled (one it shows standing is dropped; where it cannot
// tell, the cashier is asked); what stays pending, one message each.
QStringList ConcluiCancelamentosEmCurso(TRURoECF &ecf);

// Whether any printer was left with a coupon cancellation under way.
bool ExistemCancelamentosEmCurso();

} // namespace kv
