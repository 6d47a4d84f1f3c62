/*
 * Builds and runs the screen that edits one basket proposal. The header record lives in QueryProp,
 * shown through DsProp. Its items live in QueryItens with cached updates, and its three
 * observations live in plain memos that separate statements read. abreProposta reopens the header,
 * and QueryPropAfterScroll then fills the descriptions, observations, items, totals and enabled
 * controls in that order. Saving, approving, disapproving and producing all go through kv routines
 * and then reopen the proposal from the database. The sales, purchase-history and reservation tabs
 * run their own queries, independent of the proposal record.
 */
#include "sales/baskets/TFormCestaProp.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/AnaliseProposta.h"
#include "sales/baskets/CestaBasica.h"
#include "sales/baskets/DadosPropostaCesta.h"
#include "sales/baskets/AprovacaoCesta.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/PropostaCesta.h"
#include "sales/baskets/TFormCestaPropEtiq.h"
#include "core/PerguntaTexto.h"
#include "core/TRelatorioJasper.h"
#include "sales/baskets/TFormCestaPropBuscaPro.h"
#include "sales/baskets/TFormCestaPropBusca.h"
#include "sales/baskets/TServicoCestaPropCopiarProposta.h"

#include <QAbstractButton>

#include <utility>

// Global instance pointer; the destructor resets it to null only when it still points at the
// instance being destroyed.
TFormCestaProp *FormCestaProp = nullptr;
// Points at the last constructed form; it is set at the end of the constructor and cleared by the
// destructor only if it still refers to that instance.
TFormCestaProp *TFormCestaProp::Aberta = nullptr;

namespace {

// A code field bound to the header, its search button and its description.
struct CampoCodigoCestaProp {
    TDBEdit *codigo;
    TBitBtn *botao;
    TEdit *descricao;
};

// Lays out one labelled code field bound to a column of the data source. The label sits at (x, y),
// and the edit sits 18 pixels lower with width 70. The search button sits 74 pixels to the right
// of x, and the description box sits 102 to the right with width 260. Child names derive from
// nome: "DBEditLP" gives the button "bbDBEditLP" and the description "DBEditLPDes".
CampoCodigoCestaProp campoCodigoCestaProp(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *rotulo,
                            int x, int y)
{
    kv::RotuloEm(pai, rotulo, x, y);
    CampoCodigoCestaProp c;
    c.codigo = kv::EditDoCampo(pai, fonte, nome, coluna, x, y + 18, 70);
    c.botao = kv::BotaoBusca(pai, (QByteArray("bb") + nome).constData(), x + 74, y + 18);
    c.descricao = kv::CaixaDescricao(pai, (QByteArray(nome) + "Des").constData(), x + 102, y + 18, 260);
    return c;
}

// Lets callers pass a FindField result straight in: a missing field reads as a default-constructed
// Decimal instead of being dereferenced.
kv::Decimal decimalCestaProp(const TField *f)
{
    return f ? f->AsDecimal() : kv::Decimal();
}

// Indexed in step with the edits checked by termosInformados (price list, billing, payment plan),
// so entry i names the empty field i.
const char *const faltaTermoCestaProp[] = {"Informe o Livro de Preço.", "Informe a Cobrança.", "Informe o Plano de Pagamento."};

} // namespace

