/*
 * Builds the customer-group register on the shared CRUD base: a title panel, two data-bound edits
 * for description and abbreviation that are wrapped in TCompCtrl input rules, and the search and
 * listing texts. CriarModulo supplies the TDMGrupoCliente data module that the base works on.
 * Saving goes through the base's controller. A dataset refusal focuses the field it names, when
 * there is one, and then shows the warning.
 */
#include "registers/TFormCliente_Grupo.h"

#include "core/Mensagem.h"
#include "core/TCompCtrl.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "registers/TDMGrupoCliente.h"

TFormCliente_Grupo *FormCliente_Grupo = nullptr;

TFormCliente_Grupo::TFormCliente_Grupo(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormCliente_Grupo"));
    SetCaption(QStringLiteral("Manutenção de Grupos de Cliente"));
    // The code panel above shows the current code; the title goes above
    // the fields.
    PanelTitulo = new TPanel(Painel, QStringLiteral("GRUPOS DE CLIENTE [v17.03.29.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    DBEditDescricao = EditRotulado(QStringLiteral("cg_descricao"), 10, 34, 400, QStringLiteral("Descrição"));
    DBEditDescricao->SetName(QStringLiteral("DBEditDescricao"));
    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    DBEditSigla = EditRotulado(QStringLiteral("cg_sigla"), 420, 34, 100, QStringLiteral("Sigla"));
    DBEditSigla->SetName(QStringLiteral("DBEditSigla"));
    (new TCompCtrl(DBEditSigla))->AceitarMaiusculasSemAcento();
    // The description edit is the control handed to the base as FocoBusca.
    FocoBusca = DBEditDescricao;
    // The five texts are positional for the base: the search column, the phrase used in messages,
    // the filtered search, the listing title and the full listing. The filtered query takes the
    // typed pattern as :0 against cg_descricao.
    Textos = {QStringLiteral("cg_descricao"), QStringLiteral("o Grupo de Cliente "),
              QStringLiteral("select cg_codigo, cg_descricao from cliente_grupo where cg_descricao like :0 order by "
                             "cg_descricao"),
              QStringLiteral("Grupos de Cliente"),
              QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo order by cg_descricao")};
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    // Copying a group is not offered: the button stays without action.
}

TFormCliente_Grupo::~TFormCliente_Grupo() = default;

kv::ModuloCadastroSimples *TFormCliente_Grupo::CriarModulo()
{
    // The module is parented to the form. The same pointer is returned to the base and kept in
    // DMGrupoCliente for the form's own use.
    DMGrupoCliente = new TDMGrupoCliente(this);
    return DMGrupoCliente;
}

void TFormCliente_Grupo::tbGravarClick(TObject *)
{
    // Catch clauses are tried in order. EAbort is rethrown untouched, and the dataset exception is
    // matched before the general Exception clause can take it.
    try {
        Controle()->Gravar();
    } catch (const EAbort &) {
        throw;
    } catch (const TExcecaoDataSet &e) {
        // A refusal may name no field, so focusing is skipped when Campo is null.
        if (e.Campo())
            e.Campo()->FocusControl();
        Mensagem(e.Message(), 4);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormCliente_Grupo::tbAjudaClick(TObject *)
{
    // Help topic 38 is opened for this register.
    Application().HelpContext(38);
}
