#pragma once
// The rules of the CT-e screen that need no window: the tax data an
// operation gives by intra- or interstate delivery, the ICMS of the value,
// the instalments' sum against the CT-e's value, the invoice list without
// repeats, and the save of the CT-e with its instalments, its key row and
// its invoice links in one transaction.

#include "core/NotasParaIncluir.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

class TDMCTe;

namespace regrascte {

struct Tributacao {
    int cst = 0;
    int cfop = 0;
    kv::Decimal aliquota;
    kv::Decimal percentualReducao;
};

// From the operation's intrastate group when the company and the customer's
// delivery address are in one state, else from its interstate group; raises
// the refusal of a group missing, or without CST or CFOP.
Tributacao CarregarTributacao(int operacao, int empresa, int cliente);
// Writes the group's data into the CT-e being edited.
void AplicarTributacao(TDMCTe &dm, const Tributacao &t);

struct ICMS {
    kv::Decimal base;
    kv::Decimal valor;
};
// The base keeps the full value; the percentage is the share of the base
// that is taxed (none when not above 0).
ICMS CalcularICMS(const kv::Decimal &valor, const kv::Decimal &percentualReducao, const kv::Decimal &aliquota);
// The same on the CT-e being edited (ctebcicms and ctevlicms from ctevl).
void CalcularICMS(TDMCTe &dm);

// The refusal of an instalment not above zero, of a value or instalment
// with a fraction of a cent, or of instalments whose sum differs from the
// value (shown as "#,##0.00" texts); nothing when they agree exactly.
std::optional<QString> ConferirParcelas(const std::vector<kv::Decimal> &parcelas, const kv::Decimal &valor);

struct NotaCTe {
    int codigo = 0;   // nfcod
    kv::Decimal valor; // nfvl
};
// Adds the invoice unless listed; returns whether it was added.
bool IncluirNota(std::vector<NotaCTe> &notas, const NotaCTe &nota);
kv::Decimal ValorMercadorias(const std::vector<NotaCTe> &notas);

// The invoice picker's filters and statement (core's, shared with the
// service invoice's picker).
using FiltroNotasCTe = kv::FiltroNotasIncluir;
using ConsultaNotasCTe = kv::ConsultaNotasIncluir;
inline ConsultaNotasCTe SQLNotasIncluir(const FiltroNotasCTe &f)
{
    return kv::SqlNotasIncluir(f);
}

// The statuses of a CT-e: "AA" entered (number 0), "FT" numbered, "EX"
// cancelled. Every change of status, number, key or protocol is decided by
// this one rule on the CT-e's locked row.
enum class AcaoCTe {
    Gravar,   // the screen's save: only an entered, unnumbered CT-e
    Numerar,  // drawing the number (generation and sending; refused once authorised)
    Cancelar, // cancelling an entered or numbered CT-e
};
struct EstadoCTe {
    QString status;
    int numero = 0;
    QString protocolo; // the authorisation stored, empty when none
};
// Locks the CT-e's row in the open transaction and returns its state;
// nothing when there is no such CT-e.
std::optional<EstadoCTe> TravarCTe(int codigo);
// Raises the refusal of the action from that state; false when there is
// nothing to do (numbering a CT-e already numbered).
bool ConferirTransicao(AcaoCTe acao, const EstadoCTe &estado);
// Both on the CT-e's row: locks it, raises when it is missing or the action
// is refused, and returns whether there is anything to do.
bool TravarParaAcao(int codigo, AcaoCTe acao);

// Posts the CT-e being edited and writes it in one transaction: the CT-e,
// its instalments when the operation creates receivables (otherwise the
// pending ones are dropped), its single key row and the links of the listed
// invoices. An invoice linked to another CT-e, cancelled or deleted meanwhile is refused on its
// locked row. An existing CT-e is saved only while its locked row is still
// entered and unnumbered (another workstation may have numbered or
// cancelled it since the screen read it); its number, status, key and
// protocol are never written here. The value and instalments are checked
// as ConferirParcelas does. On a failure nothing is written, the typed values stay pending
// in the datasets and the failure is raised.
void GravarCTe(TDMCTe &dm, const QList<int> &notas, bool geraReceber);

} // namespace regrascte