TFormCestaProp::TFormCestaProp(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormCestaProp"));
    SetCaption(QStringLiteral("Proposta de Cesta Básica"));
    resize(1000, 680);
    PanelTitulo->SetCaption(QStringLiteral("PROPOSTA CESTA BÁSICA [v16.04.12.01]"));
    TabSheet2->SetCaption(QStringLiteral("Proposta"));
    tbAtualizar->SetVisible(false);
    tbListagem->SetVisible(false);
    tbAjuda->SetVisible(false);
    tbCopiar->SetVisible(true);
    tbCopiar->SetCaption(QStringLiteral("Salv.Como"));
    // The inherited copy button is reused under a second name for "save as", and its click handler
    // is wired further down in the constructor.
    tbSalvarComo = tbCopiar;
    const struct {
        TToolButton **botao;
        const char *nome, *titulo;
    } extras[] = {{&tbImprProp, "tbImprProp", "&Impr.Prop"}, {&tbImprPropVl, "tbImprPropVl", "Impr.Prop.$"},
                  {&tbAprovar, "tbAprovar", "A&provar"},     {&tbDesaprovar, "tbDesaprovar", "Desaprovar"},
                  {&tbProduzir, "tbProduzir", "Produzir"},   {&tbEtiquetas, "tbEtiquetas", "Etiquetas"},
                  {&tbImprProd, "tbImprProd", "Impr.Prod"}};
    // Each entry stores the new toolbar button through its pointer, so the member fields are set
    // by the loop itself.
    for (const auto &e : extras)
        *e.botao = new TToolButton(ToolBar1, QString::fromLatin1(e.nome), QString::fromUtf8(e.titulo));
    tbAprovar->OnClick = [this](TObject *s) { tbAprovarClick(s); };
    tbDesaprovar->OnClick = [this](TObject *s) { tbDesaprovarClick(s); };
    tbProduzir->OnClick = [this](TObject *s) { tbProduzirClick(s); };
    tbEtiquetas->OnClick = [this](TObject *s) { tbEtiquetasClick(s); };
    // The Imprime codes are 0 for the plain proposal, 1 for the proposal with the unit-value
    // parameter and 2 for the production map.
    tbImprProp->OnClick = [this](TObject *) { Imprime(0); };
    tbImprPropVl->OnClick = [this](TObject *) { Imprime(1); };
    tbImprProd->OnClick = [this](TObject *) { Imprime(2); };

    TabVendas = new TTabSheet(PageControl2, QStringLiteral("Vendas Acumuladas"));
    TabVendas->SetName(QStringLiteral("TabVendas"));
    TabHistorico = new TTabSheet(PageControl2, QStringLiteral("Histórico de Compras do Cliente"));
    TabHistorico->SetName(QStringLiteral("TabHistorico"));

    QWidget *g = GroupBoxCadastro;
    PanelCodigo->SetAlign(alNone);
    PanelCodigo->SetBounds(4, 8, 150, 40);
    kv::RotuloEm(g, "Descrição", 160, 6);
    DBEditDes = kv::EditDoCampo(g, &DsProp, "DBEditDes", "cbpropdes", 160, 24, 460);
    kv::RotuloEm(g, "Programado P/", 630, 6);
    DBEditDtProg = kv::EditDoCampo(g, &DsProp, "DBEditDtProg", "cbpropdtprog", 630, 24, 90);

    PageControlProp = new TPageControl(g);
    PageControlProp->SetName(QStringLiteral("PageControlProp"));
    PageControlProp->SetBounds(4, 54, 960, 380);
    TabProposta = new TTabSheet(PageControlProp, QStringLiteral("Proposta"));
    TabItens = new TTabSheet(PageControlProp, QStringLiteral("Itens da Proposta"));
    TabObs = new TTabSheet(PageControlProp, QStringLiteral("Obs"));
    TabReserva = new TTabSheet(PageControlProp, QStringLiteral("Consulta Reserva"));

    // "Proposta": terms and customer.
    const CampoCodigoCestaProp lp = campoCodigoCestaProp(TabProposta, &DsProp, "DBEditLP", "cbproplpcod", "Livro de Preço", 8, 4);
    const CampoCodigoCestaProp tc = campoCodigoCestaProp(TabProposta, &DsProp, "DBEditTC", "cbproptccod", "Cobrança", 8, 48);
    const CampoCodigoCestaProp pg =
        campoCodigoCestaProp(TabProposta, &DsProp, "DBEditPlpg", "cbpropplpgcod", "Plano de Pagamento", 8, 92);
    DBEditLP = lp.codigo, bbLP = lp.botao, EditLPDes = lp.descricao;
    DBEditTC = tc.codigo, bbTC = tc.botao, EditTCDes = tc.descricao;
    DBEditPlpg = pg.codigo, bbPlpg = pg.botao, EditPlpgDes = pg.descricao;

    // The customer: a registered one, or the basic data of one who is not;
    // both groups stay available, the check box says which one counts.
    GroupBoxCliente = new TGroupBox(TabProposta, QStringLiteral("Cliente"));
    GroupBoxCliente->SetName(QStringLiteral("GroupBoxCliente"));
    GroupBoxCliente->SetBounds(4, 136, 945, 214);
    GroupBoxCarteira = new TGroupBox(GroupBoxCliente, QStringLiteral("Cliente carteira"));
    GroupBoxCarteira->SetName(QStringLiteral("GroupBoxCarteira"));
    GroupBoxCarteira->SetBounds(8, 18, 380, 70);
    const CampoCodigoCestaProp cli =
        campoCodigoCestaProp(GroupBoxCarteira, &DsProp, "DBEditCli", "cbpropcliparcod", "Nome do Cliente", 8, 16);
    DBEditCli = cli.codigo, bbCli = cli.botao, EditCliDes = cli.descricao;
    DBCheckCadCli = kv::MarcaDoCampo(GroupBoxCliente, &DsProp, "DBCheckCadCli", "cbpropcadcli",
                                     "Proposta realizada para um cliente carteira", 8, 100);
    // Inverted mapping: a checked box stores "N" in cbpropcadcli and an unchecked one stores "S".
    // Since new records default the column to "N", a new proposal starts with the box checked.
    DBCheckCadCli->SetValueChecked(QStringLiteral("N"));
    DBCheckCadCli->SetValueUnchecked(QStringLiteral("S"));
    GroupBoxNaoCadastrado = new TGroupBox(GroupBoxCliente, QStringLiteral("Dados básicos para cliente não cadastrado"));
    GroupBoxNaoCadastrado->SetName(QStringLiteral("GroupBoxNaoCadastrado"));
    GroupBoxNaoCadastrado->SetBounds(400, 10, 535, 196);
    QWidget *n = GroupBoxNaoCadastrado;
    DBEditCliNome = kv::EditRotulado(n, &DsProp, "DBEditCliNome", "cbpropclinome", QStringLiteral("Nome"), 8, 18, 300);
    DBEditCliCnpj = kv::EditRotulado(n, &DsProp, "DBEditCliCnpj", "cbpropclicnpj", QStringLiteral("CNPJ"), 8, 60, 140);
    DBEditCliEmail =
        kv::EditRotulado(n, &DsProp, "DBEditCliEmail", "cbpropecliemail", QStringLiteral("e-mail"), 158, 60, 200);
    const CampoCodigoCestaProp uf = campoCodigoCestaProp(n, &DsProp, "DBEditCliUF", "cbpropcliuf", "UF", 8, 102);
    DBEditCliUF = uf.codigo, bbUF = uf.botao, EditUFDes = uf.descricao;
    // The UF code is its own description (the lookup below selects ufsigla again), so the
    // description box is hidden.
    EditUFDes->SetVisible(false);
    const CampoCodigoCestaProp mun =
        campoCodigoCestaProp(n, &DsProp, "DBEditCliMun", "cbpropclimuncod", "Município", 120, 102);
    DBEditCliMun = mun.codigo, bbMun = mun.botao, EditMunDes = mun.descricao;
    DBEditCliFone = kv::EditRotulado(n, &DsProp, "DBEditCliFone", "cbpropclifone", QStringLiteral("Fone"), 8, 144, 120);
    DBEditCliContato =
        kv::EditRotulado(n, &DsProp, "DBEditCliContato", "cbpropclicontato", QStringLiteral("Contato"), 140, 144, 220);

    // "Itens da Proposta".
    GroupBoxItens = new TGroupBox(TabItens, QStringLiteral("Itens da Cesta Básica"));
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens->SetBounds(4, 4, 940, 270);
    const kv::CodigoBusca pro = kv::CodigoComBusca(GroupBoxItens, "EditProCod", "Produto", 8, 16);
    EditProCod = pro.codigo, EditProDes = pro.descricao, bbPro = pro.botao;
    EditQtde = kv::EditSimples(GroupBoxItens, "EditQtde", 480, 34, 60);
    kv::Rotulo(GroupBoxItens, QStringLiteral("Qtde"), 480, 16);
    EditVlVen = kv::EditSimples(GroupBoxItens, "EditVlVen", 550, 34, 90);
    kv::Rotulo(GroupBoxItens, QStringLiteral("Vl.Ven"), 550, 16);
    // Hidden holder for the available stock found by the product search; IncluirItem copies it
    // into the item row's estqtdedisp.
    EditEstDisp = kv::EditSimples(GroupBoxItens, "EditEstDisp", 650, 34, 40, true);
    EditEstDisp->SetVisible(false);
    // The grid shows estqtdedisp and cbpropivl, which the cell drawing handler also reads to
    // colour rows.
    DBGridItens = kv::GradeEm(GroupBoxItens, "DBGridItens", &DsItens, 8, 64, 920, 196,
                              {{"cbpropiprocod", "Cód.Produto"},
                               {"prodes", "Produto"},
                               {"estqtdedisp", "Estoque"},
                               {"cbpropivl", "Valor"},
                               {"cbpropiqtde", "Qtde"}});
    const CampoCodigoCestaProp cesta =
        campoCodigoCestaProp(TabItens, &DsProp, "DBEditCesta", "cbpropcbprocod", "Cesta Referência", 8, 280);
    DBEditCesta = cesta.codigo, bbCesta = cesta.botao, EditCestaDes = cesta.descricao;
    DBRadioCadPro = new TDBRadioGroup(TabItens);
    DBRadioCadPro->SetName(QStringLiteral("DBRadioCadPro"));
    DBRadioCadPro->SetBounds(400, 276, 540, 70);
    DBRadioCadPro->SetItems({QStringLiteral("Considerar itens da proposta para CADASTRAR nova cesta."),
                             QStringLiteral("Considerar itens da proposta para ATUALIZAR composição da cesta "
                                            "referência.")});
    // Stored in cbpropcadpro as "C" (register a new basket) or "A" (update the reference basket);
    // new records default to "A".
    DBRadioCadPro->SetValues({QStringLiteral("C"), QStringLiteral("A")});
    DBRadioCadPro->SetDataSource(&DsProp);
    DBRadioCadPro->SetDataField(QStringLiteral("cbpropcadpro"));

    // "Obs": plain memos, written by their own statements.
    const struct {
        TMemo **memo;
        const char *nome, *titulo;
        int x;
    } memos[] = {{&MemoObsNF, "MemoObsNF", "Obs para NF", 8},
                 {&MemoObs, "MemoObs", "Obs para Cliente", 320},
                 {&MemoObsSep, "MemoObsSep", "Obs para SEPARAÇÃO", 632}};
    // The memos are not data-aware. CarregarObservacoes fills them, and tbGravarClick passes their
    // text to the save along with the text originally read.
    for (const auto &m : memos) {
        kv::RotuloEm(TabObs, m.titulo, m.x, 4);
        *m.memo = new TMemo(TabObs);
        (*m.memo)->SetName(QString::fromLatin1(m.nome));
        (*m.memo)->SetBounds(m.x, 22, 300, 300);
    }

    // Totals box and status.
    QWidget *t = new TGroupBox(g);
    t->setObjectName(QStringLiteral("GroupBoxTotais"));
    t->setGeometry(4, 440, 960, 110);
    kv::Rotulo(t, QStringLiteral("Núm.Itens"), 8, 8);
    EditNumItens = kv::EditSimples(t, "EditNumItens", 8, 26, 70, true);
    kv::Rotulo(t, QStringLiteral("%Desc"), 90, 8);
    DBEditPercDesc = kv::EditDoCampo(t, &DsProp, "DBEditPercDesc", "cbproppercdesc", 90, 26, 80);
    kv::Rotulo(t, QStringLiteral("Total"), 180, 8);
    DBEditTotal = kv::EditDoCampo(t, &DsProp, "DBEditTotal", "cbpropvlven", 180, 26, 90);
    // Column captions for the seven scenarios built by CalcularTotais; each caption sits over one
    // 70-pixel column of the grid below.
    kv::Rotulo(t, QStringLiteral("+3%       +2%       +1%         0%        -1%        -2%       -3%"), 340, 2);
    const char *linhas[] = {"Vl.Ven", "%Com", "R$ Com"};
    for (int l = 0; l < 3; ++l)
        kv::Rotulo(t, QString::fromLatin1(linhas[l]), 280, 22 + l * 26);
    // Builds a 3×7 grid of read-only edits: row l is value, commission percent or commission
    // amount, and column c is a scenario. For row 1, column 6, the name is "EditCen1_6" and the
    // position is x = 340 + 6·70 = 760, y = 20 + 26 = 46.
    for (int c = 0; c < 7; ++c) {
        TEdit **grade[] = {&EditCenVl[c], &EditCenPerc[c], &EditCenCom[c]};
        for (int l = 0; l < 3; ++l) {
            *grade[l] = kv::EditSimples(t, QStringLiteral("EditCen%1_%2").arg(l).arg(c).toLatin1().constData(),
                                        340 + c * 70, 20 + l * 26, 66, true);
            (*grade[l])->setAlignment(Qt::AlignRight);
        }
    }
    DBRadioSta = new TDBRadioGroup(t, QStringLiteral("Status"));
    DBRadioSta->SetName(QStringLiteral("DBRadioSta"));
    DBRadioSta->SetBounds(8, 54, 262, 48);
    DBRadioSta->SetColumns(2);
    DBRadioSta->SetItems({QStringLiteral("Pendente"), QStringLiteral("Aprovada")});
    DBRadioSta->SetValues({QStringLiteral("P"), QStringLiteral("A")});
    DBRadioSta->SetDataSource(&DsProp);
    DBRadioSta->SetDataField(QStringLiteral("cbpropsta"));
    // Status is shown but never typed; it changes only through the approve and disapprove actions.
    DBRadioSta->SetReadOnly(true);

    // "Consulta Reserva".
    const kv::CodigoBusca resPro = kv::CodigoComBusca(TabReserva, "EditResPro", "Produto", 8, 4);
    EditResPro = resPro.codigo, EditResProDes = resPro.descricao, bbResPro = resPro.botao;
    bbConsultar = new TBitBtn(TabReserva, QStringLiteral("Consultar"));
    bbConsultar->SetName(QStringLiteral("bbConsultar"));
    bbConsultar->SetBounds(480, 20, 90, 25);
    DBGridReserva = kv::GradeEm(TabReserva, "DBGridReserva", &DsReserva, 8, 54, 700, 290,
                                {{"opcadhorario", "Data"},
                                 {"vendes", "Vendedor"},
                                 {"op", "OP"},
                                 {"qtdecb", "Qtde.CB"},
                                 {"qtdemp", "Qtde.MP"},
                                 {"clides", "Cliente"},
                                 {"prodes", "Cesta Básica"}});
    const struct {
        TEdit **edit;
        const char *nome, *titulo;
    } estoque[] = {{&EditEstFisico, "EditEstFisico", "Físico"},
                   {&EditEstBloq, "EditEstBloq", "Bloqueado (Entr)"},
                   {&EditEstRes, "EditEstRes", "Reservado (Ven)"},
                   {&EditEstDiverg, "EditEstDiverg", "Divergência (Sep)"},
                   {&EditEstPend, "EditEstPend", "Pendente (Dev)"},
                   {&EditEstDisp2, "EditEstDisp2", "DISPONÍVEL"}};
    // Each stock field takes 44 pixels: labels fall at y = 54, 98, 142, 186, 230 and 274, with the
    // edit 16 below its label.
    int y = 54;
    for (const auto &e : estoque) {
        kv::Rotulo(TabReserva, QString::fromUtf8(e.titulo), 720, y);
        *e.edit = kv::EditSimples(TabReserva, e.nome, 720, y + 16, 100, true);
        y += 44;
    }

    // "Vendas Acumuladas" and "Histórico de Compras do Cliente".
    const kv::CodigoBusca empVen = kv::CodigoComBusca(TabVendas, "EditEmpVen", "Empresa", 8, 4);
    EditEmpVen = empVen.codigo, EditEmpVenDes = empVen.descricao, bbEmpVen = empVen.botao;
    DataIniVen = kv::DataEm(TabVendas, "DataIniVen", 400, 22);
    DataFimVen = kv::DataEm(TabVendas, "DataFimVen", 510, 22);
    // The chosen text is passed as-is to kv::SQLVendasAcumuladas when the sales are selected.
    ComboApresentacao = kv::ComboLista(TabVendas, "ComboApresentacao", kv::ApresentacoesVendas(), 620, 22, 150);
    RadioClassificacao = kv::EscolhaEm(TabVendas, "RadioClassificacao", "Classificação",
                                       {QStringLiteral("Alfabética"), QStringLiteral("Maior Participação")}, 0, 780, 4,
                                       180, 1);
    bbSelecionarVen = new TBitBtn(TabVendas, QStringLiteral("&Selecionar"));
    bbSelecionarVen->SetName(QStringLiteral("bbSelecionarVen"));
    bbSelecionarVen->SetBounds(8, 60, 100, 25);
    DBGridVendas = kv::GradeEm(TabVendas, "DBGridVendas", &DsVendas, 8, 92, 960, 420,
                               {{"aprcod", "Código"},
                                {"aprdes", "Descrição"},
                                {"part", "Part."},
                                {"part_classif", "Part. Class."},
                                {"vl_fat", "Vl Fat."},
                                {"custo_fat", "Custo Fat."},
                                {"cmv", "CMV"},
                                {"marg", "Margem"},
                                {"vl_dc", "Vl Dev."},
                                {"vl_ven_apurada", "Ven Apurada"},
                                {"marg_apurada", "Marg. Apurada"},
                                {"vl_bo", "Vl Bon."},
                                {"vl_tr", "Vl. Troca"},
                                {"vl_canc", "Vl. Canc"}});
    const kv::CodigoBusca empHist = kv::CodigoComBusca(TabHistorico, "EditEmpHist", "Empresa", 8, 4);
    EditEmpHist = empHist.codigo, EditEmpHistDes = empHist.descricao, bbEmpHist = empHist.botao;
    DataIniHist = kv::DataEm(TabHistorico, "DataIniHist", 400, 22);
    DataFimHist = kv::DataEm(TabHistorico, "DataFimHist", 510, 22);
    bbSelecionarHist = new TBitBtn(TabHistorico, QStringLiteral("&Selecionar"));
    bbSelecionarHist->SetName(QStringLiteral("bbSelecionarHist"));
    bbSelecionarHist->SetBounds(620, 20, 100, 25);
    DBGridNotas = kv::GradeEm(TabHistorico, "DBGridNotas", &DsNotas, 8, 60, 960, 250,
                              {{"fat_par_cod", "Parceiro"},
                               {"fat_par_des", "Razão"},
                               {"fat_nf_dtemi", "Dt. Emi."},
                               {"fat_nf_num", "Número"},
                               {"fat_nf_serie", "Série"},
                               {"fat_vl", "Valor"},
                               {"fat_nf_sta", "Sta."},
                               {"fat_opnf_cod", "Operação"},
                               {"fat_opnf_des", "."},
                               {"fat_opnf_tipo", "Tipo"}});
    DBGridItensNota = kv::GradeEm(TabHistorico, "DBGridItensNota", &DsItensNota, 8, 316, 960, 200,
                                  {{"procod", "Produto"},
                                   {"prodes", "."},
                                   {"nfipuveun", "Un"},
                                   {"nfiqtde", "Qtde"},
                                   {"v_un", "Vl.Un"},
                                   {"nfivt", "Valor"}});

    // Datasets.
    QueryProp.SQL.SetText(QStringLiteral("select * from cbprop where cbpropcod=:0"));
    // With cached updates, item inserts, edits and deletes stay in memory. They are read into the
    // proposal handed to kv::GravaPropostaCesta, and CancelUpdates discards them whenever the
    // proposal is reloaded.
    QueryItens.SetDatabase(vuzov);
    QueryItens.SetCachedUpdates(true);
    // The item statement takes two parameters: index 0 is the company code and index 1 is the
    // proposal code, as bound in QueryPropAfterScroll.
    QueryItens.SQL.SetText(kv::SqlItensProposta());
    DsItens.SetDataSet(&QueryItens);
    // All four analysis queries share the same database and each feeds its own data source.
    for (auto [q, d] : {std::pair{&QueryReserva, &DsReserva}, std::pair{&QueryVendas, &DsVendas},
                        std::pair{&QueryNotas, &DsNotas}, std::pair{&QueryItensNota, &DsItensNota}}) {
        q->SetDatabase(vuzov);
        d->SetDataSet(q);
    }
    QueryReserva.SQL.SetText(kv::SQLReservaProposta());
    QueryItensNota.SQL.SetText(kv::SQLItensNotaHistorico());
    // Keeps the note items in step with the selected note. The items are closed first, so an empty
    // note list leaves no stale items. Otherwise they are reopened with the note's number, series,
    // partner and company as parameters, in that order.
    QueryNotas.AfterScroll = [this](TDataSet *) {
        QueryItensNota.Close();
        if (QueryNotas.IsEmpty())
            return;
        kv::LigaParametros(QueryItensNota,
                           {QueryNotas.FieldByName(QStringLiteral("fat_nf_num"))->Value(),
                            QueryNotas.FieldByName(QStringLiteral("fat_nf_serie"))->Value(),
                            QueryNotas.FieldByName(QStringLiteral("fat_par_cod"))->Value(),
                            QueryNotas.FieldByName(QStringLiteral("fat_emp_cod"))->Value()});
        QueryItensNota.Open();
    };

    // Code fields of the header.
    const auto lookup = [](TDBEdit *e, TEdit *d, TBitBtn *b, const QString &porCodigo, const QString &busca) {
        return new TCriadorLookup(e, {d}, b, ProvedorSQL(porCodigo, busca));
    };
    // Each lookup pairs a code-to-description statement with a search statement whose :0 receives
    // the typed search text. The billing lookup only accepts rows with tccom='S', and the payment
    // plan lookup only accepts rows with plpgdisp='S'.
    lookup(DBEditLP, EditLPDes, bbLP, QStringLiteral("select lpdes from lp where lpcod=:0"),
           QStringLiteral("select lpcod as Código, cast(lpdes as varchar(100)) as Descrição from lp where lpdes like "
                          ":0 order by lpdes "));
    lookup(DBEditTC, EditTCDes, bbTC, QStringLiteral("select tcdes from tc where tccom='S' and tccod=:0"),
           QStringLiteral("select tccod as Código, cast(tcdes as varchar(100)) as Descrição from tc where tccom='S' "
                          "and tcdes like :0 order by tcdes "));
    lookup(DBEditPlpg, EditPlpgDes, bbPlpg,
           QStringLiteral("select plpgdes from plpg where plpgdisp='S' and plpgcod=:0"),
           QStringLiteral("select plpgcod as Código, cast(plpgdes as varchar(100)) as Descrição from plpg where "
                          "plpgdisp='S' and plpgdes like :0 order by plpgdes "));
    // Customers must be active partners (parsit='A') with a cli row; the search matches names with
    // ilike and shows document, trade name, municipality and address.
    lookup(DBEditCli, EditCliDes, bbCli,
           QStringLiteral("select pardes from par join cli on parcod=cliparcod where parsit='A' and parcod=:0"),
           QStringLiteral("select parcod as Código, pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as "
                          "Fantasia,mundes as Municipio,cliruaent as Logradouro,clibaient as Bairro,clibloq from par "
                          "join cli on parcod=cliparcod left join mun on muncod=parmuncod where parsit='A' and pardes "
                          "ilike :0 order by pardes "));
    // UF codes are letters, so the digits-only filter the lookup applies to its code field is
    // turned off here.
    lookup(DBEditCliUF, EditUFDes, bbUF, QStringLiteral("select ufsigla from uf where ufsigla like :0"),
           QStringLiteral("select ufsigla as Código, cast(ufsigla as varchar(100)) as Descrição from uf where ufsigla "
                          "like :0 order by ufsigla "))
        ->SoDigitos = false;
    // The municipality's statements carry the state typed, bound as a parameter.
    bbMun->OnClick = [this](TObject *s) {
        // Both the search and the description need the state, so an empty UF stops here with a
        // message and puts the focus back on the UF field.
        if (DBEditCliUF->Text().trimmed().isEmpty()) {
            Mensagem(QStringLiteral("Informe a UF!"), 8);
            DBEditCliUF->SetFocus();
            return;
        }
        const QString uf = DBEditCliUF->Text().trimmed().toUpper();
        // Only a button sender opens the search; any other sender just refreshes the description
        // from the typed code.
        if (qobject_cast<QAbstractButton *>(s)) {
            QStringList linha;
            // The state is bound to :1, leaving :0 free for the search text. Column 0 of the
            // chosen row is the code and column 1 is the description.
            if (kv::EscolheLinhaBuscaParametros(
                    QStringLiteral("select muncod as Código, mundes as Descrição, munufsigla as UF from mun where "
                                   "munufsigla=:1 and mundes ilike :0 order by mundes "),
                    {uf}, linha)) {
                // Written through the header field instead of the edit, so the code lands in the
                // record being edited.
                QueryProp.FieldByName(QStringLiteral("cbpropclimuncod"))->SetAsString(linha.value(0));
                EditMunDes->SetText(linha.value(1));
            }
            return;
        }
        EditMunDes->SetText(RetornaValor(QStringLiteral("select mundes from mun where munufsigla=:0 and muncod=:1"),
                                         QVariantList{uf, DBEditCliMun->Text().toInt()})
                                .toString());
    };
    // The lookup gets empty statements because the button handler above supplies both the search
    // and the description for the municipality.
    new TCriadorLookup(DBEditCliMun, {EditMunDes}, bbMun, ProvedorSQL(QString(), QString()));
    // The reference basket: its code only fills the description; its button
    // loads the basket's components.
    const QString cestas = QStringLiteral(" from est join app on estappcod = appcod and appsigla = 'CB' join pro on "
                                          "estprocod=procod join marcas on promarcascod=marcascod join uve on "
                                          "estprocod=uveprocod and uvetipo='P' where estforalinha<>'S' ");
    // The cestas tail starts and ends with a space, so each statement just prepends a select list
    // and appends "and …" conditions. It limits rows to stock items of the app with sigla 'CB'
    // that have a 'P' packaging and are not marked out of line.
    bbCesta->OnClick = [this, cestas](TObject *s) {
        if (!qobject_cast<QAbstractButton *>(s)) {
            // A non-button sender only looks up the basket's description; it loads no items.
            EditCestaDes->SetText(
                RetornaValor(QStringLiteral("select prodes") + cestas + QStringLiteral("and procod=:0"),
                             DBEditCesta->Text().toInt())
                    .toString());
            return;
        }
        // Loading components needs a record in edit mode and all three terms, because the header
        // terms read by kv::LePropostaCesta are handed to the routine that builds the basket's
        // items.
        if (!editando() || !termosInformados())
            return;
        if (LocalizaLivre({DBEditCesta}, {EditCestaDes},
                          QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as Descrição, uvedes "
                                         "as \"Embalagem\", uveun as \"Un\", uvemult as \"Mult\"")
                              + cestas + QStringLiteral("and cast(prodes as varchar(20)) like :0 order by prodes"),
                          true, true, true)) {
            // Items are loaded and the totals recalculated only when a basket was actually chosen
            // in the search.
            CarregarItensCesta();
            CalcularTotais();
        }
    };
    new TCriadorLookup(DBEditCesta, {EditCestaDes}, bbCesta, ProvedorSQL(QString(), QString()));

    // The entry line.
    bbPro->OnClick = [this](TObject *) { BuscarProduto(); };
    // A space opens the product search instead of being typed; every other key goes through the
    // digits-only filter.
    EditProCod->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == u' ') {
            k = QChar();
            BuscarProduto();
            return;
        }
        SoNumero(k);
    };
    // Any edit of the code makes the shown description stale, so it is cleared until a search or
    // lookup fills it again.
    EditProCod->OnChange = [this](TObject *) { EditProDes->Clear(); };
    // Leaving the code while editing checks whether that product is already an item, which may
    // load or delete that row.
    EditProCod->OnExit = [this](TObject *) {
        if (editando())
            TratarItemNoPedido();
    };
    // Enter in the quantity adds the line: the form's Enter-to-next-field
    // leaves it alone.
    IsentaTeclaPressionada(EditQtde);
    // The entry line, not the stock the search found, is emptied on leaving.
    GroupBoxItens->OnExit = [this](TObject *) { limpaEntrada(); };
    // Enter adds or updates the item and refreshes the totals; other keys are filtered as a number
    // typed into the quantity.
    EditQtde->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            IncluirItem();
            CalcularTotais();
            return;
        }
        FiltraValor(k, EditQtde->Text(), false, false);
    };
    // Copies the current row into the entry line. When it is confirmed, IncluirItem finds the same
    // product and edits that row instead of appending.
    DBGridItens->OnDblClick = [this](TObject *) {
        if (QueryItens.IsEmpty())
            return;
        EditProCod->SetText(QueryItens.FieldByName(QStringLiteral("cbpropiprocod"))->AsString());
        EditVlVen->SetText(QueryItens.FieldByName(QStringLiteral("cbpropivl"))->AsDecimal().format(u"#,##0.00"));
        EditQtde->SetText(QueryItens.FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal().toString());
        EditProDes->Clear();
        EditProCod->SetFocus();
    };
    // Values are read by the drawn record number with ValueAt, so painting never moves the dataset
    // cursor. A zero value takes precedence, so a row with value 0 and no stock gets the first
    // colour; rows that pass both tests keep the default drawing.
    DBGridItens->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState st) {
        const int linha = DBGridItens->DrawingRecNo();
        const auto valor = [&](const char *campo) {
            kv::Decimal d;
            kv::Decimal::fromVariant(QueryItens.ValueAt(linha, QueryItens.FieldByName(QString::fromLatin1(campo))),
                                     &d);
            return d;
        };
        if (valor("cbpropivl").isZero())
            DesenhaCelula(DBGridItens, TColor(0xFF8000), r, this, st, c);
        else if (valor("estqtdedisp") < kv::Decimal(1))
            DesenhaCelula(DBGridItens, TColor(0x0080FF), r, this, st, c);
    };
    // Discount and total feed each other: leaving the discount recomputes the total from the list
    // value, and leaving the total recomputes the discount.
    DBEditPercDesc->OnExit = [this](TObject *) { saiPercDesc(); };
    DBEditTotal->OnExit = [this](TObject *) { saiTotal(); };

    // Analysis tabs.
    new TCriadorLookup(EditResPro, {EditResProDes}, bbResPro,
                       ProvedorSQL(QStringLiteral("select prodes from pro join est on estprocod=procod and "
                                                      "estempparcod=%1 join uve on procod=uveprocod and uvetipo='P' "
                                                      "where procod=:0 ")
                                           .arg(CodigoEmpresa),
                                       QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as "
                                                      "Descrição, uvedes as Embalagem from pro join est on "
                                                      "estprocod=procod and estempparcod=%1 join uve on "
                                                      "procod=uveprocod and uvetipo='P' where prodes like :0 order "
                                                      "by prodes ")
                                           .arg(CodigoEmpresa)));
    // Like the reservation product search just above, which formats CodigoEmpresa into its
    // statements once at construction, these statements list only partners that are companies.
    const QString empresaPorCodigo =
        QStringLiteral("select pardes from par join emp on empparcod = parcod where parcod = :0");
    const QString empresaBusca = QStringLiteral("select parcod as Código, cast(pardes as varchar(100)) as Descrição "
                                                "from par join emp on empparcod = parcod where pardes like :0 order "
                                                "by pardes ");
    // The sales and history tabs share the same pair of company statements.
    new TCriadorLookup(EditEmpVen, {EditEmpVenDes}, bbEmpVen, ProvedorSQL(empresaPorCodigo, empresaBusca));
    new TCriadorLookup(EditEmpHist, {EditEmpHistDes}, bbEmpHist, ProvedorSQL(empresaPorCodigo, empresaBusca));
    // Changing the product invalidates the shown stock figures until Consultar is run again.
    EditResPro->OnChange = [this](TObject *) {
        for (TEdit *e : {EditEstFisico, EditEstBloq, EditEstRes, EditEstDiverg, EditEstPend, EditEstDisp2})
            e->Clear();
    };
    bbConsultar->OnClick = [this](TObject *s) { bbConsultarClick(s); };
    bbSelecionarVen->OnClick = [this](TObject *s) { bbSelecionarVenClick(s); };
    bbSelecionarHist->OnClick = [this](TObject *s) { bbSelecionarHistClick(s); };

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSalvarComo->OnClick = [this](TObject *s) { tbSalvarComoClick(s); };
    QueryProp.OnNewRecord = [this](TDataSet *d) { QueryPropNewRecord(d); };
    // Money as "#,##0.00", the discount with its four decimals.
    QueryProp.AfterOpen = [](TDataSet *ds) {
        // Formats are attached only to the fields the open dataset actually has; FindField
        // returning null skips a column.
        for (const auto &[campo, formato] : {std::pair{"cbpropvl", "#,##0.00"}, std::pair{"cbpropvlven", "#,##0.00"},
                                             std::pair{"cbproppercdesc", "#,##0.0000"}})
            if (TField *f = ds->FindField(QString::fromLatin1(campo)))
                f->SetDisplayFormat(QString::fromLatin1(formato));
    };
    QueryItens.AfterOpen = [](TDataSet *ds) {
        for (const char *campo : {"cbpropivl", "cbpropivlven"})
            if (TField *f = ds->FindField(QString::fromLatin1(campo)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    QueryProp.AfterScroll = [this](TDataSet *d) { QueryPropAfterScroll(d); };
    // The dataset never posts the header itself: saving goes through kv::GravaPropostaCesta, and
    // the edit is cancelled afterwards.
    QueryProp.AfterPost = nullptr;
    // The base handler runs first, then the buttons and memos follow the new state, so entering or
    // leaving edit mode updates them at once.
    DsProp.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaControles();
    };

    // Both periods are this month; the sales are the company's.
    const QDate hoje = DataHoraServidor().date();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    for (TDateTimePicker *d : {DataIniVen, DataIniHist})
        d->SetDate(inicio);
    for (TDateTimePicker *d : {DataFimVen, DataFimHist})
        d->SetDate(inicio.addMonths(1).addDays(-1));
    // The sales company starts as the session company, with its description read once here.
    EditEmpVen->SetText(QString::number(CodigoEmpresa));
    EditEmpVenDes->SetText(RetornaValor(empresaPorCodigo, CodigoEmpresa).toString());
    PageControl2->SetActivePageIndex(0);
    PageControlProp->SetActivePageIndex(0);
    // The form becomes the open instance only after it is fully built.
    Aberta = this;
    habilitaControles();
}

TFormCestaProp::~TFormCestaProp()
{
    if (Aberta == this)
        Aberta = nullptr;
    if (FormCestaProp == this)
        FormCestaProp = nullptr;
}

// Only insert and edit count as editing; browse and any other state do not.
bool TFormCestaProp::editando() const
{
    return DsProp.State() == dsInsert || DsProp.State() == dsEdit;
}

// Returns 0 when the header is closed or lacks the column, so callers treat a code of 0 or less as
// "no saved proposal".
int TFormCestaProp::campoInteiro(const char *campo) const
{
    const TField *f = QueryProp.Active() ? QueryProp.FindField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->AsInteger() : 0;
}

// Enables controls from three facts: edit mode, a saved proposal shown while not editing, and its
// status. Printing needs a shown proposal. Approve needs status "P", while disapprove and produce
// need "A". Labels need a production order for the proposal whose status is not 'EX'.
void TFormCestaProp::habilitaControles()
{
    const bool edita = editando();
    const bool mostrada = QueryProp.Active() && campoInteiro("cbpropcod") > 0 && !edita;
    // With the header closed, the status is empty, so every status-based action stays disabled.
    const QString sta = QueryProp.Active() ? QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed()
                                           : QString();
    GroupBoxItens->SetEnabled(edita);
    for (TBitBtn *b : {bbLP, bbCesta, bbTC, bbPlpg, bbPro, bbCli, bbUF, bbMun})
        b->SetEnabled(edita);
    for (TMemo *m : {MemoObsNF, MemoObs, MemoObsSep})
        m->SetReadOnly(!edita);
    for (TToolButton *b : {tbImprProp, tbImprPropVl, tbImprProd})
        b->SetEnabled(mostrada);
    tbAprovar->SetEnabled(mostrada && sta == QLatin1String("P"));
    tbDesaprovar->SetEnabled(mostrada && sta == QLatin1String("A"));
    tbProduzir->SetEnabled(mostrada && sta == QLatin1String("A"));
    tbEtiquetas->SetEnabled(mostrada && ExisteRegistro(QStringLiteral("select opcbpropcod from op where "
                                                                       "opcbpropcod=:0 and opsta <> 'EX' "),
                                                       campoInteiro("cbpropcod")));
}

// Gives a new header its defaults: code 0 until saved, status pending, customer mode "N", basket
// mode "A", zero money and discount, and the server's date as the programmed date.
void TFormCestaProp::QueryPropNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("cbpropdes")));
    DataSet->FieldByName(QStringLiteral("cbpropcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("cbpropsta"))->SetAsString(QStringLiteral("P"));
    DataSet->FieldByName(QStringLiteral("cbpropcadcli"))->SetAsString(QStringLiteral("N"));
    DataSet->FieldByName(QStringLiteral("cbpropcadpro"))->SetAsString(QStringLiteral("A"));
    for (const char *c : {"cbpropvl", "cbproppercdesc", "cbpropvlven"})
        DataSet->FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("cbpropdtprog"))->SetAsDate(DataHoraServidor().date());
    // A new proposal always starts on the terms and customer tab.
    PageControlProp->SetActivePageIndex(0);
}

