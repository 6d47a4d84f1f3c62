/*
 * Maintains the table cx one register at a time, for the current company. QueryCx selects a single
 * row by code and company, keeps its edits cached and writes them back through UsCx. Data-aware
 * edits, radio groups and a bank lookup are all bound to it through DsCx. The dataset's events
 * carry the rules: new rows get defaults, BeforePost validates and draws the code, AfterScroll
 * refreshes the code panel and the bank name, and the delete events pass the removed code to
 * kv::ExcluiCaixa. The toolbar drives insert, edit, save, delete, search and listing, and the
 * privilege flags read in FormCreate decide which buttons are enabled.
 */
#include "finance/cash/TFormCx.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidarCampo.h"
#include "finance/cash/RegrasCaixa.h"
#include "finance/cash/TipoCaixa.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

// The open instance, set elsewhere; the destructor clears it only when it still points to the form
// being destroyed.
TFormCx *FormCx = nullptr;

namespace {

// These 19 columns are given to kv::DefineAtualizacao as the columns of cx, so a field bound on
// the form but missing from this list is not part of that definition.
const char *const kColunas[] = {"cxempparcod", "cxcod",   "cxdes",        "cxbancod",   "cxag",
                                "cxcc",        "cxsigla", "cxcheque",     "cxdvcc",     "cxdvag",
                                "cxtipo",      "cxsta",   "cxseqret",     "cxseqretdesc", "cxusaseq",
                                "cxcontrato",  "cxusaofx", "cx_conta_contabil", "cxcodhistcont"};

// Items and values are paired by position, so choosing the second item stores the second value in
// the field, for example "Inativo" stores "I" in cxsta.
TDBRadioGroup *grupo(QWidget *pai, TDataSource *fonte, const char *nome, const QString &titulo,
                     const QStringList &itens, const QStringList &valores, const char *campo, int x, int y,
                     int largura)
{
    auto *g = new TDBRadioGroup(pai, titulo);
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetValues(valores);
    // One column per item puts all the choices side by side in a single row of the fixed 44-pixel
    // height.
    g->SetColumns(int(itens.size()));
    g->setGeometry(x, y, largura, 44);
    g->SetDataSource(fonte);
    g->SetDataField(QString::fromLatin1(campo));
    return g;
}

} // namespace

