#pragma once
// The settlement tab of the counter cash desk without its window: the open
// instalments of the counter invoices chosen by the filters, their marks and
// totals and the payment documents typed beside them (the marking, totals,
// credit and document defaults are those of the retail order's settlement),
// the settlement handed to the receivables services with the instalment's
// loading, and the loading's open instalments asked about on closing.

#include "sales/orders/EfetivacaoPedidoVarejo.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

// The filters of the tab as typed: a code that is empty, 0 or not a
// number adds no condition.
struct FiltrosDesdobramento {
    QDate inicio, fim;
    bool qualquerData = false;
    QString cliente, carregamento, nota, rca;
};

// The invoice of the instalment the settlement was made on, and what the
// settlement wrote: the instalments it settled, their total, the register
// and the invoices they are of ("number-series", in number order), and the
// marked ones it did not settle with why ("parcela: motivo" one to a line).
struct NotaEfetivada {
    int nota = 0;
    QString especie;
    int parcelas = 0;
    Decimal total;
    int caixa = 0;
    QStringList notas;
    QString puladas;

    // "Efetivação gravada com sucesso: ..." with the figures above, or
    // "Nenhuma parcela foi efetivada ..." when it settled none, followed by
    // those not settled.
    QString Texto() const;
};

class EfetivacaoCaixaBalcao : public EfetivacaoPedidoPV
{
public:
    EfetivacaoCaixaBalcao();

    // Opens the instalments and an empty document list; the marks and
    // totals start at zero.
    void SelecionaParcelas(const FiltrosDesdobramento &filtros);
    // "Gravar": the marked instalments settled into the cash register, with
    // the loading of the current instalment; the settlement time read again
    // first. True when the services ran or wrote part of it before a
    // failure; the invoice of the current instalment and what the services
    // wrote then in `nota`.
    bool EfetivaParcelas(int caixa, NotaEfetivada *nota);
    // Whether the loading still has open receivable instalments of its
    // invoices.
    static bool CarregamentoComParcelasAbertas(int carregamento);

    // The panel texts with the change given back counted: the documents'
    // total is what they settle, Σ(value − change − credit launched + credit
    // used), and the difference what they still lack.
    QString Painel(int barra, int painel) const;
    Decimal TrocoDocumentos() const;
    // The current document's collection type is a cheque: its change is
    // cleared, and the change column shows exactly then.
    bool AjustaTroco();

    // The lookups of the instalment grid (cprpgtccod, cpr_conta_id,
    // cpr_cc_id) and of the documents grid (doctccod, docbancod,
    // doc_conta_id, doc_cc_id): kind 1 by code, kind 2 the search list;
    // empty for any other column.
    static QString SQLGrade(const QString &campo, int tipo);
    // The description field a code column fills (empty for none).
    static QString DescricaoGrade(const QString &campo);

    // While the documents grid has the focus only the marked instalments
    // are listed.
    void FiltraMarcadas(bool somenteMarcadas);

    // "Notas sem Contas": the company's outgoing invoices whose operation
    // makes no receivable, by the same filters (no period), marked like the
    // instalments with their value; never written.
    TQuery QNF;
    TUpdateSQL USNF;
    TDataSource DsNF;
    Decimal TotalNotas;
    int QuantidadeNotas = 0;
    QString TituloMarcaNotas;
    void SelecionaNotasSemContas(const FiltrosDesdobramento &filtros);
    void MarcaNota();
    void MarcaTodasNotas();
    // "Gravar" on that tab: false, after "Selecione pelo menos uma nota.",
    // when no invoice is marked.
    bool ConfirmaNotasSemContas();

private:
    void checaDocumento(TDataSet *doc);
    void novoDocumento(TDataSet *doc);
    void marcaNota(bool marcada);
};

} // namespace kv
