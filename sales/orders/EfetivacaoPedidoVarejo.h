#pragma once
// The settlement of a retail order at the counter, without its window: the
// open instalments of the order's invoice (QueryCPRPG), the marks of those
// the customer pays now with their running total, the payment documents
// that replace them (QueryDoc), the totals and differences the tab's status
// bars show, and "Gravar", which hands the marked instalments (and the
// documents) to the effectivation services of the receivables subsystem.
// Neither list is written here: the services write what they settle.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/MarcacaoParcelas.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kv {

class EfetivacaoPedidoPV : public MarcacaoParcelas
{
public:
    EfetivacaoPedidoPV();
    ~EfetivacaoPedidoPV();
    EfetivacaoPedidoPV(const EfetivacaoPedidoPV &) = delete;
    EfetivacaoPedidoPV &operator=(const EfetivacaoPedidoPV &) = delete;

    // Instalments to settle: cached updates through an empty update object.
    TQuery QueryCPRPG;
    TUpdateSQL USCPRPG;
    TDataSource DSCPRPG;
    // Payment documents, always opened empty.
    TQuery QueryDoc;
    TUpdateSQL USDoc;
    TDataSource DsDoc;

    // DataPagamento (the payment date of marked instalments) is the
    // server's clock when the tab was made.

    // The status bars' panel texts, by bar and panel: StatusBar2 (marked
    // instalments: 2 count, 4 total), StatusBar3 (documents: 2 count,
    // 4 total, 6 free credit) and StatusBar4 (differences: 2 count, 4 total).
    QString Painel(int barra, int painel) const;
    // Told whenever a panel text changes.
    std::function<void()> PaineisAlterados;

    // Opens both lists on the invoice holding the order's items (the
    // current company's). True when it has open instalments.
    bool Abre(int pedido);
    // The running totals to 0 and the four total panels to "00,00".
    void ZeraTotais();

    // Double click: marks or unmarks the current instalment.
    void MarcaParcela();
    // Title click on the mark column: marks every instalment, or unmarks
    // every one once all were marked.
    void MarcaTodas();
    // Title click on a data column: the first instalment whose field starts
    // with the text (any case); "Parcela não encontrada." otherwise.
    bool LocalizaParcela(const QString &campo, const QString &texto);
    // Insert in the instalment grid: a document taking the current
    // instalment's collection type, numbers and bank number, posted at once.
    void InsereDocumentoDaParcela();

    // Column exits of the document grid. The due date: false when the user
    // keeps it in the cell after the warning about a past date.
    bool ConfirmaVencimento();
    // The credit launched or used: false (the warning shown and the cell
    // emptied) when the documents use more than the customer's credit.
    bool ValidaCreditoDocumento(const QString &campo);
    // The customer's credit (of the current document's debtor) less what the
    // documents use of it.
    Decimal CreditoDisponivel();
    void TotalizaDocumentos();
    void AtualizaDiferencas();

    // "Gravar": settles the marked instalments with the cash register given
    // (and the loading they are of, when the caller knows it), asking first
    // when there is no document. True when the services ran (the caller
    // then reloads the tab); any error is shown as a warning.
    bool Efetiva(int caixa, int carregamento = 0);

    // The lookup statements of the grids' columns: kind 1 the description of
    // a code, kind 2 its list; empty for any other position.
    static QString SQLBuscaColunaEfetivacao(int posicao, int tipo);

private:
    void defineBarra(int barra, int painel, const QString &texto);
    void novoDocumento(TDataSet *doc);
    void antesGravarDocumento(TDataSet *doc);
    Decimal creditoCliente();
    Decimal somaCreditoUsado();

    QString m_paineis[5][7];
    bool m_daParcela = false;
};

} // namespace kv
