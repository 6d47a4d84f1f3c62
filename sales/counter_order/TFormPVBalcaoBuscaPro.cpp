/*
 * Implements the counter's product search on top of the order screen's product-search base. The
 * constructor hands the base its name, caption and grid columns, removes the promotion box's click
 * handler, hooks F5 on the grid and calls DoCreate last. Rows come from the DMPVBalcaoBuscaPro
 * module through Consulta, which throws when that module does not exist. FormCreate binds the
 * module's query and grid source, FormShow loads the list or restores the last column, and
 * FormClose saves that column for the next opening. A double click goes to InsereItem, which
 * copies the row into the counter order and opens the insert dialog modally.
 */
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"

#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/counter_order/TFormPVBalcaoBuscaProInsert.h"

TFormPVBalcaoBuscaPro::TFormPVBalcaoBuscaPro(QWidget *parent)
    : TFormPVBuscaPro(parent, QStringLiteral("FormPVBalcaoBuscaPro"),
                      QStringLiteral("Busca Produto Balcão [v23.03.23.01]"),
                      {{"procod", "Código"},
                       {"proref", "Referência"},
                       {"uvecodbar", "Cod. Barras"},
                       {"prodes", "Produto"},
                       {"uvedes", "Embalagem"},
                       {"vlven", "Pr.Venda"},
                       {"vlvenunit", "Pr.Unit"},
                       {"percdesc", "%Flex"},
                       {"estdisp", "Estoq.Lj 1"},
                       {"estqtdecont", "Estoq.Lj 2"}})
{
    // "Promoção" narrows the list; "Sem estoque" widens it.
    cbPromocao->OnClick = nullptr;
    // Hooked here because DBGridBKeyDown is not an override of the base.
    DBGridB->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState st) { DBGridBKeyDown(s, k, st); };
    StatusBar1->Panels(2)->SetText(QStringLiteral("F5 para recarregar busca."));
    DoCreate();
}

TFormPVBalcaoBuscaPro::~TFormPVBalcaoBuscaPro()
{
    // Detaches the grid from the module's data source, since the module outlives this form.
    DBGridB->SetDataSource(nullptr);
}

TQuery &TFormPVBalcaoBuscaPro::Consulta()
{
    if (!DMPVBalcaoBuscaPro)
        throw Exception(QStringLiteral("O módulo de busca de produtos do balcão não foi criado."));
    return DMPVBalcaoBuscaPro->QueryPro;
}

QString TFormPVBalcaoBuscaPro::MontaSQLBusca() const
{
    return MontaSQL(true);
}

void TFormPVBalcaoBuscaPro::LigaParametros(TQuery &q, const QString &padrao)
{
    TFormPVBuscaPro::LigaParametros(q, padrao);
    // The price function filters by code or description: a handed code, or
    // the pattern while one of those is searched; 100 products at most.
    // Another column gets the prices of the whole book, or its matches
    // would be lost among the first hundred products.
    QVariant filtro;
    // Example: text "123" handed in on procod gives filter "123" with limit 100. Text "abc" handed
    // in on another column leaves the filter null and lifts the limit. With no handed text, a
    // pattern "PARAF%" on prodes becomes the filter.
    if (!TextoBusca.isEmpty()) {
        if (ColunaBusca == QLatin1String("procod"))
            filtro = TextoBusca;
    } else if (m_campoBusca == QLatin1String("prodes") || m_campoBusca == QLatin1String("procod")) {
        filtro = padrao;
    }
    Liga(q, "0", filtro);
    // Parameter 8 is null whenever the filter is, so the limit only applies to a filtered call.
    Liga(q, "8", filtro.isNull() ? QVariant() : QVariant(100));
    // Parameter 9 always receives the handed text, even when it is empty.
    Liga(q, "9", TextoBusca);
}

void TFormPVBalcaoBuscaPro::FormCreate(TObject *)
{
    // The database is set only when the query has none, so a reused module keeps its connection.
    if (DMPVBalcaoBuscaPro && !DMPVBalcaoBuscaPro->QueryPro.Database())
        DMPVBalcaoBuscaPro->QueryPro.SetDatabase(vuzov);
    DBGridB->SetDataSource(DMPVBalcaoBuscaPro ? &DMPVBalcaoBuscaPro->DsPro : nullptr);
    Escolhido = false;
    m_ultimaColunaBusca = 10;
    m_minimoCodBarras = 5;
}

void TFormPVBalcaoBuscaPro::FormShow(TObject *)
{
    // Handed text forces a reload and focus on column 1. An inactive query is loaded and column 3
    // focused. Otherwise the rows left from the last opening stay and the column saved at
    // FormClose is restored.
    if (!TextoBusca.isEmpty()) {
        RecarregaBusca(QStringLiteral("%"));
        focaColuna(1);
    } else if (!Consulta().Active()) {
        RecarregaBusca(QStringLiteral("%"));
        focaColuna(3);
    } else {
        focaColuna(DMPVBalcaoBuscaPro->UltimaColuna);
    }
    // The timer runs only while the form is shown; FormClose stops it.
    Timer1->SetEnabled(true);
}

void TFormPVBalcaoBuscaPro::FormClose(TObject *, TCloseAction &)
{
    Timer1->SetEnabled(false);
    if (DMPVBalcaoBuscaPro)
        DMPVBalcaoBuscaPro->UltimaColuna = DBGridB->SelectedIndex();
    // Reset at every close, so the next opening starts with this flag false.
    OrdemDecrescente = false;
}

void TFormPVBalcaoBuscaPro::DBGridBDblClick(TObject *)
{
    InsereItem();
}

void TFormPVBalcaoBuscaPro::DBGridBKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1 + 4)  // F5
        RecarregaBusca(QStringLiteral("%"));
}

void TFormPVBalcaoBuscaPro::InsereItem()
{
    TQuery &q = Consulta();
    // Without an active, non-empty query or a target order, nothing happens and the typed text is
    // kept.
    if (!q.Active() || q.IsEmpty() || !FormPedido)
        return;
    try {
        // The row is copied into the order's entry row before the insert dialog opens, because the
        // dialog loads from that entry row.
        FormPedido->ProdutoDaBusca(q);
        TFormPVBalcaoBuscaProInsert insercao;
        insercao.FormPedido = FormPedido;
        insercao.ShowModal();
    } catch (const EAbort &) {
        // Stopped silently; the search waits for the next product.
    } catch (const kv::BaseException &e) {
        // Any other base exception is reported; exceptions of other types propagate and skip the
        // text reset below.
        Mensagem(e.message(), 4);
    }
    // Reached after a completed dialog or a caught exception, so the next product starts from
    // empty text.
    SetTextoBusca(QString());
}