// Reads each observation with its own statement keyed by the current code. The text read is kept
// in m_obs, m_obssep and m_obsnf, so the save receives both the text read and the text typed.
void TFormCestaProp::CarregarObservacoes()
{
    const int cod = campoInteiro("cbpropcod");
    const struct {
        TMemo *memo;
        QString *lido;
        const char *coluna;
    } memos[] = {{MemoObs, &m_obs, "cbpropobs"}, {MemoObsSep, &m_obssep, "cbpropobssep"},
                 {MemoObsNF, &m_obsnf, "cbpropobsnf"}};
    for (const auto &m : memos) {
        *m.lido = RetornaValor(QStringLiteral("select %1 from cbprop where cbpropcod = :0").arg(QLatin1String(m.coluna)),
                               cod)
                      .toString();
        m.memo->SetText(*m.lido);
    }
}

// Order matters: observations first, then the base scroll handling, then all seven descriptions
// from one statement whose columns match the list of edits in order. Last come the items, the
// snapshot of items read, the totals and the controls.
void TFormCestaProp::QueryPropAfterScroll(TDataSet *DataSet)
{
    CarregarObservacoes();
    QueryCadastroAfterScroll(DataSet);
    const int cod = campoInteiro("cbpropcod");
    PreencheControles(
        QStringLiteral("select (select lpdes from lp where lpcod = cbproplpcod), (select tcdes from tc where tccod = "
                       "cbproptccod), (select plpgdes from plpg where plpgcod = cbpropplpgcod), (select pardes from "
                       "par where parcod = cbpropcliparcod), (select prodes from pro where procod = cbpropcbprocod), "
                       "(select ufsigla from uf where ufsigla = cbpropcliuf), (select mundes from mun where muncod = "
                       "cbpropclimuncod) from cbprop where cbpropcod = :0 "),
        cod, {EditLPDes, EditTCDes, EditPlpgDes, EditCliDes, EditCestaDes, EditUFDes, EditMunDes});
    // Pending item changes belong to the previous record, so they are discarded before the items
    // are reopened for this one.
    QueryItens.CancelUpdates();
    QueryItens.Close();
    QueryItens.Params[0].SetValue(CodigoEmpresa);
    QueryItens.Params[1].SetValue(cod);
    QueryItens.Open();
    // m_itensLidos keeps the items as they came from the database; the save receives them as the
    // items read.
    m_itensLidos = kv::LePropostaCesta(QueryProp, QueryItens).itens;
    CalcularTotais();
    habilitaControles();
}

