#pragma once
// The document data module: one financial document (table doc) by its code
// and company, with the operations that change documents together with
// their cash movements: the check and the batch write-off of the documents
// a screen marked, the batch reversal of write-offs and of advances, and the
// cancellation and restoration of one document. Every save of a document
// appends its history row (docs), also when the status did not change.
//
// Each operation runs in one transaction of TControleTransacao, which it
// owns unless its caller has one open already: then the caller's covers it
// and the module begins, commits and rolls back nothing. A batch is written
// whole or not at all.
//
// Created with kv::CriaDataModule by the screen or the title operation that
// uses it, and lives as long as its creator.

#include "core/TDataModuleBase.h"
#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class TDMCxmv;
class TDataSet;

class TDMDoc : public TDataModuleBase
{
public:
    explicit TDMDoc(QObject *dono);

    // Named in the module's messages.
    const QString Entidade = QStringLiteral("o Documento ");

    // The check before a batch write-off, row by row of `documentos` (the
    // marked rows) from the first. A missing amount, account or payment
    // date and a document already written off raise; a discount or an
    // interest above 10 % of the face amount asks, and No ends with false;
    // with `agrupar`, advanced and custody documents and (unless
    // `tiposDiferentes`) a second collection type raise; a payment date the
    // register's closing covers warns and ends with false. Then the register
    // must be open today, and an aggregated batch is confirmed once more.
    bool ValidarBaixa(TDataSet *documentos, int caixa, bool agrupar, bool tiposDiferentes);
    // Writes off every row of `documentos` (lado "RECEBER" or "PAGAR"); see
    // the .cpp for what each row gets. True.
    bool BaixarDocumentos(TDataSet *documentos, int caixa, const QString &lado, bool descontoCheque, bool agrupar,
                          bool semMovimentoCaixa);
    // What the last BaixarDocumentos wrote, read from the rows it stored:
    // the documents written off, what was paid on them (face value less
    // discount plus interest) and what of that went to the register.
    // Empty while nothing was written.
    struct BaixaGravada {
        int documentos = 0;
        kv::Decimal total;
        kv::Decimal noCaixa;
    };
    BaixaGravada UltimaBaixa;
    // Reverses the write-off of every row: a reversal posting of the value of
    // the document's live movement (of the document's own paid value when
    // the movement settled others) on its register, dated the row's
    // `dtconciliacao`, and the document as the write-off found it. A
    // document of a grouped movement whose partners still written off are
    // not in the batch is refused; all of them marked go back together. True.
    bool EstornarBaixas(TDataSet *documentos, const QString &lado);
    // Reverses the advance of every row, dated `data` or, with
    // `mesmaDataConciliacao`, the advance movement's own day. True.
    bool EstornarAntecipacoes(TDataSet *documentos, bool mesmaDataConciliacao, const QDateTime &data);
    // The open document to 'EX', reversing its write-off, advance or custody
    // posting first. The result of the save.
    bool CancelarDocumento();
    // A cancelled open document back to its status before the cancellation,
    // with the movements of a settled one brought back. False, with nothing
    // written, for a document that is not 'EX'.
    bool ReativarDocumento();
    // The newest history status of the open document that differs from its
    // current one; '' when none.
    QString StatusAnterior();

protected:
    void GravarDependentes() override;

private:
    enum TipoEstorno { EstornoBaixa = 2, EstornoAntecipacao = 3, EstornoCustodia = 4 };

    void GravarHistorico();
    // One cash movement of the open document, saved through the
    // cash-movement module; its code. `devolvido`: the movement whose money
    // a counter-posting gives back.
    int LancarMovimentoCaixa(int caixa, int empresa, const QString &status, const QString &observacao,
                             const QString &tipo, const kv::Decimal &valor, const QDateTime &dataConciliacao,
                             const QDateTime &dataLancamento, int conta, int tipoMovimento, int devolvido = 0);
    void BaixarDocumento(TDataSet *linha, int caixa, const QString &lado, bool descontoCheque, int agrupamento,
                         bool semMovimentoCaixa, const QDateTime &momento, BaixaGravada &gravada);
    void PreencherBaixa(TDataSet *linha, int caixa, const QString &statusAntes, int agrupamento, bool lancaCaixa,
                        const QDateTime &momento);
    // The write-off's movement on the register; what it posted (nothing for
    // a document whose money came in before, advanced or in custody).
    kv::Decimal LancarBaixaNoCaixa(int caixa, const QString &lado, const kv::Decimal &valor,
                                   const QString &statusAntes, const QDateTime &dataPagamento);
    // Counters the document's live money, dated `data` or, with
    // `dataDoMovimento`, each movement's day: for a write-off every movement
    // the one rule of its reversal decides (kv::DecideEstornoBaixa), each
    // naming the movement it gives back; an advance or custody with
    // `valor`.
    // `juntos`: the documents of the document's company reversed in the
    // same batch (a grouped movement's documents go back together).
    // `ligado`: for an advance or custody written off since, the movement
    // its link named before the write-off (a card's reconciliation points
    // the link at its own).
    void LancarEstorno(TipoEstorno tipo, bool dataDoMovimento, QDateTime data, const QString &lado,
                       const kv::Decimal &valor, const QSet<int> &juntos = {}, int ligado = 0);
    // A write-off's reversal gives the document back from what the
    // write-off kept; otherwise the status of its history before it.
    void EstornarDocumento(TipoEstorno tipo, bool dataDoMovimento, const QDateTime &data, const QString &lado,
                           const kv::Decimal &valor, const QSet<int> &juntos = {});
    // Locks the rows' documents, then opens each one and runs `estorno` on
    // it, in one transaction; a document no longer in `status` refuses the
    // batch, naming the operation.
    void ProcessarEstornos(TDataSet *documentos, const QString &status, const QString &operacao,
                           const std::function<void(TDataSet *)> &estorno);
    // Locks the rows' documents (company by company, lower codes first);
    // their current statuses by (company, code).
    std::map<std::pair<int, int>, QString> BloquearDocumentos(TDataSet *documentos);
    // BloquearDocumentos, then refuses the first row whose status `aceito`
    // refuses with antes + its number + depois.
    void ExigirStatus(TDataSet *documentos, const std::function<bool(const QString &)> &aceito, const QString &antes,
                      const QString &depois);
    void AbrirDaLinha(TDataSet *linha);
    TDMCxmv *Movimento();

    // A document posted since the last completed save, for its history row.
    struct Postado {
        int empresa;
        int documento;
        QString status;
        QDateTime momento;
    };
    std::vector<Postado> m_postados;
    TDMCxmv *m_cxmv = nullptr;
    // The owner of the module's own transactions: not the module itself,
    // whose every save inside them must join rather than commit.
    const char m_lote = 0;
};
