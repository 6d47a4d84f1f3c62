#pragma once
// The rules of the counter order's header that do not need the window: the
// company's counter defaults, the statements behind the header's lookups,
// what decides whether the automatic block is looked at, and the checks of
// the header data that the item entry and the save run. The customer rules
// the order entry screen shares (block reasons, collection type for the
// plan, price-book state, the operations of private persons) live in
// sales/orders/pv/CabecalhoPedido.h.

#include <QString>

namespace kv {

// The company's defaults of a new counter order (conf_*_pvvarejo); 0 where
// none is set.
struct PadroesBalcao {
    int cliente = 0;
    int representante = 0;
    int operacao = 0;
    int cobranca = 0;
    int plano = 0;
};
PadroesBalcao LePadroesBalcao(int empresa);

// What the header's lookups depend on: codes of the order row, never typed
// text (the typed code or search text is the lookup's bound parameter :0).
struct EstadoCabecalhoBalcao {
    int empresa = 0;
    int cliente = 0;
    int plano = 0;
    QString tipoOperacao;    // opnfsta of the order's operation
    bool possuiItens = false;
    QString filtroCPF;       // FiltroOperacaoCPF of the customer's document
};

enum class CampoBalcao { Empresa, Representante, Cliente, Cobranca, Plano, Operacao };

// Kind 1: the statement by code; kind 2: the search list.
QString SQLLookupBalcao(CampoBalcao campo, quint8 tipo, const EstadoCabecalhoBalcao &estado);

// The customer's first collection type (clitcseq 1): its document kind
// (tctdoc, "BO" a bank slip).
QString DocumentoPrimeiraCobranca(int cliente);
// Whether the automatic block is looked at for an order in `status` with
// this collection type: never for a quote ("AP"), nor for an order
// collected by card, cash or "OUTRO".
bool VerificaBloqueioAutomatico(const QString &status, int cobranca);
// The customer's price book for the company (f_livro_do_cliente), 0 when
// none.
int LivroPrecoBalcao(int cliente, int empresa);

// Why an operation whose invoice is an NFC-e (layout model 65 in the
// company) cannot be sold to this customer: his partner municipality is in
// another state than the company's. Empty otherwise.
QString RecusaUFNFCe(int operacao, int empresa, int cliente);

} // namespace kv
