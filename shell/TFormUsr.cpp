/*
 * Maintains system users: one user row in QueryUsr, its employee lookup, password, a rights tree
 * built from the menu tables, a grid of special permissions and a grid of companies.
 * CarregaUsuario opens the row by id, and the AfterScroll handler fills the names, the tree, the
 * stored digest and both grids. The toolbar moves the row into insert or edit. Grava posts it,
 * then in one transaction applies the row, rewrites the marked grid rows, the password digest and
 * a priv row for each tree node; on failure it puts the typed screen back. Desiste cancels and
 * reloads. While the form lives, m_registro is published through kv::RegistroDireitosAberto, and
 * closing rebuilds the main menu when the logged-in user's own record was saved.
 */
#include "shell/TFormUsr.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/ArvoreMenu.h"
#include "shell/TFormPrincipal.h"
#include "shell/TFormUsrCopiarPermissoes.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScopeGuard>
#include <QTreeWidget>

// The destructor resets this pointer only when it still points at the form being destroyed.
TFormUsr *FormUsr = nullptr;

// The default handler rebuilds the main form's menu tree for a login and does nothing when no main
// form exists; FormClose calls it after the logged-in user's own record was saved.
std::function<void(const QString &)> TFormUsr::MontaMenuPrincipal = [](const QString &login) {
    if (FormPrincipal)
        MontaMenuArvore(login, FormPrincipal->TreeMenu, QString());
};

namespace {

namespace formusr {

// EditSenhaExit and antesDePostar both show this text, so a mismatch reads the same when leaving
// the edit and when saving.
const char *const kSenhaNaoConfere = "Senha não confere.";

// A tree that hands Space to the screen, which toggles the selected node.
class ArvoreDireitos : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Set by the form; while it is empty, Space falls through to the tree's own key handling.
    std::function<void(QTreeWidgetItem *)> OnAlterna;

protected:
    // Space is consumed here and never reaches QTreeWidget, so it toggles the node instead of
    // doing the tree's default action; the current item may be null, which AlternaNo ignores.
    void keyPressEvent(QKeyEvent *evento) override
    {
        if (evento->key() == Qt::Key_Space && OnAlterna) {
            OnAlterna(currentItem());
            return;
        }
        QTreeWidget::keyPressEvent(evento);
    }
};

// Returns true only when the exception is an EDBEngineError whose SQL state equals the given code
// and whose message contains the constraint's name; any other exception type gives false.
bool ehViolacaoUnica(const std::exception &e, const char *restricao)
{
    const auto *erro = dynamic_cast<const EDBEngineError *>(&e);
    return erro && erro->SqlState() == QLatin1String("23505")
           && QString::fromUtf8(e.what()).contains(QLatin1String(restricao));
}

} // namespace formusr

} // namespace

// The login pattern is bound to :0; each user is joined to par through its employee code, one
// login is left out by an upper-case comparison, and rows come ordered by description.
QString kv::SqlBuscaUsuarios()
{
    return QStringLiteral("select usuid,usulogin,pardes as Descrição,parcnpjcpf as CPF from usu join par on usulogin "
                          "like :0 and (upper(usulogin) != 'KELVORA') and usufunparcod=parcod order by pardes");
}

// The login is bound three times; the custom reports of menurel form their
// own group "Relatórios Personalizados" when some have no group, or join the
// group they name.
QString kv::SqlArvoreDireitos()
{
    // The first part lists active menu rows, each with the user's priv row when one exists. The
    // second adds the synthetic group node, numbered max(menucod)+1. The third shifts each
    // report's code by max(menucod)+1 so it cannot clash with a menu code: with a largest menucod
    // of 50, report 3 becomes 54, and a report without a positive group falls under group 51.
    // MontaArvoreDireitos reads the rows in the group-then-code order given here.
    return QStringLiteral(
        "select menu.*,priv.*\n"
        "from menu\n"
        "left join priv on menuform=privmenuform\n"
        "and privusulogin=:0\n"
        "and menu_secreto = 'N'\n"
        "where menuativo='S'\n"
        "union\n"
        "select\n"
        "\t(select max(menucod) from menu)+1 as menucod\n"
        ",'Relatórios Personalizados' as menudes\n"
        ",(select max(menucod) from menu)+1 as menugrupo\n"
        ",'0' as menuatalho\n"
        ",'' as menuform\n"
        ",'S' as menuativo\n"
        ",'N' as menu_secreto\n"
        ",priv.*\n"
        "from menu m\n"
        "join\n"
        "\tmenurel r on true\n"
        "and case when (select count(f.menucod) from menurel f where not (coalesce(f.menugrupo,0) >0) )> 0 then 1 "
        "else 0 end > 0\n"
        "left join priv on  r.menuform=privmenuform\n"
        "and privusulogin=:1\n"
        "and r.menu_secreto = 'N'\n"
        "group by privusulogin,priva,privi,prive,privmenuform\n"
        "union\n"
        "select\n"
        "\tmax(p.menucod)+1+f.menucod as menucod\n"
        ",f.menudes \n"
        ",case when (f.menugrupo > 0) then f.menugrupo else max(p.menucod)+1 end as menugrupo\n"
        ",f.menuatalho ,f.menuform\n"
        ",f.menuativo ,f.menu_secreto\n"
        ",priv.*\n"
        "from menu p\n"
        "join menurel f on true\n"
        "left join priv on  \n"
        "\tf.menuform=privmenuform\n"
        "and privusulogin=:2\n"
        "and f.menu_secreto = 'N'\n"
        "group by f.menucod ,f.menudes ,f.menugrupo ,f.menuatalho\n"
        ",f.menuform ,f.menuativo ,f.menu_secreto\n"
        ",privusulogin,priva,privi,prive,privmenuform\n"
        "order by menugrupo,menucod");
}

