/*
 * Sets up the CBO occupation register on the shared CRUD form, with a digit-only code of up to six
 * characters and a description of up to 200. Printing and copying are hidden. The base form uses
 * Textos for search and messages, and the module created by CriarModulo for the data.
 */
#include "registers/TFormCBO.h"

#include "core/TCompCtrl.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/TDMCBO.h"

TFormCBO *FormCBO = nullptr;

TFormCBO::TFormCBO(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormCBO"));
    SetCaption(QStringLiteral("Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações"));
    // The title panel sits at the top of Painel, above the fields.
    PanelTitulo = new TPanel(Painel, QStringLiteral("Código Brasileiro de Ocupações"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    tbImprimir->SetVisible(false);
    tbCopiar->SetVisible(false);

    DBEditCBOCod = EditRotulado(QStringLiteral("cbocod"), 10, 34, 90, QStringLiteral("Código"));
    DBEditCBOCod->SetName(QStringLiteral("DBEditCBOCod"));
    DBEditCBOCod->SetMaxLength(6);
    (new TCompCtrl(DBEditCBOCod))->AceitarDigitos();
    DBEditCBODes = EditRotulado(QStringLiteral("cbodes"), 110, 34, 460, QStringLiteral("Descrição"));
    DBEditCBODes->SetName(QStringLiteral("DBEditCBODes"));
    DBEditCBODes->SetMaxLength(200);
    new TCompCtrl(DBEditCBODes);
    // Search opens with the focus on the code field.
    FocoBusca = DBEditCBOCod;
    // The deletion confirmation names its subject as the CEST register does.
    Textos = {QStringLiteral("cbodes"), QStringLiteral("a CEST"),
              QStringLiteral("select cbocod,cbodes from cbo where cbodes like :0 order by cbodes"),
              QStringLiteral("Códigos Brasileiros de Ocupações"),
              QStringLiteral("select cbocod,cbodes from cbo order by cbodes")};
}

TFormCBO::~TFormCBO() = default;

kv::ModuloCadastroSimples *TFormCBO::CriarModulo()
{
    // The module is parented to the form and kept in DMCBO as well as returned.
    DMCBO = new TDMCBO(this);
    return DMCBO;
}
