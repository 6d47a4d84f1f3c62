/*
 * Sets up the CEST register on the shared CRUD form, with number, item and description edits.
 * Printing, copying and help are hidden. The save button is rewired so that every save goes
 * through GravaEmTransacao instead of the base form's default handler.
 */
#include "registers/TFormCEST.h"

#include "core/TCompCtrl.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/TDMCest.h"

TFormCEST *FormCEST = nullptr;

TFormCEST::TFormCEST(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormCEST"));
    SetCaption(QStringLiteral("Manutenção de CEST"));
    // The code panel above shows the current number; the title goes above
    // the fields.
    PanelTitulo = new TPanel(
        Painel, QStringLiteral(" CEST (Código Especificador da Substituição Tributária)[v23.03.27.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    tbImprimir->SetVisible(false);
    tbCopiar->SetVisible(false);
    tbAjuda->SetVisible(false);

    // The number takes up to 15 digits and the item up to 10. The description takes up to 254
    // upper-case characters without accents.
    DBEditNum = EditRotulado(QStringLiteral("cestnum"), 10, 34, 130, QStringLiteral("Número"));
    DBEditNum->SetName(QStringLiteral("DBEditNum"));
    DBEditNum->SetMaxLength(15);
    (new TCompCtrl(DBEditNum))->AceitarDigitos();
    DBEditItem = EditRotulado(QStringLiteral("cestitem"), 150, 34, 90, QStringLiteral("Item"));
    DBEditItem->SetName(QStringLiteral("DBEditItem"));
    DBEditItem->SetMaxLength(10);
    (new TCompCtrl(DBEditItem))->AceitarDigitos();
    DBEditDes = EditRotulado(QStringLiteral("cestdes"), 10, 84, 560, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    DBEditDes->SetMaxLength(254);
    (new TCompCtrl(DBEditDes))->AceitarMaiusculasSemAcento();
    // Search opens with the focus on the item, not the number.
    FocoBusca = DBEditItem;
    // The description is cast to varchar(50) in both lists so that the list column stays narrow.
    Textos = {QStringLiteral("cestdes"), QStringLiteral("a CEST"),
              QStringLiteral("select cestnum,cast(cestdes as varchar(50)) as Descricao from cest where cestdes like :0 "
                             "order by cestdes"),
              QStringLiteral("CEST"),
              QStringLiteral("select cestnum,cast(cestdes as varchar(50)) from cest order by cestdes")};

    // Replaces the base save handler, so posting and applying always happen inside
    // GravaEmTransacao.
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
}

TFormCEST::~TFormCEST() = default;

kv::ModuloCadastroSimples *TFormCEST::CriarModulo()
{
    DMCest = new TDMCest(this);
    return DMCest;
}

void TFormCEST::tbGravarClick(TObject *)
{
    GravaEmTransacao();
}
