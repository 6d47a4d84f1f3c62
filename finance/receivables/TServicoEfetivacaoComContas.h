#pragma once
// The settlement of the open receivable instalments ('A') of delivered
// invoices, service invoices or CT-e into financial documents, in two ways:
//
// - instalment by instalment (EfetivarComBaixa, EfetivarSemBaixa): each
//   marked instalment becomes one document carrying its data, which its
//   collection type cancels at once ('EX'), writes off ('BA', posting it to
//   the register when the type posts to cash; only with the write-off flag)
//   or leaves open ('LA') for collection. Each instalment is one unit of
//   work (document, link, history, movement, the instalment's status and
//   the source document's stamp): a failure undoes the instalment it
//   happened on, and those settled before it stay settled.
// - renegotiation (EfetivarComRenegociacao): the marked instalments are
//   replaced by the documents typed in a second list, whose total must
//   match theirs; every instalment is linked to every document; customer
//   credit is launched or consumed, change given back is posted, and
//   return-credit documents ('DC') consume the invoice's return credit,
//   read under the invoice's lock: less credit than they total, or marked
//   instalments of several invoices, refuse the whole. One unit of work for
//   all.
//
// The instalments list marks its rows with "X" in `check` and carries the
// instalment and title columns the settlement screen's list has; the
// documents list holds `doc` rows in cached updates (with `tctdoc`).
// Nothing is shown: every refusal is an exception, raised before anything
// is written. When the caller has a transaction open, everything joins it
// and nothing is committed before the caller commits.
//
// Two workstations: each instalment's row is locked inside its unit and
// read again; one that another workstation settled meanwhile is skipped
// (instalment by instalment) or refuses the whole (renegotiation), one it
// changed is settled as it stands after that change (its value, due date,
// collection type and bank data; the payment date is the list's), and a
// customer's balance is locked before credit is consumed from it.

#include "finance/receivables/TServicoEfetivacao.h"
#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

namespace kv {

// What a settlement wrote: the instalments it settled now and their total
// on the register, and the marked ones it did not settle, each with why (one
// another workstation settled meanwhile; the failure that stopped the
// settlement, those before it staying settled). Every message of a
// settlement is built from this, never from what the list marked.
struct ParcelaNaoEfetivada {
    QString parcela;
    QString motivo;
};
struct ResultadoEfetivacao {
    int caixa = 0;
    int parcelas = 0;
    Decimal total;
    // The titles (company, cprcod) of the instalments settled, in list
    // order.
    std::vector<std::pair<int, int>> titulos;
    std::vector<ParcelaNaoEfetivada> puladas;
    // The reasons, "parcela: motivo" one to a line.
    QString Puladas() const;
};

// The result of the last settlement this program ran: the screens below
// this library reach the service through a hook that returns nothing.
const ResultadoEfetivacao &UltimaEfetivacao();
// Forgets it, before a settlement is asked for.
void EsqueceUltimaEfetivacao();

} // namespace kv

class TServicoEfetivacaoComContas : public TServicoEfetivacao
{
public:
    using TServicoEfetivacao::TServicoEfetivacao;

    // Each returns what it wrote (also kv::UltimaEfetivacao()); when one
    // raises, Resultado() holds what it wrote before the failure, the
    // failure among the instalments not settled.
    kv::ResultadoEfetivacao EfetivarComBaixa(int caixa, int carregamento, TDataSource *parcelas);
    kv::ResultadoEfetivacao EfetivarSemBaixa(int caixa, int carregamento, TDataSource *parcelas);
    kv::ResultadoEfetivacao EfetivarComRenegociacao(int caixa, int carregamento, TDataSource *parcelas,
                                                    TDataSource *documentos);
    const kv::ResultadoEfetivacao &Resultado() const { return m_resultado; }

    // One settlement movement on the service's register: an 'EF' movement
    // ('C' money in, 'D' money out) of the amount, rounded to four places,
    // posted at the settlement time, with its closed status row, and the
    // document pointed at it.
    void LancarMovimentoEfetivacao(int empresa, int documento, const QVariant &conta, const QVariant &centroCusto,
                                   const QString &numero, const QString &tipo, const kv::Decimal &valor,
                                   const QDateTime &conciliacao);

    int Caixa() const { return m_caixa; }
    int Carregamento() const { return m_carregamento; }
    QDateTime DataEfetivacao() const { return m_momento; }

private:
    // The collection type's flags, read once per type.
    struct Cobranca {
        bool baixa = false;     // tcbaidoc
        bool cancela = false;   // tccancdoc
        bool lancaCaixa = false; // tclancx
        QString tipoDocumento; // tctdoc
    };
    const Cobranca &cobranca(int codigo);

    kv::ResultadoEfetivacao Efetivar(int caixa, int carregamento, TDataSource *parcelas, bool baixa);
    void ValidarDevolucaoPendente(TDataSet *parcelas);
    void ValidarCheques(TDataSet *parcelas);
    // The bank data a cheque needs, read from `parcela`; a refusal names
    // the field of `lista` when given (the screen's list), else its own.
    void ValidarCheque(TDataSet *parcela, TDataSet *lista = nullptr);
    // One instalment, its row locked and read again inside its own unit.
    // Whether it settled it, and for how much (the instalment's value read
    // under its lock): false when another workstation had.
    bool EfetivarParcela(TDataSet *parcela, bool baixa, kv::Decimal *valor);
    // The document of the instalment read under its lock, paid on the
    // list's payment date.
    void GerarDocumentoDaParcela(TDataSet *parcela, const TField *pagamento, bool cancela, bool baixa, bool lanca);

    void ValidarTotais(TDataSet *parcelas, TDataSet *documentos);
    void ValidarDocumentos(TDataSet *documentos);
    void BloquearParcelas(TDataSet *parcelas);
    kv::Decimal GravarDocumentos(TDataSet *parcelas, TDataSet *documentos);
    void LancarMovimentosDocumentos(TDataSet *parcelas, TDataSet *documentos);
    void VincularParcelas(TDataSet *parcelas, TDataSet *documentos);
    void AbaterCreditoDevolucao(TDataSet *parcelas, const kv::Decimal &total);
    void CreditarCliente(int cliente, const kv::Decimal &valor, int documento);
    void DebitarCliente(int cliente, const kv::Decimal &valor, int documento);

    int m_caixa = 0;
    int m_carregamento = 0;
    QDateTime m_momento;
    int m_tipoMovimento = 0;
    QHash<int, Cobranca> m_cobrancas;
    kv::ResultadoEfetivacao m_resultado;
    // Starts the result of a settlement on `caixa`, and records it as the
    // last one at every step.
    void IniciaResultado(int caixa);
    void Publica();
};
