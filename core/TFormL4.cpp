/*
 * Runs the search form over the shared search module: the grid shows the module's data source, and
 * kv::ConsultaFormL4 points at the module's query while the form exists. Enter or double click on
 * a non-empty listing sets Escolhido and closes. Esc clears Escolhido and closes. Closing stores
 * the selected column in kv::UltimaColunaL4 and leaves the query open.
 */
#include "core/TFormL4.h"

#include "core/EstadoInterface.h"
#include "core/TDMLoc.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

bool TFormL4::ColunaTexto = false;

TFormL4::TFormL4(QWidget *parent) : kv::FormBusca(90, ColunaTexto, parent), m_dm(kv::ModuloBusca())
{
    SetName(QStringLiteral("FormL4"));
    SetKeyPreview(true);
    DBGridB->SetDataSource(&m_dm.DsLoc);
    Timer1->SetEnabled(true);
    kv::ConsultaFormL4 = &m_dm.QueryLoc;
    DoCreate();
}

TFormL4::~TFormL4()
{
    kv::ConsultaFormL4 = nullptr;
    DBGridB->SetDataSource(nullptr);
}

TQuery &TFormL4::Consulta()
{
    return m_dm.QueryLoc;
}

void TFormL4::FormCreate(TObject *)
{
    Escolhido = false;
    DestaqueAtivo = false;
}

void TFormL4::FormClose(TObject *, TCloseAction &)
{
    kv::UltimaColunaL4 = DBGridB->SelectedIndex();
    OrdemDecrescente = false;
}

void TFormL4::DBGridBKeyPress(TObject *, QChar &Key)
{
    const QChar tecla = DigitaEBusca(Key, kv::ReconstrucaoBusca::DigitacaoL2L4);
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
    } else if (tecla == QChar(27)) {
        // The query stays open for the next search.
        Escolhido = false;
        Close();
    }
}

void TFormL4::DBGridBDblClick(TObject *)
{
    // A closed or empty listing leaves Escolhido as it was and the form open.
    if (m_dm.QueryLoc.Active() && !m_dm.QueryLoc.IsEmpty()) {
        Escolhido = true;
        Close();
    }
}

