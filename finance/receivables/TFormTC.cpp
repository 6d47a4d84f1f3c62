/*
 * Maintains payment types in table tc one row at a time through a cached-update query. The
 * constructor defines the fields, bound edits, lookups, a two-column grid of flag check boxes and
 * two radio groups, then wires the dataset and toolbar events. New rows start with 'N' flags and
 * code 0, and the real code is drawn from seq_tc only when the row posts. The bank slip setting is
 * kept apart from the tc row: after each scroll it is read for the type and company into
 * EditBolCod and EditBolDes, and on save it goes with the query to kv::GravaTipoCobranca. Button
 * states follow DsTC through habilitaBotoes.
 */
#include "finance/receivables/TFormTC.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/RegrasCobranca.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

TFormTC *FormTC = nullptr;

namespace {

// The flags a new type starts with 'N'.
const char *const kFlagsNovos[] = {"tcbaidoc",     "tcstaac",  "tclancx",        "tcdispcompra", "tccom",
                                   "tctransf",     "tc_per_alt_fat", "tcdisppdv", "tccancdoc"};

// Creates a data-aware radio group on fonte that writes into campo the entry of valores at the
// same index as the chosen item of itens, so both lists must match in length and order. colunas
// spreads the items over that many columns inside area.
TDBRadioGroup *grupoTipo(QWidget *pai, TDataSource *fonte, const char *nome, const QString &titulo,
                     const QStringList &itens, const QStringList &valores, const char *campo, int colunas,
                     const QRect &area)
{
    auto *g = new TDBRadioGroup(pai, titulo);
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetColumns(colunas);
    g->setGeometry(area);
    g->SetDataSource(fonte);
    g->SetDataField(QString::fromLatin1(campo));
    return g;
}

} // namespace

