/*
 * Edits one hand-posted cash movement at a time through a cached-update query keyed by movement
 * code and company. The constructor builds the fields, toolbar and lookup editors, then routes
 * dataset and toolbar events to the methods below. tbNovoClick inserts a row that
 * QueryCxMvNewRecord fills, while tbAlterarClick asks kv::RecusaAlteracao before allowing Edit.
 * tbGravarClick posts the row (QueryCxMvBeforePost validates it, derives cxmvtipo and draws a key)
 * and passes the pending update to kv::GravaLancamentoManual, and tbExcluirClick runs the deletion
 * dialog and reloads. QueryCxMvAfterScroll is called by hand after each of these steps to refresh
 * the descriptions, the remark, the code panel and the direction filter that the account lookup
 * reads.
 */
#include "finance/cash/TFormLancCXMV.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/ValidarCampo.h"
#include "finance/cash/DinheiroDocumento.h"
#include "finance/cash/LancamentoManual.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AjustesSessao.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QDateTime>

// The destructor clears this pointer only while it still points to the form being destroyed.
TFormLancCXMV *FormLancCXMV = nullptr;

namespace {

// The account's description followed by the name of its purpose.
const char *const kDescricaoConta =
    "conta_descricao||'   '||case conta_tipo when 'R' then '(Receita - Credito)' when 'D' then '(Despesa - Debito)' "
    "when 'C' then '(Custo - Debito)' when 'I' then '(Investimento - Debito)' "
    "when 'E' then '(Movimentação de Crédito - Credito)' when 'S' then '(Movimentação de Débito - Debito)' "
    "else '' end";

// Shared from/where tail of both partner lookup statements: a partner qualifies only when parsit
// is 'A' and it appears in at least one of cli, forn, rca, fun or prom. The text ends in a space
// because each statement appends its own "and" condition.
const char *const kParceiroAtivo =
    " from par left join cli on cliparcod=parcod left join forn on forparcod=parcod left join rca on "
    "rcaparcod=parcod left join fun on funparcod=parcod left join prom on promparcod=parcod where (rcaparcod >0 or "
    "cliparcod >0 or forparcod > 0 or funparcod > 0 or promparcod >0) and parsit='A' ";

// Text of the maximum cost-centre level, pasted into the centre lookup SQL rather than bound as a
// parameter.
QString nivelCentroCusto()
{
    return QString::number(NivelMaximoCentroCusto);
}

} // namespace

