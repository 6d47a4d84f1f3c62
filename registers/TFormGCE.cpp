/*
 * Builds the category-manager form on kv::FormCadastroCRUD, whose CriarModulo supplies the TDMGCE
 * data module holding the QGCE query and DsGCE source. Two lookups fill the manager's name and the
 * category with its section and department. mudouEstado enables the lookup buttons and the
 * category edit only outside consultation. mudouRegistro refills the four description boxes on
 * each record change. Saving runs through GravaEmTransacao and locks the category first when
 * inserting. Searching is restricted to the current company by CodigoEmpresa.
 */
#include "registers/TFormGCE.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMGCE.h"

#include <QVariantList>

TFormGCE *FormGCE = nullptr;

TFormGCE::TFormGCE(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormGCE"));
    SetCaption(QStringLiteral("Manutenção de Gerentes de Categorias"));
    resize(640, 300);
    // This form creates its own title panel inside Painel, docked at the top, instead of using an
    // inherited one.
    PanelTitulo = new TPanel(Painel, QStringLiteral("Gerente de Categoria"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    // Delete, print and copy are hidden, so no manager row can be removed or duplicated from this
    // form.
    for (TToolButton *b : {tbExcluir, tbImprimir, tbCopiar})
        b->SetVisible(false);

    // The manager is entered by party code (gcefunparcod), up to eight characters.
    DBEditFun = EditRotulado(QStringLiteral("gcefunparcod"), 10, 34, 80, QStringLiteral("Gerente"));
    DBEditFun->SetName(QStringLiteral("DBEditFun"));
    DBEditFun->SetMaxLength(8);
    bbFun = BotaoLista("bbFun", "Listagem de Funcionários", 94, 52);
    EditGCEDes = EditDescricao("EditGCEDes", 122, 52, 300);
    DBEditCat = EditRotulado(QStringLiteral("gcecatcod"), 10, 80, 80, QStringLiteral("Categoria"));
    DBEditCat->SetName(QStringLiteral("DBEditCat"));
    DBEditCat->SetMaxLength(4);
    bbCat = BotaoLista("bbCat", "Listagem de Categorias", 94, 98);
    EditCatDes = EditDescricao("EditCatDes", 122, 98, 200);
    EditSecPDes = EditDescricao("EditSecPDes", 326, 98, 140);
    EditDepPDes = EditDescricao("EditDepPDes", 470, 98, 140);
    DBEditDDV = EditRotulado(QStringLiteral("gceddvcat"), 10, 126, 90, QStringLiteral("Dias de Venda"));
    DBEditDDV->SetName(QStringLiteral("DBEditDDV"));
    DBEditDDV->SetMaxLength(4);
    DBEditDDV->SetHint(QStringLiteral("Giro da Categoria de Produtos"));
    (new TCompCtrl(DBEditDDV))->AceitarDigitos();
    DBEditMargem = EditRotulado(QStringLiteral("gcemgprevcat"), 110, 126, 110, QStringLiteral("Margem Prevista"));
    DBEditMargem->SetName(QStringLiteral("DBEditMargem"));
    (new TCompCtrl(DBEditMargem))->AceitarNumeros();
    // FocoBusca is the control passed to Pesquisa in tbBuscarClick.
    FocoBusca = DBEditFun;

    // Both statements join fun with par, so only parties that have a fun row are found. The
    // description shown is the party's name.
    new TCriadorLookup(
        DBEditFun, {EditGCEDes}, bbFun,
        ProvedorSQL(QStringLiteral("select pardes from par,fun where parcod = funparcod and funparcod = :0"),
                        QStringLiteral("select funparcod,pardes as Descrição,parcnpjcpf as CPF from fun,par where "
                                       "(funparcod=parcod) and (pardes like :0) order by pardes")));
    // The by-code statement returns catdes, secpdes and deppdes in the same order as the three
    // boxes, walking category to section to department.
    new TCriadorLookup(
        DBEditCat, {EditCatDes, EditSecPDes, EditDepPDes}, bbCat,
        ProvedorSQL(QStringLiteral("select catdes,secpdes,deppdes from cat join secp on catsecpcod=secpcod join depp "
                                       "on deppcod=secpdeppcod where catcod = :0"),
                        QStringLiteral("select catcod as codigo,catdes as descricao,secpdes as secao,deppdes as "
                                       "departamento from cat join secp on catsecpcod=secpcod join depp on "
                                       "deppcod=secpdeppcod where (catdes like :0) order by catdes")));

    // The third entry is empty here, while TFormLoc passes a search statement in that place.
    Textos = {QStringLiteral("pardes"), QStringLiteral("o Gerente de Categoria"), QString(),
              QStringLiteral("Gerentes de Categorias"),
              QStringLiteral("select gcefunparcod,pardes from gce,par where gcefunparcod=parcod order by pardes")};

    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { mudouEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { mudouRegistro(d); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    // Applied once at construction, so the lookup buttons start disabled and the category edit
    // read-only.
    mudouEstado(tetConsulta);
}

TFormGCE::~TFormGCE() = default;

kv::ModuloCadastroSimples *TFormGCE::CriarModulo()
{
    // DMGCE stays null until this runs. The save and search handlers rely on it through QGCE and
    // DsGCE.
    DMGCE = new TDMGCE(this);
    return DMGCE;
}

void TFormGCE::mudouEstado(TEstadoTela estado)
{
    // Any state other than tetConsulta counts as editing.
    const bool editando = estado != tetConsulta;
    bbFun->SetEnabled(editando);
    bbCat->SetEnabled(editando);
    DBEditCat->SetReadOnly(!editando);
}

void TFormGCE::mudouRegistro(TDataSet *dataSet)
{
    auto valor = [dataSet](const char *c) { return dataSet->FieldByName(QString::fromLatin1(c))->Value(); };
    // The row is matched on all three keys: :0 category, :1 company, :2 manager. The selected
    // columns fill the boxes in order: department, section, category, then manager name.
    PreencherPorSQL(QStringLiteral("Select deppdes,secpdes,catdes,pardes From gce join cat on gcecatcod=:0 and "
                                   "gcecatcod=catcod and gceempparcod=:1 and gcefunparcod=:2 join secp on "
                                   "catsecpcod=secpcod join depp on deppcod=secpdeppcod join par on parcod=gcefunparcod"),
                    QVariantList{valor("gcecatcod"), valor("gceempparcod"), valor("gcefunparcod")},
                    {EditDepPDes, EditSecPDes, EditCatDes, EditGCEDes});
}

void TFormGCE::tbGravarClick(TObject *)
{
    TQuery &q = DMGCE->QGCE;
    // The post's test runs under the lock, after whatever the other
    // workstation committed meanwhile.
    GravaEmTransacao([&q] {
        // Only an insert takes the category lock before posting. A post of an existing row runs
        // without it.
        if (q.State() == dsInsert)
            TDMGCE::TravaCategoria(CodigoEmpresa, q.FieldByName(QStringLiteral("gcecatcod"))->AsInteger());
    });
}

void TFormGCE::tbBuscarClick(TObject *)
{
    // CodigoEmpresa is formatted into the text as a number, limiting results to the current
    // company. The name pattern is bound as :0.
    Pesquisa(QStringLiteral("select gcefunparcod, gcecatcod as Cod_Categoria,gceempparcod as Empresa, pardes as "
                            "Nome,catdes as Categoria,deppdes as Departamento,secpdes as Secao,gceddvcat as "
                            "Dias_de_Venda, gcemgprevcat as Margem_Prevista from gce join par on "
                            "gcefunparcod=parcod and gceempparcod= ")
                 + QString::number(CodigoEmpresa)
                 + QStringLiteral(" join cat on gcecatcod=catcod join secp on catsecpcod=secpcod join depp on "
                                  "deppcod=secpdeppcod where pardes like :0 order by pardes"),
             &DMGCE->DsGCE, FocoBusca, true);
}
