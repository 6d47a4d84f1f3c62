/*
 * Maintains employees as a shared partner row (par) plus one employee row (fun) per company, keyed
 * by partner and company code, both edited in cached datasets. A search fills QueryFun with a row
 * of this company, and QueryFunAfterScroll then reopens the partner, fills the description boxes
 * and resets the buttons. New and edit act on the partner, whose BeforePost posts the pending
 * employee row first. Saving hands both datasets to GravaParceiroComPapel, and its callback gives
 * the employee row the partner code assigned during the post. Deleting removes only this company's
 * employee row after usage checks; the payroll tab shows only for privileged users, and the
 * "Relação de Funcionários" tab lists, filters and prints.
 */
#include "registers/TFormFun.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ComponentesDiversos.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "registers/RotinasParceiro.h"
#include "registers/TDMPar.h"
#include "shell/AjustesSessao.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"

#include <QVariantList>

TFormFun *FormFun = nullptr;

namespace tformfun {

using Obrigatorio = kv::CampoObrigatorio;

// Required partner columns with the labels that name them; QueryPar.AfterOpen marks them and
// QueryParBeforePost checks them.
constexpr Obrigatorio kObrigatoriosPar[] = {
    {"pardes", "Razão / Nome"}, {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"parfan", "Nome Fantasia"},
    {"parmuncod", "Município"}, {"parrg", "RG"},
};

// Required employee columns. funparcod is among them, so the row must carry a partner code, which
// QueryFunNewRecord copies and grava sets when it was still unset.
constexpr Obrigatorio kObrigatoriosFun[] = {
    {"funparcod", "Código"}, {"funempparcod", "Empresa"}, {"funfunccod", "Função"},
    {"funsecedepecod", "Dep."}, {"funsececod", "Sec."},   {"funcxcod", "Caixa"},
    {"funcentrocustocod", "Centro de Custo"},
};

// One data edit of the "Funcionário" tab: component name, bound column, caption, position, width
// and maximum length.
struct Edit {
    bool funcionario; // the employee row, else the partner row
    const char *nome, *coluna, *rotulo;
    int x, y, largura, tamanho;
};

// The constructor creates these edits in order and then looks several up by name, so a renamed
// entry must be renamed at its FindComponent call too. The date columns carry length 0 and get
// edit masks in the AfterOpen handlers instead.
constexpr Edit kEdits[] = {
    {false, "DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J./C.P.F.", 8, 4, 150, 18},
    {false, "DBEditParDes", "pardes", "Razão / Nome", 164, 4, 380, 80},
    {false, "DBEditParRG", "parrg", "RG", 8, 44, 150, 254},
    {false, "DBEditParRGOrg", "parrgorg", "Órgão", 164, 44, 70, 6},
    {false, "DBEditParRGUF", "parrguf", "UF", 240, 44, 50, 6},
    {false, "DBEditParRGDEmi", "parrgdemi", "Dt Emissão RG", 296, 44, 100, 0},
    {false, "DBEditParIERG", "parierg", "I.E.", 402, 44, 140, 20},
    {false, "DBEditParRua", "parrua", "Endereço", 8, 84, 380, 60},
    {false, "DBEditParBai", "parbai", "Bairro", 394, 84, 200, 60},
    {false, "DBEditParCep", "parcep", "CEP", 600, 84, 94, 10},
    {false, "DBEditParMunCod", "parmuncod", "Município", 8, 124, 70, 9},
    {false, "DBEditParDDDFone", "pardddfone", "DDD", 394, 124, 36, 10},
    {false, "DBEditParFone", "parfone", "Fone", 434, 124, 110, 15},
    {false, "DBEditParDDDFax", "pardddfax", "DDD", 8, 164, 36, 10},
    {false, "DBEditParFax", "parfax", "Fax", 48, 164, 110, 15},
    {false, "DBEditParDDDCel", "pardddcel", "DDD", 164, 164, 36, 10},
    {false, "DBEditParCel", "parcel", "Celular", 204, 164, 110, 15},
    {false, "DBEditParEmail", "paremail", "E-mail", 320, 164, 220, 50},
    {false, "DBEditParWWW", "parwww", "Facebook/Twitter", 546, 164, 200, 50},
    {true, "DBEditEmp", "funempparcod", "Empresa", 8, 204, 70, 8},
    {true, "DBEditDep", "funsecedepecod", "Dep.", 394, 204, 50, 4},
    {true, "DBEditSec", "funsececod", "Sec.", 8, 244, 50, 4},
    {true, "DBEditFunc", "funfunccod", "Função", 394, 244, 50, 4},
    {true, "DBEditCx", "funcxcod", "Caixa", 8, 284, 50, 4},
    {true, "DBEditCC", "funcentrocustocod", "Centro de Custo", 394, 284, 60, 9},
    {true, "DBEditAdmissao", "funadmissao", "Admissão", 8, 324, 90, 0},
    {true, "DBEditDemissao", "fundemissao", "Demissão", 104, 324, 90, 0},
    {true, "DBEditEntDoc", "fundentdoc", "Entrega Doc.", 200, 324, 90, 0},
    {true, "DBEditDtNasc", "fundtnasc", "Nascimento", 296, 324, 90, 0},
    {true, "DBEditMatricula", "funmatricula", "Matrícula", 394, 324, 110, 20},
    {true, "DBEditPIS", "funpis", "PIS", 510, 324, 110, 20},
    {true, "DBEditCTPS", "functps", "CTPS", 626, 324, 110, 20},
    {true, "DBEditSindicato", "funsindicato", "Sindicato", 8, 364, 300, 80},
    {true, "DBEditFili", "funfili", "Filiação", 314, 364, 420, 254},
    {true, "DBEditBan", "funbancod", "Banco", 8, 404, 50, 4},
    {true, "DBEditAg", "funag", "Agência", 394, 404, 70, 10},
    {true, "DBEditAgDV", "funagdv", "DV", 470, 404, 30, 10},
    {true, "DBEditCC2", "funcc", "Conta", 506, 404, 100, 10},
    {true, "DBEditCCDV", "funccdv", "DV", 612, 404, 30, 10},
};

// The payroll values; the ones marked take only numbers.
struct Folha {
    // Column and caption of one payroll edit; its component name is "DBEdit" followed by the
    // column.
    const char *coluna, *rotulo;
    // When set, a TCompCtrl on the edit accepts only numbers.
    bool numeros;
};

// Laid out four per row in this order: entry i goes to x = 8 + (i % 4) * 190 and y = 4 + (i / 4) *
// 40, so the sixth (i = 5) lands at 198, 44, and the 26 entries fill rows 0 to 6, leaving row 7
// for the two check boxes. Every entry but the alimony one gets the #,##0.00 display and edit
// format.
constexpr Folha kFolha[] = {
    {"funfolhasalario", "Salário Base", true},
    {"funfolhaadicional", "Adicional Fixo", true},
    {"funfolhaajudacusto", "Ajuda de Custo", true},
    {"funfolhadesconto", "Desconto", true},
    {"funfolhavlsalario", "Vl. Salário", true},
    {"funfolhavlsalariofam", "Salário Família", true},
    {"funfolhavlgratificacao", "Gratificação", true},
    {"funfolhavlquinquenio", "Quinquênio", true},
    {"funfolhavlcomissao", "Comissão", true},
    {"funfolhavldescansosemanal", "Descanso Semanal", true},
    {"funfolhapercinsalubridade", "% Insalubridade", true},
    {"funfolhapercfgts", "% FGTS", true},
    {"funvlvalealimentacao", "Vale Alimentação", true},
    {"funvlvalerefeicao", "Vale Refeição", true},
    {"funvlvaletransporte", "Vale Transporte", true},
    {"funvlvaleoutros", "Outros Vales", true},
    {"funvladiantamento", "Adiantamento", true},
    {"funfolhapercinss", "% INSS", true},
    {"funfolhapercvaletransp", "% Vale Transporte", true},
    {"funfolhapercvaleref", "% Vale Refeição", true},
    {"funfolhapercvalealim", "% Vale Alimentação", true},
    {"funfolhapercirrf", "% IRRF", true},
    {"funfolhavlmensalidsind", "Mensalidade Sindical", true},
    {"funfolhavldescirrf", "Dedução IRRF", false},
    {"funfolhavldependirrf", "Dependentes IRRF", false},
    {"funfolhaivlpensaoalimenticia", "Pensão Alimentícia", false},
};

// Descriptions of one employee row, bound to :0 partner code and :1 company code. Its eleven
// columns are in the same order as the eleven boxes QueryFunAfterScroll passes with it. The
// partner and company joins are inner, so a row whose company has no partner row yields no result;
// the other lookups are left joins and give an empty value when unmatched.
const char *const kDescricoes =
    "select depedes, secedes, funcdes, cxdes, mundes, munufsigla, bandes, pc.pardes, pa.pardes, cc_descricao, "
    "pe.pardes from fun join par p on p.parcod = funparcod left join depe on depecod = funsecedepecod left join sece "
    "on sececod = funsececod and secedepecod = funsecedepecod left join func on funccod = funfunccod left join cx on "
    "cxcod = funcxcod left join mun on muncod = p.parmuncod left join ban on bancod = funbancod left join par pc on "
    "pc.parcod = funusucad left join par pa on pa.parcod = funusualt left join centro_custo on cc_id = "
    "funcentrocustocod join par pe on pe.parcod = funempparcod where funparcod = :0 and funempparcod = :1";

} // namespace tformfun

