/*
 * Builds the management-account maintenance screen on the plan-register base form, bound to the
 * finance data module's account data source, and adds the rules and reports specific to accounts.
 * The constructor lays out the data-bound edits, radio groups and check boxes, wires two code
 * lookups, prepares the report queries and routes the toolbar buttons to this class's handlers.
 * Alter and delete first refuse the reserved write-off reversal account and otherwise defer to the
 * base form. Search paints inactive accounts red. Listing opens the account groups and hands them,
 * with the accounts query that follows the current group, to a report.
 */
#include "finance/payables/TFormConta.h"

#include "core/CabecalhoEmpresa.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "finance/TDMFin.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

TFormConta *FormConta = nullptr;

namespace {

// Describes the account register to the base form: caption, description column, the usage checks
// run before a delete, the confirmation word and the search SQL. The search SQL appends 'Credito'
// to the description for types R and E and 'Debito' for every other type, and shows tipo_conta F
// as 'Fixas' and any other value as 'Variáveis'.
kv::MembroCadastroPlano membroConta()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Manutenção de Contas Gerênciais");
    m.campoDescricao = QStringLiteral("conta_descricao");
    // In this order: the first use found names the refusal.
    m.usos = {{QStringLiteral("select tbon_conta_id from tbon where tbon_conta_id =:0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Esta Conta está sendo utilizada em Tipos de Bônus!")},
              {QStringLiteral("select opnf_conta_id from opnf where opnf_conta_id =:0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Esta Conta está sendo utilizada em Operações da Nota Fiscal!")},
              {QStringLiteral("select cprcod from cpr where cpr_conta_id =:0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Esta Conta está sendo utilizada em Contas!")},
              {QStringLiteral("select cxmvcod from cxmv where cxmv_conta_id =:0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Esta Conta está sendo utilizada em Movimentos!")}};
    m.palavraConfirmacao = QStringLiteral("A Conta");
    m.sqlBusca = QStringLiteral(
        "select conta_id, cast(conta_descricao || ' - ' || case when conta_tipo in ('R','E') then 'Credito' else "
        "'Debito' end as varchar(254)) as conta_descricao, (cast(case when conta_tipo_conta = 'F' then 'Fixas' else "
        "'Variáveis' end as varchar(254))) as tipo, conta_status as status, conta_codigo, gc_descricao, gc_codigo "
        "from conta join grupo_conta on conta_gc_id = gc_id where conta_descricao like :0 order by conta_descricao");
    return m;
}

// Runs inside the constructor's base initializer, before any member of the form exists, so the
// presence of the finance data module is checked here rather than in the constructor body.
TDataSource *fonteConta()
{
    if (!DMFin)
        kv::RecusaRotinaIndisponivel("TDMFin");
    return &DMFin->DsConta;
}

// Items are the captions shown and values are the codes written to the field, matched by position,
// so both lists must have the same length and order. The title is read as UTF-8, while the name
// and field are read as Latin-1.
TDBRadioGroup *grupoRadio(QWidget *pai, TDataSource *fonte, const char *nome, const char *titulo,
                          const QStringList &itens, const QStringList &valores, const char *campo, int colunas,
                          const QRect &onde)
{
    auto *g = new TDBRadioGroup(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetColumns(colunas);
    g->SetValues(valores);
    g->SetDataSource(fonte);
    g->SetDataField(QString::fromLatin1(campo));
    g->setGeometry(onde);
    return g;
}

} // namespace

