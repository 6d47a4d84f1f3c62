/*
 * Builds the maintenance screen for cost items in table icp: a query over one row by code, a
 * single description field and the standard toolbar. The query's events drive the work: a new row
 * gets code 0, BeforePost validates and takes the real code from seq_icp, AfterPost and
 * AfterDelete hand the changes to the shared writing routines, and scroll or cancel show the
 * current code. Privileges read in FormCreate decide, with the data source state, which buttons
 * HabilitaBotoes enables. Deletion is refused while any proicp row refers to the item.
 */
#include "stock/TFormICustoPro.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/RotinasCadastros.h"

TFormICustoPro *FormICustoPro = nullptr;

namespace kv {

// Shown when the proicp probe in tbExcluirClick finds a row using the item.
const char *const ItemCustoEmUso =
    "Exclusão Rejeitada. Este ítem de custo faz parte da composição de um ou mais produtos.";

} // namespace kv

TFormICustoPro::TFormICustoPro(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormICustoPro"));
    SetCaption(QStringLiteral("Manutenção de Ítens de Custo"));
    SetKeyPreview(true);

    kv::PreparaConsultaCache(QueryICP, UsICP, DsICP, "QueryICP", QStringLiteral("select * from icp where icpcod= :0"));
    // The delete is keyed on the row's old code value.
    UsICP.DeleteSQL.SetText(QStringLiteral("delete from icp where icpcod = :OLD_icpcod"));
    kv::CampoCadastro(QueryICP, QStringLiteral("icpcod"), ftInteger, 0, QStringLiteral("Código"), false);
    // icpdes holds up to 40 characters, matched by SetMaxLength on the edit below.
    kv::CampoCadastro(QueryICP, QStringLiteral("icpdes"), ftString, 40, QStringLiteral("Descrição"), true);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               53, 36);
    // The listing button gets its own caption over the standard one.
    tbListagem->SetCaption(QStringLiteral("&Listar"));
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("ÍTEM DE CUSTO DE PRODUÇÃO"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 82, 220, 22);
    kv::RotuloEm(this, "Descrição", 8, 112);
    DBEdit1 = kv::EditDoCampo(this, &DsICP, "DBEdit1", "icpdes", 8, 130, 330);
    DBEdit1->SetMaxLength(40);
    (new TCompCtrl(DBEdit1))->AceitarMaiusculasSemAcento();
    resize(560, 180);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    DBEdit1->OnEnter = [](TObject *s) { EntraCampo(s); };
    DBEdit1->OnExit = [](TObject *s) { SaiCampo(s); };
    DsICP.OnStateChange = [this](TDataSource *s) { DsICPStateChange(s); };
    QueryICP.OnNewRecord = [this](TDataSet *d) { QueryICPNewRecord(d); };
    QueryICP.BeforePost = [this](TDataSet *d) { QueryICPBeforePost(d); };
    QueryICP.AfterPost = [this](TDataSet *d) { QueryICPAfterPost(d); };
    QueryICP.AfterScroll = [this](TDataSet *d) { QueryICPAfterScroll(d); };
    // Cancel reuses the scroll handler so the code panel shows the row restored by the cancel.
    QueryICP.AfterCancel = [this](TDataSet *d) { QueryICPAfterScroll(d); };
    QueryICP.AfterDelete = [this](TDataSet *d) { QueryICPAfterDelete(d); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormICustoPro::~TFormICustoPro()
{
    if (FormICustoPro == this)
        FormICustoPro = nullptr;
}

void TFormICustoPro::FormCreate(TObject *)
{
    // Privileges are read once at creation and reused by FormShow and every state change.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFormICustoPro::FormShow(TObject *)
{
    IniciaForm(this, &DsICP);
    HabilitaBotoes(&DsICP, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormICustoPro::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &QueryICP);
    Action = caFree;
}

void TFormICustoPro::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(&DsICP, Key, nullptr, this);
}

void TFormICustoPro::DsICPStateChange(TDataSource *Sender)
{
    // Runs on every state change of the data source, so buttons follow insert, edit and browse
    // modes.
    HabilitaBotoes(Sender, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormICustoPro::QueryICPNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("icpdes")));
    // Code 0 stands until BeforePost assigns the key from the sequence.
    DataSet->FieldByName(QStringLiteral("icpcod"))->SetAsInteger(0);
}

void TFormICustoPro::QueryICPBeforePost(TDataSet *DataSet)
{
    // Validation comes before the key is taken from seq_icp.
    ValidaEGeraSQL(&DsICP, QStringLiteral("icp"), QStringLiteral("icpcod"));
    kv::ChaveDaSequencia(DataSet, QStringLiteral("icpcod"), QStringLiteral("select nextval ('seq_icp')"));
}

void TFormICustoPro::QueryICPAfterPost(TDataSet *)
{
    // Hands the posted row to GravaPendentes for the data source.
    GravaPendentes(&DsICP, true);
}

void TFormICustoPro::QueryICPAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
}

void TFormICustoPro::QueryICPAfterDelete(TDataSet *)
{
    // Hands the deletion to GravaExclusao for the data source.
    GravaExclusao(&DsICP);
}

void TFormICustoPro::tbNovoClick(TObject *)
{
    // The query is opened first because inserting needs an active dataset.
    if (!QueryICP.Active())
        QueryICP.Open();
    QueryICP.Insert();
    DBEdit1->SetFocus();
}

void TFormICustoPro::tbAlterarClick(TObject *)
{
    QueryICP.Edit();
    DBEdit1->SetFocus();
}

void TFormICustoPro::tbGravarClick(TObject *)
{
    // Post runs inside ComAviso, so BeforePost's validation and key assignment run within it too.
    kv::ComAviso([this] { QueryICP.Post(); });
}

void TFormICustoPro::tbExcluirClick(TObject *)
{
    // With no current row nothing happens and no message is shown.
    if (!QueryICP.Active() || QueryICP.IsEmpty())
        return;
    const QVariant codigo = QueryICP.FieldByName(QStringLiteral("icpcod"))->Value();
    // The item's code is the probe's parameter, and limit 1 stops at the first product using it;
    // the description and noun phrase go to the confirmation.
    kv::ExcluiSeLivre(&DsICP, QStringLiteral("select proicpprocod from proicp where proicpicpcod = :0 limit 1"), codigo,
                      QString::fromUtf8(kv::ItemCustoEmUso), QueryICP.FieldByName(QStringLiteral("icpdes"))->AsString(),
                      QStringLiteral("o ítem de custo."));
}

void TFormICustoPro::tbBuscarClick(TObject *)
{
    // Searches by description with the typed text as the like pattern, ordered by description,
    // into DsICP.
    Pesquisa(QStringLiteral("select icpcod, icpdes from icp where icpdes like :0 order by icpdes"), &DsICP, DBEdit1,
             true);
}

void TFormICustoPro::tbListagemClick(TObject *)
{
    // Lists every cost item ordered by description.
    Listagem(&DsICP, QStringLiteral("Ítens de Custo"), QStringLiteral("select icpcod,icpdes from icp order by icpdes"));
}