// Builds the controls, binds each edit to DsPar or DsFun, prepares both cached queries and wires
// lookups and events. The FindComponent calls must come after the kEdits loop that creates those
// edits.
TFormFun::TFormFun(QWidget *parent) : TFormBase(parent)
{
    using kv::BotaoBusca;
    using kv::CaixaDescricao;
    SetName(QStringLiteral("FormFun"));
    SetCaption(QStringLiteral("Manutenção de Funcionários"));
    SetKeyPreview(true);
    resize(800, 640);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("FUNCIONÁRIO [v23.08.10.1]"));
    // New, alter, save, delete and search, with null entries as separators; the user button and
    // exit are appended after it.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""}},
                               53, 36);
    // Opens the user screen and is enabled only while the employee row is not being edited
    // (DsFunStateChange).
    tbControleAcesso = new TToolButton(ToolBar1, QStringLiteral("tbControleAcesso"), QStringLiteral("Criar Usuário"));
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFuncionario = new TTabSheet(PageControl1, QStringLiteral("Funcionário"));
    TabFolha = new TTabSheet(PageControl1, QStringLiteral("Folha de Pagamento"));
    TabRelacao = new TTabSheet(PageControl1, QStringLiteral("Relação de Funcionários"));

    // Entries marked funcionario write to DsFun, the rest to DsPar; a tamanho of 0 sets no maximum
    // length.
    for (const tformfun::Edit &e : tformfun::kEdits) {
        TDBEdit *edit = kv::EditComRotulo(TabFuncionario, e.funcionario ? &DsFun : &DsPar, e.nome, e.coluna,
                                          QString::fromUtf8(e.rotulo), e.x, e.y, e.largura);
        if (e.tamanho)
            edit->SetMaxLength(e.tamanho);
    }
    // Finds an edit created by the loop above by its component name; the cast relies on the name
    // belonging to a kEdits entry.
    auto edit = [this](const char *nome) { return static_cast<TDBEdit *>(FindComponent(QString::fromLatin1(nome))); };
    DBEditParCNPJCPF = edit("DBEditParCNPJCPF");
    DBEditParRG = edit("DBEditParRG");
    DBEditParEmail = edit("DBEditParEmail");
    DBEditParWWW = edit("DBEditParWWW");
    DBEditParMunCod = edit("DBEditParMunCod");
    DBEditEmp = edit("DBEditEmp");
    DBEditDep = edit("DBEditDep");
    DBEditSec = edit("DBEditSec");
    DBEditFunc = edit("DBEditFunc");
    DBEditCx = edit("DBEditCx");
    DBEditCC = edit("DBEditCC");
    DBEditBan = edit("DBEditBan");
    // E-mail and web address are typed in lower case.
    DBEditParEmail->SetCharCase(ecLowerCase);
    DBEditParWWW->SetCharCase(ecLowerCase);

    EditMunDes = CaixaDescricao(TabFuncionario, "EditMunDes", 108, 140, 220);
    EditMunUF = CaixaDescricao(TabFuncionario, "EditMunUF", 332, 140, 36);
    bbMun = BotaoBusca(TabFuncionario, "bbMun", 80, 140);
    EditEmpDes = CaixaDescricao(TabFuncionario, "EditEmpDes", 108, 220, 260);
    bbEmp = BotaoBusca(TabFuncionario, "bbEmp", 80, 220);
    EditDepDes = CaixaDescricao(TabFuncionario, "EditDepDes", 474, 220, 260);
    bbDep = BotaoBusca(TabFuncionario, "bbDep", 446, 220);
    EditSecDes = CaixaDescricao(TabFuncionario, "EditSecDes", 88, 260, 280);
    bbSec = BotaoBusca(TabFuncionario, "bbSec", 60, 260);
    EditFuncDes = CaixaDescricao(TabFuncionario, "EditFuncDes", 474, 260, 260);
    bbFunc = BotaoBusca(TabFuncionario, "bbFunc", 446, 260);
    EditCxDes = CaixaDescricao(TabFuncionario, "EditCxDes", 88, 300, 280);
    bbCx = BotaoBusca(TabFuncionario, "bbCx", 60, 300);
    EditCCDes = CaixaDescricao(TabFuncionario, "EditCCDes", 484, 300, 250);
    bbCC = BotaoBusca(TabFuncionario, "bbCC", 456, 300);
    EditBanDes = CaixaDescricao(TabFuncionario, "EditBanDes", 88, 420, 280);
    bbBan = BotaoBusca(TabFuncionario, "bbBan", 60, 420);
    auto *rotuloCad = new TLabel(TabFuncionario, QStringLiteral("Cadastrado por / Alterado por"));
    rotuloCad->SetBounds(8, 448, 300, 16);
    EditUsuCad = CaixaDescricao(TabFuncionario, "EditUsuCad", 8, 464, 300);
    EditUsuAlt = CaixaDescricao(TabFuncionario, "EditUsuAlt", 314, 464, 300);

    // Binds the partner's parsit to "A" for Ativo and "I" for Inativo; the list's situation filter
    // reads the same column.
    DBRGSituacao = new TDBRadioGroup(TabFuncionario, QStringLiteral("Situação"));
    DBRGSituacao->SetName(QStringLiteral("DBRGSituacao"));
    DBRGSituacao->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    DBRGSituacao->SetValues({QStringLiteral("A"), QStringLiteral("I")});
    DBRGSituacao->SetColumns(2);
    DBRGSituacao->setGeometry(560, 4, 180, 40);
    DBRGSituacao->SetDataSource(&DsPar);
    DBRGSituacao->SetDataField(QStringLiteral("parsit"));

    int i = 0;
    // i counts the entries so each lands on the four-column grid described at kFolha.
    for (const tformfun::Folha &f : tformfun::kFolha) {
        TDBEdit *e = kv::EditComRotulo(TabFolha, &DsFun, (QByteArray("DBEdit") + f.coluna).constData(), f.coluna,
                                       QString::fromUtf8(f.rotulo), 8 + (i % 4) * 190, 4 + (i / 4) * 40, 150);
        if (f.numeros)
            (new TCompCtrl(e))->AceitarNumeros();
        ++i;
    }
    // Two S/N flags on the row after the last payroll row: y = 4 + 7 * 40 = 284.
    for (const auto &[coluna, rotulo, x] : {std::tuple{"fungerarfolha", "Gerar Folha", 8},
                                            std::tuple{"fungerarvale", "Gerar Vale", 200}}) {
        auto *c = new TDBCheckBox(TabFolha, QString::fromUtf8(rotulo));
        c->SetName(QStringLiteral("DBCheck") + QString::fromLatin1(coluna));
        c->SetDataSource(&DsFun);
        c->SetDataField(QString::fromLatin1(coluna));
        c->SetValueChecked(QStringLiteral("S"));
        c->SetValueUnchecked(QStringLiteral("N"));
        c->setGeometry(x, 4 + 7 * 40, 180, 20);
    }

    auto *rotulo = new TLabel(TabRelacao, QStringLiteral("Departamento"));
    rotulo->SetBounds(8, 4, 120, 16);
    EditRelDepp = new TEdit(TabRelacao);
    EditRelDepp->SetName(QStringLiteral("EditRelDepp"));
    EditRelDepp->SetBounds(8, 20, 60, 22);
    bbRelDepp = BotaoBusca(TabRelacao, "bbRelDepp", 72, 20);
    EditRelDeppDes = CaixaDescricao(TabRelacao, "EditRelDeppDes", 100, 20, 220);
    rotulo = new TLabel(TabRelacao, QStringLiteral("Funcionário"));
    rotulo->SetBounds(330, 4, 120, 16);
    EditRelFun = new TEdit(TabRelacao);
    EditRelFun->SetName(QStringLiteral("EditRelFun"));
    EditRelFun->SetBounds(330, 20, 80, 22);
    bbRelFun = BotaoBusca(TabRelacao, "bbRelFun", 414, 20);
    EditRelFunDes = CaixaDescricao(TabRelacao, "EditRelFunDes", 442, 20, 240);
    // The item indexes of these two combos drive bbSelVendClick and are passed unchanged to the
    // report, so their item order is read by both.
    cbSituacao = kv::ComboLista(TabRelacao, "cbSituacao",
                                {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")}, 8, 50,
                                120);
    cbOrdem = kv::ComboLista(TabRelacao, "cbOrdem",
                             {QStringLiteral("Funcionário"), QStringLiteral("Login"), QStringLiteral("Dt.Admissão")},
                             134, 50, 140);
    bbSelVend = new TBitBtn(TabRelacao, QStringLiteral("Selecionar"));
    bbSelVend->SetName(QStringLiteral("bbSelVend"));
    bbSelVend->SetBounds(280, 50, 100, 24);
    bbImprimir = new TBitBtn(TabRelacao, QStringLiteral("Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(386, 50, 100, 24);
    lbQtdeReg = new TLabel(TabRelacao, QStringLiteral("Qtde Registros:"));
    lbQtdeReg->SetName(QStringLiteral("lbQtdeReg"));
    lbQtdeReg->SetBounds(500, 54, 200, 16);
    DBGridFunRel = new TDBGrid(TabRelacao);
    DBGridFunRel->SetName(QStringLiteral("DBGridFunRel"));
    DBGridFunRel->setGeometry(8, 80, 760, 380);
    DBGridFunRel->SetReadOnly(true);
    QueryFunRel.SetName(QStringLiteral("QueryFunRel"));
    QueryFunRel.SetDatabase(vuzov);
    DsFunRel.SetDataSet(&QueryFunRel);
    DBGridFunRel->SetDataSource(&DsFunRel);
    // One grid column per field of bbSelVendClick's select, in the same order; the last shows that
    // select's cast situation text.
    const std::pair<const char *, const char *> colunas[] = {
        {"parcod", "Código"},         {"pardes", "Funcionário"},       {"parfan", "Apelido"},
        {"paremail", "E-mail"},       {"parwww", "Facebook/Twitter"},  {"usulogin", "Login"},
        {"depedes", "Departamento"},  {"funcxcod", "Código Caixa"},    {"cxdes", "Caixa Amarrado"},
        {"funadmissao", "Dt. Admissão"}, {"varchar", "Situação"},
    };
    for (const auto &[campo, titulo] : colunas)
        DBGridFunRel->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));

    // Partner opened by its code in :0; FormShow opens it with 0 so the screen starts without a
    // row.
    kv::PreparaConsultaCache(QueryPar, USPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    // An employee is one row per company: the screen works on this company's.
    kv::PreparaConsultaCache(QueryFun, USFun, DsFun, "QueryFun",
                             QStringLiteral("select * from fun where funparcod = :0 and funempparcod = :1"));
    // Every open binds :1 to the session's company, so only the partner code has to be set before
    // opening.
    QueryFun.BeforeOpen = [](TDataSet *ds) { static_cast<TQuery *>(ds)->Params[1].SetAsInteger(CodigoEmpresa); };
    // Deletes by both key columns with their old values, so only this company's row goes and the
    // shared partner row stays.
    USFun.DeleteSQL.SetText(
        QStringLiteral("delete from fun where funparcod = :OLD_funparcod and funempparcod = :OLD_funempparcod"));

    // Runs on each open: marks required fields, sets the eight-digit code format and the CEP and
    // RG-date masks, and attaches the document check.
    QueryPar.AfterOpen = [this](TDataSet *ds) {
        kv::MarcaObrigatorios(ds, tformfun::kObrigatoriosPar);
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("parcep"))->SetEditMask(QStringLiteral("99.999\\-999;1;_"));
        ds->FieldByName(QStringLiteral("parrgdemi"))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        // A typed document is checked against the register, with the employee query handed along.
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            // "*" stands for an employee without a document.
            if (!valor.isEmpty() && valor != QLatin1String("*"))
                ValidaDocumentoCadastro(&DsPar, &QueryFun);
        };
    };
    // Runs on each open: eight-digit code, four-digit function, department and section, date
    // masks, and two-decimal formats on all payroll columns but the alimony one.
    QueryFun.AfterOpen = [](TDataSet *ds) {
        kv::MarcaObrigatorios(ds, tformfun::kObrigatoriosFun);
        ds->FieldByName(QStringLiteral("funparcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        for (const char *c : {"funfunccod", "funsecedepecod", "funsececod"})
            ds->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("0000"));
        for (const char *c : {"funadmissao", "fundemissao", "fundentdoc", "fundtnasc"})
            ds->FieldByName(QString::fromLatin1(c))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        for (const tformfun::Folha &f : tformfun::kFolha)
            if (qstrcmp(f.coluna, "funfolhaivlpensaoalimenticia") != 0) {
                ds->FieldByName(QString::fromLatin1(f.coluna))->SetDisplayFormat(QStringLiteral("#,##0.00"));
                ds->FieldByName(QString::fromLatin1(f.coluna))->SetEditFormat(QStringLiteral("#,##0.00"));
            }
    };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    kv::LigaPapelAoParceiro(QueryPar, QueryFun);
    QueryFun.OnNewRecord = [this](TDataSet *d) { QueryFunNewRecord(d); };
    QueryFun.BeforePost = [this](TDataSet *d) { QueryFunBeforePost(d); };
    QueryFun.BeforeDelete = [this](TDataSet *d) { QueryFunBeforeDelete(d); };
    // Records the removal through GravaExclusao once the employee row is deleted.
    QueryFun.AfterDelete = [this](TDataSet *) { GravaExclusao(&DsFun); };
    QueryFun.AfterScroll = [this](TDataSet *d) { QueryFunAfterScroll(d); };
    DsPar.OnStateChange = [this](TDataSource *s) { DsParStateChange(s); };
    DsFun.OnStateChange = [this](TDataSource *s) { DsFunStateChange(s); };

    // One provider for the fields listed in RetornaSQL; the cash box, function, municipality and
    // bank lookups build their own statements below.
    const TProvedorSQL proprio = [this](QObject *s, quint8 t, QString &sql) { RetornaSQL(s, t, sql); };
    new TCriadorLookup(DBEditDep, {EditDepDes}, bbDep, proprio);
    // Kept so bbSecClick can run the section lookup after checking the department.
    m_secao = new TCriadorLookup(DBEditSec, {EditSecDes}, bbSec, proprio);
    new TCriadorLookup(DBEditCC, {EditCCDes}, bbCC, proprio);
    new TCriadorLookup(DBEditEmp, {EditEmpDes}, bbEmp, proprio);
    new TCriadorLookup(EditRelDepp, {EditRelDeppDes}, bbRelDepp, proprio);
    new TCriadorLookup(EditRelFun, {EditRelFunDes}, bbRelFun, proprio);
    new TCriadorLookup(DBEditCx, {EditCxDes}, bbCx,
                       TCriadorSQL(QStringLiteral("cx"), QStringLiteral("cxcod"), QStringLiteral("cxdes as Descrição"))
                           .Provedor());
    new TCriadorLookup(DBEditFunc, {EditFuncDes}, bbFunc,
                       TCriadorSQL(QStringLiteral("func"), QStringLiteral("funccod"),
                                   QStringLiteral("funcdes as Descrição"))
                           .Provedor());
    // Fills two boxes, name and UF, matching the two columns of its statement.
    new TCriadorLookup(DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun,
                       TCriadorSQL(QStringLiteral("mun"), QStringLiteral("muncod"),
                                   QStringLiteral("mundes as Descrição,munufsigla as UF"))
                           .Provedor());
    new TCriadorLookup(DBEditBan, {EditBanDes}, bbBan,
                       TCriadorSQL(QStringLiteral("ban"), QStringLiteral("bancod"), QStringLiteral("bandes as Descrição"))
                           .Provedor());
    // The section needs its department first.
    bbSec->OnClick = [this](TObject *s) { bbSecClick(s); };

    // Double click opens the web address with kind "H" and the e-mail with kind "E".
    DBEditParWWW->OnDblClick = [this](TObject *) { AbreURL(DBEditParWWW->Text(), QStringLiteral("H")); };
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text(), QStringLiteral("E")); };
    // The document's mask is dropped while the RG is typed, as the shared
    // partner's is in the other partner registers.
    DBEditParRG->OnEnter = [this](TObject *s) {
        // Outside editing the document keeps its mask; the standard enter handling runs either
        // way.
        if (kv::EmEdicao(&QueryPar))
            QueryPar.FieldByName(QStringLiteral("parcnpjcpf"))->SetEditMask(QString());
        EntraCampo(s);
    };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Keys are handled against DsPar, the partner dataset.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsPar, k, nullptr, this); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbControleAcesso->OnClick = [this](TObject *s) { tbControleAcessoClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSelVend->OnClick = [this](TObject *s) { bbSelVendClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
}

// Removes the screen from the partner registers on destruction as well as on close.
TFormFun::~TFormFun()
{
    retira();
}

void TFormFun::retira()
{
    // Undoes what FormCreate's AnunciaCadastro registered for the employee kind.
    kv::RetiraCadastro(kv::CadastroParceiro::Funcionario, this);
}

// Privileges are read before the announce, which takes the three flags; the payroll tab's
// visibility is fixed here, once per creation.
void TFormFun::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    PageControl1->SetActivePageIndex(0);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // Salaries and deductions are for the users the payroll trusts.
    TabFolha->SetTabVisible(ModeloPrivAcaoUsuario::PermiteAcessoDadosFolhaPagamento());
    kv::AnunciaCadastro(kv::CadastroParceiro::Funcionario, this, nullptr, PodeIncluir, PodeExcluir, PodeAlterar);
}