TFormConta::TFormConta(QWidget *parent) : kv::FormCadastroPlano(parent, fonteConta(), membroConta())
{
    SetName(QStringLiteral("FormConta"));
    resize(980, 700);
    tbImpr = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbImpr->SetName(QStringLiteral("tbImpr"));
    tbImpr->SetCaption(QStringLiteral("&Imprimir"));
    tbListagem->SetCaption(QStringLiteral("&Listar"));
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("CONTAS GERENCIAIS [v25.12.16.1]"));
    PanelTitulo->SetBounds(620, 48, 350, 22);

    // Fonte() is the source the base form received from fonteConta(), so every data-bound control
    // below edits the current row of the finance module's account dataset.
    TDataSource *f = Fonte();
    kv::RotuloEm(this, "Codigo", 320, 80);
    DBEdit3 = kv::EditDoCampo(this, f, "DBEdit3", "conta_codigo", 320, 98, 120);
    kv::RotuloEm(this, "Grupo de Contas", 8, 128);
    DBEdit2 = kv::EditDoCampo(this, f, "DBEdit2", "conta_gc_id", 8, 146, 60);
    DBEdit2->setMaxLength(4);
    bbGrupo_Conta = kv::BotaoBusca(this, "bbGrupo_Conta", 72, 146);
    bbGrupo_Conta->SetEnabled(false);
    EditGrupo_ContaDes = kv::CaixaDescricao(this, "EditGrupo_ContaDes", 102, 146, 300);
    SpeedButton3 = kv::BotaoAoLado(this, QStringLiteral("SpeedButton3"), QStringLiteral("+"), EditGrupo_ContaDes);
    kv::RotuloEm(this, "Conta Contábil", 460, 80);
    DBEdit4 = kv::EditDoCampo(this, f, "DBEdit4", "conta_conta_contabil", 460, 98, 160);
    kv::RotuloEm(this, "Vl Orçado Mês", 460, 128);
    DBEdit5 = kv::EditDoCampo(this, f, "DBEdit5", "conta_orcado_mes", 460, 146, 120);

    // Choosing 'Movimentação de Crédito' writes E to conta_tipo, which the search SQL then labels
    // Credito, as it does R.
    DBRadioGroup1 = grupoRadio(this, f, "DBRadioGroup1", "Finalidade",
                               {QStringLiteral("Receita"), QStringLiteral("Despesa"), QStringLiteral("Custo"),
                                QStringLiteral("Investimento"), QStringLiteral("Movimentação de Crédito"),
                                QStringLiteral("Movimentação de Débito"), QStringLiteral("Patrimônio")},
                               {"R", "D", "C", "I", "E", "S", "P"}, "conta_tipo", 4, {8, 178, 620, 64});
    DBRadioGroup2 = grupoRadio(this, f, "DBRadioGroup2", "Tipo Conta",
                               {QStringLiteral("Fixas"), QStringLiteral("Variáveis")}, {"F", "V"}, "conta_tipo_conta",
                               2, {636, 178, 200, 44});
    DBRadioGroup3 = grupoRadio(this, f, "DBRadioGroup3", "Status", {QStringLiteral("Ativo"), QStringLiteral("Inativo")},
                               {"A", "I"}, "conta_status", 2, {636, 226, 200, 44});
    DBRGNatureza = grupoRadio(this, f, "DBRGNatureza", "Natureza", {QStringLiteral("Débito"), QStringLiteral("Crédito")},
                              {"DEBITO", "CREDITO"}, "contanatureza", 2, {840, 178, 130, 64});

    // Each entry fills the member its pointer names, so adding a check box takes one row here plus
    // the member itself.
    const struct {
        TDBCheckBox **marca;
        const char *nome, *coluna, *titulo;
    } marcas[] = {
        {&DBCheckOPNF, "DBCheckOPNF", "conta_showtela_opnf", "Mostra na Tela OPNF"},
        {&DBCheckCPR, "DBCheckCPR", "conta_showtela_cpr", "Mostra na Tela Lançamento de Contas"},
        {&DBCheckCXMV, "DBCheckCXMV", "conta_showtela_cxmv", "Mostra na Tela movimentação de Caixa"},
        {&DBCheckEstorno, "DBCheckEstorno", "conta_showtela_estorno", "Mostra na Tela de Estornos"},
        {&DBCheckAntecipacao, "DBCheckAntecipacao", "conta_showtela_antecipacao", "Mostra na Tela Antecipação"},
        {&DBCheckRenegociacao, "DBCheckRenegociacao", "conta_showtela_renegociacao", "Mostra na Tela Renegociação"},
        {&DBFluxocaixa, "DBFluxocaixa", "contaapresentafluxocaixa", "Mostrar fluxo de caixa"},
        {&DBCheckBox1, "DBCheckBox1", "contamostradre", "Mostra na DRE"},
    };
    // The boxes stack 22 pixels apart: the first at 252, the second at 274, the eighth at 406, all
    // above the classification group, which starts at 440.
    int y = 252;
    for (const auto &m : marcas) {
        *m.marca = kv::MarcaDoCampo(this, f, m.nome, m.coluna, m.titulo, 8, y);
        y += 22;
    }

    kv::RotuloEm(this, "Conta do Balanço Gerencial", 320, 252);
    DBEdit6 = kv::EditDoCampo(this, f, "DBEdit6", "conta_contabalgerenccod", 320, 270, 60);
    DBEdit6->setMaxLength(4);
    bbContaBalGerenc = kv::BotaoBusca(this, "bbContaBalGerenc", 384, 270);
    bbContaBalGerenc->SetEnabled(false);
    EditContaBalGerencDes = kv::CaixaDescricao(this, "EditContaBalGerencDes", 414, 270, 300);

    // The 17 captions and 17 codes of contaclassif pair by position; for example 'Despesa Fixa
    // Salário' is stored as FUNCIONARIO. Reorder both lists together.
    DBRGClassif = grupoRadio(
        this, f, "DBRGClassif", "Classificação",
        {QStringLiteral("Receita (venda de produto e/ou serviço)"),
         QStringLiteral("Receita Financeira (ex.: juros por concessão de empréstimo)"),
         QStringLiteral("Empréstimo (ex.: receita por aquisição de empréstimo junto a instituição financeira)"),
         QStringLiteral("Custo (ex.: pagamento de fornecedores por compra de produto pra revenda)"),
         QStringLiteral("Imposto sobre Venda (ex.: ICMS, PIS e COFINS)"),
         QStringLiteral("Despesa de Venda (ex.: comissão e acordo comercial)"), QStringLiteral("Despesa Fixa Salário"),
         QStringLiteral("Despesa Fixa (ex.: água, fone e etc)"),
         QStringLiteral("Despesa Eventual (ex.: despesa fixa não prevista)"),
         QStringLiteral("Despesa Financeira (ex.: pagamento de juros referente a empréstimo)"),
         QStringLiteral("Aquisição de Imobilizado"), QStringLiteral("Aquisição de Veículo"),
         QStringLiteral("Amortização (ex.: pagamento de empréstimo)"), QStringLiteral("IRPJ e CSLL"),
         QStringLiteral("IPI e ST de Venda"), QStringLiteral("Investimento"),
         QStringLiteral("Movimento (transferência entre caixas)")},
        {"RECEITA", "RECEITA_FINANCEIRA", "EMPRESTIMO", "CUSTO", "IMPOSTO_VENDA", "DESPESA_VENDA", "FUNCIONARIO",
         "DESPESA_FIXA", "DESPESA_EVENTUAL", "DESPESA_FINANCEIRA", "IMOBILIZADO", "VEICULO", "AMORTIZACAO",
         "IRPJ_CSLL", "IPI_ST", "INVESTIMENTO", "MOVIMENTO"},
        "contaclassif", 2, {8, 440, 962, 250});

    // Numbers only in the two code fields; a code that does not exist opens
    // the lookup.
    (new TCompCtrl(DBEdit2))->AceitarDigitos();
    (new TCompCtrl(DBEdit6))->AceitarDigitos();
    // The first query gives the description of the typed group id for the box beside it; the
    // second is the search list by description, whose ID column fills the code.
    new TCriadorLookup(
        DBEdit2, {EditGrupo_ContaDes}, bbGrupo_Conta,
        ProvedorSQL(QStringLiteral("select gc_descricao from grupo_conta where gc_id = :0"),
                    QStringLiteral("select gc_id as ID,gc_descricao as Descricao,gc_codigo as Codigo from grupo_conta "
                                   "where gc_descricao like :0 order by gc_descricao")));
    // Here the code typed is contabalgerenccod itself, and the search list returns it together
    // with the description.
    new TCriadorLookup(DBEdit6, {EditContaBalGerencDes}, bbContaBalGerenc,
                       ProvedorSQL(QStringLiteral("select contabalgerencdescricao from contabalgerenc where "
                                                  "contabalgerenccod = :0"),
                                   QStringLiteral("select contabalgerenccod,contabalgerencdescricao as Descricao from "
                                                  "contabalgerenc where contabalgerencdescricao like :0 order by "
                                                  "contabalgerencdescricao")));

    QueryGP.SetName(QStringLiteral("QueryGP"));
    QueryGP.SetDatabase(vuzov);
    QueryGP.SQL.SetText(QStringLiteral("select * from grupo_princ order by gp_codigo, gp_descricao"));
    QueryGC.SetName(QStringLiteral("QueryGC"));
    QueryGC.SetDatabase(vuzov);
    QueryGC.SQL.SetText(QStringLiteral("select * from grupo_conta order by gc_id,gc_codigo, gc_descricao"));
    QRelConta.SetName(QStringLiteral("QRelConta"));
    QRelConta.SetDatabase(vuzov);
    // Its :0 is the group id, filled from QueryGC's current row by the handler below.
    QRelConta.SQL.SetText(
        QStringLiteral("select * from conta where conta_gc_id =:0 order by conta_codigo, conta_descricao"));
    // Each account group brings its accounts; a closed or empty list of
    // groups leaves them closed.
    const auto reabre = [this](TDataSet *) {
        // Closed first so that, when the groups are closed or empty, no accounts of an earlier
        // group stay open.
        QRelConta.Close();
        if (!QueryGC.Active() || QueryGC.IsEmpty())
            return;
        // The accounts are reopened for the new gc_id.
        QRelConta.Params[0].SetAsInteger(QueryGC.FieldByName(QStringLiteral("gc_id"))->AsInteger());
        QRelConta.Open();
    };
    // After each move the accounts follow the new current group.
    QueryGC.AfterScroll = reabre;
    // An empty list has no row to move to, so the accounts are closed here directly.
    QueryGC.AfterOpen = [reabre](TDataSet *d) {
        if (d->IsEmpty())
            reabre(d);
    };
    // Closing the groups also closes the accounts, which is how tbListagemClick leaves both
    // closed.
    QueryGC.AfterClose = reabre;

    // The alter and delete handlers wrap the base ones, search replaces the base search and
    // listing and printing are specific to this screen.
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbImpr->OnClick = [this](TObject *s) { tbImprClick(s); };
    SpeedButton3->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormGrupo_Conta")); };
}

