/*
 * Builds the maintenance screen for invoice operations: four tabs of data controls, most bound to
 * the data module's DsOPNF. Two of them, the layout code and the CPF flag, are bound to DsEOL, the
 * operation's layout link for the current company. CriarDataSource creates the TDMOpnf, binds the
 * controls, and wires twelve code lookups with their SQL providers, the observation memo and a
 * change handler on the operation type. Each record change refills every description box with one
 * statement and reloads the memo, while the nature and type fields decide which CFOPs are offered
 * and whether a split may be chosen. Saving checks the focused code and the CFOP and tax-group
 * switches, then posts the operation and the memo inside one transaction.
 */
#include "invoicing/records/TFormOpNF.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "invoicing/records/TDMOpnf.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"

#include <QVariantList>

// Global instance pointer; the destructor clears it only while it still points at this form.
TFormOpNF *FormOpNF = nullptr;

namespace formopnf {

// Tabs, as the fields' tags name them for the refusals.
enum Aba { Cadastro = 0, Tributacao = 1 };

// Builds a data-bound radio group whose values pair with its items by index. Its height grows with
// the items: 34 plus 24 per item, so two items give 82 and three give 106.
TDBRadioGroup *escolha(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens,
                       const QStringList &valores, const char *campo, int x, int y, int largura)
{
    auto *g = new TDBRadioGroup(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetDataField(QString::fromLatin1(campo));
    g->SetBounds(x, y, largura, 34 + 24 * int(itens.size()));
    return g;
}

// A code field with its caption above it, its list button and its
// description beside it.
void codigo(QWidget *pai, const char *rotulo, const char *campo, int x, int y, int largura, int larguraDescricao,
            TDBEdit *&edit, const char *nomeEdit, TBitBtn *&botao, const char *nomeBotao, TEdit *&descricao,
            const char *nomeDescricao)
{
    // The caption sits at y, with the edit, button and description on the row 18 below. The button
    // is 4 to the right of the edit and the description 32, leaving 28 for the button. For
    // example, x 8 and width 50 put the edit at 8, the button at 62 and the description at 90.
    kv::RotuloEm(pai, rotulo, x, y);
    edit = kv::EditDoCampo(pai, nullptr, nomeEdit, campo, x, y + 18, largura);
    botao = kv::BotaoBusca(pai, nomeBotao, x + largura + 4, y + 18);
    descricao = kv::CaixaDescricao(pai, nomeDescricao, x + largura + 32, y + 18, larguraDescricao);
}

// Numeric value edits all share a fixed width of 80.
TDBEdit *valor(QWidget *pai, const char *nome, const char *campo, int x, int y)
{
    return kv::EditDoCampo(pai, nullptr, nome, campo, x, y, 80);
}

// The statement that fills the description boxes of a record, in this
// order: type, account, cost centre, three CFOPs, two tax groups, the CSTs of
// PIS, COFINS and IPI. Parameters: the company twice, the operation.
const QString kDescricoes = QStringLiteral(
    "Select        (select topnfdes from topnf where topnfcod=opnftopnfcod),       (select conta_descricao from "
    "conta where conta_id=opnf_conta_id limit 1),       (select cc_descricao from centro_custo where "
    "cc_id=opnf_cc_id limit 1), (select Cast(cfopdes as varchar(200)) from cfop where cfopcod=opnfcfopcode), "
    "(select Cast(cfopdes as varchar(200)) from cfop where cfopcod=opnfcfopcodi), (select Cast(cfopdes as "
    "varchar(200)) from cfop where cfopcod=opnfcfopcodincontricms), (select gtdes from gt where gtcod=opnfgtcode), "
    "(select gtdes from gt where gtcod=opnfgtcodi), (select cstpiscofins_descricao from cstpiscofins join emp on "
    "cstpiscofins_regtribcod = empregtribcod and empparcod = :0 where cstpiscofins_cod = opnfpis_cst limit 1), "
    "(select cstpiscofins_descricao from cstpiscofins join emp on cstpiscofins_regtribcod = empregtribcod and "
    "empparcod = :1 where cstpiscofins_cod = opnfcofins_cst limit 1), (select cst_ipides from cst_ipi where "
    "cst_ipicod = opnfcstipi) from opnf where opnfcod = :2");

// The PIS/COFINS situations of the company's tax regime.
TProvedorSQL provedorCSTPisCofins()
{
    // The returned provider writes sql by tipo: 1 gives the by-code description query and 2 the
    // list search, while any other tipo leaves sql untouched. CodigoEmpresa is read each time the
    // provider runs, not when it is made.
    return [](QObject *, quint8 tipo, QString &sql) {
        const QString regime =
            QStringLiteral(" join emp on cstpiscofins_regtribcod = empregtribcod and empparcod = ")
            + QString::number(CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select cstpiscofins_descricao from cstpiscofins") + regime
                  + QStringLiteral(" where cstpiscofins_cod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select cstpiscofins_cod, cstpiscofins_descricao from cstpiscofins") + regime
                  + QStringLiteral(" where cstpiscofins_descricao like :0 order by cstpiscofins_descricao");
    };
}

} // namespace formopnf

TFormOpNF::TFormOpNF(QWidget *parent) : TFormCRUD(parent)
{
    using namespace formopnf;
    SetName(QStringLiteral("FormOpNF"));
    SetCaption(QStringLiteral("Manutenção de Operações da Nota Fiscal"));
    resize(940, 720);
    tbImprimir->SetVisible(false);
    tbCopiar->SetVisible(false);
    tbListagem->SetHint(QStringLiteral("Listagem de Operações"));

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("MANUTENÇÃO DE OPERAÇÕES DE NOTA FISCAL [v25.06.03.01]"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(26);
    // The page control fills the area below the title and code panels. Sheets are added in order,
    // so the Aba values 0 and 1 match Cadastro and Tributação.
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabTributacao = new TTabSheet(PageControl1, QStringLiteral("Tributação"));
    TabObservacao = new TTabSheet(PageControl1, QStringLiteral("Observação"));
    TabConfiguracoes = new TTabSheet(PageControl1, QStringLiteral("Configurações"));

    // "Cadastro".
    QWidget *p = TabCadastro;
    kv::RotuloEm(p, "Código", 8, 8);
    DBEditCodigo = kv::EditDoCampo(p, nullptr, "DBEditCodigo", "opnfcod", 8, 26, 90);
    kv::RotuloEm(p, "Descrição", 110, 8);
    DBEditDescricao = kv::EditDoCampo(p, nullptr, "DBEditDescricao", "opnfdes", 110, 26, 430);
    // codigo hands the created edit, button and description back through its reference parameters,
    // here a type code 50 wide with a 300-wide description.
    codigo(p, "Tipo de Operação", "opnftopnfcod", 8, 58, 50, 300,
           DBEditTOpNF, "DBEditTOpNF", bbTOpNF, "bbTOpNF", EditTOpNFDes, "EditTOpNFDes");
    kv::RotuloEm(p, "Espécie", 420, 58);
    DBEditEspecie = kv::EditDoCampo(p, nullptr, "DBEditEspecie", "opnfesp", 420, 76, 70);
    kv::RotuloEm(p, "Código Contábil", 520, 58);
    DBEditCodContabil = kv::EditDoCampo(p, nullptr, "DBEditCodContabil", "opnfcc", 520, 76, 120);
    codigo(p, "Conta", "opnf_conta_id", 8, 108, 80, 400,
           DBEditConta, "DBEditConta", bbConta, "bbConta", EditContaDes, "EditContaDes");
    // The account description box starts at 120 (8 + 80 + 32) and is 400 wide, ending at 520, so
    // this button at 526 sits just past it; it opens the account maintenance screen.
    sbConta = new TButton(p, QStringLiteral("+"));
    sbConta->SetName(QStringLiteral("sbConta"));
    sbConta->SetHint(QStringLiteral("Manutenção de Contas Gerênciais"));
    sbConta->SetBounds(526, 126, 28, 22);
    codigo(p, "Centro de Custo", "opnf_cc_id", 8, 158, 80, 400,
           DBEditCC, "DBEditCC", bbCC, "bbCC", EditCCDes, "EditCCDes");
    sbCC = new TButton(p, QStringLiteral("+"));
    sbCC->SetName(QStringLiteral("sbCC"));
    sbCC->SetHint(QStringLiteral("Manutenção de Centro de Custos"));
    sbCC->SetBounds(526, 176, 28, 22);

    // Each group stores the value at the same index as the chosen caption, so choosing Saída
    // writes S into opnfnat.
    DBRadioGroupNatureza = escolha(p, "DBRadioGroupNatureza", "Natureza da Operação",
                                   {QStringLiteral("Entrada"), QStringLiteral("Saída")},
                                   {QStringLiteral("E"), QStringLiteral("S")}, "opnfnat", 8, 212, 200);
    DBRadioGroupRateio = escolha(p, "DBRadioGroupRateio", "Rateio",
                                 {QStringLiteral("Geral"), QStringLiteral("Parcial")},
                                 {QStringLiteral("G"), QStringLiteral("P")}, "opnftrat", 220, 212, 160);
    // The third choice stores the two-letter value GC.
    DBRadioGroupStatus = escolha(p, "DBRadioGroupStatus", "Status",
                                 {QStringLiteral("Gerencial"), QStringLiteral("Fiscal"),
                                  QStringLiteral("Gerencial e Fiscal")},
                                 {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("GC")}, "opnfsta", 392, 212,
                                 220);
    DBRadioGroupSituacao = escolha(p, "DBRadioGroupSituacao", "Situação",
                                   {QStringLiteral("Ativa"), QStringLiteral("Inativa")},
                                   {QStringLiteral("A"), QStringLiteral("I")}, "opnfsit", 624, 212, 160);

    GroupBoxLayout = new TGroupBox(p, QStringLiteral("Layout"));
    GroupBoxLayout->SetName(QStringLiteral("GroupBoxLayout"));
    GroupBoxLayout->SetBounds(8, 330, 780, 64);
    // The layout code and the CPF box read eollaycod and eol_vende_cpf from the layout link and
    // are bound to DsEOL in CriarDataSource, not to the operation.
    DBEditLayout = kv::EditDoCampo(GroupBoxLayout, nullptr, "DBEditLayout", "eollaycod", 12, 28, 80);
    bbLayout = kv::BotaoBusca(GroupBoxLayout, "bbLayout", 96, 28);
    EditLayoutDes = kv::CaixaDescricao(GroupBoxLayout, "EditLayoutDes", 124, 28, 400);
    DBCheckBoxVendeCPF = kv::MarcaDoCampo(GroupBoxLayout, nullptr, "DBCheckBoxVendeCPF", "eol_vende_cpf",
                                          "Vende p/ CPF", 560, 29);

    // "Tributação".
    p = TabTributacao;
    auto *cfops = new TGroupBox(p, QStringLiteral("C.F.O.P."));
    cfops->SetName(QStringLiteral("GroupBoxCFOP"));
    cfops->SetBounds(8, 8, 900, 186);
    // tbGravarClick refuses to save when this switch holds S and all three CFOP codes are empty; a
    // change of nature also clears those codes while it holds S.
    DBCheckBoxCFOP = kv::MarcaDoCampo(cfops, nullptr, "DBCheckBoxCFOP", "opnfcfop", "Utilizar", 12, 22);
    codigo(cfops, "C.F.O.P. Estadual", "opnfcfopcode", 12, 46, 70, 520,
           DBEditCFOPE, "DBEditCFOPE", bbCFOPE, "bbCFOPE", EditCFOPEDes, "EditCFOPEDes");
    codigo(cfops, "C.F.O.P. InterEstadual", "opnfcfopcodi", 12, 90, 70, 520,
           DBEditCFOPI, "DBEditCFOPI", bbCFOPI, "bbCFOPI", EditCFOPIDes, "EditCFOPIDes");
    codigo(cfops, "C.F.O.P. InterEstadual para cliente não  contribuinte", "opnfcfopcodincontricms", 12, 134, 70, 520,
           DBEditCFOPINC, "DBEditCFOPINC", bbCFOPINC, "bbCFOPINC", EditCFOPINCDes, "EditCFOPINCDes");

    auto *grupos = new TGroupBox(p, QStringLiteral("Grupos de Tributação"));
    grupos->SetName(QStringLiteral("GroupBoxGT"));
    grupos->SetBounds(8, 200, 900, 142);
    // tbGravarClick likewise refuses an S here when both group codes are empty.
    DBCheckBoxGT = kv::MarcaDoCampo(grupos, nullptr, "DBCheckBoxGT", "opnfgt", "Utilizar", 12, 22);
    codigo(grupos, "Grupo de Tributacão Estadual", "opnfgtcode", 12, 46, 70, 520,
           DBEditGTE, "DBEditGTE", bbGTE, "bbGTE", EditGTEDes, "EditGTEDes");
    codigo(grupos, "Grupo de Tributação InterEstadual", "opnfgtcodi", 12, 90, 70, 520,
           DBEditGTI, "DBEditGTI", bbGTI, "bbGTI", EditGTIDes, "EditGTIDes");

    auto *pisCofins = new TGroupBox(p, QStringLiteral("PIS/COFINS"));
    pisCofins->SetName(QStringLiteral("GroupBoxPisCofins"));
    pisCofins->SetBounds(8, 348, 640, 138);
    DBCheckBoxPisCofins =
        kv::MarcaDoCampo(pisCofins, nullptr, "DBCheckBoxPisCofins", "opnfpiscofins", "Utilizar", 12, 22);
    kv::RotuloEm(pisCofins, "Aliq.%", 100, 46);
    kv::RotuloEm(pisCofins, "% Red.B.C.", 190, 46);
    kv::RotuloEm(pisCofins, "Pauta", 280, 46);
    kv::RotuloEm(pisCofins, "CST", 370, 46);
    kv::RotuloEm(pisCofins, "PIS", 12, 68);
    DBEditPis = valor(pisCofins, "DBEditPis", "opnfpis", 100, 64);
    DBEditPisPercRed = valor(pisCofins, "DBEditPisPercRed", "opnfpis_percred", 190, 64);
    DBEditPisPauta = valor(pisCofins, "DBEditPisPauta", "opnfpis_aliqvalor", 280, 64);
    DBEditPisCST = kv::EditDoCampo(pisCofins, nullptr, "DBEditPisCST", "opnfpis_cst", 370, 64, 50);
    bbPisCST = kv::BotaoBusca(pisCofins, "bbPisCST", 424, 64);
    EditPisCSTDes = kv::CaixaDescricao(pisCofins, "EditPisCSTDes", 452, 64, 176);
    kv::RotuloEm(pisCofins, "COFINS", 12, 102);
    DBEditCofins = valor(pisCofins, "DBEditCofins", "opnfcofins", 100, 98);
    DBEditCofinsPercRed = valor(pisCofins, "DBEditCofinsPercRed", "opnfcofins_percred", 190, 98);
    DBEditCofinsPauta = valor(pisCofins, "DBEditCofinsPauta", "opnfcofins_aliqvalor", 280, 98);
    DBEditCofinsCST = kv::EditDoCampo(pisCofins, nullptr, "DBEditCofinsCST", "opnfcofins_cst", 370, 98, 50);
    bbCofinsCST = kv::BotaoBusca(pisCofins, "bbCofinsCST", 424, 98);
    EditCofinsCSTDes = kv::CaixaDescricao(pisCofins, "EditCofinsCSTDes", 452, 98, 176);

    auto *ipi = new TGroupBox(p, QStringLiteral("IPI"));
    ipi->SetName(QStringLiteral("GroupBoxIPI"));
    ipi->SetBounds(656, 348, 252, 138);
    DBCheckBoxIPI = kv::MarcaDoCampo(ipi, nullptr, "DBCheckBoxIPI", "opnfipi", "Utilizar", 12, 22);
    kv::RotuloEm(ipi, "Aliq.%", 12, 46);
    DBEditAliqIPI = valor(ipi, "DBEditAliqIPI", "opnfaliqipi", 12, 64);
    kv::RotuloEm(ipi, "CST", 110, 46);
    DBEditCSTIPI = kv::EditDoCampo(ipi, nullptr, "DBEditCSTIPI", "opnfcstipi", 110, 64, 50);
    bbCSTIPI = kv::BotaoBusca(ipi, "bbCSTIPI", 164, 64);
    // The IPI CST description goes on its own row below the code, inside the narrow group.
    EditCSTIPIDes = kv::CaixaDescricao(ipi, "EditCSTIPIDes", 12, 98, 228);

    // "Observação".
    memoObs = new TMemo(TabObservacao);
    memoObs->SetName(QStringLiteral("memoObs"));
    memoObs->SetAlign(alClient);

    // "Configurações": the switches other subsystems read.
    const struct {
        // Each entry gives the check box name, its field and its caption; the loop below lays them
        // out in columns of six.
        const char *nome, *campo, *titulo;
    } chaves[] = {
        {"DBCheckBoxGeraConta", "opnfcpr", "Gerar Conta"},
        {"DBCheckBoxCalculaCusto", "opnfcv", "Calcula Custo"},
        {"DBCheckBoxConsistePedido", "opnfcped", "Consiste com Pedido"},
        {"DBCheckBoxEmissaoPropria", "opnftipoemissaonf", "Emissão Própria"},
        {"DBCheckBoxForcaVenda", "opnfdispfv", "Enviar Força de Venda"},
        {"DBCheckBoxEntregaFutura", "opnfusaentregafutura", "Entrega Futura"},
        {"DBCheckBoxIPIBaseICMS", "opnfusaipinoicms", "Usa IPI na base de ICMS"},
        {"DBCheckBoxTrataAvaria", "opnfestpend", "Trata avaria"},
        {"DBCheckBoxNaoValidaNF", "opnfnaovalidanfentrada", "Não valida NF de venda na Devolução"},
        {"DBCheckBoxNaoMovEstoque", "opnf_nao_mov_est", "Não movimenta estoque"},
        {"DBCheckBoxFaturaAuto", "opnf_fat_auto", "Fatura automaticamente"},
        {"DBCheckBoxEstoqueBloqueado", "opnfbloqest", "Entrada com estoque bloqueado"},
    };
    int i = 0;
    for (const auto &ch : chaves) {
        TDBCheckBox *caixa =
            kv::MarcaDoCampo(TabConfiguracoes, nullptr, ch.nome, ch.campo, ch.titulo, 12 + (i / 6) * 440, 12 + (i % 6) * 34);
        // Matched by field name: this box stores P when ticked and T when not.
        if (qstrcmp(ch.campo, "opnftipoemissaonf") == 0) {
            caixa->SetValueChecked(QStringLiteral("P"));
            caixa->SetValueUnchecked(QStringLiteral("T"));
        } else if (qstrcmp(ch.campo, "opnf_fat_auto") == 0) {
            caixa->setToolTip(QStringLiteral("Fatura o pedido automaticamente ao receber pelo Força de vendas"));
        }
        ++i;
    }

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    DBRadioGroupNatureza->OnClick = [this](TObject *s) { DBRadioGroupNaturezaClick(s); };
    // These buttons open other registered screens by class name and do not touch this form's data.
    sbConta->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormConta")); };
    sbCC->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFrmCentro_Custo")); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    PageControl1->SetActivePageIndex(Cadastro);
}

TFormOpNF::~TFormOpNF()
{
    if (FormOpNF == this)
        FormOpNF = nullptr;
}

TDataSource *TFormOpNF::CriarDataSource()
{
    using namespace formopnf;
    // The module is created here, not in the constructor, so m_dm stays null until CriarDataSource
    // runs; editando and natureza check for that.
    m_dm = new TDMOpnf(this);
    TDataSource *operacao = &m_dm->DsOPNF;
    TDataSource *ligacao = &m_dm->DsEOL;
    // Every data edit and check box found among the form's descendants is bound here. Only
    // DBEditLayout and DBCheckBoxVendeCPF go to the layout link; all the others go to the
    // operation.
    for (TDBEdit *e : findChildren<TDBEdit *>())
        e->SetDataSource(e == DBEditLayout ? ligacao : operacao);
    for (TDBCheckBox *c : findChildren<TDBCheckBox *>())
        c->SetDataSource(c == DBCheckBoxVendeCPF ? ligacao : operacao);
    // The four radio groups are listed by hand because the searches above only cover edits and
    // check boxes.
    for (TDBRadioGroup *g : {DBRadioGroupNatureza, DBRadioGroupRateio, DBRadioGroupStatus, DBRadioGroupSituacao})
        g->SetDataSource(operacao);
    // A refusal brings the user to the tab of its field.
    for (const char *f : {"opnfcfopcode", "opnfcfopcodi", "opnfcfopcodincontricms", "opnfgtcode", "opnfgtcodi"})
        m_dm->QOpnf.FieldByName(QString::fromLatin1(f))->SetTag(Tributacao);

    // Both CFOP queries are limited to the current nature, which natureza() reads each time the
    // provider runs. Switching the nature therefore changes which codes the three CFOP lookups
    // accept.
    const TProvedorSQL cfop = [this](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and cfopnat='")
                  + natureza() + QStringLiteral("'");
        else if (tipo == 2)
            sql = QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes like :0 and "
                                 "cfopnat='")
                  + natureza() + QStringLiteral("' order by cfopdes;");
    };
    // Accounts must be flagged for this screen and not inactive, both when typed and when
    // searched.
    const TProvedorSQL conta = ProvedorSQL(
        QStringLiteral("select conta_descricao from conta where conta_id=:0 and conta_showtela_opnf = 'S' and "
                       "conta_status<>'I' "),
        QStringLiteral("select conta_id,conta_descricao,conta_codigo,gc_descricao,gc_codigo from conta join "
                       "grupo_conta on conta_gc_id=gc_id where  conta_descricao like :0  and conta_showtela_opnf = 'S' "
                       "and conta_status<>'I' order by conta_descricao"));
    // Cost centres must be active and at level NivelMaximoCentroCusto, read each time the provider
    // runs.
    const TProvedorSQL centro = [](QObject *, quint8 tipo, QString &sql) {
        const QString nivel = QString::number(NivelMaximoCentroCusto);
        if (tipo == 1)
            sql = QStringLiteral("select cc_descricao from centro_custo where cc_id =:0 and cc_ativo = 'S' and cc_nivel = ")
                  + nivel;
        else if (tipo == 2)
            sql = QStringLiteral("select cc_id,cc_descricao from centro_custo where cc_descricao like :0 and cc_ativo = "
                                 "'S' and cc_nivel = ")
                  + nivel + QStringLiteral(" order by cc_descricao");
    };
    // Only layouts that have a number sequence in the company.
    const TProvedorSQL layout = [](QObject *, quint8 tipo, QString &sql) {
        const QString empresa = QString::number(CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select Laydes from lay join el on ellaycod = laycod and elempparcod = ") + empresa
                  + QStringLiteral(" where laycod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select laycod,laydes from lay join el on ellaycod = laycod and elempparcod = ")
                  + empresa + QStringLiteral(" where laydes like :0 order by laydes;");
    };
    const TProvedorSQL tipoOperacao = TCriadorSQL(QStringLiteral("topnf"), QStringLiteral("topnfcod"),
                                                  QStringLiteral("topnfdes"))
                                          .Provedor();
    const TProvedorSQL grupo = TCriadorSQL(QStringLiteral("gt"), QStringLiteral("gtcod"), QStringLiteral("gtdes")).Provedor();
    const TProvedorSQL pisCofins = provedorCSTPisCofins();
    const TProvedorSQL cstIpi = ProvedorSQL(
        QStringLiteral("select cst_ipides as descrição from cst_ipi where cst_ipicod = :0"),
        QStringLiteral("select cst_ipicod as cod, cst_ipides as descrição from cst_ipi where cst_ipides like :0 order by "
                       "cst_ipicod"));

    // Each row pairs an edit with its description box, button and provider. digitos becomes the
    // binder's SoDigitos; it is false for the type and the three CST lookups.
    const struct {
        TDBEdit *edit;
        TEdit *descricao;
        TBitBtn *botao;
        TProvedorSQL provedor;
        bool digitos;
    } lookups[] = {
        {DBEditTOpNF, EditTOpNFDes, bbTOpNF, tipoOperacao, false},
        {DBEditConta, EditContaDes, bbConta, conta, true},
        {DBEditCC, EditCCDes, bbCC, centro, true},
        {DBEditLayout, EditLayoutDes, bbLayout, layout, true},
        {DBEditCFOPE, EditCFOPEDes, bbCFOPE, cfop, true},
        {DBEditCFOPI, EditCFOPIDes, bbCFOPI, cfop, true},
        {DBEditCFOPINC, EditCFOPINCDes, bbCFOPINC, cfop, true},
        {DBEditGTE, EditGTEDes, bbGTE, grupo, true},
        {DBEditGTI, EditGTIDes, bbGTI, grupo, true},
        {DBEditPisCST, EditPisCSTDes, bbPisCST, pisCofins, false},
        {DBEditCofinsCST, EditCofinsCSTDes, bbCofinsCST, pisCofins, false},
        {DBEditCSTIPI, EditCSTIPIDes, bbCSTIPI, cstIpi, false},
    };
    for (const auto &l : lookups) {
        // The binder is not kept; the edit and provider pair goes into m_lookups for the check
        // made on saving.
        auto *binder = new TCriadorLookup(l.edit, {l.descricao}, l.botao, l.provedor);
        binder->SoDigitos = l.digitos;
        m_lookups.emplace_back(l.edit, l.provedor);
    }
    // Runs after the lookups are made and covers every data edit, including those inside the group
    // boxes.
    for (TDBEdit *e : findChildren<TDBEdit *>())
        new TCompCtrl(e);
    new TCompCtrl(memoObs);

    // The observation is kept apart from the dataset: it is loaded with its own select and written
    // with its own update, keyed by the opnfcod field.
    m_memo = std::make_unique<TMemoCRUD>(memoObs, m_dm->QOpnf.FieldByName(QStringLiteral("opnfcod")),
                                         QStringLiteral("select opnfobs from opnf where opnfcod = :0"),
                                         QStringLiteral("update opnf set opnfobs = :0 where opnfcod =:1"));
    // Whether typed or chosen from the list, a new type decides the split.
    m_dm->QOpnf.FieldByName(QStringLiteral("opnftopnfcod"))->OnChange = [this](TField *) { escolhaRateio(); };
    // The operation's DsOPNF is the form's main data source.
    return operacao;
}

bool TFormOpNF::editando() const
{
    // With no module yet, the state counts as inactive, so nothing is editable.
    const TDataSetState estado = m_dm ? m_dm->QOpnf.State() : dsInactive;
    return estado == dsEdit || estado == dsInsert;
}

// Returns S only when the dataset is open and opnfnat trims to S; an inactive dataset, a null
// field or any other value gives E.
QString TFormOpNF::natureza() const
{
    // Only one of two letters reaches the statement's text.
    return m_dm && m_dm->QOpnf.Active()
                   && m_dm->QOpnf.FieldByName(QStringLiteral("opnfnat"))->AsString().trimmed() == QLatin1String("S")
               ? QStringLiteral("S")
               : QStringLiteral("E");
}

void TFormOpNF::escolhaRateio()
{
    // Only the types SE, CF and CT allow a split. For any other type, an empty one included, the
    // group is disabled and its choice reset.
    const QString tipo = m_dm->QOpnf.FieldByName(QStringLiteral("opnftopnfcod"))->AsString().trimmed();
    const bool comRateio =
        tipo == QLatin1String("SE") || tipo == QLatin1String("CF") || tipo == QLatin1String("CT");
    DBRadioGroupRateio->setEnabled(comRateio);
    if (comRateio)
        return;
    TField *rateio = m_dm->QOpnf.FieldByName(QStringLiteral("opnftrat"));
    // The field is cleared only while editing and only when it is not already null, so browsing a
    // record never changes it. The group's selection is reset either way.
    if (editando() && !rateio->IsNull())
        rateio->Clear();
    DBRadioGroupRateio->SetItemIndex(-1);
}

void TFormOpNF::EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet)
{
    // The operation code, with the company given twice, fills kDescricoes' three parameters. The
    // eleven results go to the boxes in the statement's column order.
    const int codigo = DataSet->FieldByName(QStringLiteral("opnfcod"))->AsInteger();
    PreencheControles(formopnf::kDescricoes, QVariantList{CodigoEmpresa, CodigoEmpresa, codigo},
                      {EditTOpNFDes, EditContaDes, EditCCDes, EditCFOPEDes, EditCFOPIDes, EditCFOPINCDes, EditGTEDes,
                       EditGTIDes, EditPisCSTDes, EditCofinsCSTDes, EditCSTIPIDes});
    // The layout description comes through the link for this operation and the current company.
    PreencheControles(QStringLiteral("Select (select laydes from lay where laycod=eollaycod) From eol where "
                                     "eolopnfcod=:0 and eolempparcod =:1 "),
                      QVariantList{codigo, CodigoEmpresa}, {EditLayoutDes});
    m_memo->Carregar();
    // m_natureza keeps the nature as loaded, so DBRadioGroupNaturezaClick can tell a real change
    // apart and restore the old value on refusal.
    m_natureza = DataSet->FieldByName(QStringLiteral("opnfnat"))->AsString().trimmed();
    // Re-evaluates the split group for the new record's type.
    escolhaRateio();
}

void TFormOpNF::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool edicao = estado != tetConsulta;
    // Every TBitBtn on the form, meaning the list buttons, is enabled only while inserting or
    // altering; the '+' buttons are TButton and are not affected.
    for (TBitBtn *b : findChildren<TBitBtn *>())
        b->SetEnabled(edicao);
    memoObs->SetReadOnly(!edicao);
}

void TFormOpNF::DBRadioGroupNaturezaClick(TObject *)
{
    TField *campo = m_dm->QOpnf.FieldByName(QStringLiteral("opnfnat"));
    const QString escolhida = campo->AsString().trimmed();
    // Shown, not chosen: a record or its new defaults on the screen.
    if (!editando()) {
        m_natureza = escolhida;
        return;
    }
    // Clicking the nature that is already chosen changes nothing.
    if (escolhida == m_natureza)
        return;
    // Confirmation and clearing happen only while the CFOP switch holds S; otherwise the new
    // nature is simply accepted.
    if (m_dm->QOpnf.FieldByName(QStringLiteral("opnfcfop"))->AsString().trimmed() == QLatin1String("S")) {
        if (Mensagem(QStringLiteral("Ao mudar a natureza da operação o sistema irá limpar quaisquer informaçoes que "
                                    "dependem dela (como CFOP, etc).\r\nTem certeza que deseja continuar?"),
                     16)
            != mrYes) {
            // On refusal, the previous nature is written back into the field.
            campo->SetAsString(m_natureza);
            return;
        }
        // The three CFOP codes and their descriptions are cleared, since the CFOP lookups accept
        // only codes of the current nature.
        for (const char *f : {"opnfcfopcode", "opnfcfopcodi", "opnfcfopcodincontricms"})
            m_dm->QOpnf.FieldByName(QString::fromLatin1(f))->Clear();
        for (TEdit *e : {EditCFOPEDes, EditCFOPIDes, EditCFOPINCDes})
            e->Clear();
    }
    m_natureza = escolhida;
}

void TFormOpNF::tbNovoClick(TObject *)
{
    kv::ComAviso([this] {
        // The first tab and its code edit come forward, whatever tab was open.
        m_dm->Novo();
        PageControl1->SetActivePageIndex(formopnf::Cadastro);
        DBEditCodigo->SetFocus();
    });
}

void TFormOpNF::tbAlterarClick(TObject *)
{
    kv::ComAviso([this] { m_dm->Alterar(); });
}

void TFormOpNF::tbGravarClick(TObject *)
{
    // ConfereCodigoFocado gets the edit and provider pairs gathered in CriarDataSource; a false
    // result stops the save before any other check.
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return;
    const auto vazio = [this](const char *f) { return m_dm->QOpnf.FieldByName(QString::fromLatin1(f))->IsNull(); };
    const auto sim = [this](const char *f) {
        return m_dm->QOpnf.FieldByName(QString::fromLatin1(f))->AsString().trimmed() == QLatin1String("S");
    };
    // For example, the switch at S with only the interstate code filled passes, but all three
    // codes empty is refused.
    if (sim("opnfcfop") && vazio("opnfcfopcode") && vazio("opnfcfopcodi") && vazio("opnfcfopcodincontricms")) {
        Mensagem(QStringLiteral("A operaçao está marcada para utilizar CFOP's específicos, mas nenhum foi informado"), 4);
        return;
    }
    if (sim("opnfgt") && vazio("opnfgtcode") && vazio("opnfgtcodi")) {
        Mensagem(QStringLiteral("A operaçao está marcada para utilizar Grupos de tributaçao específicos, mas nenhum foi "
                                "informado"),
                 4);
        return;
    }
    // The operation, its layout link and its observation in one transaction;
    // a refusal or failure undoes it and gives the screen back as typed.
    const bool gravou = kv::ComAviso(
        [this] {
            kv::TelaDigitada digitada(this, {&m_dm->QOpnf, &m_dm->QEOL});
            TControleTransacao::IniciarTransacao(this);
            try {
                // Posts only while inserting or altering; the memo is written even when nothing
                // was posted.
                if (editando())
                    m_dm->QOpnf.Post();
                m_memo->Gravar();
                TControleTransacao::ConfirmarTransacao(this);
            } catch (...) {
                // Any exception rolls the transaction back and is rethrown, so Gravada is never
                // reached.
                TControleTransacao::DesfazerTransacao(this);
                throw;
            }
            digitada.Gravada();
        },
        PageControl1);
    if (!gravou)
        return;
    // ConfirmaGravacao and the refresh below run only when gravou is true.
    m_dm->ConfirmaGravacao();
    // AfterScroll is fired by hand so its handlers run again for the saved row; this is skipped
    // when none is set.
    if (m_dm->QOpnf.AfterScroll)
        m_dm->QOpnf.AfterScroll(&m_dm->QOpnf);
}

void TFormOpNF::tbExcluirClick(TObject *)
{
    // The confirmation names the record by its description, opnfdes.
    ExcluirComConfirmacao(&m_dm->DsOPNF, m_dm->QOpnf.FieldByName(QStringLiteral("opnfdes"))->AsString(),
                          QStringLiteral("a Operação"));
}

void TFormOpNF::tbBuscarClick(TObject *)
{
    // Searches operations by description, with :0 as the Like pattern, ordered by description.
    Pesquisa(QStringLiteral("select opnfcod,opnfdes from opnf where opnfdes like :0 order by opnfdes"), &m_dm->DsOPNF,
             DBEditDescricao, true);
}

void TFormOpNF::tbListagemClick(TObject *)
{
    // The listing covers every operation, ordered by description.
    Listagem(&m_dm->DsOPNF, QStringLiteral("Operações"), QStringLiteral("select opnfcod,opnfdes from opnf order by opnfdes"));
}
