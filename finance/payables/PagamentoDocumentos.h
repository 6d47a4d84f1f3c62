#pragma once
// Paying a supplier's payables with documents the company holds as
// receivables (customers' cheques and other titles). One payment settles the
// marked payables of one supplier against the marked receivables in one
// transaction, recorded as one row of pagdoc whose key the settled and the
// created documents carry:
//   payables above the receivables: the payables are replaced ('RN'); each
//   document handed over becomes a settled payable of the supplier, and the
//   rest an open payable ('CPF'), all linked to the payables' instalments;
//   payables up to the receivables: both lists are written off ('BA'), and
//   a surplus of the receivables becomes a receivable ('CRO') of the company
//   itself.
// The cash movements follow each collection type ("LANC NO CAIXA"); a list
// may group its movements into one without document, whose remark lists
// the documents' codes, each followed by a comma.
//
// Window-less: the payment screen fills the two lists and the difference
// record from its grids and fields.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

// One row of either list, as listed and edited on the screen.
struct DocumentoPagamento {
    int codigo = 0;          // doccod
    bool marcado = false;    // the list's mark ('X')
    QString tipo;            // doctipo
    QString situacao;        // docsta when listed
    QString parceiro;        // pardes, for the questions
    Decimal valor;           // docv
    Decimal desconto;        // docdescb
    Decimal juros;           // docjurosb
    QDateTime pagamento;     // docdpag; invalid when not given
    QString numero;          // docnum
    std::optional<int> banco; // docbancod
    QString agencia;         // docag
    QString contaCorrente;   // doccc
    std::optional<int> conta; // doc_conta_id
    int cobranca = 0;        // doctccod
    QString notaFiscal;      // doc_notafiscal

    // docv - docdescb + docjurosb.
    Decimal ValorPagar() const;
};

// One list with its cash register and its "Agrupa Lançamento" flag.
struct ListaPagamento {
    std::vector<DocumentoPagamento> documentos;
    int caixa = 0;
    bool agrupa = false;

    // The sum of the marked rows' amounts to be paid.
    Decimal Total() const;
};

// The document of the difference between the two totals.
struct DocumentoDiferenca {
    int parceiro = 0;
    QString tipo;                   // 'CPF', 'CRO' or empty (equal totals)
    Decimal valor;                  // the absolute difference
    std::optional<int> cobranca;    // doctccod
    std::optional<int> conta;       // doc_conta_id
    std::optional<int> centroCusto; // doc_cc_id
    QString vencimento;             // "dd/mm/aaaa", as typed
    QString numero;
    QString banco;                  // as typed; below 1 or not a number leaves docbancod out
    QString agencia;
    QString contaCorrente;
    int caixa = 0;
};

class TPagamentoDocumentos
{
public:
    // `fornecedor`: the supplier of the payables list.
    TPagamentoDocumentos(int fornecedor, ListaPagamento pagar, ListaPagamento receber);

    ListaPagamento &Pagar() { return m_pagar; }
    ListaPagamento &Receber() { return m_receber; }
    // The difference record: its kind, value and partner follow the two
    // totals (CalculaDiferenca); the rest is the screen's.
    DocumentoDiferenca &Diferenca() { return m_diferenca; }
    void CalculaDiferenca();

    // The checks before the payment at the server time `momento`; shows
    // the first failure (or asks) and answers whether to proceed.
    bool ValidaPagamento(const QDateTime &momento);
    // The payment in one transaction; its pagdoc key. A listed document that
    // another workstation changed meanwhile refuses the payment, naming it,
    // and any error rolls everything back and propagates; the lists stay as
    // they were then.
    int GravaPagamento(const QDateTime &momento);

private:
    bool ValidaDocumentosSelecionados(const ListaPagamento &lista, const QDateTime &momento);
    void BloqueiaDocumentos();
    void BaixaDocumentosSelecionados(const ListaPagamento &lista, const QString &tipoAgrupado);
    // The movement of one write-off or of a group; every document it
    // settles (`liquidados`) points to it through doccxmvcod.
    void LancaMovimentoBaixa(const DocumentoPagamento &documento, const QString &tipo, const QString &statusAntes,
                             int caixa, const Decimal &valor, std::optional<int> movimentoDoc,
                             const QString &observacao, const QList<int> &liquidados);
    void SubstituiDocumentosPagar();
    int LancaDocumentoDiferenca();

    int m_fornecedor;
    ListaPagamento m_pagar;
    ListaPagamento m_receber;
    DocumentoDiferenca m_diferenca;
    QDateTime m_momento;
    int m_pagamento = 0;
    // The instalments of the replaced payables (company, title, instalment).
    struct Parcela {
        int empresa;
        int titulo;
        int parcela;
    };
    std::vector<Parcela> m_parcelas;
};

} // namespace kv
