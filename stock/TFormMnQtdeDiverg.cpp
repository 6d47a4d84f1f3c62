/*
 * Divergent quantity screen: a grid over the current company's products in which only the
 * estqtdediverg column can be changed. The query, its update object and its data source are
 * prepared together before the grid is built over the source. The query is opened with the company
 * code when the form is created. Closing the screen closes the query and then hands it to
 * FechaForm.
 */
#include "stock/TFormMnQtdeDiverg.h"

#include "core/EstadoBotoes.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TGridCustomizado.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "registers/RotinasCadastros.h"
#include "stock/CamposFiltroContagem.h"
#include "stock/QuantidadesEstoque.h"

TFormMnQtdeDiverg *FormMnQtdeDiverg = nullptr;

TFormMnQtdeDiverg::TFormMnQtdeDiverg(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormMnQtdeDiverg"));
    SetCaption(QStringLiteral("Manutenção da Quantidade Divergente"));
    SetKeyPreview(true);
    resize(760, 560);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PreparaQtdeDiverg(QQtdeDiverg, USQdteDiverg, dsQtdeDiverg);
    DBGrid = kv::GradeEm(this, "DBGrid", &dsQtdeDiverg, 0, 0, 100, 100,
                         {{"estprocod", "Prod"}, {"proref", "Ref."}, {"descrição", "Descrição"},
                          {"estqtdediverg", "Qdte. Diverg."}});
    DBGrid->SetAlign(alClient);
    // The grid as a whole is writable, and every column except estqtdediverg is locked, so the
    // divergent quantity is the only editable cell.
    DBGrid->SetReadOnly(false);
    for (int i = 0; i < DBGrid->ColumnCount(); ++i)
        DBGrid->Columns(i)->SetReadOnly(DBGrid->Columns(i)->FieldName() != QLatin1String("estqtdediverg"));

    OnCreate = [this](TObject *) { kv::AbreQtdeDiverg(QQtdeDiverg, CodigoEmpresa); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    // Keys typed in the grid skip the form's key handling; the grid's own handler passes them to
    // EnterGrade.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (ActiveControl() != DBGrid)
            TeclaPressionada(s, k);
    };
    // An edit still open when the screen closes is dropped.
    OnCloseQuery = [this](TObject *, bool &) { QQtdeDiverg.Close(); };
    // FechaForm receives the query that OnCloseQuery already closed, and caFree frees the form,
    // whose destructor clears FormMnQtdeDiverg.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, &QQtdeDiverg);
        a = caFree;
    };
    DBGrid->OnKeyPress = [this](TObject *, QChar &k) { EnterGrade(DBGrid, k); };
    kv::BuscaPorTitulo(DBGrid, QStringLiteral("Busca de Produto"), QStringLiteral("Produto não encontrado."));
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormMnQtdeDiverg::~TFormMnQtdeDiverg()
{
    if (FormMnQtdeDiverg == this)
        FormMnQtdeDiverg = nullptr;
}
