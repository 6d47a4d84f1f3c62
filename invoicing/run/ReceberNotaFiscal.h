#pragma once
// The receivable of an invoice the run posts, when its operation generates
// receivables: one title (cpr, of the invoicing 'FT') coded from the
// company's own sequence seq_cpr<company>, with one instalment (cprpg) per
// due date of the plan, all in the posting's transaction.
//
// Instalments: only plan type 1 has them (any other type writes the title
// alone). The plan's days ("30;60", a final ";" or none) each give one due
// date from the base date (the departure date when the company counts from
// it, else the issue date); the total is split in parts truncated to cents,
// the first taking what is left over. The extension's days are added to
// every due date, which then moves to the next working day when the company
// says so (holidays counting when it says so too).
//
// When the company settles sales at once and the invoice is not made by a
// counter screen (kv::EfetivacaoAutomaticaFaturamento), each instalment
// also becomes an open financial document (doc, 'LA') with its history
// (docs) and its link (cde), and the instalment is 'E'; otherwise it is 'A'.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kv {

struct ContextoFaturamento;

// The invoice header as the receivable reads it.
struct NotaReceber {
    int empresa = 0;
    int parceiro = 0;
    int numero = 0;
    QString serie;
    QDate emissao;
    QDate saida;
    Decimal total;       // nfvc
    int funcionario = 0; // nffunparcod
};

struct RegrasVencimento {
    bool contaDaSaida = false;     // conffatdsaid
    bool diaUtil = false;          // conf_parcdiasemana
    bool feriados = false;         // conf_parcferiado
    int prorrogacao = 0;           // days added
};

// The session's rules (the company's flags read at login) with the
// context's extension.
RegrasVencimento RegrasVencimentoSessao(int prorrogacao);

// Due dates and values of the invoice under the plan's rule.
std::vector<Parcela> ParcelasNota(const NotaReceber &nota, int tipoPlano, const QString &diasPlano,
                                  const RegrasVencimento &regras);

// Writes the title and its instalments (and documents, see above); gives
// the title's code.
int GeraReceberNota(const NotaReceber &nota, const ContextoFaturamento &contexto);

} // namespace kv