TFormLancCXMV::TFormLancCXMV(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormLancCXMV"));
    SetCaption(QStringLiteral("Manutenção de Lançamentos no Caixa"));
    SetKeyPreview(true);

    QueryCxMv.SetName(QStringLiteral("QueryCxMv"));
    QueryCxMv.SetDatabase(vuzov);
    // Both parameters start at 0, the pair that AbreMovimento treats as no movement.
    QueryCxMv.SQL.SetText(QStringLiteral("select cxmv.*,tcxmvsigla from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod "
                                         "where cxmvcod=:0 and cxmvempparcod=:1"));
    QueryCxMv.Params[0].SetAsInteger(0);
    QueryCxMv.Params[1].SetAsInteger(0);
    // With cached updates, Post keeps the change in the query until it is applied through UsCxMv,
    // which is why tbGravarClick checks UpdatesPending before handing the row on.
    QueryCxMv.SetCachedUpdates(true);
    QueryCxMv.SetUpdateObject(&UsCxMv);
    // The remark is written by a statement of its own, once the row exists.
    kv::DefineAtualizacao(
        UsCxMv, QStringLiteral("cxmv"),
        {QStringLiteral("cxmvempparcod"), QStringLiteral("cxmvcod"), QStringLiteral("cxmvtcxmvcod"),
         QStringLiteral("cxmvnumdoc"), QStringLiteral("cxmvsta"), QStringLiteral("cxmvtipo"), QStringLiteral("cxmvcxcod"),
         QStringLiteral("cxmvdlanc"), QStringLiteral("cxmvv"), QStringLiteral("cxmvfunparcod"),
         QStringLiteral("cxmvdsis"), QStringLiteral("cxmv_conta_id"), QStringLiteral("cxmv_cc_id"),
         QStringLiteral("cxmv_d_conc"), QStringLiteral("cxmvparcod")},
        {QStringLiteral("cxmvempparcod"), QStringLiteral("cxmvcod")});
    DsCxMv.SetDataSet(&QueryCxMv);
    // Typing in a bound edit does not start editing; only tbNovoClick (Insert) and tbAlterarClick
    // (Edit, once kv::RecusaAlteracao returns no refusal) change the row.
    DsCxMv.AutoEdit = false;
    // The display formats zero-pad codes, so code 42 shows as 00042 and movement type 3 shows as
    // 03.
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvcod"), ftInteger, 0, QStringLiteral("Código"), false)
        ->SetDisplayFormat(QStringLiteral("00000"));
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvtcxmvcod"), ftInteger, 0,
                      QStringLiteral("Tipo de Movimentação do Caixa"), true)
        ->SetDisplayFormat(QStringLiteral("00"));
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvcxcod"), ftInteger, 0, QStringLiteral("Caixa"), true)
        ->SetDisplayFormat(QStringLiteral("00000"));
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvv"), ftCurrency, 0, QStringLiteral("Valor"), true)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvdlanc"), ftDateTime, 0, QStringLiteral("Lançamento"), true);
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvnumdoc"), ftString, 18, QStringLiteral("Doc."), false);
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmv_conta_id"), ftInteger, 0, QStringLiteral("Conta"), true);
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmv_cc_id"), ftInteger, 0, QStringLiteral("Centro de Custo"), true);
    kv::CampoCadastro(QueryCxMv, QStringLiteral("cxmvparcod"), ftInteger, 0, QStringLiteral("Parceiro"), false);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               60, 36);
    // The fourth button reverses a movement through TFormExc instead of deleting it, so it is
    // relabelled.
    tbExcluir->SetCaption(QStringLiteral("&Estornar"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 44, 220, 22);

    // Lays out one lookup row: the bound code edit at (x, y), its search button 72 px right and 16
    // px down, and the description box 100 px right. For the type row at (8, 72) this puts the
    // button at (80, 88) and the box at (108, 88), 330 wide.
    auto codigo = [this](TDBEdit **edit, TEdit **descricao, TBitBtn **botao, const char *nomeEdit, const char *campo,
                         const char *nomeDescricao, const char *nomeBotao, const QString &rotulo, int x, int y,
                         int larguraDescricao) {
        *edit = kv::EditComRotulo(this, &DsCxMv, nomeEdit, campo, rotulo, x, y, 70);
        *botao = kv::BotaoBusca(this, nomeBotao, x + 72, y + 16);
        *descricao = kv::CaixaDescricao(this, nomeDescricao, x + 100, y + 16, larguraDescricao);
    };
    codigo(&DBEditTCxMvCod, &EditTCxMvDes, &bbTCxMv, "DBEditTCxMvCod", "cxmvtcxmvcod", "EditTCxMvDes", "bbTCxMv",
           QStringLiteral("Tipo de Movimentação do Caixa"), 8, 72, 330);
    codigo(&DBEditCxCod, &EditCxDes, &bbCx, "DBEditCxCod", "cxmvcxcod", "EditCxDes", "bbCx", QStringLiteral("Caixa"), 8,
           114, 330);
    DBEditValor = kv::EditComRotulo(this, &DsCxMv, "DBEditValor", "cxmvv", QStringLiteral("Valor"), 8, 156, 120);
    DBEditDtLanc =
        kv::EditComRotulo(this, &DsCxMv, "DBEditDtLanc", "cxmvdlanc", QStringLiteral("Lançamento"), 140, 156, 150);
    // The posting time is stamped by QueryCxMvNewRecord from the server clock and is never typed.
    DBEditDtLanc->SetReadOnly(true);
    DBEditNumDoc =
        kv::EditComRotulo(this, &DsCxMv, "DBEditNumDoc", "cxmvnumdoc", QStringLiteral("Documento"), 302, 156, 136);
    // The limit of 18 matches the size of the cxmvnumdoc string field declared above.
    DBEditNumDoc->SetMaxLength(18);
    auto *rotuloConc = new TLabel(this, QStringLiteral("Data de Conciliação"));
    rotuloConc->SetBounds(450, 156, 130, 16);
    // The picker is not bound to the dataset. tbGravarClick copies its date into cxmv_d_conc just
    // before Post, and QueryCxMvAfterScroll and tbNovoClick copy the field back into it.
    Dtconc = kv::DataEm(this, "Dtconc", 450, 172);
    codigo(&DBEditContaCod, &EditContaDes, &bbConta, "DBEditContaCod", "cxmv_conta_id", "EditContaDes", "bbConta",
           QStringLiteral("Conta"), 8, 198, 470);
    codigo(&DBEditCCCod, &EditCCDes, &bbCC, "DBEditCCCod", "cxmv_cc_id", "EditCCDes", "bbCC",
           QStringLiteral("Centro de Custo"), 8, 240, 470);
    codigo(&DBEditParCod, &EditParDes, &bbPar, "DBEditParCod", "cxmvparcod", "EditParDes", "bbPar",
           QStringLiteral("Parceiro"), 8, 282, 470);
    GroupBoxObs = new TGroupBox(this, QStringLiteral("Observação"));
    GroupBoxObs->SetName(QStringLiteral("GroupBoxObs"));
    GroupBoxObs->setGeometry(8, 326, 570, 96);
    // The remark memo is unbound as well, because UsCxMv does not write cxmvobs. Its text is
    // compared with m_observacao when saving.
    Mcxmvobs = new TMemo(GroupBoxObs);
    Mcxmvobs->SetName(QStringLiteral("Mcxmvobs"));
    Mcxmvobs->SetBounds(8, 20, 554, 68);
    (new TCompCtrl(DBEditValor))->AceitarNumeros();
    resize(600, 470);

    // Each provider holds two statements: the description for one code, and the search by
    // description pattern.
    const TProvedorSQL tipo = ProvedorSQL(
        QStringLiteral("select tcxmvdes from tcxmv where tcxmvcod = :0"),
        QStringLiteral("select tcxmvcod,tcxmvdes from tcxmv where tcxmvdes like :0 order by tcxmvdes"));
    const TProvedorSQL caixa =
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod = :0"),
                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes"));
    // The direction condition is read at each lookup: it follows the
    // movement shown.
    const TProvedorSQL conta = [this](QObject *, quint8 tipoSql, QString &sql) {
        // Only accounts flagged for this screen and not marked 'I' are offered. FiltroDirecao is
        // appended to this. It is empty for a new movement, and for a stored movement whose
        // account yields 'C' it narrows the choice to types R and E.
        const QString filtro = QStringLiteral(" and conta_showtela_cxmv = 'S' and conta_status <> 'I'") + FiltroDirecao;
        // Any other statement kind leaves sql unchanged.
        if (tipoSql == 1)
            sql = QStringLiteral("select ") + QLatin1String(kDescricaoConta)
                  + QStringLiteral(" as Descricao from conta where conta_id = :0") + filtro;
        else if (tipoSql == 2)
            sql = QStringLiteral("select conta_id,") + QLatin1String(kDescricaoConta)
                  + QStringLiteral(" as Descricao,conta_codigo,gc_descricao,gc_codigo from conta left join grupo_conta "
                                   "on gc_id = conta_gc_id where conta_descricao like :0")
                  + filtro + QStringLiteral(" order by conta_descricao");
    };
    // Only the last level's centres take postings.
    const TProvedorSQL centro = [](QObject *, quint8 tipoSql, QString &sql) {
        // If NivelMaximoCentroCusto is 3, both statements end in "cc_nivel = 3", so centres of
        // higher levels neither resolve by code nor appear in a search.
        if (tipoSql == 1)
            sql = QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 and cc_nivel = ")
                  + nivelCentroCusto();
        else if (tipoSql == 2)
            sql = QStringLiteral("select cc_id,cc_descricao,cc_codigo from centro_custo where cc_descricao like :0 and "
                                 "cc_nivel = ")
                  + nivelCentroCusto() + QStringLiteral(" order by cc_descricao");
    };
    // Both statements go through kParceiroAtivo, so an inactive or unclassified partner can be
    // neither typed in nor found.
    const TProvedorSQL parceiro = ProvedorSQL(
        QStringLiteral("select pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF,parsit")
            + QLatin1String(kParceiroAtivo) + QStringLiteral("and parcod=:0 "),
        QStringLiteral("select parcod as Codigo,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF,parsit")
            + QLatin1String(kParceiroAtivo) + QStringLiteral("and pardes like :0 order by pardes"));
    // Each code edit is tied to its description box and search button.
    new TCriadorLookup(DBEditTCxMvCod, {EditTCxMvDes}, bbTCxMv, tipo);
    new TCriadorLookup(DBEditCxCod, {EditCxDes}, bbCx, caixa);
    new TCriadorLookup(DBEditContaCod, {EditContaDes}, bbConta, conta);
    new TCriadorLookup(DBEditCCCod, {EditCCDes}, bbCC, centro);
    new TCriadorLookup(DBEditParCod, {EditParDes}, bbPar, parceiro);
    // The same edit and provider pairs, kept so that tbGravarClick can resolve a code still being
    // typed through kv::ConfereCodigoFocado. Add any new lookup to both lists.
    m_lookups = {{DBEditTCxMvCod, tipo},
                 {DBEditCxCod, caixa},
                 {DBEditContaCod, conta},
                 {DBEditCCCod, centro},
                 {DBEditParCod, parceiro}};

    QueryCxMv.OnNewRecord = [this](TDataSet *ds) { QueryCxMvNewRecord(ds); };
    QueryCxMv.BeforePost = [this](TDataSet *ds) { QueryCxMvBeforePost(ds); };
    QueryCxMv.AfterScroll = [this](TDataSet *ds) { QueryCxMvAfterScroll(ds); };
    DsCxMv.OnStateChange = [this](TDataSource *s) { DsCxMvStateChange(s); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // FechaForm receives the query before the base close runs.
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &QueryCxMv);
        TFormBase::FormClose(s, a);
    };
    // Keys are routed through TeclaForm with the movement's data source.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsCxMv, k, nullptr, this); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormLancCXMV::~TFormLancCXMV()
{
    if (FormLancCXMV == this)
        FormLancCXMV = nullptr;
}