// Cancels any pending header changes and reopens the header for the code. A code with no row, as 0
// after a deletion, shows an empty screen.
void TFormCestaProp::abreProposta(int cod)
{
    QueryProp.CancelUpdates();
    QueryProp.Close();
    QueryProp.Params[0].SetValue(cod);
    QueryProp.Open();
    // An empty header does not scroll: the screen is emptied here.
    if (QueryProp.IsEmpty())
        QueryPropAfterScroll(&QueryProp);
}

// Walks every item to build a list of quantity and value, restoring the cursor afterwards. It
// shows the count and, while editing, writes the list value and the discounted sale value into the
// header. It then fills the seven scenarios from the header's sale value, or from zero when the
// header is closed.
void TFormCestaProp::CalcularTotais()
{
    QList<kv::ItemProposta> itens;
    if (QueryItens.Active()) {
        const TBookmark marca = QueryItens.GetBookmark();
        for (QueryItens.First(); !QueryItens.Eof(); QueryItens.Next()) {
            kv::ItemProposta i;
            i.qtde = QueryItens.FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal();
            i.vl = QueryItens.FieldByName(QStringLiteral("cbpropivl"))->AsDecimal();
            itens << i;
        }
        // An empty or inactive cursor may give no bookmark; the cursor is only moved back when one
        // was taken.
        if (marca)
            QueryItens.GotoBookmark(marca);
    }
    EditNumItens->SetText(kv::Decimal(int(itens.size())).format(u"#,##0"));
    // Outside edit mode the stored totals are left as they are, and only the scenarios are
    // recomputed from them.
    if (editando()) {
        const kv::Decimal vl = kv::ValorListaProposta(itens);
        QueryProp.FieldByName(QStringLiteral("cbpropvl"))->SetAsDecimal(vl);
        QueryProp.FieldByName(QStringLiteral("cbpropvlven"))
            ->SetAsDecimal(kv::ValorVendaProposta(vl, decimalCestaProp(QueryProp.FindField(QStringLiteral("cbproppercdesc")))));
    }
    const auto cenarios = kv::CenariosProposta(
        QueryProp.Active() ? decimalCestaProp(QueryProp.FindField(QStringLiteral("cbpropvlven"))) : kv::Decimal());
    for (int c = 0; c < 7; ++c) {
        EditCenVl[c]->SetText(cenarios[c].vlven.format(u"#,##0.00"));
        EditCenPerc[c]->SetText(cenarios[c].percCom);
        EditCenCom[c]->SetText(cenarios[c].com.format(u"#,##0.00"));
    }
}