// Starts on the first tab with an empty partner (code 0) and sets the buttons for that empty
// state.
void TFormFun::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePageIndex(0);
    QueryPar.Close();
    QueryPar.Params[0].SetAsInteger(0);
    QueryPar.Open();
    IniciaForm(this, &DsFun);
    // Called directly so the buttons match the empty state before any scroll event.
    DsFunStateChange(&DsFun);
}

// Closes the partner through FechaForm, then the employee query, then removes the screen from the
// partner registers.
void TFormFun::FormClose(TObject *Sender, TCloseAction &Action)
{
    FechaForm(this, &QueryPar);
    QueryFun.Close();
    retira();
    TFormBase::FormClose(Sender, Action);
}

// Fills sql for a lookup field: tipo 1 gives the statement that reads the description of a code,
// tipo 2 the search by description. Any other tipo, or a sender not in the table, leaves sql as it
// came.
void TFormFun::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    // Cost-centre lookups accept only codes at this level.
    const QString nivel = QString::number(NivelMaximoCentroCusto);
    // Sections are read within the department of the open employee row; with QueryFun closed the
    // number is 0, so the section statement ends in "secedepecod = 0".
    const QString departamento = QString::number(
        QueryFun.Active() ? QueryFun.FieldByName(QStringLiteral("funsecedepecod"))->AsInteger() : 0);
    struct Busca {
        QObject *codigo;
        QString porCodigo, busca;
    };
    const Busca buscas[] = {
        {DBEditDep, QStringLiteral("select depedes from depe where depecod = :0"),
         QStringLiteral("select depecod as codigo ,depedes as descricao from depe where depedes like :0 order by depedes")},
        {EditRelDepp, QStringLiteral("select depedes from depe where depecod = :0"),
         QStringLiteral("select depecod as codigo ,depedes as descricao from depe where depedes like :0 order by depedes")},
        {DBEditSec, QStringLiteral("select secedes from sece where sececod = :0 and secedepecod = ") + departamento,
         QStringLiteral("select sececod as codigo ,secedes as descricao from sece where secedepecod = ") + departamento
             + QStringLiteral(" and secedes like :0 order by secedes")},
        // Postings go to the deepest level only.
        {DBEditCC, QStringLiteral("select cc_descricao from centro_custo where cc_id = :0       and cc_nivel = ") + nivel,
         QStringLiteral("select cc_id  as codigo  ,cc_descricao as descricao from centro_custo where cc_descricao like :0 "
                        "      and cc_nivel = ")
             + nivel + QStringLiteral(" order by cc_descricao")},
        {DBEditEmp,
         QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 "),
         QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod where "
                        "cast(pardes as varchar(254)) like :0 order by pardes ")},
        {EditRelFun,
         QStringLiteral("select pardes as Descrição from fun join par on parcod = funparcod where parcod =:0 "),
         QStringLiteral("select parcod as Código, pardes as Descrição from fun join par on parcod = funparcod where "
                        "cast(pardes as varchar(254)) like :0 order by pardes ")},
    };
    // The department and list-department entries share statements; the first match ends the
    // search.
    for (const Busca &b : buscas)
        if (b.codigo == Sender) {
            if (tipo == 1)
                sql = b.porCodigo;
            else if (tipo == 2)
                sql = b.busca;
            return;
        }
}

