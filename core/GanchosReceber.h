#pragma once
// The effectivation services of the receivables subsystem as the screens
// below it reach them: the marked instalments ("X" in their `check` column)
// of an instalment list settled with write-off, or replaced by the payment
// documents of a document list; and the receivable title that a document
// program creates (a numbered CT-e). Registered at start by the receivables
// subsystem; until then each raises that it is not available in this
// version, so nothing is settled.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class TDataSource;

// The statuses of a financial document already settled or advanced, as the
// text " ('AN','BA','CS')  " that callers append to "docsta in ".
QString StatusDocumentoBaixado();

namespace kv {

// The document kind of an effectivation: 0 for invoices.
extern std::function<void(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas)>
    EfetivarComBaixaHook;
extern std::function<void(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas,
                          TDataSource *documentos)>
    EfetivarComRenegociacaoHook;

// TServicoEfetivacaoComContas.Efetivar: the marked instalments of the list
// settled into financial documents, written off or not (`baixa`), joining
// the caller's transaction.
extern std::function<void(int tipoDocumento, int caixa, int carregamento, bool baixa, TDataSource *parcelas)>
    EfetivarContasHook;
// TServicoMarcarComoEfetivada: the document of the kind (1 a service
// invoice) stamped as effected by the session user at `quando`.
extern std::function<void(int tipoDocumento, int documento, const QDateTime &quando)> MarcarComoEfetivadaHook;

// TDMCPR.ReativarParcelas for the receivable (cprcod) of the company: its
// instalments and the documents cancelled with them come back, in the
// caller's transaction.
extern std::function<void(int titulo, int empresa)> ReativarParcelasHook;

// One instalment of a receivable title written by a document program.
struct ParcelaTituloReceber {
    int numero = 0;          // cprpgcod
    QDate vencimento;        // cprpgdvenc and cprpgdvenco
    kv::Decimal valor;       // cprpgv
    int tipoCobranca = 0;    // cprpgtccod and cprpgtccodo
    QString status;          // cprpgsta
    int funcionario = 0;     // cprpgfunparcod
    QDateTime lancamento;    // cprpg_d_lanc and cprpg_d_competencia
};

// A receivable title with its instalments (cpr and cprpg), as the freight
// documents create them when they are numbered.
struct TituloReceber {
    int empresa = 0;         // cprempparcod, and the instalments' cprpgcprempparcod
    QString tipo;            // cprtipo
    QString modulo;          // cprmodg
    int parceiro = 0;        // cprparcod
    int documento = 0;       // cprdocnum
    QString serie;           // cprdocserie
    QString previsao;        // cprprev
    QDateTime emissao;       // cprdemi, cprdlan and cpr_d_competencia
    kv::Decimal valorTotal;  // cprvt
    int funcionario = 0;     // cprfunparcod
    int representante = 0;   // cprrcaparcod
    int devedor = 0;         // cprdevparcod
    int carteira = 0;        // cpr_cart_codigo
    int conta = 0;           // cpr_conta_id
    int centroCusto = 0;     // cpr_cc_id
    QString notaFiscal;      // cpr_notafiscal
    int cte = 0;             // cprctecod
    std::vector<ParcelaTituloReceber> parcelas;
};

// Writes the title and its instalments through the receivables' title data
// module (its checks, its key), on vuzov inside the caller's transaction;
// returns the title's code (cprcod). Registered by the receivables
// subsystem; until then it raises that it is not available, and the
// caller's transaction is undone.
extern std::function<int(const TituloReceber &titulo)> GravaTituloReceberHook;
int GravaTituloReceber(const TituloReceber &titulo);

// Settles and writes off the marked instalments.
void EfetivarComBaixa(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas);
// Replaces the marked instalments by the typed documents.
void EfetivarComRenegociacao(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas,
                             TDataSource *documentos);
// Settles the marked instalments, written off or not.
void EfetivarContas(int tipoDocumento, int caixa, int carregamento, bool baixa, TDataSource *parcelas);
// Stamps the document as effected.
void MarcarComoEfetivada(int tipoDocumento, int documento, const QDateTime &quando);
// Reactivates the receivable's instalments.
void ReativarParcelas(int titulo, int empresa);

// TDMCPR.CancelaTitulo for the receivable (cprcod) of the company: its
// instalments become "X" and the financial documents linked to them "EX",
// in the caller's transaction.
extern std::function<void(int titulo, int empresa)> CancelaTituloHook;
void CancelaTitulo(int titulo, int empresa);

} // namespace kv