// Recomputes the sale value from the list value and the discount just typed; it does nothing
// outside edit mode.
void TFormCestaProp::saiPercDesc()
{
    if (!editando())
        return;
    QueryProp.FieldByName(QStringLiteral("cbpropvlven"))
        ->SetAsDecimal(kv::ValorVendaProposta(decimalCestaProp(QueryProp.FindField(QStringLiteral("cbpropvl"))),
                                              decimalCestaProp(QueryProp.FindField(QStringLiteral("cbproppercdesc")))));
}

// Derives the discount from the typed sale value against the list value. It does nothing outside
// edit mode or when the list value is zero or negative.
void TFormCestaProp::saiTotal()
{
    const kv::Decimal vl = decimalCestaProp(QueryProp.FindField(QStringLiteral("cbpropvl")));
    if (!editando() || vl <= kv::Decimal())
        return;
    QueryProp.FieldByName(QStringLiteral("cbproppercdesc"))
        ->SetAsDecimal(kv::PercDescProposta(vl, decimalCestaProp(QueryProp.FindField(QStringLiteral("cbpropvlven")))));
}

// Checks the price list, billing and payment plan in that order. It stops at the first empty one
// with its message, so only one field is reported at a time.
bool TFormCestaProp::termosInformados()
{
    const TDBEdit *termos[] = {DBEditLP, DBEditTC, DBEditPlpg};
    for (int i = 0; i < 3; ++i)
        if (termos[i]->Text().trimmed().isEmpty()) {
            Mensagem(QString::fromUtf8(faltaTermoCestaProp[i]), 8);
            return false;
        }
    return true;
}

