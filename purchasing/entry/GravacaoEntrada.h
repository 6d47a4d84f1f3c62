#pragma once
// The save of a goods entry without its window: the checks of the header
// that need no question (header against the lines' sums, the access key
// against number and series, the instalments' sum), and the writing of the
// whole entry in one transaction of TControleTransacao owned by the save:
// its NF-e row, its other expenses with their payables, its lines with their
// stock posting and price suggestions, its own payable, the credit of a
// customer return, the observation, the entry update, the blind count, the
// items a customer return gives back, and the purchase order closed. What
// refreshes the company's purchase figures runs after the commit, so a save
// that fails leaves the order as it was.
//
// A failure inside rolls everything back and leaves the entry in the
// datasets' caches, to be corrected and saved again. A second workstation
// saving the same supplier invoice meanwhile is refused by the database's
// unique index of live invoices; the refusal comes out as the duplicate's
// own message.

#include "core/RotinasDominio.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>

class TDataSet;
class TDataSource;
class TQuery;

namespace kv {

// A header total and the line column whose sum it must equal, with the
// header field's label.
struct TotalCabecalhoItens {
    const char *rotulo, *cabecalho, *item;
};
// The first of the totals whose header value differs from the sum of its
// lines, as both show "#,##0.00": the message naming the field's label and
// both values, the header column in `campo`; empty when they all agree.
QString ConfereTotaisCabecalho(const TDataSet &nota, const TDataSet &itens,
                               std::initializer_list<TotalCabecalhoItens> totais, QString *campo = nullptr);

// The first of the nine header values that differs from the sum of its
// lines, as both show "#,##0.00": the message naming the field and both
// values; empty when they all agree.
QString ConfereCabecalhoItens(const TDataSet &nota, const TDataSet &itens);

// The access key typed for a model-55 entry issued by the partner: empty,
// invalid, or its number (positions 26 to 34) or series (23 to 25) other
// than the entry's. Empty when the key is accepted; the key's digits are
// given back in `digitos`.
QString ConfereChaveEntrada(const QString &chave, int numero, const QString &serie, QString *digitos = nullptr);

// The instalments do not add up to the invoice value (both to two
// decimals).
inline const char *const MensagemSomaParcelas =
    "O valor total das parcelas não confere com o valor total da nota fiscal.";
bool SomaParcelasConfere(const Decimal &soma, const Decimal &valorNota);

// Draws the own-issue number and series of the operation from the server's
// numbering, in the caller's transaction (the series' row stays locked until
// it ends); raises "Layout de impressão não informado na operação." when the
// operation has no print layout (no number is used).
std::pair<int, QString> NumeracaoPropria(int empresa, int operacao);

// A stock adjustment ('AJ') has no invoice of its own: series "AJ",
// emitted and left now, its products' value and total the sum of its lines,
// every other header value zero.
void PreparaAjusteEntrada(TQuery &nota, TQuery &itens, const QDateTime &agora);

// Where a refusal of the header's check sends the user.
enum class CampoCabecalhoEntrada {
    Nenhum,
    Operacao,
    Parceiro,
    CentroCusto,
    Conta,
    Itens,
    NumeroDevolucao,
    SerieDevolucao,
    MotivoDevolucao
};
class ERecusaCabecalhoEntrada : public Exception
{
public:
    ERecusaCabecalhoEntrada(const QString &mensagem, CampoCabecalhoEntrada campo) : Exception(mensagem), m_campo(campo)
    {
    }
    CampoCabecalhoEntrada Campo() const { return m_campo; }

private:
    CampoCabecalhoEntrada m_campo;
};

// What the header's check before a save reads: the entry's cached
// datasets, its operation, what the screen holds beside them, and how the
// user is told and asked.
struct CabecalhoParaGravar {
    TQuery *Nota = nullptr, *Itens = nullptr, *Despesas = nullptr, *NFE = nullptr, *Parcelas = nullptr;
    TDataSource *FonteNota = nullptr, *FonteItens = nullptr;
    DadosOperacao Operacao;
    int Empresa = 0;
    QString CentroCusto, Conta;  // as typed
    QString Modelo;              // the model's two digits
    bool Devolucao = false;      // the return's reason and representative are asked
    Decimal TotalParcelas;
    QDateTime Agora;
    std::function<void(const QString &)> Aviso;     // a notice
    std::function<bool(const QString &)> Confirma;  // a question: false stops the save
};
// The header's check before a save, in the screen's order, filling the
// columns it decides (species, model, status, exit date, the return's
// supervisor, emission kind, the new code) and spreading the expenses over
// the lines. An own-issue entry is numbered by the save itself. A refusal raises
// ERecusaCabecalhoEntrada with its message and the field to correct; a
// question answered no raises EAbort. The access key of a model-55 entry
// issued by the partner is stored as its digits.
void ConfereCabecalhoEntrada(const CabecalhoParaGravar &c);

// What the save writes from: the form's cached datasets and what the screen
// keeps beside them.
struct GravacaoEntrada {
    TQuery *Nota = nullptr, *Itens = nullptr, *Despesas = nullptr, *NFE = nullptr, *Parcelas = nullptr;
    TDataSource *FonteNota = nullptr, *FonteItens = nullptr;
    DadosOperacao Operacao;
    QString Rotina;
    QDateTime Momento;       // the server's clock when the save began
    int Conta = 0, CentroCusto = 0;
    bool Autorizacao = false; // the entry's payables wait for authorisation
    QString Observacao;       // the memo's text
    QString ObservacaoCarregada;
    // Whether the entry is released at once (the company releases entries
    // on their own screen, customer returns excepted).
    bool AtualizaEntrada = true;
    std::function<void()> Progresso;
    // Set by the save once its transaction committed: the same object is
    // never saved twice.
    bool Gravada = false;
    // What the work after the commit left undone, starting "Nota gravada; ";
    // empty when everything was done.
    QString Aviso;
};

inline const char *const MensagemEntradaJaGravada = "Esta nota fiscal já foi gravada.";

// Writes the posted header and everything the entry holds, in one
// transaction; commits the caches afterwards. An own-issue entry draws its
// number and series first thing inside it, after locking its lines' stock
// rows; a failed save gives the header back what it had. Raises the failure's message
// after the rollback. The header must already carry its key (nfcod). What
// follows the commit never raises: its failure goes to `g.Aviso`. An object
// already saved is refused with MensagemEntradaJaGravada.
void GravaEntrada(GravacaoEntrada &g);

// Adds what is left to do after a saved entry to `aviso`, opening it with
// "Nota gravada; ".
void AcrescentaAvisoEntrada(QString &aviso, const QString &falta);

// The supplier's NF-e kept in the incoming-XML folder of its issue date
// under its infNFe Id + "-nfe.xml"; nothing when no folder is configured or
// the Id is not a key. Returns the file written (empty when none); a file
// that cannot be written raises, naming it.
QString GuardaXMLEntrada(const QString &xml);

} // namespace kv