// The section lookup needs a department greater than zero. Without one, the section is cleared if
// the row is being edited, the error is shown on the page holding the field, and no lookup runs.
void TFormFun::bbSecClick(TObject *Sender)
{
    try {
        ValidarCampo::NaoNuloMaiorQueZero(QueryFun.FieldByName(QStringLiteral("funsecedepecod")),
                                          QStringLiteral("Informe o Departamento"));
    } catch (const TExcecaoDataSet &e) {
        // The row is left with no section rather than one without its department.
        if (kv::EmEdicao(&QueryFun))
            QueryFun.FieldByName(QStringLiteral("funsececod"))->Clear();
        TratarExcecaoDataSet(e, PageControl1);
        return;
    }
    m_secao->ExecutarLookup(Sender);
}

void TFormFun::DsParStateChange(TDataSource *)
{
    kv::TravaDocumento(&QueryPar, DBEditParCNPJCPF);
}

// Lookup buttons are enabled only while the employee row is inserted or edited, the user button
// only outside that.
void TFormFun::DsFunStateChange(TDataSource *)
{
    HabilitaBotoes(&DsFun, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = kv::EmEdicao(&QueryFun);
    for (TBitBtn *b : {bbMun, bbDep, bbSec, bbFunc, bbEmp, bbCx, bbBan, bbCC})
        b->SetEnabled(editando);
    tbControleAcesso->SetEnabled(!editando);
}

// Clears every description box so nothing of the last employee stays, starts a partner insert on
// the first tab and shows the session company's name, the company the new employee row takes.
void TFormFun::tbNovoClick(TObject *)
{
    kv::ComAviso([this] {
        for (TEdit *e : {EditMunDes, EditMunUF, EditEmpDes, EditDepDes, EditSecDes, EditFuncDes, EditCxDes,
                         EditCCDes, EditBanDes, EditUsuCad, EditUsuAlt})
            e->Clear();
        QueryPar.Insert();
        PageControl1->SetActivePageIndex(0);
        // The company's name, as leaving its edit would show it.
        EditEmpDes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoEmpresa)
                                .toString());
    });
}

