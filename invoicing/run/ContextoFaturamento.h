#pragma once
// What the invoicing run hands the posting of each invoice it makes (the
// invoicing context), and what the run reads of whichever invoicing screen
// is open.
//
// The context lives for the process: one run at a time per client, on the
// user-interface thread. The run sets the group's plan, collection type,
// extension, guarantor and seller before each group, and the freight and
// insurance of the order that opens each invoice; the posting loads the
// operation and chooses the plan's rule.
//
// The invoicing screens of loadings and of selected orders register
// themselves while they are open; the run takes the dates, the freight type,
// the driver and the bank-slip collection type from the loading screen when
// it is open, else from the order screen.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace kv {

struct ContextoFaturamento {
    // The invoice's fiscal operation, loaded by code (kept apart from the
    // screens' current operation, which a run must not change under them).
    DadosOperacao operacao;
    int plano = 0;         // pp
    int cobranca = 0;      // tc; the screen's bank-slip type may replace it
    int prorrogacao = 0;   // days added to every due date
    int avalista = 0;      // the debtor when above 0
    int vendedor = 0;
    Decimal frete;
    Decimal seguro;
    // The plan's instalment rule chosen when the header is posted: the
    // customer's own plan row when there is one, else the plan's.
    int tipoPlano = 0;
    QString diasPlano;
};

ContextoFaturamento &ContextoFaturamentoAtual();

// Loads the operation into the context unless it is the one loaded.
void CarregaOperacaoFaturamento(int codigo);
// Forgets the loaded operation, so that the next one is read again.
void EsqueceOperacaoFaturamento();

// An invoicing screen as the run reads it.
class TelaFaturamento
{
public:
    virtual ~TelaFaturamento() = default;
    virtual QDate DataEmissao() const = 0;
    virtual QDate DataSaida() const = 0;
    virtual QTime HoraSaida() const = 0;
    // 0 for the freight type's first choice (paid by the sender, 'C'), 1 for
    // the second ('F'); anything else chooses none.
    virtual int TipoFrete() const = 0;
    // The bank-slip collection type typed (EditBol); 0 when none.
    virtual int CobrancaBoleto() const = 0;
    // The driver typed; 0 when not a number.
    virtual int Motorista() const = 0;
};

enum class TelaDeFaturamento { Carregamento, Pedidos };

// The screen registers itself when it opens and withdraws (null) when it
// closes; the registry owns nothing.
void RegistraTelaFaturamento(TelaDeFaturamento tipo, TelaFaturamento *tela);
TelaFaturamento *TelaFaturamentoRegistrada(TelaDeFaturamento tipo);
// The loading screen when open, else the order screen; null when neither.
TelaFaturamento *TelaFaturamentoAberta();

} // namespace kv
