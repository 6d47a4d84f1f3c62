#pragma once
// One payable title as the payables screen edits it: the title (cpr), its
// live instalments (cprpg) and its apportionment over cost centres
// (rateio_conta), each a cached-update query, with the rules of entry that
// need no window: who may enter a title and in which status, the entry
// lines of an instalment and of an apportionment, the split of the total,
// the renumbering of a new title's instalments by due date, the checks of
// the save in their order and words, and the save itself. An authorised
// title gets one document per instalment in the same transaction as its
// rows; a pending one gets none until it is approved.
//
// Questions (a duplicate title, a due date already past) go to Confirma,
// the Yes/No box unless a caller replaces it.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

// The user's standing towards pending payables, read when the screen opens.
struct DireitosContasPagar {
    bool usaAutorizacao = false;    // conf.confusaautorizacaocpag = 'S' in the current company
    bool lancarPendente = false;    // may enter payables as pending
    bool autorizarPendente = false; // may authorise pending payables

    static DireitosContasPagar Le();
    // Without authorisation in use anyone enters titles; with it, only a
    // holder of one of the two rights.
    bool PodeLancar() const { return !usaAutorizacao || lancarPendente || autorizarPendente; }
    // 'P' when authorisation is in use and the user enters pending titles.
    QString SituacaoInicial() const;
    bool SituacaoVisivel() const { return usaAutorizacao; }
    bool SituacaoEditavel() const { return usaAutorizacao && autorizarPendente; }
};

// A refused entry line: the message (empty for a silent refusal) and the
// name of the control that takes the focus.
class ERecusaLinha : public Exception
{
public:
    ERecusaLinha(const QString &mensagem, const QString &controle) : Exception(mensagem), Controle(controle) {}
    QString Controle;
};

class TContaPagar : public QObject
{
public:
    explicit TContaPagar(QObject *dono = nullptr);

    TQuery QueryCPR, QueryCPRPg, QueryRateio;
    TUpdateSQL UsCPR, UsCPRPg, USRateio;
    TDataSource DsCPR, DsCPRPg, DsRateio;
    DireitosContasPagar Direitos;
    std::function<bool(const QString &pergunta)> Confirma;

    // The title of that number and company with its instalments and
    // apportionment; number 0 opens the queries empty.
    void AbreTitulo(int codigo, int empresa);
    // A new title with its defaults; refused without the rights.
    void Novo();
    // Starts editing the loaded title.
    void Altera();
    bool Editando() const;
    bool Inserindo() const;
    // A title generated from a supplier invoice or a freight document.
    bool TituloDeOrigem() const;
    // The status remembered when the title was shown.
    QString SituacaoLida() const { return m_situacaoLida; }
    // The "Situação" choice; choosing pending for a title already
    // authorised is refused and the remembered status put back.
    void EscolheSituacao(const QString &situacao);

    // "Parcelas": one line typed by the user.
    struct LinhaParcela {
        QString parcela, valor, cobranca, competencia;
        QDate vencimento;
    };
    void ConfirmaParcela(const LinhaParcela &linha, const QDate &hoje);
    bool ExisteParcela(int numero);
    // The instalment's line for alteration; refused when written off.
    LinhaParcela CarregaParcela(int numero);
    // Deletes it (refused when written off); a new title is renumbered.
    void ExcluiParcela(int numero);
    // Replaces the instalments of a new title by `quantidade` parts of the
    // total: the first absorbs the cents the division leaves, the due dates
    // run `intervalo` days apart or, with `mesmoDia`, on the first one's day
    // of each following month. A total not above zero is refused.
    void GeraParcelas(int quantidade, const QDate &primeiro, int intervalo, int cobranca, bool mesmoDia);
    // A new title's instalments in due-date order, numbered from 1.
    void ReordenaParcelas();

    // "Rateio": one line typed by the user.
    void ConfirmaRateio(const QString &centroCusto, const QString &valor, const QString &observacao);
    void ExcluiRateio(int centroCusto);
    // The grid's recalculations of the current row.
    void ValorPorPercentual();
    void PercentualPorValor();
    kv::Decimal TotalRateioPercentual();
    kv::Decimal TotalRateioValor();

    // Posts the title (its checks in order), then writes title, instalments,
    // apportionment and, for an authorised title, the documents, in one
    // transaction. An error rolls everything back and leaves the rows
    // editable for another try.
    void Gravar();
    // While the save numbers the apportionment rows (their totals are not
    // shown again meanwhile).
    bool Preparando() const { return m_preparando; }

private:
    void QueryCPRNewRecord(TDataSet *d);
    void QueryCPRBeforePost(TDataSet *d);
    void QueryCPRPgNewRecord(TDataSet *d);
    void QueryRateioNewRecord(TDataSet *d);
    bool Pergunta(const QString &texto);
    bool ParcelasEmOrdem();
    // Refuses a change to an instalment that got its document elsewhere.
    void ConfereParcelasComDocumento(int empresa, int codigo);

    QString m_situacaoLida;
    QVariant m_parceiroLido;
    // The company whose sequence gave the code a new title holds: a title
    // given back by a failed save keeps its code only for that company.
    int m_empresaSorteada = 0;
    bool m_preparando = false;
    const char m_lote = 0;
};
