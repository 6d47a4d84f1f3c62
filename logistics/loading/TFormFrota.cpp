/*
 * Holds three registration screens on TFormBaseCadastro: service types, launched services and gate
 * services. Each constructor lays out edits bound to DsCadastro, sets QueryCadastro's select by
 * key and USCadastro's delete, and declares the fields with kv::CampoCadastro. FormCreate then
 * runs the base FormCreate and attaches the matching model through kv::CriaModelo. The service
 * screen adds a type lookup, defaults for new records, record copying, a delete guard asked of its
 * model, and a save through GravaModeloEmTransacao. Each form clears its global pointer on
 * destruction only if it still points at that form.
 */
#include "logistics/loading/TFormFrota.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "logistics/loading/ModelosFrota.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/AbrirRotina.h"

// Each pointer is cleared by its own form's teardown only while it still refers to that form.
TFormTipoServico *FormTipoServico = nullptr;
TFormServico *FormServico = nullptr;
TFormServicoDePortaria *FormServicoDePortaria = nullptr;

// ------------------------------------------------------------ service types

TFormTipoServico::TFormTipoServico(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormTipoServico"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Serviços"));
    resize(600, 240);
    PanelTitulo->SetCaption(QStringLiteral("TIPOS DE SERVIÇOS"));
    kv::RotuloEm(GroupBoxCadastro, "Descrição", 20, 40);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDes", "tservdes", 120, 38, 400);
    QueryCadastro.SQL.SetText(QStringLiteral("select * from tipo_servico where tservcod = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from tipo_servico where tservcod = :OLD_tservcod"));
    // The code is declared as not required and the description as required.
    kv::CampoCadastro(QueryCadastro, QStringLiteral("tservcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("tservdes"), ftString, 254, QStringLiteral("Descrição"), true);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormTipoServico::~TFormTipoServico()
{
    FormDestroy(this);
}

void TFormTipoServico::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // The model is created after the base FormCreate and is tied to DsCadastro.
    Modelo = kv::CriaModelo<ModeloTipoServico>(&DsCadastro);
    (new TCompCtrl(DBEditDes))->AceitarMaiusculasSemAcento();
}

void TFormTipoServico::FormDestroy(TObject *)
{
    if (FormTipoServico == this)
        FormTipoServico = nullptr;
}

// ------------------------------------------------------------ launched services

TFormServico::TFormServico(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormServico"));
    SetCaption(QStringLiteral("Lançamento de Serviços"));
    resize(640, 280);
    PanelTitulo->SetCaption(QStringLiteral("LANÇAMENTO DE SERVIÇOS"));
    kv::RotuloEm(GroupBoxCadastro, "Tipo de Serviço", 20, 40);
    DBEditTipo = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditTipo", "servtservcod", 140, 38, 60);
    // bbTipo is the lookup button for the type code, and EditTipoDes is read-only because the
    // lookup fills it.
    bbTipo = new TBitBtn(GroupBoxCadastro);
    bbTipo->SetName(QStringLiteral("bbTipo"));
    bbTipo->SetBounds(204, 38, 24, 22);
    EditTipoDes = new TEdit(GroupBoxCadastro);
    EditTipoDes->SetName(QStringLiteral("EditTipoDes"));
    EditTipoDes->SetBounds(232, 38, 300, 22);
    EditTipoDes->SetReadOnly(true);
    // The "+" button opens the service type registration, so a missing type can be added without
    // leaving this screen.
    SpeedButton3 = new TSpeedButton(GroupBoxCadastro);
    SpeedButton3->SetName(QStringLiteral("SpeedButton3"));
    SpeedButton3->SetCaption(QStringLiteral("+"));
    SpeedButton3->SetBounds(536, 38, 22, 22);
    kv::RotuloEm(GroupBoxCadastro, "Dt. lançamento", 20, 72);
    DBEditDtLanc = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDtLanc", "servdtlanc", 140, 70, 150);
    kv::RotuloEm(GroupBoxCadastro, "Km Lançamento", 20, 104);
    DBEditKmLanc = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditKmLanc", "servkmlanc", 140, 102, 120);
    tbCopiar->SetVisible(true);

    // A service is keyed by code and company, as :0 and :1.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from servico where servcod = :0 and servempparcod = :1"));
    USCadastro.DeleteSQL.SetText(
        QStringLiteral("delete from servico where servcod = :OLD_servcod and servempparcod = :OLD_servempparcod"));
    // Of these fields only type, launch date and launch km are required. Company, status and
    // launch date are set for new records in QueryCadastroNewRecord.
    const struct {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        bool obrigatorio;
    } campos[] = {
        {"servempparcod", ftInteger, 0, "Empresa", false},
        {"servcod", ftInteger, 0, "Código", false},
        {"servtservcod", ftInteger, 0, "Tipo de Serviço", true},
        {"servsta", ftString, 2, "Status", false},
        {"servdtlanc", ftDateTime, 0, "Dt. lançamento", true},
        {"servkmlanc", ftFloat, 0, "Km Lançamento", true},
        {"servdtreal", ftDateTime, 0, "Dt. Realização", false},
        {"servkmreal", ftFloat, 0, "Km Realização", false},
        {"servforparcod", ftInteger, 0, "Fornecedor", false},
        {"servfunparcod", ftInteger, 0, "Funcionário", false},
        {"serv_sta_obs", ftString, 254, "Observação", false},
    };
    for (const auto &c : campos)
        kv::CampoCadastro(QueryCadastro, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                          c.obrigatorio);

    // A code typed in DBEditTipo, or picked with bbTipo, is looked up in tipo_servico, and its
    // description goes to EditTipoDes.
    new TCriadorLookup(DBEditTipo, {EditTipoDes}, bbTipo,
                       TCriadorSQL(QStringLiteral("tipo_servico"), QStringLiteral("tservcod"),
                                   QStringLiteral("tservdes as Descricao"))
                           .Provedor());
    // The date and km edits accept only digits.
    for (TDBEdit *e : {DBEditDtLanc, DBEditKmLanc})
        (new TCompCtrl(e))->AceitarDigitos();

    OnCreate = [this](TObject *s) { FormCreate(s); };
    QueryCadastro.OnNewRecord = [this](TDataSet *d) { QueryCadastroNewRecord(d); };
    QueryCadastro.AfterScroll = [this](TDataSet *d) { QueryCadastroAfterScroll(d); };
    // Written by the save's own transaction.
    QueryCadastro.AfterPost = [](TDataSet *) {};
    DsCadastro.OnStateChange = [this](TDataSource *s) { DsCadastroStateChange(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    SpeedButton3->OnClick = [this](TObject *s) { SpeedButton3Click(s); };
    // Called once so the buttons and the type edit match the initial state before any state change
    // fires.
    DsCadastroStateChange(&DsCadastro);
}

TFormServico::~TFormServico()
{
    FormDestroy(this);
}

void TFormServico::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloServico>(&DsCadastro);
}

void TFormServico::FormDestroy(TObject *)
{
    if (FormServico == this)
        FormServico = nullptr;
}

void TFormServico::QueryCadastroNewRecord(TDataSet *DataSet)
{
    TFormBaseCadastro::QueryCadastroNewRecord(DataSet);
    // New services get the session's company, status "LA" and the server's current time as the
    // launch date.
    DataSet->FieldByName(QStringLiteral("servempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("servsta"))->SetAsString(QStringLiteral("LA"));
    DataSet->FieldByName(QStringLiteral("servdtlanc"))->SetAsDateTime(DataHoraServidor());
}

void TFormServico::QueryCadastroAfterScroll(TDataSet *DataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(DataSet);
    // Looks the description up by the stored servcod, not by the type code on screen. An empty
    // dataset passes code 0.
    EditTipoDes->SetText(
        RetornaValor(QStringLiteral("select tservdes from servico join tipo_servico on servcod=:0 and "
                                    "tservcod=servtservcod "),
                     DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("servcod"))->AsInteger())
            .toString());
}

void TFormServico::DsCadastroStateChange(TDataSource *Sender)
{
    TFormBaseCadastro::DsCadastroStateChange(Sender);
    const bool editando = kv::EmEdicao(&QueryCadastro);
    // Copy needs a stored row in browse mode, and the type can be changed only while editing.
    tbCopiar->SetEnabled(!editando && QueryCadastro.Active() && !QueryCadastro.IsEmpty());
    DBEditTipo->SetReadOnly(!editando);
    bbTipo->SetEnabled(editando);
}

void TFormServico::tbGravarClick(TObject *)
{
    // The open-service test runs in the post, under its lock.
    GravaModeloEmTransacao();
}

void TFormServico::tbExcluirClick(TObject *Sender)
{
    // The model decides. On refusal the first error is shown, and value(0) yields an empty string
    // when the list is empty.
    auto *modelo = static_cast<ModeloServico *>(Modelo.get());
    if (!modelo->PodeExcluir()) {
        Mensagem(modelo->RetirarErros().value(0), 8);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(Sender);
}

void TFormServico::tbCopiarClick(TObject *)
{
    // Copies the current record from a select by its servcod; EditTipoDes is passed along with it.
    DuplicaRegistro(&DsCadastro, {EditTipoDes},
                    QStringLiteral("select * from servico where servcod=") +
                        QString::number(QueryCadastro.FieldByName(QStringLiteral("servcod"))->AsInteger()));
}

void TFormServico::SpeedButton3Click(TObject *)
{
    // Opens the type registration by routine name.
    AbrirRotina(QStringLiteral("formtiposervico"));
}

// ------------------------------------------------------------ gate services

TFormServicoDePortaria::TFormServicoDePortaria(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormServicoDePortaria"));
    SetCaption(QStringLiteral("Serviço de Portaria"));
    resize(600, 240);
    PanelTitulo->SetCaption(QStringLiteral("SERVIÇO DE PORTARIA [v17.03.29.01]"));
    kv::RotuloEm(GroupBoxCadastro, "Descrição", 20, 40);
    DBEdit1 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit1", "servportdes", 120, 38, 400);
    kv::RotuloEm(GroupBoxCadastro, "Valor", 20, 72);
    DBEditValor = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditValor", "servportvl", 120, 70, 120);
    // The query is renamed to QueryServPortaria.
    QueryCadastro.SetName(QStringLiteral("QueryServPortaria"));
    QueryCadastro.SQL.SetText(
        QStringLiteral("select servportcod, servportdes, servportvl from servicoportaria where servportcod=:0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from servicoportaria where servportcod = :OLD_servportcod"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("servportcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("servportdes"), ftString, 200, QStringLiteral("Descrição"), true);
    // Only the value field gets a display format, with thousands grouping and 2 decimals.
    kv::CampoCadastro(QueryCadastro, QStringLiteral("servportvl"), ftFloat, 0, QStringLiteral("Valor"), false)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormServicoDePortaria::~TFormServicoDePortaria()
{
    if (FormServicoDePortaria == this)
        FormServicoDePortaria = nullptr;
}

void TFormServicoDePortaria::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // The description takes uppercase without accents, and the value takes numbers only.
    Modelo = kv::CriaModelo<ModeloServicoPortaria>(&DsCadastro);
    (new TCompCtrl(DBEdit1))->AceitarMaiusculasSemAcento();
    (new TCompCtrl(DBEditValor))->AceitarNumeros();
}