// Builds the widgets, three cached-update queries, the employee lookup and the event wiring;
// privileges are read before the first load so that mostraEstado already sees them.
TFormUsr::TFormUsr(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormUsr"));
    SetCaption(QStringLiteral("Manutenção de Usuários"));
    resize(720, 600);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbDuplicar = new TToolButton(ToolBar1, QStringLiteral("tbDuplicar"), QStringLiteral("Duplicar"));
    tbCopiar = new TToolButton(ToolBar1, QStringLiteral("tbCopiar"), QStringLiteral("Copiar"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    QueryUsr.SetName(QStringLiteral("QueryUsr"));
    QueryUsr.SetDatabase(vuzov);
    // Cached updates keep the row's changes local until Grava applies them inside its transaction;
    // CancelUpdates in Desiste drops them.
    QueryUsr.SetCachedUpdates(true);
    QueryUsr.SetUpdateObject(&UpdUsr);
    QueryUsr.SQL.SetText(QStringLiteral("select * from usu where usuid = :0"));
    UpdUsr.DeleteSQL.SetText(QStringLiteral("delete from usu where usuid = :OLD_usuid"));
    DSUsr.SetDataSet(&QueryUsr);
    // With AutoEdit off, typing into a data control does not start an edit; only tbNovo and
    // tbAlterar do.
    DSUsr.AutoEdit = false;

    QueryPrivEsp.SetName(QStringLiteral("QueryPrivEsp"));
    QueryPrivEsp.SetDatabase(vuzov);
    QueryPrivEsp.SetCachedUpdates(true);
    // Lists every privacao row and puts 'X' in marcado where the employee bound to :0 has a
    // privesp row; the marks are edited locally and written only by Grava.
    QueryPrivEsp.SQL.SetText(QStringLiteral(
        "select *, cast(case when privespusucod > 0 then 'X'  else ' ' end as varchar(1)) as marcado from privacao "
        "left join privesp on  privespacao = privacaodes and privespusucod = :0 order by privacaodes"));
    DsPrivEsp.SetDataSet(&QueryPrivEsp);
    DsPrivEsp.AutoEdit = false;

    QUsuEmp.SetName(QStringLiteral("QUsuEmp"));
    QUsuEmp.SetDatabase(vuzov);
    QUsuEmp.SetCachedUpdates(true);
    // The same marked-list shape for companies: every company, with 'X' where the employee has a
    // usuemp row.
    QUsuEmp.SQL.SetText(QStringLiteral(
        "select parcod,pardes,parfan, cast(case when usuempempparcod  > 0 then 'X'  else ' ' end as varchar(1)) as "
        "marcado from emp join par on parcod  = empparcod left join usuemp on   usuempempparcod = empparcod and "
        "usuempfunparcod = :0 order by pardes,parfan "));
    DsUsuEmp.SetDataSet(&QUsuEmp);
    DsUsuEmp.AutoEdit = false;

    auto *funcionario = new TGroupBox(this, QStringLiteral("Dados do Funcionário"));
    funcionario->SetBounds(8, 40, 440, 100);
    // Names a widget, gives it a height of 22 and hands the same typed pointer back, so each
    // creation and its layout fit on one line.
    auto edit = [](auto *e, const char *nome, int x, int y, int largura) {
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y, largura, 22);
        return e;
    };
    DBEditFun = edit(new TDBEdit(funcionario), "DBEditFun", 8, 20, 60);
    DBEditFun->SetDataSource(&DSUsr);
    DBEditFun->SetDataField(QStringLiteral("usufunparcod"));
    auto *bbFun = new TButton(funcionario, QStringLiteral("..."));
    bbFun->SetName(QStringLiteral("bbFun"));
    bbFun->SetBounds(70, 20, 22, 22);
    EditFunDes = edit(new TEdit(funcionario), "EditFunDes", 96, 20, 330);
    EditFuncDes = edit(new TEdit(funcionario), "EditFuncDes", 8, 48, 200);
    EditSeceDes = edit(new TEdit(funcionario), "EditSeceDes", 212, 48, 214);
    // These descriptions are filled only by the lookup and the AfterScroll handler.
    for (TEdit *e : {EditFunDes, EditFuncDes, EditSeceDes})
        e->SetReadOnly(true);

    auto *acesso = new TGroupBox(this, QStringLiteral("Acesso ao sistema"));
    acesso->SetBounds(456, 40, 256, 100);
    DBEditLogin = edit(new TDBEdit(acesso), "DBEditLogin", 8, 20, 240);
    DBEditLogin->SetDataSource(&DSUsr);
    DBEditLogin->SetDataField(QStringLiteral("usulogin"));
    EditSenha = edit(new TEdit(acesso), "EditSenha", 8, 48, 116);
    EditConfirmaSenha = edit(new TEdit(acesso), "EditConfirmaSenha", 132, 48, 116);
    // The confirmation takes at most 10 characters, as it always did.
    EditConfirmaSenha->SetMaxLength(10);
    for (TEdit *e : {EditSenha, EditConfirmaSenha})
        e->setEchoMode(QLineEdit::Password);

    LabelLimparHistorico = new TLabel(this, QStringLiteral("Limpar histórico de acesso"));
    LabelLimparHistorico->SetName(QStringLiteral("LabelLimparHistorico"));
    LabelLimparHistorico->SetBounds(8, 146, 200, 18);
    LabelExibirHistorico = new TLabel(this, QStringLiteral("Exibir histórico de acesso"));
    LabelExibirHistorico->SetName(QStringLiteral("LabelExibirHistorico"));
    LabelExibirHistorico->SetBounds(220, 146, 200, 18);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(8, 170, 704, 400);
    TabRotinas = new TTabSheet(PageControl1, QStringLiteral("Telas / Rotinas"));
    TabEspeciais = new TTabSheet(PageControl1, QStringLiteral("Permissões Especiais"));
    TabEmpresas = new TTabSheet(PageControl1, QStringLiteral("Empresas"));

    Panel3 = new TPanel(TabRotinas);
    Panel3->SetName(QStringLiteral("Panel3"));
    Panel3->SetBounds(0, 0, 460, 370);
    // The subclass lets Space toggle a node through OnAlterna.
    auto *arvore = new formusr::ArvoreDireitos(Panel3);
    TreeView1 = arvore;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setGeometry(0, 0, 460, 370);
    GroupBoxPermissoes = new TGroupBox(TabRotinas, QStringLiteral("Permissões"));
    GroupBoxPermissoes->SetName(QStringLiteral("GroupBoxPermissoes"));
    GroupBoxPermissoes->SetBounds(470, 0, 220, 110);
    ChkListUsu = new QListWidget(GroupBoxPermissoes);
    ChkListUsu->setObjectName(QStringLiteral("ChkListUsu"));
    ChkListUsu->setGeometry(8, 20, 200, 80);
    // The three items, in this order, stand for priva, privi and prive: NoSelecionado sets item i
    // from the flag at index i.
    for (const char *item : {"Alterar", "Incluir", "Excluir"}) {
        auto *i = new QListWidgetItem(QString::fromLatin1(item), ChkListUsu);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(Qt::Unchecked);
    }

    DBEditDesc = edit(new TDBEdit(TabEspeciais), "DBEditDesc", 8, 8, 80);
    DBEditDesc->SetDataSource(&DSUsr);
    DBEditDesc->SetDataField(QStringLiteral("usu_ren_ef_desc"));
    DBEditDesc->SetHint(QStringLiteral("Desconto máximo para o cliente  em pedidos de venda"));
    DBEditJuros = edit(new TDBEdit(TabEspeciais), "DBEditJuros", 96, 8, 80);
    DBEditJuros->SetDataSource(&DSUsr);
    DBEditJuros->SetDataField(QStringLiteral("usu_ren_ef_juros"));
    DBEditJuros->SetHint(QStringLiteral("Juros máximo para o cliente  em pedidos de venda"));
    DBCheckSala = new TDBCheckBox(TabEspeciais);
    DBCheckSala->setObjectName(QStringLiteral("DBCheckSala"));
    DBCheckSala->setText(QStringLiteral("Usa Sala do Diretor"));
    DBCheckSala->setGeometry(184, 8, 160, 22);
    DBCheckSala->SetValueChecked(QStringLiteral("S"));
    DBCheckSala->SetValueUnchecked(QStringLiteral("N"));
    DBCheckSala->SetDataSource(&DSUsr);
    DBCheckSala->SetDataField(QStringLiteral("usu_usa_sala_diretor"));
    DBComboPerfil = edit(new TDBComboBox(TabEspeciais), "DBComboPerfil", 352, 8, 140);
    DBComboPerfil->SetItems({QStringLiteral("DIRETOR"), QStringLiteral("SUPERVISOR"), QStringLiteral("OUTROS")});
    DBComboPerfil->SetDataSource(&DSUsr);
    DBComboPerfil->SetDataField(QStringLiteral("usu_perfil"));

    DBGridPrivEsp = new TDBGrid(TabEspeciais);
    DBGridPrivEsp->SetName(QStringLiteral("DBGridPrivEsp"));
    DBGridPrivEsp->SetBounds(8, 40, 680, 320);
    DBGridPrivEsp->SetDataSource(&DsPrivEsp);
    DBGridPrivEsp->AddColumn(QStringLiteral("marcado"))->Title()->SetCaption(QStringLiteral(" "));
    DBGridPrivEsp->AddColumn(QStringLiteral("privacaodes"))->Title()->SetCaption(QStringLiteral("Ação"));
    DBGridPrivEsp->AddColumn(QStringLiteral("privacaodefinicao"))->Title()->SetCaption(QStringLiteral("Definição"));
    // The grid stays read-only here; marks change through the double-click and title-click
    // handlers, which write to the dataset.
    DBGridPrivEsp->SetReadOnly(true);

    DBGridUsuEmp = new TDBGrid(TabEmpresas);
    DBGridUsuEmp->SetName(QStringLiteral("DBGridUsuEmp"));
    DBGridUsuEmp->SetBounds(8, 8, 680, 350);
    DBGridUsuEmp->SetDataSource(&DsUsuEmp);
    DBGridUsuEmp->AddColumn(QStringLiteral("marcado"));
    DBGridUsuEmp->AddColumn(QStringLiteral("parcod"))->Title()->SetCaption(QStringLiteral("Cod. Empresa"));
    DBGridUsuEmp->AddColumn(QStringLiteral("pardes"))->Title()->SetCaption(QStringLiteral("Empresa"));
    DBGridUsuEmp->AddColumn(QStringLiteral("parfan"))->Title()->SetCaption(QStringLiteral("Fantasia"));
    DBGridUsuEmp->SetReadOnly(true);
    // The wrapper's mark column is set in abreGrades, once the dataset has its fields.
    m_gridEmpresas = std::make_unique<TGridCustomizado>(DBGridUsuEmp);

    // The tree's node records, the check list and the panel are published through a global
    // pointer, which the destructor clears only when it still points here.
    m_registro.nos = &NosMenu;
    m_registro.checagem = ChkListUsu;
    m_registro.Panel3 = Panel3;
    kv::RegistroDireitosAberto = &m_registro;

    // The employee lookup refuses an employee who already has another login.
    // The user's key is an integer of the record, never typed text.
    m_provedorFuncionario = [this](QObject *, quint8 tipo, QString &sql) {
                           const QString id = QString::number(QueryUsr.Active()
                                                                  ? QueryUsr.FieldByName(QStringLiteral("usuid"))->AsInteger()
                                                                  : 0);
                           // Kind 1 looks up by code bound to :0 and kind 2 by description
                           // pattern. Both leave out employees that already have a user row with a
                           // different usuid. For example, while user 7 with employee 12 is
                           // edited, 12 stays selectable; a new row carries usuid 0, so every
                           // employee who already has a login is left out.
                           if (tipo == 1)
                               sql = QStringLiteral(
                                         "select pardes as Descrição ,funcdes as Função ,secedes as Seção ,parcnpjcpf as CPF "
                                         "from fun join par on parcod = :0 and funparcod = parcod and funparcod not in "
                                         "(select usufunparcod from usu where usufunparcod = parcod and usuid <> ")
                                     + id
                                     + QStringLiteral(") join func on funccod=funfunccod join sece on "
                                                      "secedepecod=funsecedepecod and sececod=funsececod where parsit = 'A' ");
                           else if (tipo == 2)
                               sql = QStringLiteral("select funparcod,pardes as Descrição,funcdes as Função,secedes as "
                                                    "Seção,parcnpjcpf as CPF from fun join par on funparcod=parcod and "
                                                    "funparcod not in (select usufunparcod from usu where usufunparcod = "
                                                    "parcod and usuid <> ")
                                     + id
                                     + QStringLiteral(") join func on funccod=funfunccod join sece on "
                                                      "secedepecod=funsecedepecod and sececod=funsececod where pardes like "
                                                      ":0 and parsit = 'A' order by pardes");
                       };
    // The same provider is used again by Grava through ConfereCodigo, for a code typed but not yet
    // left.
    new TCriadorLookup(DBEditFun, {EditFunDes, EditFuncDes, EditSeceDes}, bbFun, m_provedorFuncionario);

    // antesDePostar throws to stop the post; Grava catches the exception.
    QueryUsr.BeforePost = [this](TDataSet *) { antesDePostar(); };
    QueryUsr.AfterScroll = [this](TDataSet *) {
        // Loading a user: names, rights tree, stored digest and the grids.
        const QString login = QueryUsr.FieldByName(QStringLiteral("usulogin"))->AsString();
        PreencheControles(
            QStringLiteral("Select (select pardes from par,fun where (parcod=funparcod) and (parcod=usufunparcod)) as "
                           "fundes,(select funcdes from fun,func where funparcod = usufunparcod and funfunccod=funccod) as "
                           "funcdes,(select secedes from fun,sece where funparcod = usufunparcod and funsececod=sececod and "
                           "funsecedepecod=secedepecod) as secedes From usu where usulogin = :0"),
            login, {EditFunDes, EditFuncDes, EditSeceDes});
        MontaArvoreDireitos(login);
        m_senhaCarregada =
            RetornaValor(QStringLiteral("select ususenha from usu where usulogin=:0"), login).toString();
        EditSenha->SetText(m_senhaCarregada);
        // The confirmation keeps only the first 10 characters of the digest, matching its maximum
        // length, so senhasConferem sees untouched edits as matching.
        EditConfirmaSenha->SetText(m_senhaCarregada.left(10));
        abreGrades(QueryUsr.FieldByName(QStringLiteral("usufunparcod"))->AsInteger());
    };

    arvore->OnAlterna = [this](QTreeWidgetItem *no) { AlternaNo(no); };
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *no) { AlternaNo(no); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *no) { NoSelecionado(no); });
    connect(ChkListUsu, &QListWidget::itemChanged, this, [this] { ChkListUsuClick(); });
    // A double-click flips the current right's mark, only while editing and only when there are
    // rows; Edit and Post on the cached dataset leave it pending, which Grava reads as
    // UpdatesPending.
    DBGridPrivEsp->OnDblClick = [this](TObject *) {
        if (!Editando() || QueryPrivEsp.IsEmpty())
            return;
        TField *f = QueryPrivEsp.FieldByName(QStringLiteral("marcado"));
        QueryPrivEsp.Edit();
        f->SetAsString(f->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
        QueryPrivEsp.Post();
    };

    // Typed text becomes upper case without accents, except the passwords,
    // which stay as typed.
    SetKeyPreview(true);
    OnKeyPress = [this](TObject *s, QChar &tecla) {
        QWidget *foco = focusWidget();
        if (foco != EditSenha && foco != EditConfirmaSenha)
            FormKeyPress(s, tecla);
    };
    DBGridPrivEsp->OnTitleClick = [this](TColumn *coluna) { DBGridPrivEspTitleClick(coluna); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *) { Grava(); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbDuplicar->OnClick = [this](TObject *s) { tbDuplicarClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    EditSenha->OnExit = [this](TObject *s) { EditSenhaExit(s); };
    LabelLimparHistorico->OnClick = [this](TObject *s) { LabelLimparHistoricoClick(s); };
    LabelExibirHistorico->OnClick = [this](TObject *s) { LabelExibirHistoricoClick(s); };

    // Form keys are handled by TeclaForm with the user's data source and the page control.
    OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) { TeclaForm(&DSUsr, tecla, PageControl1, this); };
    // However the edit is dropped (Esc included), the user shown is loaded
    // again with its tree, grids and password.
    QueryUsr.AfterCancel = [this](TDataSet *) { Desiste(); };

    // Fills PodeIncluir, PodeAlterar and PodeExcluir, which mostraEstado passes on to
    // HabilitaBotoes.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // Opens on id 0; when no row has that id, the empty branch clears the tree and the password
    // edits and opens both grids for employee 0.
    CarregaUsuario(0);
    // From here on, every change of the row's state reenables the buttons and edits.
    DSUsr.OnStateChange = [this](TDataSource *) { mostraEstado(); };
}

TFormUsr::~TFormUsr()
{
    // Another screen may have taken the global registration meanwhile, so it is cleared only when
    // it is still this one.
    if (kv::RegistroDireitosAberto == &m_registro)
        kv::RegistroDireitosAberto = nullptr;
    if (FormUsr == this)
        FormUsr = nullptr;
}

bool TFormUsr::Editando() const
{
    // Only insert and edit count; a row posted but not yet applied is browsing.
    return QueryUsr.State() == dsEdit || QueryUsr.State() == dsInsert;
}

void TFormUsr::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Every show starts on the routines tab.
    PageControl1->setCurrentIndex(0);
    mostraEstado();
}