TFormTC::TFormTC(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormTC"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Cobrança"));
    // Esc must reach the form while an edit has the focus.
    SetKeyPreview(true);

    // Selects one code at a time. Parameter 0 starts at 0, the same code a new row holds until it
    // posts.
    QueryTC.SetName(QStringLiteral("QueryTC"));
    QueryTC.SetDatabase(vuzov);
    QueryTC.SQL.SetText(QStringLiteral("select * from tc where tccod = :0"));
    QueryTC.Params[0].SetAsInteger(0);
    // With cached updates, row changes stay in the dataset until they are applied, and USTC
    // supplies the statements that apply them.
    QueryTC.SetCachedUpdates(true);
    QueryTC.SetUpdateObject(&USTC);
    // The save builds the insert and update statements from the changed
    // columns; the deletion finds the type by its key.
    USTC.DeleteSQL.SetText(QStringLiteral("delete from tc where tccod = :OLD_tccod"));
    DsTC.SetDataSet(&QueryTC);
    // With AutoEdit off, typing into a bound edit does not start editing. The row changes only
    // after tbNovo or tbAlterar puts the dataset into insert or edit state.
    DsTC.AutoEdit = false;
    // Every field here except tccod gets true as its last argument. The code is shown with four
    // digits, so 7 appears as 0007.
    kv::CampoCadastro(QueryTC, QStringLiteral("tccod"), ftInteger, 0, QStringLiteral("Código"), false)
        ->SetDisplayFormat(QStringLiteral("0000"));
    kv::CampoCadastro(QueryTC, QStringLiteral("tcdes"), ftString, 40, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryTC, QStringLiteral("tctdoc"), ftString, 4, QStringLiteral("Sigla"), true);
    // Each flag column holds one character; new rows receive 'N' in QueryTCNewRecord.
    kv::CampoCadastro(QueryTC, QStringLiteral("tcbaidoc"), ftFixedChar, 1, QStringLiteral("Baixa Documento"), true);
    kv::CampoCadastro(QueryTC, QStringLiteral("tclancx"), ftFixedChar, 1, QStringLiteral("Lança no Caixa"), true);
    kv::CampoCadastro(QueryTC, QStringLiteral("tccancdoc"), ftFixedChar, 1, QStringLiteral("Canc.Doc"), true);
    kv::CampoCadastro(QueryTC, QStringLiteral("tccom"), ftFixedChar, 1, QStringLiteral("Comercializa"), true);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               53, 36);
    auto *titulo = new TPanel(this, QStringLiteral("TIPO DE COBRANÇA [v25.08.11.01]"));
    titulo->SetName(QStringLiteral("PanelTitulo"));
    titulo->SetBounds(240, 44, 420, 22);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 44, 220, 22);

    kv::RotuloEm(this, "Descrição", 8, 74);
    DBEditDes = kv::EditDoCampo(this, &DsTC, "DBEditDes", "tcdes", 8, 92, 360);
    kv::RotuloEm(this, "Sigla", 390, 74);
    DBEditSigla = kv::EditDoCampo(this, &DsTC, "DBEditSigla", "tctdoc", 390, 92, 80);
    // Matches the four characters declared for tctdoc above.
    DBEditSigla->SetMaxLength(4);

    kv::RotuloEm(this, "Banco", 8, 124);
    DBEditBanco = kv::EditDoCampo(this, &DsTC, "DBEditBanco", "tcban", 8, 142, 80);
    kv::RotuloEm(this, "% Fin. Cartão", 110, 124);
    DBEditTaxaCartao = kv::EditDoCampo(this, &DsTC, "DBEditTaxaCartao", "tctaxacartao", 110, 142, 110);
    kv::RotuloEm(this, "Configuração de Boleto", 240, 124);
    // Left unbound because the slip configuration is not a tc column: QueryTCAfterScroll fills
    // this box and its description, and tbGravarClick reads the code.
    EditBolCod = new TEdit(this);
    EditBolCod->SetName(QStringLiteral("EditBolCod"));
    EditBolCod->setGeometry(240, 142, 70, 22);
    bbBol = kv::BotaoBusca(this, "bbBol", 314, 142);
    EditBolDes = kv::CaixaDescricao(this, "EditBolDes", 344, 142, 320);
    new TCriadorLookup(EditBolCod, {EditBolDes}, bbBol,
                       ProvedorSQL(QStringLiteral("select boldes from boleto where bolcod =:0 "),
                                   QStringLiteral("select bolcod,boldes as Descrição from boleto where boldes like :0 "
                                                  "order by boldes")));

    kv::RotuloEm(this, "Parceiro", 8, 176);
    DBEditParceiro = kv::EditDoCampo(this, &DsTC, "DBEditParceiro", "tcparcod", 8, 194, 80);
    bbParceiro = kv::BotaoBusca(this, "bbParceiro", 92, 194);
    EditParceiroDes = kv::CaixaDescricao(this, "EditParceiroDes", 122, 194, 250);
    new TCriadorLookup(DBEditParceiro, {EditParceiroDes}, bbParceiro,
                       ProvedorSQL(QStringLiteral("select pardes from par where parcod =:0 "),
                                   QStringLiteral("select parcod,pardes as Descrição from par where pardes like :0 "
                                                  "order by pardes")));
    kv::RotuloEm(this, "Caixa", 390, 176);
    DBEditCaixa = kv::EditDoCampo(this, &DsTC, "DBEditCaixa", "tccxcod", 390, 194, 70);
    bbCaixa = kv::BotaoBusca(this, "bbCaixa", 464, 194);
    EditCaixaDes = kv::CaixaDescricao(this, "EditCaixaDes", 494, 194, 170);
    // The search offers active registers only; a code typed directly may
    // name any register.
    new TCriadorLookup(DBEditCaixa, {EditCaixaDes}, bbCaixa,
                       ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod =:0 "),
                                   QStringLiteral("select cxcod,cxdes as Descrição from cx where cxdes like :0 and "
                                                  "cxsta='A' order by cxdes")));

    // Each entry pairs the member to set with the widget name, the tc column and the caption. The
    // loop below places them in this order.
    const struct {
        TDBCheckBox **marca;
        const char *nome, *coluna, *titulo;
    } marcas[] = {
        {&DBCheckBaixaDoc, "DBCheckBaixaDoc", "tcbaidoc", "Baixa Documento"},
        {&DBCheckLancaCaixa, "DBCheckLancaCaixa", "tclancx", "Lança no Caixa"},
        {&DBCheckComercializa, "DBCheckComercializa", "tccom", "Comercializa"},
        {&DBCheckAguardaComp, "DBCheckAguardaComp", "tcstaac", "Aguarda Compensação"},
        {&DBCheckTransfere, "DBCheckTransfere", "tctransf", "Transfere Caixa"},
        {&DBCheckCompra, "DBCheckCompra", "tcdispcompra", "Disponível Pedido de Compra"},
        {&DBCheckAlteraFat, "DBCheckAlteraFat", "tc_per_alt_fat", "Permite alterar no Faturamento"},
        {&DBCheckPDV, "DBCheckPDV", "tcdisppdv", "Disponível para PDV"},
        {&DBCheckPublica, "DBCheckPublica", "tcpublica", "Pública"},
        {&DBCheckValorLiquido, "DBCheckValorLiquido", "tclancvlliquido", "Lança valor liquido no caixa (Cartão)"},
        {&DBCheckCodOperacao, "DBCheckCodOperacao", "tc_usa_cod_operacao", "Usa Cód de operação ao faturar"},
        {&DBCheckTaxaParcela, "DBCheckTaxaParcela", "tc_usa_tctaxacartao_doc", "Usa taxa de cartão na parcela"},
    };
    // Even entries go in the left column at x 8 and odd ones at x 340, and each pair shares a row
    // 26 pixels below the one before. Entry 4, Transfere Caixa, lands at x 8, y 230 + 26 × 2 =
    // 282, and the twelfth at x 340, y 360, above rgTipo at 392.
    int linha = 0;
    for (const auto &m : marcas) {
        *m.marca = kv::MarcaDoCampo(this, &DsTC, m.nome, m.coluna, m.titulo, linha % 2 ? 340 : 8, 230 + 26 * (linha / 2));
        ++linha;
    }

    // Fourteen labels pair with fourteen stored values, so choosing Cartão de Crédito writes
    // CARTAO_CREDITO into tctipo. Three columns give five rows.
    rgTipo = grupoTipo(this, &DsTC, "rgTipo", QStringLiteral("Tipo"),
                   {QStringLiteral("Dinheiro"), QStringLiteral("PIX"), QStringLiteral("Boleto"),
                    QStringLiteral("Bonificação"), QStringLiteral("Cartão de Crédito"),
                    QStringLiteral("Cartão de Débito"), QStringLiteral("Cheque"), QStringLiteral("Depósito em conta"),
                    QStringLiteral("Devolução de cliente"), QStringLiteral("Ticket"), QStringLiteral("Troca"),
                    QStringLiteral("Vale"), QStringLiteral("Factory"), QStringLiteral("Outro")},
                   {QStringLiteral("DINHEIRO"), QStringLiteral("PIX"), QStringLiteral("BOLETO"),
                    QStringLiteral("BONIFICACAO"), QStringLiteral("CARTAO_CREDITO"), QStringLiteral("CARTAO_DEBITO"),
                    QStringLiteral("CHEQUE"), QStringLiteral("DEPOSITO_EM_CONTA"), QStringLiteral("DEVOLUCAO_CLIENTE"),
                    QStringLiteral("TICKET"), QStringLiteral("TROCA"), QStringLiteral("VALE"),
                    QStringLiteral("FACTORY"), QStringLiteral("OUTRO")},
                   "tctipo", 3, QRect(8, 392, 656, 150));
    rgAntecipavel = grupoTipo(this, &DsTC, "rgAntecipavel", QStringLiteral("Cobrança Antecipável"),
                          {QStringLiteral("Sim"), QStringLiteral("Não")}, {QStringLiteral("S"), QStringLiteral("N")},
                          "tcantecipavel", 2, QRect(8, 550, 260, 48));

    // Digits only: the codes and the bank; the fee with one decimal comma.
    for (TDBEdit *e : {DBEditBanco, DBEditParceiro, DBEditCaixa})
        (new TCompCtrl(e))->AceitarDigitos();
    (new TCompCtrl(DBEditTaxaCartao))->AceitarNumeros();
    resize(680, 610);

    // Wired only after every control exists, since habilitaBotoes and QueryTCAfterScroll use the
    // lookup buttons and slip boxes.
    QueryTC.OnNewRecord = [this](TDataSet *ds) { QueryTCNewRecord(ds); };
    QueryTC.BeforePost = [this](TDataSet *ds) { QueryTCBeforePost(ds); };
    QueryTC.AfterScroll = [this](TDataSet *ds) { QueryTCAfterScroll(ds); };
    // GravaExclusao runs with the data source after the row is gone. The buttons are refreshed on
    // both paths, and its exception still reaches the caller.
    QueryTC.AfterDelete = [this](TDataSet *) {
        try {
            GravaExclusao(&DsTC);
        } catch (...) {
            habilitaBotoes();
            throw;
        }
        habilitaBotoes();
    };
    QueryTC.AfterCancel = [this](TDataSet *) { habilitaBotoes(); };
    // Any state change of DsTC, such as entering insert or returning to browse, refreshes the
    // buttons.
    DsTC.OnStateChange = [this](TDataSource *) { habilitaBotoes(); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &QueryTC);
        TFormBase::FormClose(s, a);
    };
    // Through the key preview set above, every key reaches TeclaForm with DsTC before the focused
    // control gets it.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsTC, k, nullptr, this); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormTC::~TFormTC()
{
    if (FormTC == this)
        FormTC = nullptr;
}