// Empties the entry line only; EditEstDisp keeps the stock the last search found.
void TFormCestaProp::limpaEntrada()
{
    for (TEdit *e : {EditProCod, EditProDes, EditVlVen, EditQtde})
        e->Clear();
}

// Needs the terms and edit mode. The search receives the price list, customer, payment plan and
// billing codes in that order.
void TFormCestaProp::BuscarProduto()
{
    if (!termosInformados() || !editando())
        return;
    TFormCestaPropBuscaPro busca(this);
    busca.Termos = {campoInteiro("cbproplpcod"), campoInteiro("cbpropcliparcod"), campoInteiro("cbpropplpgcod"),
                    campoInteiro("cbproptccod")};
    busca.ShowModal();
    // A closed search without a choice leaves the entry line untouched.
    if (!busca.Escolhido)
        return;
    EditProCod->SetText(QString::number(busca.procod()));
    EditProDes->SetText(busca.prodes());
    EditVlVen->SetText(busca.vlven().format(u"#,##0.00"));
    EditEstDisp->SetText(QString::number(busca.estdisp()));
    // A product that is already an item is handled at once, before the quantity gets the focus.
    TratarItemNoPedido();
    EditQtde->SetFocus();
}

// Runs only when the typed code matches an item row. Locate moves the cursor to that row, so the
// chosen action applies to it. Any answer other than alter or delete just clears the entry line.
void TFormCestaProp::TratarItemNoPedido()
{
    const QString codigo = EditProCod->Text().trimmed();
    if (codigo.isEmpty() || !QueryItens.Active()
        || !QueryItens.Locate(QStringLiteral("cbpropiprocod"), codigo.toInt()))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditProDes->SetText(QueryItens.FieldByName(QStringLiteral("prodes"))->AsString());
        EditVlVen->SetText(QueryItens.FieldByName(QStringLiteral("cbpropivl"))->AsDecimal().format(u"#,##0.00"));
        EditQtde->SetText(QueryItens.FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal().toString());
        EditQtde->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir")) {
        QueryItens.Delete();
        limpaEntrada();
        CalcularTotais();
        return;
    }
    limpaEntrada();
}

bool TFormCestaProp::ValidarItem()
{
    // An empty refusal means the item is accepted. Otherwise the focus goes to the quantity when
    // the message mentions "Qtde", and to the product code for any other message.
    const QString recusa = kv::RecusaItemCesta(EditProCod->Text(), EditQtde->Text());
    if (recusa.isEmpty())
        return true;
    Mensagem(recusa, 4);
    (recusa.contains(QLatin1String("Qtde")) ? EditQtde : EditProCod)->SetFocus();
    return false;
}

// Updates the row of the typed product when one exists, or appends one with a zero item discount.
// The typed value, quantity, description and found stock are then written, and the row is posted
// to the cache.
void TFormCestaProp::IncluirItem()
{
    if (!ValidarItem())
        return;
    // The value is read before the row is touched: a text that is no number
    // is refused naming its field.
    kv::Decimal valor;
    try {
        valor = kv::ValorDigitadoItem(EditVlVen->Text());
    } catch (const kv::EValorInvalido &e) {
        Mensagem(e.message(), 4);
        EditVlVen->SetFocus();
        return;
    }
    // Located again here, so a double-clicked or searched product edits its existing row instead
    // of adding a duplicate.
    const int produto = EditProCod->Text().trimmed().toInt();
    if (QueryItens.Locate(QStringLiteral("cbpropiprocod"), produto)) {
        QueryItens.Edit();
    } else {
        QueryItens.Append();
        QueryItens.FieldByName(QStringLiteral("cbpropipercdesc"))->SetAsInteger(0);
    }
    // Uses the header's current code, which is 0 for an unsaved proposal.
    QueryItens.FieldByName(QStringLiteral("cbpropicbpropcod"))->SetAsInteger(campoInteiro("cbpropcod"));
    QueryItens.FieldByName(QStringLiteral("cbpropiprocod"))->SetAsInteger(produto);
    QueryItens.FieldByName(QStringLiteral("cbpropivl"))->SetAsDecimal(valor);
    QueryItens.FieldByName(QStringLiteral("cbpropiqtde"))->SetAsInteger(EditQtde->Text().trimmed().toInt());
    QueryItens.FieldByName(QStringLiteral("prodes"))->SetAsString(EditProDes->Text());
    QueryItens.FieldByName(QStringLiteral("estqtdedisp"))->SetAsInteger(EditEstDisp->Text().trimmed().toInt());
    QueryItens.Post();
    limpaEntrada();
    EditProCod->SetFocus();
}