void TFormUsr::FormClose(TObject *Sender, TCloseAction &Action)
{
    // ConfirmaFechamento gets whether an edit is open, plus the save and cancel actions; a false
    // result keeps the form open through caNone.
    if (!kv::ConfirmaFechamento(Editando(), [this] { return Grava(); }, [this] { Desiste(); })) {
        Action = caNone;
        return;
    }
    // The tree's nodes are freed before the menu rebuild, and caFree then deletes the form.
    limpaArvore();
    if (m_reconstroiMenu && MontaMenuPrincipal)
        MontaMenuPrincipal(LoginUsuario);
    m_reconstroiMenu = false;
    TFormBase::FormClose(Sender, Action);
    Action = caFree;
}

void TFormUsr::mostraEstado()
{
    HabilitaBotoes(&DSUsr, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    const bool mostrado = QueryUsr.Active() && !QueryUsr.IsEmpty();
    // Duplicating and copying need a shown user and no open edit.
    tbDuplicar->setEnabled(!editando && mostrado);
    tbCopiar->setEnabled(!editando && mostrado);
    // The login is typed only for a new user (also one whose insert failed).
    DBEditLogin->SetReadOnly(QueryUsr.State() != dsInsert && QueryUsr.UpdateStatus() != usInserted);
    EditSenha->SetReadOnly(!editando);
    EditConfirmaSenha->SetReadOnly(!editando);
    // The rights check list, the passwords and both grids can change only while an edit is open.
    GroupBoxPermissoes->SetEnabled(editando);
    DBGridPrivEsp->SetReadOnly(!editando);
    DBGridUsuEmp->SetReadOnly(!editando);
}

// Both grids are keyed by the employee code, not by usuid; each query is closed before its
// parameter changes and then reopened.
void TFormUsr::abreGrades(int funcionario)
{
    for (TQuery *q : {&QueryPrivEsp, &QUsuEmp}) {
        q->Close();
        q->Params[0].SetValue(funcionario);
        q->Open();
    }
    // The mark column's field exists once the grid's dataset is open.
    m_gridEmpresas->DefinirColunaMarcacao(DBGridUsuEmp->Columns(0));
}

// Tree items are removed before LiberaNosMenu releases the node records they were matched to.
void TFormUsr::limpaArvore()
{
    TreeView1->clear();
    LiberaNosMenu();
    Panel3->show();
}

// Reopens the row for an id; when no row matches, nothing fills the screen, so the tree, stored
// digest, password edits and grids are cleared here.
void TFormUsr::CarregaUsuario(int usuid)
{
    QueryUsr.Close();
    QueryUsr.Params[0].SetValue(usuid);
    QueryUsr.Open();
    if (QueryUsr.IsEmpty()) {
        limpaArvore();
        m_senhaCarregada.clear();
        EditSenha->SetText(QString());
        EditConfirmaSenha->SetText(QString());
        abreGrades(0);
    }
    mostraEstado();
}

// Rebuilds the tree from SqlArvoreDireitos with the login bound three times and appends a NoMenu
// record for each row.
void TFormUsr::MontaArvoreDireitos(const QString &login)
{
    limpaArvore();
    const std::unique_ptr<TQuery> q = AbreConsulta(kv::SqlArvoreDireitos(), QVariantList{login, login, login});
    QTreeWidgetItem *grupo = nullptr;
    // contador is the row's index. It is stored on the node and as NoMenu.posicao, and
    // NoSelecionado and gravaDireitos match it against kv::PosicaoAbsoluta.
    for (int contador = 0; !q->Eof(); q->Next(), ++contador) {
        auto campo = [&q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome))->AsString(); };
        QTreeWidgetItem *no = nullptr;
        // A row whose code equals its group, compared as text, is a top-level group node and
        // becomes the parent of the rows after it. For example, code 1 group 1 "Vendas" is a
        // group, and a following row with shortcut 10 and description "Pedidos" becomes
        // "10-Pedidos" under it.
        if (campo("menucod") == campo("menugrupo")) {
            no = new QTreeWidgetItem(TreeView1, {campo("menudes")});
            kv::MarcaImagemNo(no, false);
            grupo = no;
        } else {
            const QString texto = campo("menuatalho") + QLatin1Char('-') + campo("menudes");
            // A routine read before any group goes to the top level.
            no = grupo ? new QTreeWidgetItem(grupo, {texto}) : new QTreeWidgetItem(TreeView1, {texto});
            const bool temDireito = !campo("privmenuform").isEmpty();
            kv::MarcaImagemNo(no, temDireito);
            // A routine with rights marks its ancestors, so a group shows as marked when any
            // routine under it is.
            if (temDireito)
                MarcaPais(no);
        }
        no->setData(0, Qt::UserRole, contador);
        NoMenu registro;
        registro.menuform = campo("menuform");
        registro.posicao = contador;
        registro.login = campo("privusulogin");
        // The flags are copied only when a priv row matched; otherwise they stay empty and the
        // check list shows them unchecked.
        if (!campo("privmenuform").isEmpty()) {
            registro.priva = campo("priva");
            registro.privi = campo("privi");
            registro.prive = campo("prive");
        }
        NosMenu.push_back(registro);
    }
}