void TFormFun::tbAlterarClick(TObject *)
{
    // Editing needs a loaded employee row; with the query closed or empty the click does nothing.
    if (QueryFun.Active() && !QueryFun.IsEmpty())
        kv::ComAviso([this] { QueryPar.Edit(); });
}

void TFormFun::QueryParNewRecord(TDataSet *DataSet)
{
    kv::IniciaNovoParceiro(DataSet);
}

// The new employee row takes the partner's current code, the session company, the session user as
// creator and last alterer, and one server time for both dates; the user's name goes straight into
// both boxes.
void TFormFun::QueryFunNewRecord(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // On a new partner the code may not be set yet, since QueryParBeforePost assigns it later;
    // grava then writes the assigned code.
    f("funparcod")->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    f("funempparcod")->SetAsInteger(CodigoEmpresa);
    f("funusucad")->SetAsInteger(CodigoUsuario);
    f("funusualt")->SetAsInteger(CodigoUsuario);
    const QDateTime agora = DataHoraServidor();
    f("fundcad")->SetAsDateTime(agora);
    f("fundalt")->SetAsDateTime(agora);
    const QString usuario =
        RetornaValor(QStringLiteral("select pardes from par where parcod =:0"), CodigoUsuario).toString();
    EditUsuCad->SetText(usuario);
    EditUsuAlt->SetText(usuario);
}