// Clears the global only when it points at this instance.
TFormConta::~TFormConta()
{
    if (FormConta == this)
        FormConta = nullptr;
}

bool TFormConta::ContaReservada(const QString &descricao)
{
    // Spaces around the text are ignored too, so ' Estorno Baixa ' is also reserved.
    return descricao.trimmed().toUpper() == QStringLiteral("ESTORNO BAIXA");
}

bool TFormConta::reservada() const
{
    // False with no open dataset or no current row, so alter and delete then fall through to the
    // base form.
    const TDataSet *ds = Fonte()->DataSet();
    return ds->Active() && !ds->IsEmpty()
           && ContaReservada(ds->FieldByName(QStringLiteral("conta_descricao"))->AsString());
}

void TFormConta::tbAlterarClick(TObject *Sender)
{
    // Checked before the base form puts the row in edit, so nothing of the reserved account is
    // opened for change.
    if (reservada()) {
        Mensagem(QStringLiteral("Essa conta não pode ser alterada"), 8);
        return;
    }
    kv::FormCadastroPlano::tbAlterarClick(Sender);
}

void TFormConta::tbExcluirClick(TObject *Sender)
{
    // Same check as for alter, before the base form's usage checks and confirmation.
    if (reservada()) {
        Mensagem(QStringLiteral("Essa conta não pode ser excluida"), 8);
        return;
    }
    kv::FormCadastroPlano::tbExcluirClick(Sender);
}