void TFormUsr::NoSelecionado(QTreeWidgetItem *no)
{
    // The permissions box shows only for a marked node.
    GroupBoxPermissoes->setVisible(kv::NoMarcado(no));
    if (!kv::NoMarcado(no))
        return;
    const int posicao = kv::PosicaoAbsoluta(no);
    for (const NoMenu &registro : NosMenu) {
        if (registro.posicao != posicao)
            continue;
        // The blocker keeps itemChanged from calling ChkListUsuClick while the flags are loaded.
        const QSignalBlocker bloqueio(ChkListUsu);
        const QString flags[] = {registro.priva, registro.privi, registro.prive};
        // A flag checks its item only when it is exactly "S".
        for (int i = 0; i < 3; ++i)
            ChkListUsu->item(i)->setCheckState(flags[i] == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
        return;
    }
}

void TFormUsr::AlternaNo(QTreeWidgetItem *no)
{
    // Ignored outside an edit, or with no node.
    if (!no || !Editando())
        return;
    // A marked node is unmarked along with its ancestors; an unmarked one is marked with its
    // ancestors.
    if (kv::NoMarcado(no)) {
        DesmarcaNo(no);
        DesmarcaPais(no);
    } else {
        MarcaNo(no);
        MarcaPais(no);
    }
    GroupBoxPermissoes->setVisible(kv::NoMarcado(no));
}

void TFormUsr::ChkListUsuClick()
{
    QTreeWidgetItem *no = TreeView1->currentItem();
    if (!no || !Editando())
        return;
    // AplicaDireitosRamo takes the check list onto the current node's branch; focus goes back to
    // the tree so Space keeps toggling.
    AplicaDireitosRamo(no);
    TreeView1->setFocus();
}

void TFormUsr::tbNovoClick(TObject *)
{
    // The new row's scroll empties the names, the tree and the grids.
    QueryUsr.Insert();
    // usuid 0 makes antesDePostar draw a key from the sequence.
    QueryUsr.FieldByName(QStringLiteral("usuid"))->SetAsInteger(0);
    LimpaCodigo(QueryUsr.FieldByName(QStringLiteral("usufunparcod")));
    mostraEstado();
    DBEditFun->setFocus();
}

void TFormUsr::tbAlterarClick(TObject *)
{
    // Nothing to edit without a row.
    if (QueryUsr.IsEmpty())
        return;
    QueryUsr.Edit();
    mostraEstado();
}

// The confirmation takes at most 10 characters, so while both edits still
// show the stored digest the confirmation holds its first 10 only.
bool TFormUsr::senhasConferem() const
{
    // While both edits still show what AfterScroll loaded, they count as matching even though the
    // texts differ.
    if (EditSenha->Text() == m_senhaCarregada && EditConfirmaSenha->Text() == m_senhaCarregada.left(10))
        return true;
    // Otherwise the two texts must be equal; typing only the first edit and leaving the digest's
    // first 10 characters in the confirmation does not match.
    return EditSenha->Text() == EditConfirmaSenha->Text();
}

void TFormUsr::EditSenhaExit(TObject *)
{
    // Skipped outside an edit, while the confirmation is empty, or when the passwords match;
    // otherwise focus goes back to the password.
    if (!Editando() || EditConfirmaSenha->Text().isEmpty() || senhasConferem())
        return;
    Mensagem(QString::fromUtf8(formusr::kSenhaNaoConfere), 4);
    EditSenha->setFocus();
}

void TFormUsr::antesDePostar()
{
    // Runs before every post of the user row; any exception thrown here stops the post, and Grava
    // shows its message.
    ValidaEGeraSQL(&DSUsr, QStringLiteral("usu"), QStringLiteral("usuid"));
    const bool novo = QueryUsr.State() == dsInsert || QueryUsr.UpdateStatus() == usInserted;
    // A new row also counts after a failed save left it inserted but not applied; only such rows
    // are checked for a login already taken.
    if (novo) {
        const QString login = QueryUsr.FieldByName(QStringLiteral("usulogin"))->AsString();
        if (ExisteRegistro(QStringLiteral("select * from usu where usulogin=:0"), login))
            throw Exception(QStringLiteral("Login já cadastrado. Escolha outro."));
        // A key of 0 or less is replaced by the next value of the usuid sequence, so a restored
        // new row keeps the key it already drew.
        if (QueryUsr.FieldByName(QStringLiteral("usuid"))->AsInteger() <= 0)
            QueryUsr.FieldByName(QStringLiteral("usuid"))
                ->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('usu_usuid_seq')")).toInt());
    }
    if (!senhasConferem())
        throw Exception(QString::fromUtf8(formusr::kSenhaNaoConfere));
}

// Scans record numbers 1 to RecordCount through ValueAt, so the cursor does not move; an empty
// grid gives false.
bool TFormUsr::algumaMarcada(TQuery &grade) const
{
    TField *marca = grade.FieldByName(QStringLiteral("marcado"));
    for (int registro = 1; registro <= grade.RecordCount(); ++registro)
        if (grade.ValueAt(registro, marca).toString() == QLatin1String("X"))
            return true;
    return false;
}

// Deletes all of the employee's rows, then inserts one row of (employee, value of campo) for each
// record marked 'X'; with no marks nothing is inserted.
void TFormUsr::gravaMarcados(TQuery &grade, const QString &apaga, const QString &insere, const QString &campo,
                             int funcionario)
{
    ExecutaSQL(apaga, funcionario);
    TField *marca = grade.FieldByName(QStringLiteral("marcado"));
    TField *valor = grade.FieldByName(campo);
    for (int registro = 1; registro <= grade.RecordCount(); ++registro)
        if (grade.ValueAt(registro, marca).toString() == QLatin1String("X"))
            ExecutaSQL(insere, QVariantList{funcionario, grade.ValueAt(registro, valor)});
}

// One statement per routine: a marked routine's row is written whether or
// not another workstation wrote it meanwhile, so two saves of the same
// user's rights both succeed.
void TFormUsr::gravaDireitos(const QString &login)
{
    // Every node is visited, groups included. A marked leaf with a record is upserted; every other
    // node issues a delete for its routine, which for a group or a node without a record is an
    // empty routine name.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        QTreeWidgetItem *no = *it;
        const int posicao = kv::PosicaoAbsoluta(no);
        const NoMenu *registro = nullptr;
        // No break: when several records share a position, the last one wins.
        for (const NoMenu &r : NosMenu)
            if (r.posicao == posicao)
                registro = &r;
        const QString rotina = registro ? registro->menuform : QString();
        if (kv::NoMarcado(no) && no->childCount() == 0 && registro)
            ExecutaSQL(QStringLiteral("insert into priv (privusulogin,privmenuform,priva,privi,prive) values "
                                      "(:0,:1,:2,:3,:4) on conflict (privusulogin, privmenuform) do update set "
                                      "priva = excluded.priva, privi = excluded.privi, prive = excluded.prive"),
                       QVariantList{login, rotina, registro->priva, registro->privi, registro->prive});
        else
            ExecutaSQL(QStringLiteral("delete from priv where privusulogin = :0 and privmenuform = :1"),
                       QVariantList{login, rotina});
    }
}