// Order: stamp the partner, copy the name, check and validate, post the employee row, then assign
// a new code. The employee row is posted before the code exists, so it can carry funparcod 0,
// which grava's callback then sets.
void TFormFun::QueryParBeforePost(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // True while inserting.
    const bool inserindo = kv::CarimbaParceiro(DataSet);
    // The trade name always mirrors the name: parfan is required and has no edit on this screen.
    f("parfan")->SetValue(f("pardes")->Value());
    VerificarCamposObrigatorios(&DsPar);
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    // A pending employee row is posted together with its partner.
    if (kv::EmEdicao(&QueryFun))
        QueryFun.Post();
    // Only a new partner without a code gets one; an edited or already numbered partner keeps its
    // code.
    if (inserindo && f("parcod")->AsInteger() <= 0)
        f("parcod")->SetAsInteger(kv::NovoCodigoParceiro());
}

// Checks required fields and stamps the alteration only on an edit of a row already stored, so a
// cached insert keeps its creation stamp; then validates with the two-column key.
void TFormFun::QueryFunBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsFun);
    if (DataSet->State() == dsEdit && DataSet->UpdateStatus() != usInserted) {
        DataSet->FieldByName(QStringLiteral("funusualt"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("fundalt"))->SetAsDateTime(DataHoraServidor());
    }
    ValidaEGeraSQL(&DsFun, QStringLiteral("fun"), QStringList{QStringLiteral("funparcod"), QStringLiteral("funempparcod")});
}

