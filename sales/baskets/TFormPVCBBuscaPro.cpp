/*
 * Lists the sellable packagings for the basket order so one can be picked. The caller fills
 * Termos, and Pesquisar builds, binds and opens the statement from it. Typing in a column or
 * clicking its title re-targets the statement through AlteraSQL, as in the order search. Enter or
 * a double click sets Escolhido and mrOk, and the caller then reads the row through the
 * procod…proembmaster accessors. A timer runs only while the dialog is shown, and the last search
 * is stored on close.
 */
#include "sales/baskets/TFormPVCBBuscaPro.h"

#include "core/EstadoInterface.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "sales/baskets/TFormCestaPropBuscaPro.h"
#include "sales/counter_order/TFormPVBuscaPro.h"

// Unlike the order search, this one starts with the text flag set; the flag is shared by every
// instance.
bool TFormPVCBBuscaPro::ColunaTexto = true;

TFormPVCBBuscaPro::TFormPVCBBuscaPro(QWidget *parent) : kv::FormBusca(150, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormPVCBBuscaPro"));
    SetCaption(QStringLiteral("Busca Produto"));
    resize(900, 480);

    PanelLegenda = new TPanel(this);
    PanelLegenda->SetName(QStringLiteral("PanelLegenda"));
    PanelLegenda->SetHeight(26);
    PanelLegenda->SetAlign(alTop);
    // The legend of the row colours; the boxes do nothing.
    kv::MontaLegendaBusca(PanelLegenda, {{&cbSemEstoque, "cbSemEstoque", "Sem estoque", clMaroon},
                                          {&cbPromocao, "cbPromocao", "Promoção", clGreen},
                                          {&cbCampanha, "cbCampanha", "Campanha", clTeal},
                                          {&cbDescFlex, "cbDescFlex", "%Desc Flexível", clWindowText}});

    const char *const colunas[][2] = {{"procod", "Código"},      {"prodes", "Produto"},  {"uvedes", "Embalagem"},
                                      {"proembmaster", "Master"}, {"estdisp", "Estoque"}, {"vlven", "Pr.Venda"},
                                      {"vlvenunit", "Pr.Unit"},   {"percdesc", "%Flex"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    DBGridB->SetDataSource(&DsLoc);
    DoCreate();
}

TFormPVCBBuscaPro::~TFormPVCBBuscaPro()
{
    DBGridB->SetDataSource(nullptr);
}

QString TFormPVCBBuscaPro::texto(const char *campo) const
{
    // Yields an empty text when the query is closed or the field is absent, so procod and uvecod
    // then give 0 through toInt.
    const TField *f = QueryLoc.Active() ? QueryLoc.FindField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->AsString() : QString();
}

int TFormPVCBBuscaPro::procod() const
{
    return texto("procod").toInt();
}

QString TFormPVCBBuscaPro::prodes() const
{
    return texto("prodes");
}

int TFormPVCBBuscaPro::uvecod() const
{
    return texto("uvecod").toInt();
}

QString TFormPVCBBuscaPro::uvedes() const
{
    return texto("uvedes");
}

QString TFormPVCBBuscaPro::uveun() const
{
    return texto("uveun");
}

QString TFormPVCBBuscaPro::proembmaster() const
{
    return texto("proembmaster");
}

void TFormPVCBBuscaPro::Pesquisar()
{
    QueryLoc.Close();
    // Termos is read here, so the caller must set it before the dialog is shown.
    QueryLoc.SQL.SetText(kv::SqlBuscaProdutoCesta(Termos));
    m_colunaSQL = -1;
    kv::LigaBuscaProdutoCesta(QueryLoc, Termos);
    kv::LigaPadrao(QueryLoc, QStringLiteral("%"));
    AbreTabela(&QueryLoc);
}

void TFormPVCBBuscaPro::AlteraSQL(int coluna)
{
    TColumn *col = DBGridB->Columns(coluna);
    if (!col)
        return;
    QueryLoc.Close();
    QueryLoc.SQL.SetText(kv::AlteraSQLGrade(QueryLoc.SQL.Text(), col->FieldName(), OrdemDecrescente));
    m_colunaSQL = coluna;
    kv::SegueTipoColuna(ColunaTexto, kv::TipoColuna(col->Field()));
}

void TFormPVCBBuscaPro::FormShow(TObject *)
{
    Escolhido = false;
    SetTextoBusca(QString());
    Pesquisar();
    // Typing starts in the product description column (index 1), not the code.
    DBGridB->SetSelectedIndex(1);
    DBGridBColEnter(DBGridB);
    Timer1->SetEnabled(true);
}

void TFormPVCBBuscaPro::FormClose(TObject *, TCloseAction &)
{
    Timer1->SetEnabled(false);
    // The timer is stopped before the search is stored, so it cannot fire during teardown of the
    // dialog.
    GuardaUltimaBusca();
}

void TFormPVCBBuscaPro::DBGridBKeyPress(TObject *, QChar &Key)
{
    const QChar tecla = DigitaEBusca(Key, m_colunaSQL, [this](const QString &campo) {
        return kv::AlteraSQLGrade(QueryLoc.SQL.Text(), campo, OrdemDecrescente);
    });
    if (tecla == QChar(13))
        DBGridBDblClick(DBGridB);
    else if (tecla == QChar(27)) {
        // Unlike the order search, Esc leaves the query open; only the choice is cleared.
        Escolhido = false;
        Close();
    }
}

void TFormPVCBBuscaPro::DBGridBDblClick(TObject *)
{
    // An inactive or empty list takes nothing, so Escolhido stays false.
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    Escolhido = true;
    SetModalResult(mrOk);
}

void TFormPVCBBuscaPro::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    AlteraSQL(Column->Index());
    QueryLoc.Close();
    kv::LigaPadrao(QueryLoc, QStringLiteral("%"));
    AbreTabela(&QueryLoc);
    SetTextoBusca(QString());
    DBGridB->SetSelectedIndex(Column->Index());
    DBGridBColEnter(DBGridB);
}

void TFormPVCBBuscaPro::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column,
                                              TGridDrawState State)
{
    const int linha = DBGridB->DrawingRecNo();
    // A missing field gives an empty QVariant, so the colour rule still gets all four values.
    const auto valor = [&](const char *campo) {
        const TField *f = QueryLoc.FindField(QString::fromLatin1(campo));
        return f ? QueryLoc.ValueAt(linha, f) : QVariant();
    };
    // The same colour rule as the proposal's product search.
    const TColor cor =
        kv::CorLinhaCestaPropBuscaPro(valor("estdisp"), valor("promocao"), valor("campanha"), valor("percdesc"));
    if (cor != clBlack)
        DesenhaCelula(DBGridB, cor, Rect, this, State, Column);
}