bool TFormUsr::Grava()
{
    // A code typed and not yet left was not checked by its lookup.
    if (focusWidget() == DBEditFun) {
        try {
            ConfereCodigo(DBEditFun, m_provedorFuncionario);
        } catch (const std::exception &e) {
            Mensagem(QString::fromUtf8(e.what()), 4);
            return false;
        }
    }
    // At least one company must be marked; otherwise the companies tab is shown and nothing is
    // saved.
    if (!algumaMarcada(QUsuEmp)) {
        PageControl1->SetActivePage(TabEmpresas);
        Mensagem(QStringLiteral("Selecione pelo menos um empresa"), 4);
        return false;
    }
    // A save that does not go through gives the screen back as the user left
    // it, still being edited: the user, the marks of both grids, the typed
    // passwords; a new user keeps the key its post drew.
    kv::TelaDigitada digitada(this, {&QueryUsr, &QueryPrivEsp, &QUsuEmp});
    digitada.MantemChave(QueryUsr, QStringLiteral("usuid"));
    digitada.AoRestaurar([this] { mostraEstado(); });
    try {
        if (Editando())
            QueryUsr.Post();
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        digitada.Restaura();
        Mensagem(QString::fromUtf8(e.what()), 4);
        return false;
    }

    const QString login = QueryUsr.FieldByName(QStringLiteral("usulogin"))->AsString();
    const int funcionario = QueryUsr.FieldByName(QStringLiteral("usufunparcod"))->AsInteger();
    // These are read before ApplyUpdates and the grid writes, which can change what they report.
    const bool senhaNova = EditSenha->Text() != m_senhaCarregada;
    const bool especiais = QueryPrivEsp.UpdatesPending();
    const bool empresas = QUsuEmp.UpdatesPending();
    try {
        TControleTransacao::IniciarTransacao(this);
        QueryUsr.ApplyUpdates();
        if (especiais)
            gravaMarcados(QueryPrivEsp, QStringLiteral("delete from privesp where privespusucod = :0 "),
                          QStringLiteral("insert into privesp values ( :0 , :1 )"), QStringLiteral("privacaodes"),
                          funcionario);
        if (empresas)
            gravaMarcados(QUsuEmp, QStringLiteral("delete from usuemp where usuempfunparcod = :0 "),
                          QStringLiteral("insert into usuemp values ( :0 , :1 )"), QStringLiteral("parcod"),
                          funcionario);
        // The digest is computed by the database with md5 on the typed text, and only when the
        // text differs from the loaded digest.
        if (senhaNova)
            ExecutaSQL(QStringLiteral("update usu set ususenha=md5(:0) where usulogin=:1"),
                       QVariantList{EditSenha->Text(), login});
        // The rights are written in the same transaction, so a failure rolls back the row, the
        // grids and the password together.
        gravaDireitos(login);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        // The user's edits stay pending for another attempt; a row another
        // workstation wrote meanwhile is told in the user's terms.
        QString texto = QString::fromUtf8(e.what());
        if (formusr::ehViolacaoUnica(e, "usu_usulogin_key"))
            texto = QStringLiteral("Login já cadastrado. Escolha outro.");
        else if (formusr::ehViolacaoUnica(e, "usu_usufunparcod_key"))
            texto = QStringLiteral("Este funcionário já tem outro login. Escolha outro funcionário.");
        digitada.Restaura();
        Mensagem(texto, 4);
        return false;
    }
    // The cached row is committed only after the transaction was confirmed.
    digitada.Gravada();
    QueryUsr.CommitUpdates();
    // The grids are reread only now: a rolled-back save keeps their marks.
    if (especiais || empresas)
        abreGrades(funcionario);
    // The stored digest is read back so the edits show it again and senhasConferem treats them as
    // untouched.
    if (senhaNova) {
        m_senhaCarregada = RetornaValor(QStringLiteral("select ususenha from usu where usulogin=:0"), login).toString();
        EditSenha->SetText(m_senhaCarregada);
        EditConfirmaSenha->SetText(m_senhaCarregada.left(10));
    }
    // Saving the logged-in user's own record makes FormClose rebuild the main menu.
    if (login.compare(LoginUsuario.trimmed(), Qt::CaseInsensitive) == 0)
        m_reconstroiMenu = true;
    mostraEstado();
    return true;
}

