#pragma once
// Renegotiating a supplier's open payable documents: the marked documents
// are replaced ('RN') by new ones typed as instalments, each created open,
// written off at once (with its cash movement on the renegotiation's
// register) or cancelled, as its collection type says, and linked to the
// title instalments the replaced documents were linked to. The net totals
// must match; the gross may change only within the user's percentages.
//
// Window-less: the renegotiation screen keeps its two lists here.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

// An old document as listed (table doc).
struct DocumentoRenegociar {
    int codigo = 0;
    bool marcado = false;
    int empresa = 0;
    QString tipo;
    QString situacao; // as listed
    Decimal valor;    // docv
    Decimal desconto; // docdesc
    Decimal juros;    // docjuros
    QDate vencimento;
    QDate emissao; // docdemi
    int cobranca = 0;
    QString numero;
    int parceiro = 0; // docdevparcod
    std::optional<int> representante;
    std::optional<int> conta;
    std::optional<int> centroCusto;
    std::optional<int> carteira;
    QString notaFiscal;
    QDate competencia;
    std::optional<int> funcionario;
    QString parcela; // docparc
    QString nossoNumero; // docnn
    QString remessa;     // doc_arq_remessa
    QString observacao;

    // The document of the current company by its code; raises when absent.
    static DocumentoRenegociar Le(int codigo);
};

// A new document (instalment of the renegotiation).
struct ParcelaRenegociacao {
    int empresa = 0;
    QString tipo = QStringLiteral("CPF");
    QDate vencimento;
    Decimal valor;
    Decimal desconto;
    Decimal juros;
    Decimal lancamentoCredito; // doclanccredcli
    Decimal baixaCredito;      // docbaicredcli
    std::optional<int> cobranca;
    QString numero;
    std::optional<int> banco;
    QString agencia;
    QString contaCorrente;
    int parceiro = 0;
    std::optional<int> representante;
    std::optional<int> conta;
    std::optional<int> centroCusto;
    std::optional<int> carteira;
    QString notaFiscal;
    QDate competencia;
    QDate emissao;
    std::optional<int> funcionario;
    QString parcela;
    QString nossoNumero;
    QString remessa;
    QString observacao;
    QDateTime momento; // docdsta and docdlan of the proposal
};

class TRenegociacaoPagar
{
public:
    std::vector<DocumentoRenegociar> antigos;
    std::vector<ParcelaRenegociacao> parcelas;
    QString caixa; // as typed

    // The proposal of a new instalment from the old document `atual`, or
    // none after the message when that document is not marked.
    // `gradeParcelas`: typed in the instalment grid (else the Insert key
    // on the old list, which copies kind, collection type and number).
    std::optional<ParcelaRenegociacao> PropoeParcela(size_t atual, bool gradeParcelas) const;
    // The checks of a posted instalment, with their warning; `atual` is the
    // old document the old list stands on. False after a warning.
    bool ValidaParcela(ParcelaRenegociacao &parcela, size_t atual) const;
    // The checks of "&Gravar" at the server time `momento`.
    bool ValidaGravacao(const QDateTime &momento);
    // The save in one transaction. An old document another workstation
    // changed since it was listed refuses it, naming the document; any error
    // rolls back and propagates, leaving both lists as they were.
    void Grava(const QDateTime &momento);

    // Marked old totals and instalment totals.
    Decimal BrutoAntigo() const;
    Decimal LiquidoAntigo() const;
    Decimal BrutoNovo() const;
    Decimal LiquidoNovo() const;

private:
    QString RotuloParcela() const;
};

} // namespace kv
