#pragma once
// A new basket order made from a produced proposal: the chooser of the
// produced production orders of the company that no order refers to yet,
// the values the order takes from the chosen one and its proposal, and the
// check of the customer's main representative. Window-less; the order form
// fills its header and basket row with them, and its save locks the
// production order and refuses when another order already sold it.

#include "platform/db/Decimal.h"

#include <QString>

namespace kv {

// The chooser's statement for the company: ":0" the typed code pattern
// (LIKE, on the production order's code as text, bound by the search
// dialog); produced orders no order refers to, whatever that order's
// status, newest first, 100 at most. Columns "Proposta", "OP", "Horario",
// "CodCli", "Cliente", "Vendedor".
QString SqlEscolhaProducaoCesta(int empresa);

struct ProducaoCestaImportada {
    int opcod = 0, cbpropcod = 0, cliparcod = 0;
    int plano = 0, cobranca = 0;   // cbpropplpgcod, cbproptccod
    int produto = 0, embalagem = 0; // cbpropcbprocod, its 'P' packaging
    Decimal produzida;              // opiqtdeate
    Decimal vltab, vlven, percDesc; // cbpropvl, cbpropvlven, cbproppercdesc
    Decimal estoqueDisponivel;      // in packagings
    int autor = 0;
    QString obsPedido, obsSeparacao, obsNota;
    QString appsigla;
    // The price row of the basket's packaging: its unit divisor and
    // multiple, costs, description and unit.
    Decimal divUnit, mult, custoCompra, custoReal;
    QString uvedes, uveun;
    // What the header shows beside the codes.
    QString clienteDes, rcaDes, cobrancaDes, planoDes;
};

// The produced order `opcod` of the company with its proposal; false when
// there is none (not produced, another company's, no proposal).
bool LeProducaoCesta(int opcod, int empresa, ProducaoCestaImportada &dados);

// The customer's main representative; raises "RCA principal não informado
// no cadastro do cliente." when he has none.
int RcaPrincipalCliente(int cliente);

} // namespace kv