// Fills the items from the reference basket. When items exist, any answer other than 6 stops.
// Otherwise the cached changes are discarded, the saved items are reopened and the snapshot of
// items read is refreshed before loading.
void TFormCestaProp::CarregarItensCesta()
{
    const int cesta = DBEditCesta->Text().trimmed().toInt();
    if (cesta <= 0) {
        Mensagem(QStringLiteral("Informe a Cesta"), 4);
        DBEditCesta->SetFocus();
        return;
    }
    if (!QueryItens.IsEmpty()) {
        if (Mensagem(QStringLiteral("Proposta já contem itens, deseja continuar e desconsiderar os itens lançados?"),
                     16)
            != 6)
            return;
        QueryItens.CancelUpdates();
        QueryItens.Close();
        QueryItens.Open();
        m_itensLidos = kv::LePropostaCesta(QueryProp, QueryItens).itens;
    }
    // Read after the possible reload, so the terms and items passed on reflect the saved rows.
    const kv::PropostaCesta termos = kv::LePropostaCesta(QueryProp, QueryItens);
    // A product the saved proposal already holds keeps its one row.
    for (const kv::ItemProposta &i : kv::ItensCestaReferencia(cesta, termos)) {
        // An item already present keeps its row and product code; only its values are overwritten.
        if (QueryItens.Locate(QStringLiteral("cbpropiprocod"), i.produto)) {
            QueryItens.Edit();
        } else {
            QueryItens.Append();
            QueryItens.FieldByName(QStringLiteral("cbpropipercdesc"))->SetAsInteger(0);
            QueryItens.FieldByName(QStringLiteral("cbpropiprocod"))->SetAsInteger(i.produto);
        }
        QueryItens.FieldByName(QStringLiteral("cbpropicbpropcod"))->SetAsInteger(termos.cod);
        QueryItens.FieldByName(QStringLiteral("cbpropivl"))->SetAsDecimal(i.vl);
        QueryItens.FieldByName(QStringLiteral("cbpropiqtde"))->SetAsDecimal(i.qtde);
        QueryItens.FieldByName(QStringLiteral("prodes"))->SetAsString(i.descricao);
        QueryItens.FieldByName(QStringLiteral("estqtdedisp"))->SetAsInteger(i.estdisp);
        QueryItens.Post();
    }
}

// An approved proposal cannot enter edit mode; any other status goes straight to edit.
void TFormCestaProp::tbAlterarClick(TObject *)
{
    if (QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed() == QLatin1String("A")) {
        Mensagem(kv::PropostaAprovadaNaoAltera(), 8);
        return;
    }
    QueryProp.Edit();
}

// Saves only while editing and only with at least one item. A stock warning may be accepted with
// answer 6, but price problems and header refusals stop the save.
void TFormCestaProp::tbGravarClick(TObject *)
{
    if (!editando())
        return;
    if (QueryItens.IsEmpty()) {
        Mensagem(QStringLiteral("Proposta não possui itens!"), 4);
        return;
    }
    // Moving the focus out of the current field before the proposal is read lets that field's exit
    // handler, such as the discount or total recalculation, run first.
    DBEditDes->SetFocus();
    // Reads the proposal from the datasets before the checks, so header and items are judged as
    // they stand.
    kv::PropostaCesta p = kv::LePropostaCesta(QueryProp, QueryItens);
    const kv::CriticaProposta critica = kv::CriticaItensProposta(p.itens);
    if (!critica.estoque.isEmpty() && Mensagem(kv::TextoCriticaEstoque(critica.estoque), 16) != 6)
        return;
    if (!critica.preco.isEmpty()) {
        Mensagem(kv::TextoCriticaPreco(critica.preco), 4);
        return;
    }
    const kv::RecusaProposta recusa = kv::RecusaCabecalhoProposta(p);
    if (!recusa.mensagem.isEmpty()) {
        Mensagem(recusa.mensagem, 4);
        // The refused column picks which bound edit gets the focus; hidden edits are skipped.
        for (TDBEdit *e : findChildren<TDBEdit *>())
            if (e->DataField() == recusa.coluna && e->isVisible())
                e->SetFocus();
        return;
    }
    p.obs = MemoObs->Text(), p.obssep = MemoObsSep->Text(), p.obsnf = MemoObsNF->Text();
    // The text and items as first read go with the new ones, so the save can compare them.
    p.obsLida = m_obs, p.obssepLida = m_obssep, p.obsnfLida = m_obsnf;
    p.itensLidos = m_itensLidos;
    try {
        kv::GravaPropostaCesta(p);
    } catch (const kv::BaseException &e) {
        // Nothing was written: the proposal stays as typed, to be saved again.
        Mensagem(e.message(), 4);
        return;
    }
    // The header was never posted here, so the edit is cancelled and the saved proposal reloaded
    // by its code.
    QueryProp.Cancel();
    abreProposta(p.cod);
    Mensagem(QStringLiteral("Proposta gravada com sucesso!"), 8);
}

// Needs a saved proposal whose status is not approved, plus confirmation. When the deletion
// routine returns a refusal, it is shown and the proposal is reloaded.
void TFormCestaProp::tbExcluirClick(TObject *)
{
    const int cod = campoInteiro("cbpropcod");
    if (cod <= 0)
        return;
    if (QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed() == QLatin1String("A")) {
        Mensagem(kv::PropostaAprovadaNaoExclui(), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Confirmar exclusão?"), 1) != 6)
        return;
    const QString recusa = kv::ExcluiPropostaCesta(cod);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 8);
        abreProposta(cod);
        return;
    }
    // The deleted proposal leaves the screen empty.
    abreProposta(0);
}

// The search window is destroyed at the end of its block, before any reload. The notes and their
// items are closed in every case, so the previous customer's history never stays on screen.
void TFormCestaProp::tbBuscarClick(TObject *)
{
    int escolhida = 0;
    {
        TFormCestaPropBusca busca(this);
        busca.ShowModal();
        escolhida = busca.CodigoEscolhido();
    }
    QueryNotas.Close();
    QueryItensNota.Close();
    // A search closed without a choice keeps the current proposal.
    if (escolhida > 0)
        abreProposta(escolhida);
}