TFormCx::TFormCx(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCx"));
    SetCaption(QStringLiteral("Manutenção de Caixas/Bancos"));
    // Esc must reach the form while an edit has the focus.
    SetKeyPreview(true);

    QueryCx.SetName(QStringLiteral("QueryCx"));
    QueryCx.SetDatabase(vuzov);
    // Parameter :0 is the register's code and :1 the company, so the query holds at most the one
    // register with that key.
    QueryCx.SQL.SetText(QStringLiteral("select * from cx where cxcod=:0 and cxempparcod=:1"));
    QueryCx.Params[0].SetAsInteger(0);
    QueryCx.Params[1].SetAsInteger(0);
    QueryCx.SetCachedUpdates(true);
    QueryCx.SetUpdateObject(&UsCx);
    QStringList colunas;
    for (const char *c : kColunas)
        colunas << QString::fromLatin1(c);
    // cxempparcod and cxcod together identify the row that updates and deletes act on.
    kv::DefineAtualizacao(UsCx, QStringLiteral("cx"), colunas, {QStringLiteral("cxempparcod"), QStringLiteral("cxcod")});
    DsCx.SetDataSet(&QueryCx);
    // Typing in a bound edit does not start editing by itself; the user must press Novo or Alterar
    // first.
    DsCx.AutoEdit = false;
    // With this format code 7 shows as 00007; the bank field below shows 5 as 05.
    kv::CampoCadastro(QueryCx, QStringLiteral("cxcod"), ftInteger, 0, QStringLiteral("Código"), false)
        ->SetDisplayFormat(QStringLiteral("00000"));
    kv::CampoCadastro(QueryCx, QStringLiteral("cxdes"), ftString, 40, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCx, QStringLiteral("cxbancod"), ftInteger, 0, QStringLiteral("Banco"), false)
        ->SetDisplayFormat(QStringLiteral("00"));

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               53, 36);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 44, 220, 22);

    kv::RotuloEm(this, "Descrição", 8, 74);
    DBEdit1 = kv::EditDoCampo(this, &DsCx, "DBEdit1", "cxdes", 8, 92, 330);
    (new TCompCtrl(DBEdit1))->AceitarMaiusculasSemAcento();
    dbrgSituacao = grupo(this, &DsCx, "dbrgSituacao", QStringLiteral("Situação"),
                         {QStringLiteral("Ativo"), QStringLiteral("Inativo")}, {QStringLiteral("A"), QStringLiteral("I")},
                         "cxsta", 360, 72, 220);

    kv::RotuloEm(this, "Banco", 8, 124);
    DBEditBanCod = kv::EditDoCampo(this, &DsCx, "DBEditBanCod", "cxbancod", 8, 142, 50);
    bbBan = kv::BotaoBusca(this, "bbBan", 60, 142);
    bbBan->SetHint(QStringLiteral("Listagem de Bancos"));
    EditBanDes = kv::CaixaDescricao(this, "EditBanDes", 88, 142, 250);
    // Links the bank code edit, its description box and the search button to table ban, matched on
    // bancod and described by bandes.
    new TCriadorLookup(DBEditBanCod, {EditBanDes}, bbBan,
                       TCriadorSQL(QStringLiteral("ban"), QStringLiteral("bancod"), QStringLiteral("bandes as Descricao"))
                           .Provedor());
    kv::RotuloEm(this, "Agência", 360, 124);
    DBEdit3 = kv::EditDoCampo(this, &DsCx, "DBEdit3", "cxag", 360, 142, 90);
    DBEdit8 = kv::EditDoCampo(this, &DsCx, "DBEdit8", "cxdvag", 454, 142, 30);
    kv::RotuloEm(this, "Conta Corrente", 500, 124);
    DBEdit4 = kv::EditDoCampo(this, &DsCx, "DBEdit4", "cxcc", 500, 142, 100);
    DBEdit7 = kv::EditDoCampo(this, &DsCx, "DBEdit7", "cxdvcc", 604, 142, 30);

    kv::RotuloEm(this, "Sigla", 8, 176);
    DBEdit5 = kv::EditDoCampo(this, &DsCx, "DBEdit5", "cxsigla", 8, 194, 50);
    kv::RotuloEm(this, "Últ.Cheque", 80, 176);
    DBEditCheque = kv::EditDoCampo(this, &DsCx, "DBEditCheque", "cxcheque", 80, 194, 90);
    dbrgTipoCaixa = grupo(this, &DsCx, "dbrgTipoCaixa", QStringLiteral("Tipo de Caixa"),
                          {QStringLiteral("Caixa"), QStringLiteral("Banco"), QStringLiteral("Transitório")},
                          {QStringLiteral("CAIXA"), QStringLiteral("BANCO"), QStringLiteral("TRANSITORIO")}, "cxtipo",
                          200, 174, 400);

    GroupBoxRetorno = new TGroupBox(this, QStringLiteral("Retorno"));
    GroupBoxRetorno->SetName(QStringLiteral("GroupBoxRetorno"));
    GroupBoxRetorno->setGeometry(8, 228, 626, 108);
    kv::RotuloEm(GroupBoxRetorno, "Sequência Cart. Normal", 8, 18);
    DBEdit2 = kv::EditDoCampo(GroupBoxRetorno, &DsCx, "DBEdit2", "cxseqret", 8, 36, 150);
    kv::RotuloEm(GroupBoxRetorno, "Sequência Cart. Descontada", 210, 18);
    DBEdit6 = kv::EditDoCampo(GroupBoxRetorno, &DsCx, "DBEdit6", "cxseqretdesc", 210, 36, 150);
    kv::RotuloEm(GroupBoxRetorno, "Número Contrato", 420, 18);
    DBEdit10 = kv::EditDoCampo(GroupBoxRetorno, &DsCx, "DBEdit10", "cxcontrato", 420, 36, 150);
    DBCheckBox1 = kv::MarcaDoCampo(GroupBoxRetorno, &DsCx, "DBCheckBox1", "cxusaseq", "Usa sequência de retorno", 8, 74);
    DBCheckBox2 = kv::MarcaDoCampo(GroupBoxRetorno, &DsCx, "DBCheckBox2", "cxusaofx", "Usa OFX", 300, 74);

    kv::RotuloEm(this, "Conta Contabil", 8, 346);
    DBEdit9 = kv::EditDoCampo(this, &DsCx, "DBEdit9", "cx_conta_contabil", 8, 364, 250);
    kv::RotuloEm(this, "Cód.Histórico Contábil", 300, 346);
    DBEdit11 = kv::EditDoCampo(this, &DsCx, "DBEdit11", "cxcodhistcont", 300, 364, 150);

    // Digits only: the bank data, the short code and the cheque number.
    for (TDBEdit *e : {DBEdit3, DBEdit8, DBEdit4, DBEdit7, DBEdit5, DBEditCheque})
        (new TCompCtrl(e))->AceitarDigitos();
    resize(650, 430);

    QueryCx.OnNewRecord = [this](TDataSet *ds) { QueryCxNewRecord(ds); };
    QueryCx.BeforePost = [this](TDataSet *ds) { QueryCxBeforePost(ds); };
    QueryCx.AfterScroll = [this](TDataSet *ds) { QueryCxAfterScroll(ds); };
    // The code is saved before the delete because afterwards the row is no longer current and its
    // fields can't be read.
    QueryCx.BeforeDelete = [this](TDataSet *ds) { m_excluido = ds->FieldByName(QStringLiteral("cxcod"))->AsInteger(); };
    // If kv::ExcluiCaixa fails, the cached updates are cancelled and the error is rethrown, so the
    // caller's handler still sees it.
    QueryCx.AfterDelete = [this](TDataSet *) {
        try {
            kv::ExcluiCaixa(QueryCx, m_excluido, CodigoEmpresa, this);
        } catch (...) {
            // The register stays as it was, for the user to see why.
            QueryCx.CancelUpdates();
            throw;
        }
    };
    // Besides the toolbar, the bank search button is usable only while a row is being inserted or
    // edited.
    DsCx.OnStateChange = [this](TDataSource *s) {
        HabilitaBotoes(s, this, PodeIncluir, PodeExcluir, PodeAlterar);
        bbBan->SetEnabled(QueryCx.State() == dsInsert || QueryCx.State() == dsEdit);
    };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &QueryCx);
        TFormBase::FormClose(s, a);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsCx, k, nullptr, this); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormCx::~TFormCx()
{
    if (FormCx == this)
        FormCx = nullptr;
}

