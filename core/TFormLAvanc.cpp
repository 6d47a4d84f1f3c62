/*
 * Builds the multi-selection search form over a paged query with cached updates, so marks written
 * into its check field stay in memory. Double click, or Space in column 0, toggles the current
 * row's mark. The check column's title toggles every row, and other titles go to the base search.
 * Enter marks the current row when none is marked, sets kv::LinhaEscolhidaLAvanc and closes with
 * the query still open. Esc, or a close without a choice, closes the query.
 */
#include "core/TFormLAvanc.h"

#include "core/EstadoInterface.h"
#include "core/Sessao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

bool TFormLAvanc::ColunaTexto = false;

TFormLAvanc::TFormLAvanc(QWidget *parent) : kv::FormBusca(200, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormLAvanc"));
    SetCaption(QStringLiteral("Localização"));
    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    QueryLoc.SetCachedUpdates(true);
    QueryLoc.SetUpdateObject(&UsLoc);
    // Accepts only rows whose check reads exactly X, and only while FiltraMarcadas has filtering
    // on.
    QueryLoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    DsLoc.SetDataSet(&QueryLoc);
    DBGridB->SetDataSource(&DsLoc);

    Timer1->SetEnabled(true);
    DoCreate();
}

TFormLAvanc::~TFormLAvanc()
{
    DBGridB->SetDataSource(nullptr);
}

void TFormLAvanc::FormCreate(TObject *)
{
    // Cleared at creation so a choice made in an earlier form is not taken for this one's.
    kv::LinhaEscolhidaLAvanc = false;
}

void TFormLAvanc::FormShow(TObject *)
{
    // Column 0 is the check column: the list starts sorted by the next one.
    if (kv::UltimaColunaBusca <= 0 || kv::UltimaColunaBusca >= DBGridB->ColumnCount())
        kv::UltimaColunaBusca = 1;
    if (TColumn *coluna = DBGridB->Columns(kv::UltimaColunaBusca))
        DBGridBTitleClick(coluna);
    // The selection goes back to the check column, so Space toggles marks at once.
    DBGridB->SetSelectedIndex(0);
}

void TFormLAvanc::FormClose(TObject *, TCloseAction &)
{
    // After Enter the query stays open so the caller can read the marked rows.
    if (!kv::LinhaEscolhidaLAvanc)
        QueryLoc.Close();
    OrdemDecrescente = false;
}

void TFormLAvanc::marca(const QString &valor)
{
    QueryLoc.Edit();
    QueryLoc.FieldByName(QStringLiteral("check"))->SetAsString(valor);
    QueryLoc.Post();
}

void TFormLAvanc::DBGridBDblClick(TObject *)
{
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    const bool marcada = QueryLoc.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    // Toggles: X becomes a null string and anything else becomes X.
    marca(marcada ? QString() : QStringLiteral("X"));
}

void TFormLAvanc::DBGridBKeyPress(TObject *, QChar &Key)
{
    if (Key == u' ' && DBGridB->SelectedIndex() == 0) {
        // The space is consumed so it is not also added to the typed search text.
        Key = QChar();
        DBGridBDblClick(DBGridB);
        return;
    }
    const QChar tecla = DigitaEBusca(Key, kv::ReconstrucaoBusca::DigitacaoLAvanc);
    if (tecla == QChar(13)) {
        // Enter on a list with no mark keeps the current row by marking it.
        if (QueryLoc.Active() && !QueryLoc.IsEmpty() && !AlgumaMarcada())
            marca(QStringLiteral("X"));
        kv::LinhaEscolhidaLAvanc = true;
        Close();
    } else if (tecla == QChar(27)) {
        QueryLoc.Close();
        Close();
    }
}

void TFormLAvanc::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    if (Column->Index() != 0) {
        FormBusca::DBGridBTitleClick(Column);
        return;
    }
    // The check column's title marks every row, or clears every mark.
    const QString novo = Column->Title()->Caption() == QLatin1String("X") ? QString() : QStringLiteral("X");
    Column->Title()->SetCaption(novo);
    if (!QueryLoc.Active())
        return;
    QueryLoc.DisableControls();
    try {
        // Every row of the listing, also those not read yet.
        QueryLoc.LeTudo();
        for (QueryLoc.First(); !QueryLoc.Eof(); QueryLoc.Next())
            marca(novo);
        QueryLoc.First();
    } catch (...) {
        // Controls are enabled again before the failure is rethrown, so the grid does not stay
        // frozen.
        QueryLoc.EnableControls();
        throw;
    }
    QueryLoc.EnableControls();
}

bool TFormLAvanc::AlgumaMarcada()
{
    TField *check = QueryLoc.FindField(QStringLiteral("check"));
    // Reads by record number from 1 to RecordCount without moving the cursor. Without a check
    // field the answer is false.
    for (int i = 1; check && i <= QueryLoc.RecordCount(); ++i)
        if (QueryLoc.ValueAt(i, check).toString() == QLatin1String("X"))
            return true;
    return false;
}

void TFormLAvanc::FiltraMarcadas(bool ligado)
{
    QueryLoc.SetFiltered(ligado);
}