void TFormFun::tbGravarClick(TObject *)
{
    // Saves only while the partner is being edited; a failed code check or post returns with the
    // screen as typed.
    if (!kv::EmEdicao(&QueryPar))
        return;
    // A code typed and not left yet is checked before the post.
    kv::LookupsCodigo lookups;
    // These four fields use this screen's RetornaSQL statements, rechecked in case their code was
    // not yet left.
    for (QWidget *codigo : {static_cast<QWidget *>(DBEditDep), static_cast<QWidget *>(DBEditSec),
                            static_cast<QWidget *>(DBEditCC), static_cast<QWidget *>(DBEditEmp)})
        lookups.emplace_back(codigo, [this](QObject *s, quint8 t, QString &sql) { RetornaSQL(s, t, sql); });
    // Nothing stored gives the employee back as typed.
    kv::TelaDigitada digitada(this, {&QueryPar, &QueryFun});
    digitada.MantemChave(QueryPar, QStringLiteral("parcod"));
    if (!kv::ConfereCodigoFocado(this, lookups) || !kv::PostaCadastro(QueryPar, PageControl1))
        return;
    // The wait box is closed by grava on every path.
    Aguarde(2);
    // The typed screen counts as stored only after grava reports success.
    if (grava())
        digitada.Gravada();
}

// Stores partner and employee together; the callback receives the partner code assigned during the
// save. Success refreshes descriptions and buttons through QueryFunAfterScroll.
bool TFormFun::grava()
{
    const bool gravado = kv::GravaParceiroComPapel(this, QueryPar, QueryFun, PageControl1, [this](int codigo) {
        // The employee row was posted before the partner had its code.
        if (QueryFun.FieldByName(QStringLiteral("funparcod"))->AsInteger() <= 0) {
            QueryFun.Edit();
            QueryFun.FieldByName(QStringLiteral("funparcod"))->SetAsInteger(codigo);
            QueryFun.Post();
        }
    });
    FechaAguarde();
    if (gravado)
        QueryFunAfterScroll(&QueryFun);
    return gravado;
}

// Each usage check is handed to RecusaSeUtilizado with its statement, values and message; being
// the logged-in user throws directly.
void TFormFun::QueryFunBeforeDelete(TDataSet *DataSet)
{
    const int codigo = DataSet->FieldByName(QStringLiteral("funparcod"))->AsInteger();
    const int empresa = DataSet->FieldByName(QStringLiteral("funempparcod"))->AsInteger();
    // The row deleted is this company's: its documents are asked for; a
    // login stays valid while the employee is on another company's roll.
    // Each placeholder takes its own value, in order.
    const QVariantList umaVez{codigo, empresa}, duasVezes{codigo, codigo, empresa};
    const struct {
        const char *sql, *mensagem;
        const QVariantList &valores;
    } usos[] = {
        {"select gcefunparcod from gce where gcefunparcod = :0 and gceempparcod = :1 limit 1",
         "Exclusão Rejeitada. Funcionário está sendo utilizado em Gerentes de Categorias!", umaVez},
        {"select pccod from pc where (pccadusuparcod = :0 or pcaltusuparcod = :1) and pcempparcod = :2 limit 1",
         "Exclusão Rejeitada. Funcionário está sendo utilizado em Pedidos de Compra!", duasVezes},
        {"select nfnum from nf where (nfcadusuparcod = :0 or nfaltusuparcod = :1) and nfempparcod = :2 limit 1",
         "Exclusão Rejeitada. Funcionário está sendo utilizado em Notas Fiscais!", duasVezes},
        {"select cprcod from cpr where cprfunparcod = :0 and cprempparcod = :1 limit 1",
         "Exclusão Rejeitada. Funcionário está sendo utilizado em Contas a Pagar e a Receber!", umaVez},
    };
    for (const auto &u : usos)
        kv::RecusaSeUtilizado(QString::fromLatin1(u.sql), u.valores, QString::fromUtf8(u.mensagem));
    // The logged-in user's own employee row cannot be removed from any company.
    if (codigo == CodigoUsuario)
        throw Exception(QStringLiteral("Não se pode excluir este funcionário porque ele está logado nesta sessão."));
    // :0 and :1 take the code and :2 the company: a login counts only when no row of that employee
    // exists in another company.
    kv::RecusaSeUtilizado(QStringLiteral("select usuid from usu where usufunparcod = :0 and not exists (select 1 "
                                         "from fun where funparcod = :1 and funempparcod <> :2) limit 1"),
                          duasVezes, QStringLiteral("Exclusão Rejeitada. Funcionário possui login de acesso ao sistema!"));
}

