#pragma once
// The cash side of settling receivable titles that were anticipated or put
// in custody at a bank: one movement per document, or one for a group of
// documents, linked back to them through doc.doccxmvcod; optionally the
// interest and the discount as movements of their own. Writes within the
// caller's transaction. A movement type, account or cost centre that the
// company has not configured shows its information message and ends the
// caller's operation with the silent abort; the caller rolls back.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

namespace kv {

struct LancamentoTitulos {
    QString operacao = QStringLiteral("RECEBER"); // any other text: payables
    QString tipo = QStringLiteral("CUSTÓDIA");    // "ANTECIPACAO" or custody
    bool agrupado = false;
    bool separado = false;     // interest and discount as movements of their own
    int contaDesconto = 0;     // 0: the configured account of the kind
    int contaJuros = 0;
    int caixa = 0;
    QDateTime dataLancamento;
    Decimal valor;             // grouped: the sum
    Decimal desconto;
    Decimal juros;
    QString numeroDocumento;
    QString statusDocumento;   // the status before the settlement
    int documento = 0;         // single posting
    int conta = 0;
    int centroCusto = 0;
    int cobranca = 0;
    QDateTime dataConciliacao;
    QString observacao;        // grouped: each remark followed by a separator
    QString documentos;        // grouped: each code followed by a separator
};

// One movement of a posting.
struct MovimentoTitulo {
    int codigo = 0;
    int tipo = 0;
    Decimal valor;
    int conta = 0;
    int centroCusto = 0;
};

// The parts of a posting.
enum class ParteTitulos { Principal, Juros, Desconto };

// The movement type of the part ('CR', 'JCR', 'DCR'; 'AR', 'JAR', 'DAR' for
// an anticipation); 0 for payables.
int TipoMovimentoTitulos(const LancamentoTitulos &l, ParteTitulos parte);
// The interest or discount account: the caller's when above 0, else the
// one of the kind's fixed description.
int ContaMovimentoTitulos(const LancamentoTitulos &l, ParteTitulos parte);
// The interest or discount cost centre of the kind's fixed description.
int CentroCustoMovimentoTitulos(const LancamentoTitulos &l, ParteTitulos parte);

void LancarMovimentoTitulos(const LancamentoTitulos &l);
// Writes one movement with its closed history row and points the documents
// (the posting's document, or its list when grouped) to `principal`.
void GravarMovimentoTitulos(const LancamentoTitulos &l, const MovimentoTitulo &m, int principal);

} // namespace kv
