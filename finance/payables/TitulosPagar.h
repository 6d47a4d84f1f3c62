#pragma once
// The rows of a payable: the title (`cpr`), its instalments (`cprpg`) and,
// for each instalment that is due for payment, its financial document
// (`doc`) with the link to the instalment (`cde`) and its first history row
// (`docs`). Every routine that creates payables writes them here (goods
// entry and its expenses, freight bills, producer and utility invoices,
// imports, the payables screen), each giving what differs: kind, generating
// routine, statuses, texts and numbering.
//
// Each call writes at once, on the application's database, inside the
// caller's transaction; nothing begins or commits here. Every value is a
// bound parameter. An empty text, an empty optional or an invalid date is
// written as NULL, so a writer leaves alone what it does not set.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// One payable title.
struct TituloPagar {
    int empresa = 0;                        // cprempparcod
    int codigo = 0;                         // cprcod, from NumeroTituloPagar
    QString tipo;                           // cprtipo: 'CPF' goods, 'CPO' others ...
    QString modeloGerador;                  // cprmodg: 'NF' invoice, 'OD' other expense, 'MA' manual ...
    int parceiro = 0;                       // cprparcod
    int credor = 0;                         // cprdevparcod
    int documento = 0;                      // cprdocnum
    QString serie;                          // cprdocserie
    QString notaFiscal;                     // cpr_notafiscal
    QString previsao = QStringLiteral("N"); // cprprev
    QDateTime emissao;                      // cprdemi
    QDateTime lancamento;                   // cprdlan
    Decimal valor;                          // cprvt
    QString observacao;                     // cprobs
    int funcionario = 0;                    // cprfunparcod
    int carteira = 1;                       // cpr_cart_codigo
    std::optional<int> conta;               // cpr_conta_id
    std::optional<int> centroCusto;         // cpr_cc_id
    std::optional<int> nota;                // cprnfcod: the invoice that generated it
    std::optional<int> conhecimento;        // cprctecod: the freight document that generated it
    std::optional<int> representante;       // cprrcaparcod
    QString natureza;                       // cprnat
    QString situacao;                       // cprsta: 'A' authorised, 'P' pending authorisation
    QString provisionado;                   // cprprovisionado
    std::optional<int> folha;               // cprfolhacod: the payroll that generated it
};

// One instalment of a title.
struct ParcelaPagar {
    int empresa = 0;                 // cprpgcprempparcod
    int titulo = 0;                  // cprpgcprcod
    int numero = 0;                  // cprpgcod
    QDate vencimento;                // cprpgdvenc
    QDate vencimentoOriginal;        // cprpgdvenco
    Decimal valor;                   // cprpgv
    int cobranca = 0;                // cprpgtccod
    QString situacao;                // cprpgsta: 'E' with its document, 'P' pending ...
    QDateTime lancamento;            // cprpg_d_lanc
    QDateTime competencia;           // cprpg_d_competencia
    std::optional<Decimal> moraDia;  // cprpgmoradiav
    std::optional<Decimal> desconto; // cprpgdescv
    QString parcela;                 // cprpgparc: "2 / 3"
    std::optional<int> prorrogada;   // cprpgcodo: the instalment this one prorogues
    std::optional<int> funcionario;  // cprpgfunparcod
};

// The financial document of one instalment, with its link and history.
struct DocumentoPagar {
    int empresa = 0;                         // docempparcod (and of the link and the history row)
    int titulo = 0;                          // cdecprpgcprcod
    int parcela = 0;                         // cdecprpgcod
    QString tipo;                            // doctipo
    QString situacao = QStringLiteral("LA"); // docsta and the history row's docsdocsta
    QDateTime momento;                       // docdsta, docdlan and the history row's docsd
    int funcionario = 0;                     // docfunparcod and docsfunparcod
    QDateTime emissao;                       // docdemi
    QDate vencimento;                        // docdvenc
    QDate vencimentoOriginal;                // docdvenco
    Decimal valor;                           // docv
    int cobranca = 0;                        // doctccod
    std::optional<Decimal> desconto;         // docdesc
    std::optional<Decimal> juros;            // docjuros
    int credor = 0;                          // docdevparcod
    QString observacao;                      // docobs
    QDate competencia;                       // doc_d_competencia
    int carteira = 1;                        // doc_cart_codigo
    std::optional<int> conta;                // doc_conta_id
    std::optional<int> centroCusto;          // doc_cc_id
    QString notaFiscal;                      // doc_notafiscal
    QString numero;                          // docnum
    QString parcelaTexto;                    // docparc
    std::optional<int> representante;        // docrcaparcod
    QString provisionado;                    // docprovisionado
};

// The next title number of the company, from its own sequence
// ("seq_cpr" followed by the company code).
int NumeroTituloPagar(int empresa);
void LancaTituloPagar(const TituloPagar &titulo);
void LancaParcelaPagar(const ParcelaPagar &parcela);
// Draws the document's key from "seq_doc", writes the document, its link to
// the instalment and its history row, and returns the key.
int LancaDocumentoPagar(const DocumentoPagar &documento);

} // namespace kv