// The description texts are captured before the copy service runs and put back afterwards, so the
// descriptions shown survive whatever the service does to the datasets. A failure shows the
// message and skips both the restore and the recalculation.
void TFormCestaProp::tbSalvarComoClick(TObject *)
{
    if (Mensagem(QStringLiteral("Confirmar cópia?"), 16) != 6)
        return;
    const QList<TEdit *> descricoes{EditLPDes, EditCliDes, EditMunDes, EditPlpgDes, EditTCDes, EditCestaDes};
    QStringList textos;
    for (TEdit *e : descricoes)
        textos << e->Text();
    try {
        TServicoCestaPropCopiarProposta servico(&QueryProp, &QueryItens, campoInteiro("cbpropcod"));
        servico.Executar();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    for (int i = 0; i < descricoes.size(); ++i)
        descricoes[i]->SetText(textos[i]);
    // The totals are recalculated from the items the copy left in the datasets.
    CalcularTotais();
}

// Needs a positive product code. The reservation query binds the session company and the product.
// An empty result leaves the stock fields as they were, and otherwise each field gets its column
// formatted without decimals.
void TFormCestaProp::bbConsultarClick(TObject *)
{
    const int produto = EditResPro->Text().trimmed().toInt();
    if (produto <= 0) {
        Mensagem(QStringLiteral("Informe o produto!"), 8);
        return;
    }
    QueryReserva.Close();
    kv::LigaParametros(QueryReserva, {CodigoEmpresa, produto});
    QueryReserva.Open();
    if (QueryReserva.IsEmpty())
        return;
    const struct {
        TEdit *edit;
        const char *campo;
    } estoque[] = {{EditEstFisico, "estqtde"}, {EditEstBloq, "estqtdebloq"},    {EditEstRes, "estqtderes"},
                   {EditEstDiverg, "estqtdediverg"}, {EditEstPend, "estqtdepend"}, {EditEstDisp2, "qtdedisp"}};
    for (const auto &e : estoque)
        e.edit->SetText(QueryReserva.FieldByName(QString::fromLatin1(e.campo))->AsDecimal().format(u"#,##0"));
}

// The statement is rebuilt on each selection from the presentation, the classification (index 1
// means the largest share first) and whether a company was typed. The company parameter is always
// bound, as 0 when the field is empty.
void TFormCestaProp::bbSelecionarVenClick(TObject *)
{
    const bool comEmpresa = !EditEmpVen->Text().trimmed().isEmpty();
    QueryVendas.Close();
    QueryVendas.SQL.SetText(kv::SQLVendasAcumuladas(ComboApresentacao->Text(), RadioClassificacao->ItemIndex() == 1,
                                                    comEmpresa));
    kv::LigaParametros(QueryVendas, {DataIniVen->Date().toString(Qt::ISODate), DataFimVen->Date().toString(Qt::ISODate),
                                     EditEmpVen->Text().trimmed().toInt()});
    QueryVendas.Open();
}

// Like the sales, the statement depends on whether a company was typed and whether the proposal
// has a customer. An absent company or customer is still bound as 0.
void TFormCestaProp::bbSelecionarHistClick(TObject *)
{
    const bool comEmpresa = !EditEmpHist->Text().trimmed().isEmpty();
    const int cliente = campoInteiro("cbpropcliparcod");
    QueryNotas.Close();
    QueryNotas.SQL.SetText(kv::SQLHistoricoCompras(comEmpresa, cliente > 0));
    kv::LigaParametros(QueryNotas, {DataIniHist->Date().toString(Qt::ISODate),
                                    DataFimHist->Date().toString(Qt::ISODate), EditEmpHist->Text().trimmed().toInt(),
                                    cliente});
    QueryNotas.Open();
}

// Shared by all instances; it remembers the last quantity typed for production so the next dialog
// proposes it.
QString TFormCestaProp::UltimaQtdeProducao;

// Needs a saved, pending proposal outside edit mode and a confirmation. The header is then checked
// with the same rules the save applies. The status change can still fail, in which case the
// proposal is reloaded. A failure reported while preparing the basket is shown after the success
// message, and the approval stands.
void TFormCestaProp::tbAprovarClick(TObject *)
{
    const int cod = campoInteiro("cbpropcod");
    if (cod <= 0 || editando()) {
        Mensagem(QStringLiteral("Seleciona a proposta."), 8);
        return;
    }
    if (QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed() == QLatin1String("A")) {
        Mensagem(kv::PropostaJaAprovada(), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"), 16) != 6)
        return;
    // The header's checks of the save, as they would run on its post.
    kv::PropostaCesta p;
    p.cod = cod;
    p.des = QueryProp.FieldByName(QStringLiteral("cbpropdes"))->AsString();
    p.lpcod = campoInteiro("cbproplpcod");
    p.tccod = campoInteiro("cbproptccod");
    p.plpgcod = campoInteiro("cbpropplpgcod");
    p.cliparcod = campoInteiro("cbpropcliparcod");
    p.cadcli = QueryProp.FieldByName(QStringLiteral("cbpropcadcli"))->AsString().trimmed();
    const auto texto = [this](const char *c) { return QueryProp.FieldByName(QString::fromLatin1(c))->AsString(); };
    p.clinome = texto("cbpropclinome");
    p.clicnpj = texto("cbpropclicnpj");
    p.cliemail = texto("cbpropecliemail");
    p.cliuf = texto("cbpropcliuf");
    p.climuncod = campoInteiro("cbpropclimuncod");
    p.clifone = texto("cbpropclifone");
    p.clicontato = texto("cbpropclicontato");
    p.cadpro = QueryProp.FieldByName(QStringLiteral("cbpropcadpro"))->AsString().trimmed();
    p.cbprocod = campoInteiro("cbpropcbprocod");
    const kv::RecusaProposta recusa = kv::RecusaCabecalhoProposta(p);
    if (!recusa.mensagem.isEmpty()) {
        Mensagem(recusa.mensagem, 8);
        return;
    }
    // A false result means the status was not changed; the message and reload show the record as
    // it now is.
    if (!kv::AprovaStatusProposta(cod, QStringLiteral("UPDATE-Tela Proposta Cesta Básica"))) {
        Mensagem(kv::PropostaJaAprovada(), 8);
        abreProposta(cod);
        return;
    }
    const QString falha = kv::CestaDaAprovacao(cod);
    abreProposta(cod);
    Mensagem(QStringLiteral("Proposta aprovada com sucesso."), 8);
    if (!falha.isEmpty())
        Mensagem(falha, 4);
}

// Needs a saved, non-pending proposal outside edit mode, with no production order whose status is
// not 'EX'. A refusal from the routine leaves the proposal as loaded; success reloads it.
void TFormCestaProp::tbDesaprovarClick(TObject *)
{
    const int cod = campoInteiro("cbpropcod");
    if (cod <= 0 || editando()) {
        Mensagem(QStringLiteral("Seleciona a proposta."), 8);
        return;
    }
    const QString sta = QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed();
    if (sta == QLatin1String("P")) {
        Mensagem(QStringLiteral("Proposta já está pendente."), 8);
        return;
    }
    if (ExisteRegistro(QStringLiteral("select opcbpropcod from op where opcbpropcod=:0 and opsta <> 'EX' "), cod)) {
        Mensagem(kv::PropostaJaProduzida(), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja desaprovar a proposta?"), 16) != 6)
        return;
    const QString recusa = kv::DesaprovaProposta(cod);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 8);
        return;
    }
    Mensagem(QStringLiteral("Proposta desaprovada com sucesso."), 8);
    abreProposta(cod);
}

// Needs an approved proposal outside edit mode and with no production order whose status is not
// 'EX'. The quantity must parse as a positive integer: "12" gives 12, while "0" or text that is
// not a number ends silently.
void TFormCestaProp::tbProduzirClick(TObject *)
{
    const int cod = campoInteiro("cbpropcod");
    if (cod <= 0 || editando()) {
        Mensagem(QStringLiteral("Seleciona a proposta."), 8);
        return;
    }
    if (QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed() != QLatin1String("A")) {
        Mensagem(QStringLiteral("Proposta ainda não foi aprovada."), 8);
        return;
    }
    if (ExisteRegistro(QStringLiteral("select opcbpropcod from op where opcbpropcod=:0 and opsta <> 'EX' "), cod)) {
        Mensagem(kv::PropostaJaProduzida(), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja produzir a proposta?"), 16) != 6)
        return;
    // Cancelling the dialog keeps the quantity it proposed.
    QString qtde = UltimaQtdeProducao;
    kv::PerguntaTexto(QStringLiteral("Produção"), QStringLiteral("Informe a qtde a ser produzida:"), qtde);
    UltimaQtdeProducao = qtde;
    bool ok = false;
    const int quantidade = qtde.trimmed().toInt(&ok);
    if (!ok || quantidade <= 0)
        return;
    // A non-empty critique blocks generation and is shown through its formatting routine.
    const QString critica = kv::CriticaProducaoProposta(cod, quantidade);
    if (!critica.isEmpty()) {
        Mensagem(kv::TextoCriticaProducao(critica), 8);
        return;
    }
    try {
        kv::GeraOrdemProducaoProposta(cod, quantidade);
    } catch (const kv::BaseException &e) {
        Mensagem(QStringLiteral("A ordem de produção não foi gerada: ") + e.message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Proposta enviada pra produção com sucesso!"), 8);
    // The new order now exists, so refreshing the buttons enables the labels.
    habilitaControles();
}

void TFormCestaProp::tbEtiquetasClick(TObject *)
{
    // The label form gets the current proposal code and is deleted once its modal run ends.
    auto *etiq = new TFormCestaPropEtiq(this);
    etiq->EditCodigo->SetText(QString::number(campoInteiro("cbpropcod")));
    etiq->ShowModal();
    delete etiq;
}

// Production map (code 2): a pending proposal is refused first, then a missing code. The proposal
// reports (codes 0 and 1) are refused while editing or without a saved code, and code 1 adds the
// unit-value parameter set to "S".
void TFormCestaProp::Imprime(int qual)
{
    const int cod = campoInteiro("cbpropcod");
    if (qual == 2) {
        if (QueryProp.Active()
            && QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString().trimmed() == QLatin1String("P")) {
            Mensagem(QStringLiteral("É necessário aprovar a proposta antes de imprimir a ordem de produção."), 8);
            return;
        }
        if (cod <= 0) {
            Mensagem(QStringLiteral("Selecione a proposta."), 8);
            return;
        }
        TRelatorioVisualizador r(QStringLiteral("wc_cb_mapa_producao"));
        r.AdicionaParametroInteiro(QStringLiteral("P_OPCBPROPCOD"), cod);
        r.Executa(0);
        return;
    }
    if (editando()) {
        Mensagem(QStringLiteral("É necessário gravar os dados antes de imprimir proposta."), 8);
        return;
    }
    if (cod <= 0) {
        Mensagem(QStringLiteral("Busque uma proposta."), 8);
        return;
    }
    TRelatorioVisualizador r(QStringLiteral("wc_cb_proposta"));
    r.AdicionaParametroInteiro(QStringLiteral("P_CBPROP"), cod);
    if (qual == 1)
        r.AdicionaParametro(QStringLiteral("P_VLUNIT"), QStringLiteral("S"));
    r.Executa(0);
}
