#pragma once
// How the fiscal operation of an entry steers the goods entry screen: the
// partner's label, the return group, the pending quantity, which header
// fields may be keyed, and the cost centre and account it proposes. Read
// from the operation record, without a window.

#include "core/RotinasDominio.h"

#include <QString>

#include <optional>
#include <utility>

namespace kv {

// The operation of an entry: the record of its row, an operation of status
// 'C' (accounting stock only) never asking for a purchase order.
DadosOperacao CarregaOperacaoEntrada(int codigo);

// What the operation decides for the screen.
struct RegrasTelaEntrada {
    QString rotuloParceiro;             // "Fornecedor", "Parceiro" or "Cliente"
    bool grupoDevolucao = false;        // the return reference group is shown
    bool quantidadePendente = false;    // "Qtde. Pend." and its grid column are shown
    bool tipoFreteHabilitado = true;
    bool pedidoHabilitado = false;      // the purchase-order field may be keyed
    bool pagamentoHabilitado = false;   // the payment conditions may be keyed
    bool numeroSerieHabilitados = true; // only an invoice issued by the partner
    bool modeloNFe = false;             // own issue: the model becomes "55 - NFe"
};
RegrasTelaEntrada RegrasOperacaoEntrada(const DadosOperacao &operacao, bool inserindo);

// The cost centre and the account the operation names, with their
// descriptions; each empty when the operation names none that exists.
struct ContasOperacaoEntrada {
    std::optional<std::pair<int, QString>> centroCusto;
    std::optional<std::pair<int, QString>> conta;
};
ContasOperacaoEntrada ContasDaOperacao(int operacao);

} // namespace kv
