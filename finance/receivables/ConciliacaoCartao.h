#pragma once
// The reconciliation of card and factoring receivables without a window:
// the fee rules of the list's three editable columns and the write-off of
// the marked documents onto a bank register, each either as one net credit
// or as a credit of its face value and a debit of the fee, in one
// transaction begun and ended here on the database component.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

// The fee of one row: percentage, value and the net left.
struct TaxaConciliacao {
    Decimal Percentual, Valor, Liquido;
};
// The column of the fee just typed; the other two follow from it and the
// face value. The fee is rounded to cents (halves to the even cent) and the
// net is the face less that fee; the rate keeps its decimals. A face value
// of 0 gives a fee and a net of 0 (a percentage of nothing has no meaning).
enum class ColunaTaxa { Percentual, Valor, Liquido };
TaxaConciliacao RecalculaTaxa(ColunaTaxa coluna, const Decimal &face, const TaxaConciliacao &digitada);
// A fee as cash takes it: whole cents, halves to the even cent.
Decimal TaxaEmCentavos(const Decimal &taxa);

// One marked row with what the list holds for it (the grid's edits
// included) and the status it was listed with.
struct DocumentoConciliacao {
    int Documento = 0;
    int Empresa = 0;
    QString Status;
    Decimal Valor;
    TaxaConciliacao Taxa;
    QDate Vencimento, Pagamento;
    int Cobranca = 0, Devedor = 0, Conta = 0, CentroCusto = 0;
    QString Numero;
};

// The postings of one document inside the caller's transaction: the credit
// (the net when the type posts the net value and there is a fee, else the
// face value), the fee's debit on the card-fee account when the type posts
// the gross, their status rows stamped `estacao`, doccxmvcod on the last
// movement and the 'BA' history row. `agora` is the server time.
void LancarMovimentos(const DocumentoConciliacao &d, int caixa, int contaTaxa, int tipoRecebimento,
                      const QDateTime &agora, const QDateTime &estacao);

// Reconciles the documents onto the bank register: each goes to 'BA' only
// while it still has the status it was listed with and no write-off date (a
// document another workstation reconciled meanwhile refuses the whole
// reconciliation, naming it). All or nothing. Refused first: no register.
void ConciliaDocumentos(const std::vector<DocumentoConciliacao> &documentos, int caixa,
                        const std::function<QDateTime()> &relogioEstacao);

// What the prints of the screen send the report runner.
struct ImpressaoConciliacao {
    bool Conciliados = false;  // the second tab
    bool QualquerData = false;
    int TipoData = 0;
    QDate De, Ate;
    int Empresa = 0;
    QString NotaFiscal, Documento, Cobranca, Cliente, GrupoCliente, FuncionarioBaixa, CaixaBaixa;
    int Ordem = 0;
};
// "th_ext_conc_cartao_nao_conciliado" or "th_ext_conc_cartao_conciliado" on
// the local viewer.
void ImprimeConciliacao(const ImpressaoConciliacao &impressao);

} // namespace kv
