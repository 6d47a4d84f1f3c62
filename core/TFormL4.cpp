#include "core/TFormL4.h"

#include "core/EstadoInterface.h"
#include "core/TDMLoc.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

bool TFormL4::ColunaTexto = false;

TFormL4::TFormL4(QWidget *parent) : kv::FormBusca(90, parent), m_dm(kv::ModuloBusca())
{
    SetName(QStringLiteral("FormL4"));
    SetKeyPreview(true);
    DBGridB->SetDataSource(&m_dm.DsLoc);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    DBGridB->OnColEnter = [this](TObject *s) { DBGridBColEnter(s); };
    DBGridB->OnKeyPress = [this](TObject *s, QChar &k) { DBGridBKeyPress(s, k); };
    DBGridB->OnDblClick = [this](TObject *s) { DBGridBDblClick(s); };
    DBGridB->OnTitleClick = [this](TColumn *c) { DBGridBTitleClick(c); };
    DBGridB->OnDrawColumnCell = [this](TObject *s, const QRect &r, int d, TColumn *c, TGridDrawState st) {
        DBGridBDrawColumnCell(s, r, d, c, st);
    };
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
    Timer1->SetEnabled(true);
    kv::ConsultaFormL4 = &m_dm.QueryLoc;
    DoCreate();
}

TFormL4::~TFormL4()
{
    kv::ConsultaFormL4 = nullptr;
    DBGridB->SetDataSource(nullptr);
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

void TFormL4::DBGridBColEnter(TObject *)
{
    if (!TrocouColuna())
        return;
    kv::SegueTipoColuna(ColunaTexto, kv::MostraColunaBusca(StatusBar1, DBGridB->Columns(DBGridB->SelectedIndex())));
}

void TFormL4::DBGridBKeyPress(TObject *, QChar &Key)
{
    const QChar tecla = DigitaEBusca(Key, m_dm.QueryLoc, ColunaTexto, kv::ReconstrucaoBusca::DigitacaoL2L4);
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
    if (m_dm.QueryLoc.Active() && !m_dm.QueryLoc.IsEmpty()) {
        Escolhido = true;
        Close();
    }
}

void TFormL4::DBGridBTitleClick(TColumn *Column)
{
    if (Column)
        kv::SegueTipoColuna(ColunaTexto, kv::BuscaPorTitulo(&m_dm.QueryLoc, StatusBar1, Column));
}

void TFormL4::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState)
{
    if (DestaqueAtivo)
        DesenhaDestaque(Destaque, Rect, DataCol, Column);
}

void TFormL4::Timer1Timer(TObject *)
{
    PiscaJanela();
}
