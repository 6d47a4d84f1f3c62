#pragma once
// Business rules of other subsystems that several of them call: the status
// history of an invoice and the record of its print, the fiscal operation loaded into a record and
// whether it issues NF-e, the join of promotions into price queries, the NCM
// check of orders before invoicing, whether a loading may still change, who
// has a customer or an order open for change, the instalments of a payment
// plan and the state registration of Sintegra records. Database errors reach
// the caller unchanged; statements run in the caller's transaction (the
// record of a print begins one of its own when there is none).

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class QPlainTextEdit;

// One fiscal operation (a row of opnf). Texts are trimmed; flags are true
// when the column holds "S".
struct DadosOperacao {
    int codigo = 0;
    QString status;           // opnfsta
    QString tipoOperacao;     // opnftopnfcod
    bool geraCPR = false;     // opnfcpr
    int conta = 0;            // opnf_conta_id
    bool usaGT = false;       // opnfgt
    int gtCodE = 0;           // opnfgtcode
    int gtCodI = 0;           // opnfgtcodi
    bool usaCFOP = false;     // opnfcfop
    int cfopCodE = 0;         // opnfcfopcode
    int cfopCodI = 0;         // opnfcfopcodi
    int cfopCodINaoContribuinte = 0; // opnfcfopcodincontricms
    QString especie;          // opnfesp
    bool cv = false;          // opnfcv
    QString tratamento;       // opnftrat
    bool cped = false;        // opnfcped
    bool pisCofins = false;   // opnfpiscofins
    int centroCusto = 0;      // opnf_cc_id
    QString natureza;         // opnfnat (CarregaOperacao only)
    quint8 tipoEmissao = 0;   // opnftipoemissaonf: 0 "P", 1 "T"
    QString estoquePendente;  // opnfestpend (CarregaOperacao only)
    QString naoMovimentaEstoque; // opnf_nao_mov_est (CarregaOperacao only)
    QString bloqueiaEstoque;  // opnfbloqest (CarregaOperacao only)
};

// The operation of the screen that loaded one last.
extern DadosOperacao OperacaoAtual;

struct Parcela {
    QDate vencimento;
    kv::Decimal valor;
};

namespace kv {

// Whether the company invoices at the registered address, as the main form
// copied it at its creation; not set, the current company's
// conf_faturar_end_cad is read.
extern std::function<bool()> FaturarEnderecoCadastroSessao;

// The operation moves the stock of what its invoices carry: neither of type
// 'EF' nor with opnf_nao_mov_est other than exactly 'N' (a missing value
// moves nothing). Its twin on the server is f_opnf_posta_estoque: every
// poster (entries, imports, transfers, other outgoing invoices, deletions
// and releases) asks one of the two.
bool OperacaoPostaEstoque(const DadosOperacao &operacao);

} // namespace kv

// Ends the invoice's open status row at `quando` and adds the new status
// from then on, recorded for the logged user's employee. The invoice is of
// the current company; nfsta is the caller's to set. A change of status goes
// through kv::AlteraStatusNF (core/StatusNotaFiscal.h) instead.
void RegistraStatusNF(int numero, const QString &serie, int parceiro, const QString &status,
                      const QString &observacao, const QDateTime &quando);

void CarregaOperacao(int codigo, DadosOperacao &operacao);
// Whether invoices of the operation are issued as NF-e: never for status "G",
// only for species "NF", and only when the current company uses NF-e
// (conf_usa_nfe "S"). An unknown operation loads empty and gives false.
bool OperacaoEmiteNFe(int codigo);
// The same rule for an operation already read (its opnfsta and opnfesp) in
// a given company.
bool EmiteNFe(const QString &statusOperacao, const QString &especie, int empresa);
// As CarregaOperacao into OperacaoAtual, leaving its nature and stock texts
// as they were.
void CarregaOperacaoAtual(int codigo);
// The join clause of the promotion server function for the product price
// queries; an empty plan, customer or representative counts as 0. The
// promotions are per product and packaging: the query joins them on its
// `procod` and the per-company packaging's `uvessegcod`. With a book or a
// collection type the sale gives them (an empty one counts as 0), so that
// promotions limited to them can apply; without both, those do not.
QString MontaJoinPromocao(const QString &canal, const QString &plano, const QString &cliente,
                          const QString &representante, const QString &livro = QString(),
                          const QString &cobranca = QString());
// The products of the filtered orders whose NCM is not 8 digits: two lines
// each ("Produto: ..." and "Erro código NCM: ..."), appended to the memo
// (the result is then "erro") or, without one, to the result after line
// breaks. Empty when all are valid or the company does not check.
QString ValidaNCMPedidos(const QString &filtro, QPlainTextEdit *memo = nullptr);
// False once the loading is invoiced ("FT"), or mapped ("MP") unless the
// company lets mapped loadings be deleted.
bool CarregamentoEditavel(int carregamento, int empresa);
// Marks (or clears) who has the customer ("cliente") or the sales order
// (any other kind) open for change. A mark is set only where none is (one
// conditional statement); false when another user holds the record or it
// does not exist. An order's mark left by a user whose session is gone (a
// workstation that crashed) counts as none. Clearing always succeeds.
bool MarcaRegistroEmUso(bool marcar, const QString &tipo, int codigo, int usuario);
// The employee who has it open; 0 when nobody (for an order, also when its
// holder's session is gone).
int UsuarioAlterando(const QString &tipo, int codigo);
// The number of instalments of the payment plan: 1 + the ";" of its day
// list, a final ";" not counted; 1 for an empty list.
int NumeroParcelasPlano(int plano);
// Kind 1: one instalment per day of the ";" list, due that many days after
// the base date, the amount split in cents with the remainder on the first.
// Any other kind gives none. A day that is not an integer raises.
std::vector<Parcela> GeraParcelas(const QString &dias, int tipo, const kv::Decimal &valor, const QDate &base);
// Each due date moved on by `dias` and then, when instalments fall on
// working days, to the next working day (a holiday counting as none when
// `feriados`).
void AjustaVencimentos(std::vector<Parcela> &parcelas, int dias, bool diaUtil, bool feriados);
// The state registration for Sintegra records: the customer's delivery
// registration or the partner's; the partner's whenever the company
// invoices at the registered address, outside Acre.
QString InscricaoSintegra(const QString &uf, int parceiro);
QString SeVazio(const QString &texto, const QString &padrao);