void TFormUsr::Desiste()
{
    // The cancel below comes back here through AfterCancel.
    if (m_desistindo)
        return;
    // The guard puts the flag back even when the cancel or the reload throws.
    m_desistindo = true;
    const auto fim = qScopeGuard([this] { m_desistindo = false; });
    QueryUsr.Cancel();
    // Cancel drops the open edit and CancelUpdates drops a row posted but not applied.
    QueryUsr.CancelUpdates();
    // Reloads the row the cursor is on, or id 0 when there is none.
    const int usuid = QueryUsr.IsEmpty() ? 0 : QueryUsr.FieldByName(QStringLiteral("usuid"))->AsInteger();
    CarregaUsuario(usuid);
}

void TFormUsr::tbExcluirClick(TObject *)
{
    if (QueryUsr.IsEmpty())
        return;
    const QString login = QueryUsr.FieldByName(QStringLiteral("usulogin"))->AsString();
    // The logged-in user cannot be deleted; the comparison ignores case and trims the session
    // login.
    if (login.compare(LoginUsuario.trimmed(), Qt::CaseInsensitive) == 0) {
        Mensagem(QStringLiteral("Não se pode excluir este usuário porque ele está logado nesta sessão."), 4);
        return;
    }
    // An unchanged record count after ConfirmaExclusao means the deletion was declined, so nothing
    // is written.
    const int antes = QueryUsr.RecordCount();
    ConfirmaExclusao(&DSUsr, login, QStringLiteral("o Usuário"));
    if (QueryUsr.RecordCount() == antes)
        return;
    // Rights, special rights and companies stay: the login may come back.
    GravaDados(&DSUsr);
    limpaArvore();
    mostraEstado();
}