// The toolbar follows DsTC and the three privilege members. The slip, partner and register search
// buttons are enabled only in edit or insert state, while the row can change.
void TFormTC::habilitaBotoes()
{
    HabilitaBotoes(&DsTC, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = QueryTC.State() == dsEdit || QueryTC.State() == dsInsert;
    for (TBitBtn *b : {bbBol, bbParceiro, bbCaixa})
        b->SetEnabled(editando);
}

// Base creation runs first, and the privilege members are handled here, before FormShow first
// passes them to habilitaBotoes.
void TFormTC::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

// Buttons are refreshed after IniciaForm, so they reflect the dataset state it leaves.
void TFormTC::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsTC);
    habilitaBotoes();
}

void TFormTC::QueryTCNewRecord(TDataSet *DataSet)
{
    // The nine flags in kFlagsNovos become 'N'. That list includes tccancdoc, which has no check
    // box here, and leaves out tcpublica, tclancvlliquido, tc_usa_cod_operacao and
    // tc_usa_tctaxacartao_doc.
    for (const char *c : kFlagsNovos)
        DataSet->FieldByName(QString::fromLatin1(c))->SetAsString(QStringLiteral("N"));
    // A new row starts with no slip tied to it.
    DataSet->FieldByName(QStringLiteral("tc_boleto_id"))->Clear();
    // 0 holds the key's place until QueryTCBeforePost takes a number from seq_tc.
    DataSet->FieldByName(QStringLiteral("tccod"))->SetAsInteger(0);
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("tcdes")));
}