void TFormLancCXMV::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // These three rights are what DsCxMvStateChange passes to HabilitaBotoes on every state
    // change.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // This right decides whether the register stays editable while an existing movement is in
    // Edit.
    PodeSelecionarCaixa = ModeloPrivAcaoUsuario::TemPrivilegio(QStringLiteral("PERMITIR_SELECIONAR_CAIXA_LANCCX"));
}

void TFormLancCXMV::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCxMv);
    // Called directly so that the controls match the dataset's state even if no state-change event
    // fires when the form is shown.
    DsCxMvStateChange(&DsCxMv);
}

bool TFormLancCXMV::movimentoGravado() const
{
    // Only a row in browse state with a positive code counts. A new row carries code 0 until
    // QueryCxMvBeforePost draws a key, so an unsaved insert never counts as stored.
    return QueryCxMv.Active() && !QueryCxMv.IsEmpty() && QueryCxMv.State() == dsBrowse
           && QueryCxMv.FieldByName(QStringLiteral("cxmvcod"))->AsInteger() > 0;
}

void TFormLancCXMV::AbreMovimento(int movimento, int empresa)
{
    // The query is closed before its parameters are set, so that Open runs with the new values.
    QueryCxMv.Close();
    QueryCxMv.Params[0].SetAsInteger(movimento);
    QueryCxMv.Params[1].SetAsInteger(empresa);
    QueryCxMv.Open();
    // Called explicitly so the descriptions, remark and direction filter follow the reloaded row.
    QueryCxMvAfterScroll(&QueryCxMv);
}