// The three privilege flags are filled here once, and every later HabilitaBotoes call reads them.
void TFormCx::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFormCx::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCx);
    HabilitaBotoes(&DsCx, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // The dataset starts outside insert or edit, so the bank search starts disabled; the state
    // change handler turns it on later.
    bbBan->SetEnabled(false);
}

// cxcod is 0 only until BeforePost draws the real code from the sequence. Every new register
// starts active ("A") and belongs to the current company.
void TFormCx::QueryCxNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("cxdes")));
    DataSet->FieldByName(QStringLiteral("cxcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("cxempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("cxsta"))->SetAsString(QStringLiteral("A"));
}

void TFormCx::QueryCxBeforePost(TDataSet *DataSet)
{
    // Every check before the key, so that a refused save draws no number.
    VerificarCamposObrigatorios(&DsCx);
    // Only the text mapped to tcBanco triggers the bank data check; CAIXA and TRANSITORIO
    // registers skip it.
    if (TipoCaixaDeTexto(DataSet->FieldByName(QStringLiteral("cxtipo"))->AsString()) == TTipoCaixa::tcBanco)
        kv::ConfereDadosBancarios(DataSet, true);
    kv::ConfereChequeCaixa(DataSet);
    // The code is drawn only on insert, so saving an edit keeps the register's existing code.
    if (DataSet->State() == dsInsert)
        kv::ChaveDaSequencia(DataSet, QStringLiteral("cxcod"), QStringLiteral("select nextval ('seq_cx')"));
}