void TFormUsr::tbBuscarClick(TObject *)
{
    // The form's state is refreshed only when the search picked a user.
    if (Pesquisa(kv::SqlBuscaUsuarios(), &DSUsr, nullptr, true))
        mostraEstado();
}

void TFormUsr::tbDuplicarClick(TObject *)
{
    // Only from a shown user with no open edit.
    if (Editando() || QueryUsr.IsEmpty())
        return;
    const int origem = QueryUsr.FieldByName(QStringLiteral("usuid"))->AsInteger();
    const QString loginOrigem = QueryUsr.FieldByName(QStringLiteral("usulogin"))->AsString();
    // The four values are copied before Insert, because the insert leaves the source row.
    QVariantList copia;
    for (const char *campo : {"usu_ger_cli", "usu_pv_esp_sta", "usu_ren_ef_juros", "usu_ren_ef_desc"})
        copia << QueryUsr.FieldByName(QString::fromLatin1(campo))->Value();

    QueryUsr.Insert();
    QueryUsr.FieldByName(QStringLiteral("usuid"))->SetAsInteger(0);
    int i = 0;
    // Login, employee and password are not copied; the user fills them in for the new row.
    for (const char *campo : {"usu_ger_cli", "usu_pv_esp_sta", "usu_ren_ef_juros", "usu_ren_ef_desc"})
        QueryUsr.FieldByName(QString::fromLatin1(campo))->SetValue(copia[i++]);
    // The tree keeps the source's rights, so saving writes them for the new login.
    MontaArvoreDireitos(loginOrigem);
    // Special rights belong to the employee, so the source's employee code is read by its usuid.
    const QVariant funcionario = RetornaValor(QStringLiteral("select usufunparcod from usu where usuid =:0"), origem);
    const std::unique_ptr<TQuery> direitos =
        AbreConsulta(QStringLiteral("select privacaodes\nfrom privacao\nleft join privesp on  privespacao = privacaodes\n"
                                    "where privespusucod = :0\nand privespusucod > 0"),
                     funcionario);
    // Each special right of the source employee is found in the grid by its description and
    // marked; a right not found in the grid is skipped.
    for (; !direitos->Eof(); direitos->Next())
        if (QueryPrivEsp.Locate(QStringLiteral("privacaodes"), direitos->FieldByName(QStringLiteral("privacaodes"))->Value())) {
            QueryPrivEsp.Edit();
            QueryPrivEsp.FieldByName(QStringLiteral("marcado"))->SetAsString(QStringLiteral("X"));
            QueryPrivEsp.Post();
        }
    mostraEstado();
}