void TFormFun::tbExcluirClick(TObject *)
{
    // Removes only the employee row; afterwards descriptions and partner are refreshed from the
    // row QueryFun is left on.
    if (kv::ExcluiPapel(&DsFun, &QueryPar, QStringLiteral("o Funcionário")))
        QueryFunAfterScroll(&QueryFun);
}

void TFormFun::tbBuscarClick(TObject *)
{
    // The partner 100 is never offered here.
    // This company's employees: the screen works on their rows.
    Pesquisa(QStringLiteral("select funparcod,pardes as Descrição,parcnpjcpf as CPF from fun,par where "
                            "funparcod=parcod and funempparcod = %1 and pardes like :0 and parcod<>'100'order by pardes")
                 .arg(CodigoEmpresa),
             &DsFun, DBEditParCNPJCPF, true);
}

void TFormFun::tbControleAcessoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormUsr"));
}

// Refreshes one employee's descriptions, reloads its partner unless the partner is being edited,
// and resets the buttons. An empty dataset gives code 0 and company 0, which match no row of the
// description select, and reopens the partner with code 0.
void TFormFun::QueryFunAfterScroll(TDataSet *DataSet)
{
    const bool vazio = DataSet->IsEmpty();
    const int codigo = vazio ? 0 : DataSet->FieldByName(QStringLiteral("funparcod"))->AsInteger();
    const int empresa = vazio ? 0 : DataSet->FieldByName(QStringLiteral("funempparcod"))->AsInteger();
    PreencheControles(QString::fromLatin1(tformfun::kDescricoes), QVariantList{codigo, empresa},
                      {EditDepDes, EditSecDes, EditFuncDes, EditCxDes, EditMunDes, EditMunUF, EditBanDes, EditUsuCad,
                       EditUsuAlt, EditCCDes, EditEmpDes});
    // A partner under edit is left alone so its typed data stays.
    if (!kv::EmEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
        // An empty partner result is handled by calling the scroll handler directly, which resets
        // the document mask and clears the code panel.
        if (QueryPar.IsEmpty())
            QueryParAfterScroll(&QueryPar);
    }
    DsFunStateChange(&DsFun);
}

void TFormFun::QueryParAfterScroll(TDataSet *DataSet)
{
    // The document mask follows the stored value, and the panel reads " Código => " plus the
    // formatted code, or nothing for an empty dataset.
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    PanelCodigo->SetCaption(QStringLiteral(" Código => ")
                            + (DataSet->IsEmpty() ? QString() : kv::TextoCodigo(DataSet)));
}

// Builds the list from the combos and filter edits, binds its values by position and shows the row
// count; any exception is handed to ComAviso.
void TFormFun::bbSelVendClick(TObject *)
{
    kv::ComAviso([this] {
        // The department join is inner, so employees without a department are left out; partner
        // 100 is excluded as in the search.
        QString sql = QStringLiteral(
            "select parcod, pardes, parfan, paremail, parwww, usulogin, depedes, funcxcod, cxdes, funadmissao, "
            "cast(case when parsit ='I' then 'Inativo' else 'Ativos' end as varchar(15)) from par join fun on "
            "funparcod=parcod join depe on depecod=funsecedepecod left join usu on usufunparcod=parcod left join cx on "
            "cxcod=funcxcod where 1 = 1 and funparcod <> 100");
        // This company's rows: an employee on two companies' rolls is listed once.
        QVariantList valores{CodigoEmpresa};
        sql += QStringLiteral(" and funempparcod = :0");
        if (cbSituacao->ItemIndex() == 1)
            sql += QStringLiteral(" and parsit = 'A' ");
        else if (cbSituacao->ItemIndex() == 2)
            sql += QStringLiteral(" and parsit = 'I' ");
        // The filter codes are typed text: they go as parameters.
        auto filtro = [&](TEdit *edit, const char *coluna) {
            const QString texto = edit->Text().trimmed();
            if (texto.isEmpty())
                return;
            // A non-number such as "12a" is rejected, with at most 20 of its characters in the
            // message.
            bool ok = false;
            const int codigo = texto.toInt(&ok);
            if (!ok)
                throw Exception(QStringLiteral("Código inválido: ") + texto.left(20));
            // The placeholder number is the count of values so far: with both filters the company
            // is :0, the department :1 and the employee :2; with only the employee filter it is
            // :1.
            sql += QStringLiteral(" and %1 = :%2").arg(QLatin1String(coluna)).arg(valores.size());
            valores << codigo;
        };
        filtro(EditRelDepp, "funsecedepecod");
        filtro(EditRelFun, "funparcod");
        const char *const ordens[] = {" order by pardes", " order by usulogin", " order by DATE(funadmissao) desc"};
        // An unset combo (index -1) is clamped to 0, the order by name.
        sql += QString::fromLatin1(ordens[qBound(0, cbOrdem->ItemIndex(), 2)]);
        QueryFunRel.Close();
        QueryFunRel.SQL.SetText(sql);
        // Bound by position, in the order they were appended.
        for (int i = 0; i < valores.size(); ++i)
            QueryFunRel.Params[i].SetValue(valores[i]);
        QueryFunRel.Open();
        lbQtdeReg->SetCaption(QStringLiteral("Qtde Registros:") + QString::number(QueryFunRel.RecordCount()));
    });
}

// The report takes the filter texts as typed and the raw combo indexes, 0 to 2, not the select
// built by bbSelVendClick.
void TFormFun::bbImprimirClick(TObject *)
{
    kv::ComAviso([this] {
        TRelatorioVisualizador relatorio(QStringLiteral("th_lista_funcionario"));
        relatorio.AdicionaParametro(QStringLiteral("P_FUN"), EditRelFun->Text());
        relatorio.AdicionaParametro(QStringLiteral("P_DEPP"), EditRelDepp->Text());
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_STA"), cbSituacao->ItemIndex());
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex());
        relatorio.Executa(0);
    });
}