// For code 42 the panel reads " Código => 00042"; a null code, as on an empty dataset, leaves only
// the label.
void TFormCx::QueryCxAfterScroll(TDataSet *DataSet)
{
    const TField *codigo = DataSet->FieldByName(QStringLiteral("cxcod"));
    PanelCodigo->SetCaption(QStringLiteral(" Código => ")
                            + (codigo->IsNull() ? QString() : kv::Decimal(codigo->AsInteger()).format(u"00000")));
    // The bank name is read from the stored row of cx joined to ban, not from the field being
    // edited, so an unsaved bank change does not show here.
    EditBanDes->SetText(RetornaValor(QStringLiteral("select bandes from cx join ban on bancod = cxbancod where "
                                                    "cxcod=:0 and cxempparcod=:1"),
                                     QVariantList{codigo->Value(),
                                                  DataSet->FieldByName(QStringLiteral("cxempparcod"))->Value()})
                            .toString());
}

// Opens the query first when it is closed, so Novo works before any search has been made.
void TFormCx::tbNovoClick(TObject *)
{
    if (!QueryCx.Active())
        QueryCx.Open();
    QueryCx.Insert();
}

void TFormCx::tbAlterarClick(TObject *)
{
    QueryCx.Edit();
}

// The panel and bank name are refreshed only when kv::ComAviso reports success, so a new
// register's drawn code appears right after the save.
void TFormCx::tbGravarClick(TObject *)
{
    if (kv::ComAviso([this] { kv::GravaCaixa(QueryCx, this); }))
        QueryCxAfterScroll(&QueryCx);
}

// An empty dataset has nothing to delete. Otherwise kv::ExcluiSeLivre gets a query for any
// movement in cxmv of this register and company, plus the message to show when one is found; limit
// 1 is enough to know whether one exists.
void TFormCx::tbExcluirClick(TObject *)
{
    if (QueryCx.IsEmpty())
        return;
    kv::ComAviso([this] {
        kv::ExcluiSeLivre(&DsCx,
                          QStringLiteral("select cxmvcod from cxmv where cxmvcxcod =:0 and cxmvempparcod =:1 limit 1"),
                          QVariantList{QueryCx.FieldByName(QStringLiteral("cxcod"))->Value(), CodigoEmpresa},
                          QStringLiteral("Esse caixa não pode ser excluído pois possui movimentos."),
                          QueryCx.FieldByName(QStringLiteral("cxdes"))->AsString(), QStringLiteral("o Caixa"));
    });
}

// Searches cx by description with like and loads the chosen row into DsCx.
void TFormCx::tbBuscarClick(TObject *)
{
    // Inactive registers in red.
    PesquisaFiltro(QStringLiteral("select cxcod,cxempparcod,cxdes,cxsta from cx where cxdes like :0 order by cxdes"),
                   &DsCx, QStringLiteral("cxsta"), {QStringLiteral("I")}, {clRed}, DBEdit1, true, false);
}

void TFormCx::tbListagemClick(TObject *)
{
    // Lists every register's code and description, ordered by description.
    Listagem(&DsCx, QStringLiteral("Caixas"), QStringLiteral("select cxcod,cxdes from cx order by cxdes"));
}