void TFormLancCXMV::QueryCxMvNewRecord(TDataSet *DataSet)
{
    // One server reading supplies the posting time, the system stamp and the reconciliation day,
    // so the three agree.
    const QDateTime agora = DataHoraServidor();
    DataSet->FieldByName(QStringLiteral("cxmvempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("cxmvfunparcod"))->SetAsInteger(CodigoUsuario);
    DataSet->FieldByName(QStringLiteral("cxmvdlanc"))->SetAsDateTime(agora);
    DataSet->FieldByName(QStringLiteral("cxmv_d_conc"))->SetAsDate(agora.date());
    DataSet->FieldByName(QStringLiteral("cxmvdsis"))->SetAsDateTime(agora);
    // Code 0 is only a placeholder; QueryCxMvBeforePost replaces it from seq_cxmv on insert.
    DataSet->FieldByName(QStringLiteral("cxmvcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("cxmvsta"))->SetAsString(QStringLiteral("B"));
}

void TFormLancCXMV::QueryCxMvBeforePost(TDataSet *DataSet)
{
    TField *conta = DataSet->FieldByName(QStringLiteral("cxmv_conta_id"));
    // A null or non-positive account aborts the post before cxmvtipo is derived from it.
    if (conta->IsNull() || conta->AsInteger() <= 0)
        throw TExcecaoDataSet(QStringLiteral("Informe a Conta."), conta, true);
    // The reconciliation check runs on the company, register and reconciliation day before
    // anything in the row is changed.
    kv::ConfereConciliacaoAberta(DataSet->FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger(),
                                 DataSet->FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger(),
                                 DataSet->FieldByName(QStringLiteral("cxmv_d_conc"))->AsDate());
    // Re-derived on every post, so changing the account also changes the stored type.
    DataSet->FieldByName(QStringLiteral("cxmvtipo"))->SetAsString(kv::TipoPelaConta(conta->AsInteger()));
    VerificarCamposObrigatorios(&DsCxMv);
    // Money is kept to the cent.
    TField *valor = DataSet->FieldByName(QStringLiteral("cxmvv"));
    // Half-even rounding: 10.005 becomes 10.00 and 10.015 becomes 10.02.
    valor->SetAsDecimal(valor->AsDecimal().round(2, kv::Rounding::HalfEven));
    // The key is drawn only on insert, after all the checks above.
    if (DataSet->State() == dsInsert)
        kv::ChaveDaSequencia(DataSet, QStringLiteral("cxmvcod"), QStringLiteral("Select nextval('seq_cxmv')"));
}

void TFormLancCXMV::QueryCxMvAfterScroll(TDataSet *DataSet)
{
    const TField *codigo = DataSet->FieldByName(QStringLiteral("cxmvcod"));
    // Code 42 shows as " Código => 00042"; a null code leaves only " Código => ".
    PanelCodigo->SetCaption(QStringLiteral(" Código => ")
                            + (codigo->IsNull() ? QString() : kv::Decimal(codigo->AsInteger()).format(u"00000")));
    const bool gravado = movimentoGravado();
    const int empresa = DataSet->FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger();
    // The remark is read from the database only for a stored movement, and kept so that
    // tbGravarClick can tell whether it changed.
    m_observacao = gravado ? RetornaValor(QStringLiteral("select cxmvobs from cxmv where cxmvempparcod = :0 and "
                                                         "cxmvcod = :1"),
                                          QVariantList{empresa, codigo->AsInteger()})
                                 .toString()
                           : QString();
    Mcxmvobs->SetText(m_observacao);
    auto valor = [DataSet](const char *campo) { return DataSet->FieldByName(QString::fromLatin1(campo))->Value(); };
    // One round trip with five scalar subqueries, whose positions 0 to 4 match the five
    // parameters. A null or unknown code gives an empty description through value().toString().
    const QVariantList descricoes =
        RetornaValor(QStringLiteral("select (select tcxmvdes from tcxmv where tcxmvcod = :0),"
                                    "(select cxdes from cx where cxcod = :1),"
                                    "(select ")
                         + QLatin1String(kDescricaoConta)
                         + QStringLiteral(" from conta where conta_id = :2),"
                                          "(select cc_descricao from centro_custo where cc_id = :3),"
                                          "(select pardes from par where parcod = :4)"),
                     QVariantList{valor("cxmvtcxmvcod"), valor("cxmvcxcod"), valor("cxmv_conta_id"),
                                  valor("cxmv_cc_id"), valor("cxmvparcod")})
            .toList();
    EditTCxMvDes->SetText(descricoes.value(0).toString());
    EditCxDes->SetText(descricoes.value(1).toString());
    EditContaDes->SetText(descricoes.value(2).toString());
    EditCCDes->SetText(descricoes.value(3).toString());
    EditParDes->SetText(descricoes.value(4).toString());
    // A correction keeps the movement's direction.
    FiltroDirecao.clear();
    // A stored movement whose account yields 'C' limits the account search to types R and E; any
    // other result excludes R and E. A new movement has no limit.
    if (gravado)
        FiltroDirecao = kv::TipoPelaConta(DataSet->FieldByName(QStringLiteral("cxmv_conta_id"))->AsInteger())
                                == QLatin1String("C")
                            ? QStringLiteral(" and conta_tipo in ('R','E')")
                            : QStringLiteral(" and not (conta_tipo in ('R','E'))");
    const TField *conciliacao = DataSet->FieldByName(QStringLiteral("cxmv_d_conc"));
    // A null date leaves the picker on its previous value.
    if (!conciliacao->IsNull())
        Dtconc->SetDate(conciliacao->AsDate());
}

void TFormLancCXMV::DsCxMvStateChange(TDataSource *Sender)
{
    HabilitaBotoes(Sender, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const TDataSetState estado = QueryCxMv.State();
    const bool editando = estado == dsInsert || estado == dsEdit;
    // The register is open on insert, and in Edit only with PodeSelecionarCaixa. For example,
    // editing without that right makes the register read-only with the info background.
    const bool caixaAberto = estado == dsInsert || (estado == dsEdit && PodeSelecionarCaixa);
    DBEditCxCod->SetReadOnly(!caixaAberto);
    DBEditCxCod->SetColor(caixaAberto ? clWhite : clInfoBk);
    bbCx->SetEnabled(caixaAberto);
    // A correction keeps the partner.
    DBEditParCod->SetReadOnly(estado != dsInsert);
    // The partner can be set only on insert.
    bbPar->SetEnabled(estado == dsInsert);
    for (TBitBtn *b : {bbTCxMv, bbConta, bbCC})
        b->SetEnabled(editando);
    Mcxmvobs->SetReadOnly(!editando);
    // The picker is enabled only while editing, because its date enters the record only in
    // tbGravarClick.
    Dtconc->SetEnabled(editando);
}

void TFormLancCXMV::tbNovoClick(TObject *)
{
    // Opening with the current parameters gives Insert an active dataset; the insert itself fires
    // QueryCxMvNewRecord.
    if (!QueryCxMv.Active())
        QueryCxMv.Open();
    QueryCxMv.Insert();
    // Run after Insert so the descriptions, remark and direction filter of any previous row are
    // cleared.
    QueryCxMvAfterScroll(&QueryCxMv);
    const QVariantList caixa =
        RetornaValor(QStringLiteral("select cxcod,cxdes from cx join fun on cxcod=funcxcod where funparcod=:0"),
                     CodigoUsuario)
            .toList();
    // A user with no linked register yields an invalid value, which reads as 0, so the register
    // field stays empty.
    if (caixa.value(0).toInt() > 0) {
        QueryCxMv.FieldByName(QStringLiteral("cxmvcxcod"))->SetAsInteger(caixa.value(0).toInt());
        EditCxDes->SetText(caixa.value(1).toString());
    }
    // The picker takes the server date written by QueryCxMvNewRecord.
    Dtconc->SetDate(QueryCxMv.FieldByName(QStringLiteral("cxmv_d_conc"))->AsDate());
    DBEditTCxMvCod->SetFocus();
}

void TFormLancCXMV::tbAlterarClick(TObject *)
{
    if (!movimentoGravado())
        return;
    kv::LancamentoManual l;
    l.empresa = QueryCxMv.FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger();
    l.caixa = QueryCxMv.FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger();
    l.sigla = QueryCxMv.FieldByName(QStringLiteral("tcxmvsigla"))->AsString();
    const kv::DonoMovimento dono =
        kv::DonoDoMovimento(l.empresa, QueryCxMv.FieldByName(QStringLiteral("cxmvcod"))->AsInteger());
    // A movement owned by documents or by reversals counts as coming from a document, and a set
    // cxmvcheckdt counts as reconciled.
    l.deDocumento = !dono.documentos.isEmpty() || !dono.estornos.empty();
    l.conciliado = !QueryCxMv.FieldByName(QStringLiteral("cxmvcheckdt"))->IsNull();
    l.conciliacao = QueryCxMv.FieldByName(QStringLiteral("cxmv_d_conc"))->AsDate();
    bool caixaTravado = false;
    // An empty string means the change is allowed.
    const QString recusa = kv::RecusaAlteracao(l, &caixaTravado);
    if (caixaTravado) {
        DBEditCxCod->SetReadOnly(true);
        DBEditCxCod->SetColor(clInfoBk);
    }
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    // Edit is reached only when kv::RecusaAlteracao has returned no refusal.
    QueryCxMv.Edit();
}

void TFormLancCXMV::tbGravarClick(TObject *)
{
    // A code still being typed in the focused lookup edit must resolve before anything is posted.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return;
    // The remark is read once and used both as the text to write and, against m_observacao, as the
    // changed flag.
    const QString observacao = Mcxmvobs->Text();
    const bool salvo = kv::ComAviso([&] {
        if (QueryCxMv.State() == dsInsert || QueryCxMv.State() == dsEdit) {
            QueryCxMv.FieldByName(QStringLiteral("cxmv_d_conc"))->SetAsDate(Dtconc->Date());
            QueryCxMv.Post();
        }
        // Nothing to apply, for example when saving in browse state without edits.
        if (!QueryCxMv.UpdatesPending())
            return;
        // The last argument is true only when the memo differs from the remark last loaded.
        kv::GravaLancamentoManual(QueryCxMv, this, observacao, observacao != m_observacao);
    });
    if (!salvo)
        return;
    // The query now names the movement saved, so that reading it again
    // (after a reversal) finds it.
    QueryCxMv.Params[0].SetAsInteger(QueryCxMv.FieldByName(QStringLiteral("cxmvcod"))->AsInteger());
    QueryCxMv.Params[1].SetAsInteger(QueryCxMv.FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger());
    // Refreshes the panel, the remark and the direction filter from the saved row.
    QueryCxMvAfterScroll(&QueryCxMv);
}

void TFormLancCXMV::tbExcluirClick(TObject *)
{
    if (!movimentoGravado())
        return;
    kv::ComAviso([this] {
        // The reversal is refused through the same reconciliation check that guards posting.
        kv::ConfereConciliacaoAberta(QueryCxMv.FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger(),
                                     QueryCxMv.FieldByName(QStringLiteral("cxmvcxcod"))->AsInteger(),
                                     QueryCxMv.FieldByName(QStringLiteral("cxmv_d_conc"))->AsDate());
        // Only a transfer whose halves name each other takes the other half
        // along.
        if (QueryCxMv.FieldByName(QStringLiteral("tcxmvsigla"))->AsString().trimmed() == QLatin1String("TR")
            && QueryCxMv.FieldByName(QStringLiteral("cxmvdoccod"))->AsInteger() > 0
            && Mensagem(QStringLiteral("Este movimento é referente a uma transferência entre caixas.\r\n"
                                       "Se estornado, o outro movimento referente a essa transferência entre caixa "
                                       "também será estornado.\r\nDeseja continuar?"),
                        16)
                   != mrYes)
            return;
        // The keys are captured before the dialog, which works on DsCxMv, so that the same
        // movement can be reopened afterwards.
        const int movimento = QueryCxMv.FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
        const int empresa = QueryCxMv.FieldByName(QStringLiteral("cxmvempparcod"))->AsInteger();
        auto exclusao = std::make_unique<TFormExc>();
        exclusao->Origem = QStringLiteral("formlanccx");
        exclusao->Fonte = &DsCxMv;
        exclusao->ShowModal();
        // The dialog is destroyed before the query is reopened on the captured keys.
        exclusao.reset();
        AbreMovimento(movimento, empresa);
    });
}

void TFormLancCXMV::tbBuscarClick(TObject *)
{
    // The search lists movements of any register whose description matches, excluding status 'X'.
    // The form is refreshed only when Pesquisa returns true.
    if (Pesquisa(QStringLiteral("select cxmvcod,cxmvempparcod,tcxmvdes as Movimentação,cxdes as Caixa,cxmvv,"
                                "cxmvparcod as Parceiro,cxmvcxcod as Caixa,cxmvnumdoc as Documento from cxmv join "
                                "tcxmv on tcxmvcod=cxmvtcxmvcod join cx on cxcod=cxmvcxcod and cxmvsta <> 'X' where "
                                "cxdes like :0 order by cxdes"),
                 &DsCxMv, nullptr, true))
        QueryCxMvAfterScroll(&QueryCxMv);
}