void TFormUsr::tbCopiarClick(TObject *)
{
    if (Editando() || QueryUsr.IsEmpty())
        return;
    // The dialog gets the shown user's employee code, login and name as the destination, with an
    // empty source code.
    TFormUsrCopiarPermissoes dialogo(this);
    dialogo.FuncionarioDestino = QueryUsr.FieldByName(QStringLiteral("usufunparcod"))->AsString();
    dialogo.LoginDestino = QueryUsr.FieldByName(QStringLiteral("usulogin"))->AsString();
    dialogo.NomeDestino = EditFunDes->Text();
    dialogo.EditUsrCod->SetText(QString());
    // Only a mrYes result reloads the user, so the copied rights show in the tree.
    if (dialogo.ShowModal() == mrYes)
        CarregaUsuario(QueryUsr.FieldByName(QStringLiteral("usuid"))->AsInteger());
}

void TFormUsr::LabelLimparHistoricoClick(TObject *)
{
    if (QueryUsr.IsEmpty())
        return;
    // Goes on only when Mensagem returns 6.
    if (Mensagem(QStringLiteral("Tem certeza que deseja esvaziar seu histórico de acesso?"), 16) != 6)
        return;
    // History rows are keyed by the shown user's employee code.
    ExecutaSQL(QStringLiteral("delete from hist_acesso where ha_usuparcod =:0"),
               QueryUsr.FieldByName(QStringLiteral("usufunparcod"))->AsInteger());
    // The main screen's history panels are freed and rebuilt.
    LiberaPaineisHistorico(kv::PaineisHistorico());
    MontaHistoricoAcesso();
}

void TFormUsr::LabelExibirHistoricoClick(TObject *)
{
    // Shows the main form's history panel only when its controls exist.
    if (kv::ControlesMenu *c = kv::ControlesMenuPrincipal(); c && c->Panel_hist)
        c->Panel_hist->SetVisible(true);
}

void TFormUsr::DBGridPrivEspTitleClick(TColumn *coluna)
{
    // Does nothing without a column or without rows to search or mark.
    if (!coluna || !QueryPrivEsp.Active() || QueryPrivEsp.IsEmpty())
        return;
    if (coluna->FieldName() == QLatin1String("marcado")) {
        // The mark column's title flips and every right takes it.
        if (!Editando())
            return;
        // The title's caption holds the state: " " becomes "X" and the other way round, and the
        // new value is written to every right.
        const QString marca = coluna->Title()->Caption() == QLatin1String("X") ? QStringLiteral(" ")
                                                                               : QStringLiteral("X");
        coluna->Title()->SetCaption(marca);
        // Controls are disabled during the loop so the grid is not repainted for each row; the
        // cursor goes back to the first row.
        QueryPrivEsp.DisableControls();
        for (QueryPrivEsp.First(); !QueryPrivEsp.Eof(); QueryPrivEsp.Next()) {
            QueryPrivEsp.Edit();
            QueryPrivEsp.FieldByName(QStringLiteral("marcado"))->SetAsString(marca);
            QueryPrivEsp.Post();
        }
        QueryPrivEsp.First();
        QueryPrivEsp.EnableControls();
        return;
    }
    QString texto;
    if (!kv::PerguntaTexto(QStringLiteral("Busca de Privilégios"),
                           QStringLiteral("Informe (o/a) ") + coluna->Title()->Caption() + QLatin1Char('.'), texto))
        return;
    // The first row whose value in the clicked column starts with the text, ignoring case, becomes
    // current.
    texto = texto.toUpper();
    TField *campo = QueryPrivEsp.FieldByName(coluna->FieldName());
    for (int registro = 1; registro <= QueryPrivEsp.RecordCount(); ++registro)
        if (QueryPrivEsp.ValueAt(registro, campo).toString().startsWith(texto, Qt::CaseInsensitive)) {
            QueryPrivEsp.SetRecNo(registro);
            return;
        }
    // Shown when no row matched.
    Mensagem(QStringLiteral("Privilégios não encontrado."), 8);
}