void TFormConta::tbBuscarClick(TObject *)
{
    // Inactive accounts in red.
    PesquisaFiltro(Membro().sqlBusca, Fonte(), QStringLiteral("status"), {QStringLiteral("I")}, {clRed}, DBEdit1, true,
                   false);
}

void TFormConta::tbListagemClick(TObject *)
{
    // Reopened on each click so the report reads the current groups; an empty result closes them
    // again and stops with a notice.
    QueryGC.Close();
    QueryGC.Open();
    if (QueryGC.IsEmpty()) {
        QueryGC.Close();
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    try {
        // The report receives the groups as RQCGC and the accounts of the current group as
        // RQCRelConta, plus a Data parameter built from the server's date and time.
        ExecutaRave(QStringLiteral("RelPlanoConta.RAV"), {QStringLiteral("Data")},
                    {kv::DataComCidade(DataHoraServidor(), false)},
                    {{QStringLiteral("RQCGC"), &QueryGC}, {QStringLiteral("RQCRelConta"), &QRelConta}});
    } catch (...) {
        // Closed before rethrowing, so a failing report does not leave the groups and, through
        // AfterClose, the accounts open.
        QueryGC.Close();
        throw;
    }
    QueryGC.Close();
}

void TFormConta::tbImprClick(TObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("th_contas_gerenciais"));
    // P_USU is the usuid of the usu row whose usufunparcod is the logged-in user's code, passed to
    // the report as text.
    relatorio.AdicionaParametro(
        QStringLiteral("P_USU"),
        RetornaValor(QStringLiteral("select usuid from usu where usufunparcod=:0"), CodigoUsuario).toString());
    relatorio.Executa(0);
}
