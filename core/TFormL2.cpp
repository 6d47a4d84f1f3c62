/*
 * Builds the register search form: a query on vuzov behind a grid, a red bold label on top and the
 * running search timer. The form registers itself in Instancia until it is destroyed. On show it
 * sorts by the last search column, moves to the calling dataset's current key, flashes the window
 * and can fix the first ten columns' layout. Keys go through DigitaEBusca. Enter or double click
 * reloads the calling query with the chosen row's values as parameters, by position. Closing
 * detaches the grid, closes the query and frees the form.
 */
#include "core/TFormL2.h"

#include "core/EstadoInterface.h"
#include "core/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

bool TFormL2::ColunaTexto = false;
TFormL2 *TFormL2::Instancia = nullptr;

TFormL2::TFormL2(QWidget *parent) : kv::FormBusca(90, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormL2"));
    SetKeyPreview(true);
    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    DBGridB->SetDataSource(&DsLoc);

    Label2 = new TLabel(this, QStringLiteral("*Linha em vermelho INATIVOS*"));
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetAlign(alTop);
    Label2->Font()->SetColor(clRed);
    Label2->Font()->SetStyle(fsBold);

    Timer1->SetEnabled(true);
    Instancia = this;
    DoCreate();
}

TFormL2::~TFormL2()
{
    // Only the registered form clears the pointer: if another TFormL2 has been created since,
    // Instancia stays on that one.
    if (Instancia == this)
        Instancia = nullptr;
    // The grid lets go of DsLoc here, before the members QueryLoc and DsLoc are destroyed after
    // this body.
    DBGridB->SetDataSource(nullptr);
}

void TFormL2::PosicionaNaFonte(TDataSet &consulta)
{
    TDataSet *chamador = kv::FonteChamadora ? kv::FonteChamadora->DataSet() : nullptr;
    // No calling screen, a closed caller or one with no fields leaves the listing where it is.
    if (!chamador || !chamador->Active() || chamador->FieldCount() == 0)
        return;
    TField *primeiro = chamador->Fields()[0];
    if (primeiro->AsString().isEmpty())
        return;
    // The match is by name, so for a caller field CODIGO holding 15 it looks for the row whose
    // CODIGO column is 15.
    consulta.Locate(primeiro->FieldName(), primeiro->Value());
}

void TFormL2::FormShow(TObject *)
{
    if (DBGridB->ColumnCount() > 0) {
        // A remembered column outside the grid falls back to column 0: -1, or 5 in a four-column
        // grid, both give 0.
        const int coluna = kv::UltimaColunaBusca >= 0 && kv::UltimaColunaBusca < DBGridB->ColumnCount()
                               ? kv::UltimaColunaBusca
                               : 0;
        // Going through the title-click handler sets up the search and the sort for that column.
        DBGridBTitleClick(DBGridB->Columns(coluna));
    }
    PosicionaNaFonte(QueryLoc);
    PiscaJanela();
    if (LayoutFixo) {
        struct Layout {
            Qt::Alignment alinhamento;
            int largura;
        };
        static const Layout layout[10] = {
            {Qt::AlignLeft, 37},   {Qt::AlignLeft, 24},    {Qt::AlignLeft, 232},  {Qt::AlignLeft, 112},
            {Qt::AlignLeft, 100},  {Qt::AlignRight, 105},  {Qt::AlignHCenter, 62}, {Qt::AlignHCenter, 116},
            {Qt::AlignLeft, 169},  {Qt::AlignLeft, 22},
        };
        // Bounded by both counts: a six-column grid takes only the first six entries of the table.
        for (int i = 0; i < 10 && i < DBGridB->ColumnCount(); ++i) {
            DBGridB->Columns(i)->SetAlignment(layout[i].alinhamento);
            DBGridB->Columns(i)->SetWidth(layout[i].largura);
        }
    }
}

void TFormL2::FormClose(TObject *, TCloseAction &Action)
{
    OrdemDecrescente = false;
    DBGridB->SetDataSource(nullptr);
    QueryLoc.Close();
    // caFree frees the form once the close completes, after the grid was detached and the query
    // closed.
    Action = caFree;
}

void TFormL2::DBGridBKeyPress(TObject *, QChar &Key)
{
    // Its returned key is compared against Enter (13) and Esc (27).
    const QChar tecla = DigitaEBusca(Key, kv::ReconstrucaoBusca::DigitacaoL2L4);
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
    } else if (tecla == QChar(27)) {
        QueryLoc.Close();
        Close();
    }
}

void TFormL2::DBGridBDblClick(TObject *)
{
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    // Only a calling dataset that is a TQuery is reloaded; otherwise the form just answers mrOk.
    auto *chamador = kv::FonteChamadora ? dynamic_cast<TQuery *>(kv::FonteChamadora->DataSet()) : nullptr;
    if (chamador) {
        // The caller is closed before its parameters change and reopened after. With three
        // parameters and five columns, columns 0 to 2 feed them.
        chamador->Close();
        // One chosen column per parameter, by position.
        for (int i = 0; i < chamador->Params.Count() && i < QueryLoc.FieldCount(); ++i)
            chamador->Params[i].SetValue(QueryLoc.Fields()[i]->Value());
        chamador->Open();
    }
    SetModalResult(mrOk);
}

void TFormL2::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)
{
    if (!CoresAtivas)
        return;
    TField *campo = QueryLoc.FindField(CampoCor);
    if (!campo || !DBGridB->Canvas())
        return;
    // Reads the row being drawn, not the current one, so each line gets its own colour.
    const QString texto = QueryLoc.DisplayTextAt(DBGridB->DrawingRecNo(), campo);
    TColor cor = clBlack;
    for (std::size_t i = 0; i < ValoresCor.size(); ++i)
        if (!ValoresCor[i].isNull() && ValoresCor[i] == texto) {
            cor = CoresCor[i];
            break;
        }
    DBGridB->Canvas()->Font()->SetColor(cor);
    DBGridB->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