void TFormTC::QueryTCBeforePost(TDataSet *DataSet)
{
    // Validation and statement building come first, ahead of the fee check and the key.
    ValidaEGeraSQL(&DsTC, QStringLiteral("tc"), QStringLiteral("tccod"));
    // Before the key, so that a refused save draws no number.
    kv::ConfereTaxaCartao(DataSet);
    kv::ChaveDaSequencia(DataSet, QStringLiteral("tccod"), QStringLiteral("select nextval ('seq_tc')"));
}

// Runs on every scroll, and again after a successful save.
void TFormTC::QueryTCAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    // The slip setting is looked up by type code and company. A code of 0 or less leaves the code
    // box empty; for example, a returned code 0 empties it while the description box still takes
    // the returned text.
    const kv::BoletoDoTipo boleto =
        kv::BoletoTipoCobranca(DataSet->FieldByName(QStringLiteral("tccod"))->AsInteger(), CodigoEmpresa);
    EditBolCod->SetText(boleto.codigo > 0 ? QString::number(boleto.codigo) : QString());
    EditBolDes->SetText(boleto.descricao);
}

void TFormTC::tbNovoClick(TObject *)
{
    // Insert needs an open dataset, so the query is opened here if nothing has opened it yet.
    if (!QueryTC.Active())
        QueryTC.Open();
    QueryTC.Insert();
}

void TFormTC::tbAlterarClick(TObject *)
{
    QueryTC.Edit();
}

// The save runs under kv::ComAviso. Only when that returns true is the after-scroll step rerun, so
// the code panel and slip boxes show the saved row.
void TFormTC::tbGravarClick(TObject *)
{
    // A code that is no whole number is refused, never stored as none.
    if (kv::ComAviso([this] {
            kv::GravaTipoCobranca(QueryTC, TextoParaInteiro(EditBolCod->Text()), CodigoEmpresa, this);
        }))
        QueryTCAfterScroll(&QueryTC);
}

void TFormTC::tbExcluirClick(TObject *)
{
    // An empty dataset has no row to delete, so nothing happens.
    if (QueryTC.IsEmpty())
        return;
    kv::ComAviso([this] {
        // kv::ExcluiSeLivre receives the usage checks from kv::UsosTipoCobranca, the type's key
        // and description, and the phrase naming the type. ComAviso wraps it as it wraps the save.
        kv::ExcluiSeLivre(&DsTC, kv::UsosTipoCobranca(), QueryTC.FieldByName(QStringLiteral("tccod"))->Value(),
                          QueryTC.FieldByName(QStringLiteral("tcdes"))->AsString(),
                          QStringLiteral("o Tipo de Cobrança"));
    });
}

void TFormTC::tbBuscarClick(TObject *)
{
    // Lists types whose description matches the pattern bound to :0, ordered by description, with
    // code, description, abbreviation and five flags. DsTC and DBEditDes are handed to Pesquisa.
    Pesquisa(QStringLiteral("select tccod, tcdes, tctdoc,tcbaidoc,tclancx,tccancdoc,tcstaac,tccom from tc where "
                            "tcdes like :0 order by tcdes"),
             &DsTC, DBEditDes, true);
}
