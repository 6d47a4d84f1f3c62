/*
 * Runs the incremental search dialog over QueryLoc. A title click rebuilds the statement for that
 * column and lists every row; keys typed in the grid build the search text, and Timer1 runs the
 * search once typing pauses. Enter or a double click marks a row as chosen through
 * kv::LinhaEscolhidaL and closes the dialog, and closing without a choice closes the query.
 * ColunaTexto is shared by all instances and follows the type of the searched column.
 */
#include "core/TFormL.h"

#include "core/Sessao.h"
#include "core/TFormL2.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

bool TFormL::ColunaTexto = false;

TFormL::TFormL(QWidget *parent) : kv::FormBusca(90, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormL"));
    SetKeyPreview(true);
    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    DBGridB->SetDataSource(&DsLoc);
    DoCreate();
}

TFormL::~TFormL()
{
    // The grid is detached before the members go, so it never points at a destroyed DsLoc.
    DBGridB->SetDataSource(nullptr);
}

void TFormL::FormCreate(TObject *)
{
    kv::LinhaEscolhidaL = false;
    DestaqueAtivo = false;
    ConfiguraAoMostrar = true;
    m_colunaReconstruida = -1;
    m_colunaUltimaBusca = -1;
    // A text no typed text can equal, so the first search always runs.
    m_textoUltimaBusca = QString(QChar(1));
    Timer1->SetEnabled(false);
    // The search waits for 400 ms without typing; the timer stays off until a key starts it.
    Timer1->SetInterval(400);
}

void TFormL::FormShow(TObject *)
{
    if (!ConfiguraAoMostrar)
        return;
    // An open query keeps its rows, and clearing the last text makes the next search run even for
    // the same column.
    if (QueryLoc.Active() && DBGridB->ColumnCount() > 0) {
        if (!DBGridB->currentIndex().isValid())
            DBGridB->SetSelectedIndex(0);
        const int coluna = DBGridB->SelectedIndex();
        kv::SegueTipoColuna(ColunaTexto, kv::MostraColunaBusca(StatusBar1, DBGridB->Columns(coluna)));
        m_colunaUltimaBusca = coluna;
        m_textoUltimaBusca.clear();
    } else if (DBGridB->ColumnCount() > 0) {
        // e.g. UltimaColunaBusca 5 with 3 columns, or -1, starts on column 0.
        const int coluna = kv::UltimaColunaBusca < DBGridB->ColumnCount() && kv::UltimaColunaBusca >= 0
                               ? kv::UltimaColunaBusca
                               : 0;
        DBGridBTitleClick(DBGridB->Columns(coluna));
        if (TFormL2::Instancia)
            TFormL2::Instancia->PosicionaNaFonte(QueryLoc);
    }
}

void TFormL::FormClose(TObject *, TCloseAction &)
{
    Timer1->SetEnabled(false);
    // After a choice the query stays open so the caller can read the chosen row.
    if (!kv::LinhaEscolhidaL)
        QueryLoc.Close();
}

void TFormL::DBGridBColEnter(TObject *Sender)
{
    FormBusca::DBGridBColEnter(Sender);
    Timer1->SetEnabled(false);
}

void TFormL::DBGridBKeyPress(TObject *, QChar &Key)
{
    kv::FiltraTeclaBusca(Key, ColunaTexto, true);
    const QChar tecla = Key;
    // The grid is read-only: keys are the search's, never the grid's own
    // (its keyboard search would move the row).
    Key = QChar();
    if (tecla.isNull())
        return;
    if (tecla == QChar(13)) {
        // A search still waiting on the timer runs at once, forced past the two-character minimum,
        // before the row is taken.
        if (Timer1->Enabled()) {
            Timer1->SetEnabled(false);
            busca(true);
        }
        DBGridBDblClick(DBGridB);
        return;
    }
    if (tecla == QChar(27)) {
        Timer1->SetEnabled(false);
        QueryLoc.Close();
        Close();
        return;
    }
    SetTextoBusca(kv::DigitaTextoBusca(TextoBusca(), tecla));
    // Turning the timer off and on restarts the 400 ms wait, so the search runs only after typing
    // pauses.
    Timer1->SetEnabled(false);
    Timer1->SetEnabled(true);
}

void TFormL::DBGridBDblClick(TObject *)
{
    if (QueryLoc.Active() && !QueryLoc.IsEmpty()) {
        kv::LinhaEscolhidaL = true;
        Close();
    }
}

void TFormL::ReconstroiPara(const QString &campo)
{
    QueryLoc.SQL.SetText(
        kv::ReconstroiBusca(QueryLoc.SQL.Text(), campo, kv::ReconstrucaoBusca::DigitacaoL, false));
}

void TFormL::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    QueryLoc.Close();
    ReconstroiPara(Column->FieldName());
    // Binds "%" so the freshly built statement lists every row for the new column.
    kv::LigaPadrao(QueryLoc, QStringLiteral("%"));
    QueryLoc.Open();
    m_colunaUltimaBusca = Column->Index();
    m_textoUltimaBusca.clear();
    kv::SegueTipoColuna(ColunaTexto, kv::MostraColunaBusca(StatusBar1, Column));
    m_colunaReconstruida = Column->Index();
    DBGridB->SetSelectedIndex(Column->Index());
}

void TFormL::Timer1Timer(TObject *)
{
    Timer1->SetEnabled(false);
    busca(false);
}

void TFormL::busca(bool forcada)
{
    const int coluna = DBGridB->SelectedIndex();
    TColumn *col = DBGridB->Columns(coluna);
    if (!col || !col->Field())
        return;
    const QString texto = TextoBusca().trimmed();
    // Same column and same trimmed text as the last search: nothing to do.
    if (coluna == m_colunaUltimaBusca && texto == m_textoUltimaBusca)
        return;
    // e.g. "a" on a text column waits for a second character unless Enter forced the search.
    if (ColunaTexto && texto.size() < 2 && !forcada)
        return;
    const QString campo = col->FieldName();
    const kv::TipoColunaBusca tipo = kv::TipoColuna(col->Field());
    QueryLoc.DisableControls();
    try {
        // The statement is rebuilt only when the column changed; otherwise only the pattern is
        // bound again.
        if (coluna != m_colunaReconstruida) {
            ReconstroiPara(campo);
            m_colunaReconstruida = coluna;
            kv::SegueTipoColuna(ColunaTexto, tipo);
        }
        QueryLoc.Close();
        kv::LigaPadrao(QueryLoc, kv::PadraoBusca(texto, ColunaTexto, campo));
        QueryLoc.Open();
        m_colunaUltimaBusca = coluna;
        m_textoUltimaBusca = texto;
    } catch (...) {
        // Controls are re-enabled on failure too, so the grid never stays frozen.
        QueryLoc.EnableControls();
        throw;
    }
    QueryLoc.EnableControls();
}
