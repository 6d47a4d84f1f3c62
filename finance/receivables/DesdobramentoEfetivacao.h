#pragma once
// The split tab of the settlement screen without its window: the open
// instalments of the documents marked on the documents tab (marks, payment
// date, totals), the documents typed to replace them (the new row from the
// current instalment, the checks before a row is kept and on leaving its
// cells), the three status bars with the differences, and "&Efetivar",
// which hands the marked instalments, and the typed documents when there
// are any, to the settlement service. Nothing is written here but through
// the service (and the guarantor stamp, in the service's transaction).

#include "finance/receivables/TServicoEfetivacao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/MarcacaoParcelas.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class TField;

namespace kv {

class DesdobramentoEfetivacao : public MarcacaoParcelas
{
public:
    DesdobramentoEfetivacao();
    ~DesdobramentoEfetivacao();
    DesdobramentoEfetivacao(const DesdobramentoEfetivacao &) = delete;
    DesdobramentoEfetivacao &operator=(const DesdobramentoEfetivacao &) = delete;

    // "Títulos a efetivar": cached; its edits stay in the list and reach
    // the documents made from it.
    TQuery QueryParcelas;
    TUpdateSQL USParcelas;
    TDataSource DsParcelas;
    // "Documentos": doc rows opened empty, inserted by the service.
    TQuery QueryDocumentos;
    TUpdateSQL USDocumentos;
    TDataSource DsDocumentos;

    // DataPagamento (the payment date of marked instalments) is the
    // server's time when the screen was shown.
    TTipoEfetivacao Tipo = TTipoEfetivacao::NF;

    // The status bars' panel texts: bar 2 the marked instalments (count,
    // total, return credit), 3 the documents (count, total, customer
    // credit, return launched), 4 the differences; captions at odd panels.
    QString Painel(int barra, int painel) const;
    std::function<void()> PaineisAlterados;

    // Loads the open instalments of the kind's documents (keys in list
    // order), with the number of documents marked and their return credit;
    // the documents list opened empty, nothing marked.
    void Carrega(TTipoEfetivacao tipo, const QList<int> &documentos, int documentosMarcados,
                 const Decimal &devolucao);
    void Fecha();

    // Double click or Space: marks or unmarks the current instalment.
    void MarcaParcela();
    // Title click on the mark column: every instalment marked, or unmarked
    // once all were.
    void MarcaTodas();
    bool LocalizaParcela(const QString &campo, const QString &texto);

    // "&Inserir": a document from the current instalment, posted at once
    // and put back in edit. Asks the user's password when several
    // documents were marked, and once for an instalment a bank return
    // already processed. False when nothing was added or the row was not
    // kept (its check shown).
    bool InsereDocumento();

    // Leaving a changed cell of the current document. The due date: false
    // when the user stays in the cell after the warning of a past date.
    bool SaiVencimento();
    void SaiCobranca();
    void SaiValor();
    // The credit launched or used: false when refused (shown, cell emptied).
    bool SaiCredito(const QString &campo);
    // The document number as typed: the cheque reader's line or six digits.
    void SaiNumero(const QString &digitado);

    // Documents total, customer credit, return launched and differences.
    void Totaliza();

    // "&Efetivar" of the tab with the loading and register chosen: asks,
    // checks, and settles by write-off (no document typed) or by
    // renegotiation. True when the service ran; refusals raise.
    bool Efetiva(int caixa, int carregamento);

private:
    void defineBarra(int barra, int painel, const QString &texto);
    void atualizaMarcados();
    void novoDocumento(TDataSet *doc);
    void antesGravarDocumento(TDataSet *doc);
    QString tipoDocumento(int cobranca);
    Decimal somaDocumentos(const char *campo, const QString &soTipo = QString());
    Decimal creditoCliente();
    // The return check of a changed cell: false when refused.
    bool confereDevolucao(TField *campo);
    bool estaMarcada() const;

    QString m_paineis[5][9];
    int m_documentosMarcados = 0;
    Decimal m_devolucao;
    bool m_retornoConfirmado = false;
    QHash<int, QString> m_tiposDocumento;
};

} // namespace kv
