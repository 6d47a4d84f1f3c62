#pragma once
// The taxes of a goods entry line: each tax value computed from what the
// panel holds, the prefill from the product's last entry from the same
// partner, the PIS/COFINS situation and rates the operation and the product
// give, and the comparison of the line with the entry tax rule of the
// product, partner and operation (`tribentr`), which records the rule the
// first time. Every computed amount is rounded to two decimals, ties to
// even.

#include "platform/db/Decimal.h"
#include "purchasing/entry/PainelItemEntrada.h"

#include <QString>
#include <QStringList>

#include <optional>

class TDataSet;
struct DadosOperacao;

namespace kv {

// "Valor ICMS" from the pauta (per unit) or from base and rate, then
// "Vl. Outros" = value - discount - base (0 when the base exceeds the value).
void CalculaICMS(PainelItemEntrada &p);
// "Valor Cred" = (value - discount) x credit rate.
void CalculaCreditoSN(PainelItemEntrada &p);
// "Valor ICMS ST" from the ST pauta or from ST base and rate.
void CalculaST(PainelItemEntrada &p);
// "Valor IPI" from the IPI pauta or from (value - discount) x rate.
void CalculaIPI(PainelItemEntrada &p);
// PIS and COFINS likewise.
void CalculaPIS(PainelItemEntrada &p);
void CalculaCOFINS(PainelItemEntrada &p);

// The most recent line of the product and packaging from the partner in
// the company, in a live entry of an operation of nature 'E' that computes
// cost and has the status and type of the entry's operation; its bases and
// exempt value as percentages of its total (no value when that was 0).
struct UltimaEntradaItem {
    bool existe = false;
    QString cfop, cst, csosn, cstIPI, cstPisCofins;
    Decimal aliqICMS, pauta, redBase, percCred, aliqST, pautaST, redBaseST, aliqIPI, pautaIPI;
    Decimal aliqPIS, pautaPIS, aliqCOFINS, pautaCOFINS;
    std::optional<Decimal> percBC, percBCST, percIsento;
};
UltimaEntradaItem AbreUltimaEntrada(const DadosOperacao &operacao, int produto, int embalagem, int parceiro,
                                    int empresa);
// The panel's taxes from the last line, for the value (and discount) typed;
// nothing without a last line or a value.
void PreencheTributacaoUltimaEntrada(PainelItemEntrada &p, const UltimaEntradaItem &u);

// The PIS/COFINS situation of a line and its rates: the operation's own
// when it has them, otherwise the entry situation that the product's
// situation names for purchases ('CO') and customer returns ('DC').
struct PisCofinsEntrada {
    QString cst;
    std::optional<Decimal> aliqPIS, aliqCOFINS;
};
PisCofinsEntrada PisCofinsDaOperacao(int operacao, int empresa, int produto);
// Refuses a product for which no situation is found.
void ValidaCSTPisCofins(int operacao, int produto, int empresa);
// PIS and COFINS of the line being posted; a base already set (a line
// imported or corrected) is kept.
void CalculaPisCofins(TDataSet &itens, int operacao, int empresa);

// The line being posted against the entry tax rule: the first line of a
// product from a partner under an operation records the rule at once (one
// conditional insert on its key, so that two workstations record one rule);
// a later line whose rates, CFOP or CST differ is corrected to the rule.
// Returns the lines for the "Validar entrada" list.
QStringList ConfereTributacaoEntrada(TDataSet &itens, int empresa, int parceiro, int operacao);

} // namespace kv
