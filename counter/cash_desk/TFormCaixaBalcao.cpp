/*
 * The counter cash desk form has three tabs: pending orders to invoice, the settlement of their
 * instalments or of invoices without receivables, and a settlement report. The constructor builds
 * every control and wires its events to handlers, which hand the work to kv::CaixaBalcao (orders
 * and items) and kv::EfetivacaoCaixaBalcao (instalments, documents and invoices). Double-clicking
 * an order invoices it, copies its client into the settlement filter, switches tabs and reselects,
 * and Gravar then settles what was marked. m_celulaGuardada and m_textoGuardado keep a cell's
 * value from column entry, so column exit validates only a changed value. Each handler catches
 * kv::BaseException and passes its text to Mensagem, so a failure ends that handler's remaining
 * steps without closing the form.
 */
#include "counter/cash_desk/TFormCaixaBalcao.h"
#include "core/DataServidor.h"
#include "core/TelaDigitada.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TCriadorSQL.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"
#include "core/ValidaCaixa.h"
#include "core/ValidacaoCodigo.h"
#include "counter/cash_desk/CabecalhoCaixa.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ChecagemPedido.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QDate>

// Set from outside this file; the destructor clears it only when it still points to this form.
TFormCaixaBalcao *FormCaixaBalcao = nullptr;

namespace {

// One grid column: the field it shows, its title as UTF-8 text and its width.
struct Coluna {
    const char *campo, *titulo;
    int largura;
};

// Adds the columns in list order, so a column's index is its position in the list. Columns(0),
// Columns(3) and Columns(19) below depend on that order.
void colunas(TDBGrid *grade, std::initializer_list<Coluna> lista)
{
    for (const Coluna &c : lista) {
        TColumn *col = grade->AddColumn(QString::fromLatin1(c.campo));
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
}

// Every edit box is 22 high. A read-only box is used for names that are filled from a code.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->setReadOnly(somenteLeitura);
    return e;
}

// A 22 by 22 "..." button that opens the search list of the code edit beside it.
TSpeedButton *botaoBusca(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TSpeedButton(pai, QStringLiteral("..."));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 22, 22);
    return b;
}

// The label is sized to its own text and owned by its parent, so the pointer is not kept.
void rotulo(QWidget *pai, const char *texto, int x, int y)
{
    auto *l = new TLabel(pai, QString::fromUtf8(texto));
    l->SetBounds(x, y, l->sizeHint().width(), 16);
}

// Returns the first column bound to the field, or nullptr. Callers use the result without
// checking, so each name they pass must be in that grid's column list.
TColumn *colunaGrade(TDBGrid *grade, const char *campo)
{
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName() == QLatin1String(campo))
            return grade->Columns(i);
    return nullptr;
}

// The order columns whose codes can be typed or picked from a list in DBGridB.
// aplicaDireitosColunas, DBGridBColExit and DBGridBKeyPress treat only these as editable codes.
const QStringList kColunasCodigo{QStringLiteral("pvcliparcod"), QStringLiteral("tccod"), QStringLiteral("plpgcod"),
                                 QStringLiteral("opnfcod")};

} // namespace

TFormCaixaBalcao::TFormCaixaBalcao(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCaixaBalcao"));
    SetCaption(QStringLiteral("Caixa Balcão"));
    SetKeyPreview(true);
    resize(1100, 720);

    // Both must exist before the grids, because the grids are bound to their data sources and
    // datasets below.
    Caixa = std::make_unique<kv::CaixaBalcao>();
    Efetivacao = std::make_unique<kv::EfetivacaoCaixaBalcao>();

    kv::CabecalhoCaixa(this, QStringLiteral("CAIXA BALCÃO [v23.02.24.02]"), PanelTitulo, ToolBar1);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                               QStringLiteral("Grava as alterações"));
    // Starts disabled. The selection and the AfterScroll handlers enable it only when the shown
    // dataset has rows.
    tbGravar->setEnabled(false);
    ToolButton4 = new TToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("&Devolver"),
                                  QStringLiteral("Devolver pedido para o balcão"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFaturamento = new TTabSheet(PageControl1, QStringLiteral("Faturamento Pendente"));
    TabDesdobramento = new TTabSheet(PageControl1, QStringLiteral("Desdobramento"));
    TabDemonstrativo = new TTabSheet(PageControl1, QStringLiteral("Demonstrativo de desdobramento"));

    // --- "Faturamento Pendente" ---
    auto *grupoPedidos = new TGroupBox(TabFaturamento, QStringLiteral("Pedidos ainda não faturados"));
    grupoPedidos->SetAlign(alClient);
    DBGridB = new TDBGrid(grupoPedidos);
    DBGridB->SetName(QStringLiteral("DBGridB"));
    DBGridB->SetAlign(alClient);
    DBGridB->SetDataSource(&Caixa->DsPV);
    // Each order row takes its colour from desenhaPedido. The legend below uses the same four
    // colours.
    colunas(DBGridB, {{"pvempparcod", "Empresa", 50},   {"pvcliparcod", "Cód.Cli", 60},
                      {"cliente", "Cliente", 200},      {"pvcadhorario", "Dt.Lan", 110},
                      {"pvcod", "Número", 70},          {"subtotal", "Sub Total", 80},
                      {"pvvlfrete", "Vl. Frete", 70},   {"pvvltotal", "Total", 80},
                      {"pvvltotalate", "Vl.Atendido", 80}, {"tccod", "Cód.Cob", 55},
                      {"cob", "Cob", 40},               {"tcdes", "Cobrança", 120},
                      {"plpgcod", "Cód.Pl.Pg.", 60},    {"plpg", "Pl.Pg.", 100},
                      {"pvcarcod", "Carreg", 55},       {"pvsta", "Sta", 30},
                      {"opnfcod", "Cod. Operação", 70}, {"opnfdes", "Operação", 150},
                      {"fantasia", "Fantasia", 120},    {"rca", "Vendedor", 120},
                      {"localidade", "Localidade", 100}, {"cidade", "Cidade", 100},
                      {"uf", "UF", 30},                 {"pvcadusuparcod", "", 40},
                      {"funcionario", ".", 100}});
    auto *legenda = new TGroupBox(grupoPedidos, QStringLiteral("Legenda das Cores do Pedidos"));
    legenda->SetAlign(alBottom);
    legenda->SetHeight(40);
    // Each legend label starts 24 past the end of the previous one. For example, a text 80 wide
    // gives a label 88 wide at x 8, so the next label starts at 8 + 88 + 24 = 120.
    int x = 8;
    for (const auto &[texto, cor] : {std::pair<const char *, TColor>{"Pedido - NF", clGreen},
                                     {"Pedido - CF", clBlue},
                                     {"Bloqueado", clRed},
                                     {"Em Promoção", clPurple}}) {
        auto *l = new TLabel(legenda, QString::fromUtf8(texto));
        l->Font()->SetColor(cor);
        l->Font()->SetStyle(fsBold);
        l->SetBounds(x, 18, l->sizeHint().width() + 8, 16);
        x += l->Width() + 24;
    }
    auto *grupoItens = new TGroupBox(TabFaturamento, QStringLiteral("Itens"));
    grupoItens->SetAlign(alBottom);
    grupoItens->SetHeight(170);
    DBGrid3 = new TDBGrid(grupoItens);
    DBGrid3->SetName(QStringLiteral("DBGrid3"));
    DBGrid3->SetAlign(alClient);
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(&Caixa->DsPvi);
    colunas(DBGrid3, {{"proref", "Ref.", 60},          {"pviprocod", "Produto", 60},
                      {"prodes", ".", 200},            {"pviuvedes", "Embalagem", 80},
                      {"pviuveun", "UN", 30},          {"uvecodbar", "Cod. Barras", 100},
                      {"pviqtde", "Qtde Pedido", 70},  {"pviqtdeate", "Qtde At.", 70},
                      {"pviqtdeatecar", "Qtde At Car.", 70}, {"pvivltab", "Valor Tabela", 80},
                      {"pvivlven", "Valor Venda", 80}, {"pvivlfrete", "Valor Frete", 70},
                      {"pvivltotal", "Valor Total", 80}});
    auto *grupoObs = new TGroupBox(TabFaturamento, QStringLiteral("Observação"));
    grupoObs->SetAlign(alBottom);
    grupoObs->SetHeight(70);
    MemoObsCX = new TMemo(grupoObs);
    MemoObsCX->SetName(QStringLiteral("MemoObsCX"));
    MemoObsCX->SetAlign(alClient);
    MemoObsCX->SetReadOnly(true);

    // --- "Desdobramento" ---
    auto *filtros = new TGroupBox(TabDesdobramento);
    filtros->SetAlign(alTop);
    filtros->SetHeight(110);
    auto *periodo = new TGroupBox(filtros, QStringLiteral("Período"));
    periodo->SetBounds(8, 8, 250, 90);
    DTPVenc1 = new TDateTimePicker(periodo);
    DTPVenc1->SetName(QStringLiteral("DTPVenc1"));
    DTPVenc1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPVenc1->SetBounds(8, 20, 110, 22);
    DTPVenc2 = new TDateTimePicker(periodo);
    DTPVenc2->SetName(QStringLiteral("DTPVenc2"));
    DTPVenc2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPVenc2->SetBounds(126, 20, 110, 22);
    CheckQData = new TCheckBox(periodo, QStringLiteral("Qualquer Data"));
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetBounds(8, 52, 140, 22);
    rotulo(filtros, "Cliente", 270, 8);
    EditDev = edit(filtros, "EditDev", 270, 24, 60);
    bbDev = botaoBusca(filtros, "bbDev", 332, 24);
    EditDevDes = edit(filtros, "EditDevDes", 358, 24, 200, true);
    EditDevFan = edit(filtros, "EditDevFan", 562, 24, 150, true);
    rotulo(filtros, "Carregamento", 270, 52);
    EditCarCod = edit(filtros, "EditCarCod", 270, 68, 60);
    bbCar = botaoBusca(filtros, "bbCar", 332, 68);
    rotulo(filtros, "Motorista", 358, 52);
    EditCarMotDes = edit(filtros, "EditCarMotDes", 358, 68, 190, true);
    rotulo(filtros, "Nota", 720, 8);
    EditNota = edit(filtros, "EditNota", 720, 24, 80);
    // Only digits are accepted, and an empty box is also accepted.
    EditNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EditNota));
    rotulo(filtros, "Vendedor", 560, 52);
    EditRca = edit(filtros, "EditRca", 560, 68, 60);
    bbRCA = botaoBusca(filtros, "bbRCA", 622, 68);
    EditRcaDes = edit(filtros, "EditRcaDes", 648, 68, 160, true);
    auto *dados = new TGroupBox(TabDesdobramento, QStringLiteral("Dados da efetivação"));
    dados->SetAlign(alTop);
    dados->SetHeight(50);
    rotulo(dados, "Caixa", 8, 22);
    EditCxCod = edit(dados, "EditCxCod", 60, 18, 60);
    bbCx = botaoBusca(dados, "bbCx", 122, 18);
    bbCx->setToolTip(QStringLiteral("Listagem de Caixas"));
    EditCxDes = edit(dados, "EditCxDes", 148, 18, 220, true);
    PageControl2 = new TPageControl(TabDesdobramento);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alClient);
    TabComContas = new TTabSheet(PageControl2, QStringLiteral("Notas com Contas"));
    TabSemContas = new TTabSheet(PageControl2, QStringLiteral("Notas sem Contas"));
    auto *parcelas = new TGroupBox(TabComContas, QStringLiteral("Parcelas a Efetivar"));
    parcelas->SetAlign(alClient);
    DBGridCPRPG = new TDBGrid(parcelas);
    DBGridCPRPG->SetName(QStringLiteral("DBGridCPRPG"));
    DBGridCPRPG->SetAlign(alClient);
    DBGridCPRPG->SetDataSource(&Efetivacao->DSCPRPG);
    colunas(DBGridCPRPG, {{"check", " ", 19},          {"cprpgdvenc", "Dt.Venc.", 80},
                          {"cprdocnum", "Numero", 60},   {"nfcarcod", "Carregamento", 70},
                          {"Devdes", "Parceiro", 180},   {"DevFan", "Fantasia", 120},
                          {"cprpgtccod", "Cód.Cob", 55}, {"tcdes", "Cobrança", 120},
                          {"cprpgdpag", "Dt.Pag", 80},   {"cprpgv", "Valor", 80},
                          {"cprpgbancod", "Cód.Banco", 60}, {"cprpgag", "Cód.Ban.", 60},
                          {"cprpgcc", "C.C.", 70},       {"cprpgnumdoc", "Doc / Cheque", 90},
                          {"cpr_conta_id", "Cód.Conta", 60}, {"ContaDes", "Conta", 120},
                          {"cpr_cc_id", "Cód.CC", 55},   {"ccdes", "Centro Custo", 120},
                          {"cprpgnn", "N.Número", 80},   {"cprdemi", "Dt.Emi", 80},
                          {"cprdevparcod", "Cód.Parceiro", 60}, {"cprtipo", "Tipo", 40},
                          {"cprrcaparcod", "Cód.RCA", 55}});
    // Index 3 is nfcarcod and index 19 is cprdemi in the list above. Adding or moving a column
    // before them changes which columns become read-only.
    DBGridCPRPG->Columns(3)->SetReadOnly(true);
    DBGridCPRPG->Columns(19)->SetReadOnly(true);
    StatusBar2 = new TStatusBar(parcelas);
    StatusBar2->SetAlign(alBottom);
    auto *documentos = new TGroupBox(TabComContas, QStringLiteral("Documentos"));
    documentos->SetAlign(alBottom);
    documentos->SetHeight(160);
    DBGridDoc = new TDBGrid(documentos);
    DBGridDoc->SetName(QStringLiteral("DBGridDoc"));
    DBGridDoc->SetAlign(alClient);
    DBGridDoc->SetDataSource(&Efetivacao->DsDoc);
    colunas(DBGridDoc, {{"docdvenc", "D.Venc", 80},       {"doctccod", "Cod.Cob", 55},
                        {"cobranca", "Cobrança", 120},    {"docv", "Valor", 80},
                        {"doclanccredcli", "Lanc. Crédito", 80}, {"docbaicredcli", "Bai. Crédito", 80},
                        {"doc_notafiscal", "N.Fiscal", 70}, {"doctroco", "Troco", 70},
                        {"docnum", "Doc/Cheque", 90},
                        {"docbancod", "Cód.Ban", 55},     {"banco", "Banco", 100},
                        {"docag", "Agência", 60},         {"doccc", "C.Corr", 70},
                        {"docnn", "N.Número", 80},        {"doc_cart_codigo", "Carteira", 55},
                        {"doc_conta_id", "Cód.Conta", 60}, {"Conta", "Conta", 120},
                        {"doc_cc_id", "Cód.CC", 55},      {"Centro_Custo", "Centro Custo", 120},
                        {"docdemi", "Dt. Emi", 80},       {"doc_arq_remessa", "Arq.Remessa", 100}});
    // The description columns are filled from their codes and cannot be typed. The change column
    // stays hidden until mostraTroco shows it.
    for (const char *calculada : {"cobranca", "banco", "Conta", "Centro_Custo"})
        colunaGrade(DBGridDoc, calculada)->SetReadOnly(true);
    colunaGrade(DBGridDoc, "doctroco")->SetVisible(false);
    StatusBar3 = new TStatusBar(documentos);
    StatusBar3->SetAlign(alBottom);
    StatusBar4 = new TStatusBar(TabComContas);
    StatusBar4->SetAlign(alBottom);
    // StatusBar3 gets seven panels and the others five. Widths alternate 90 and 160 (panel 0 is
    // 90, panel 1 is 160, and so on). mostraPaineis relies on these same counts.
    for (TStatusBar *barra : {StatusBar2, StatusBar3, StatusBar4})
        for (int i = 0; i < (barra == StatusBar3 ? 7 : 5); ++i)
            barra->AddPanel(i % 2 ? 160 : 90);
    DBGridNF = new TDBGrid(TabSemContas);
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetAlign(alClient);
    DBGridNF->SetReadOnly(true);
    DBGridNF->SetDataSource(&Efetivacao->DsNF);
    colunas(DBGridNF, {{"check", " ", 19},   {"nfdtemi", "Dt. Emi.", 80}, {"nfvl", "Valor", 80},
                       {"nfnum", "Número", 70}, {"nfparcod", "Cliente", 60}, {"pardes", ".", 200},
                       {"nfrcaparcod", "Rca", 50}, {"nfcarcod", "Car.", 50}});
    StatusBar5 = new TStatusBar(TabSemContas);
    StatusBar5->SetAlign(alBottom);
    // Panels 1 and 3 hold the captions. mostraNotas writes the count into panel 2 and the total
    // into panel 4.
    for (int i = 0; i < 5; ++i)
        StatusBar5->AddPanel(i % 2 ? 160 : 90);
    StatusBar5->Panels(1)->SetText(QStringLiteral("Qtde de notas:"));
    StatusBar5->Panels(3)->SetText(QStringLiteral("Total Notas:"));

    // --- "Demonstrativo de desdobramento" ---
    auto *filtrosRel = new TGroupBox(TabDemonstrativo, QStringLiteral("Filtros"));
    filtrosRel->SetAlign(alTop);
    filtrosRel->SetHeight(90);
    rotulo(filtrosRel, "Dt.Efetivação", 8, 18);
    DtEfet = new TDateTimePicker(filtrosRel);
    DtEfet->SetName(QStringLiteral("DtEfet"));
    DtEfet->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtEfet->SetBounds(8, 34, 110, 22);
    rotulo(filtrosRel, "Empresa", 130, 18);
    EditEmp = edit(filtrosRel, "EditEmp", 130, 34, 60);
    bbEmp = botaoBusca(filtrosRel, "bbEmp", 192, 34);
    EditEmpDes = edit(filtrosRel, "EditEmpDes", 218, 34, 220, true);
    bbImprimir = new TButton(filtrosRel, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(450, 32, 100, 26);

    // Creation: the user's cash register, chosen elsewhere only with the
    // right; the report's date and company; the rights on the code columns.
    CaixaFuncionario(EditCxCod, EditCxDes);
    const bool escolheCaixa = ModeloPrivAcaoUsuario::PermiteSelecionarCaixaEfetivacao();
    EditCxCod->setReadOnly(!escolheCaixa);
    bbCx->setEnabled(escolheCaixa);
    DtEfet->SetDateTime(DataHoraServidor());
    EditEmp->SetText(QString::number(CodigoEmpresa));
    EditEmpDes->SetText(NomeEmpresa());
    // Must run after DBGridB's columns exist, since it walks them.
    aplicaDireitosColunas();

    // The filters' codes show their names when left; a code that is not a
    // number shows none.
    const struct {
        TEdit *codigo;
        QList<QWidget *> nomes;
        const char *sql;
    } filtrosPorCodigo[] = {
        {EditDev, {EditDevDes, EditDevFan}, "select pardes, parfan as Fantasia from par where parcod = :0"},
        {EditCarCod, {EditCarMotDes}, "select pardes from nf join par on parcod = nfmotparcod where nfcarcod = :0 "
                                      "and nfcarcod > 0 limit 1"},
        {EditRca, {EditRcaDes}, "select pardes from par join rca on rcaparcod = parcod where parcod = :0"},
        {EditCxCod, {EditCxDes}, "select cxdes from cx where cxcod = :0"},
        {EditEmp, {EditEmpDes}, "select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 "},
    };
    // The lambda copies the edit, the name controls and the query text, because this array is gone
    // once the constructor returns. For example, typing 12 runs the query with 12, while 0 or a
    // non-number runs it with an empty text.
    for (const auto &f : filtrosPorCodigo)
        f.codigo->OnExit = [codigo = f.codigo, nomes = f.nomes, sql = QString::fromUtf8(f.sql)](TObject *) {
            const int valor = kv::CodigoDigitado(codigo->Text());
            PreencheControles(sql, valor > 0 ? QVariant(valor) : QVariant(QString()), nomes);
        };
    // A free search over par, filling the code together with its name and trade name.
    bbDev->OnClick = [this](TObject *) {
        BuscaFiltro(EditDev, {EditDevDes, EditDevFan}, TCriadorSQL(QStringLiteral("par"), QStringLiteral("parcod"), QStringLiteral("pardes,parfan as Fantasia")).SQLBusca());
    };
    // The loadings of outgoing invoices with open instalments, and of those
    // whose operation makes no receivable, each with its driver.
    bbCar->OnClick = [this](TObject *) {
        // The union drops a loading that appears in both halves. The typed text is matched against
        // the code cast to text, and the highest codes come first.
        BuscaFiltro(EditCarCod, {EditCarMotDes}, QStringLiteral(R"(select * from (
  select distinct nfcarcod as Código, (select pardes from par where parcod = nfmotparcod) as Motorista
    from nf join opnf on opnfcod = nfopnfcod
   where nfcarcod > 0 and opnfnat = 'S' and exists (select 1 from cpr join cprpg on cprpgcprcod = cprcod
         and cprpgcprempparcod = cprempparcod where cprnfcod = nfcod and cprpgsta = 'A')
  union
  select distinct nfcarcod, (select pardes from par where parcod = nfmotparcod)
    from nf join opnf on opnfcod = nfopnfcod
   where nfcarcod > 0 and opnfnat = 'S' and opnfcpr = 'N') carregamentos
where cast(Código as varchar(254)) like :0 order by Código desc)"));
    };
    // The typed text is matched against the representative's name, not the code.
    bbRCA->OnClick = [this](TObject *) {
        BuscaFiltro(EditRca, {EditRcaDes},
                    QStringLiteral("select parcod as Código,pardes as Descrição from par join rca on parcod = "
                                   "rcaparcod and pardes like :0 order by Descrição"));
    };
    bbCx->OnClick = [this](TObject *) {
        BuscaFiltro(EditCxCod, {EditCxDes}, TCriadorSQL(QStringLiteral("cx"), QStringLiteral("cxcod"), QStringLiteral("cxdes")).SQLBusca());
    };
    // The typed text is matched against the company name cast to text, in name order.
    bbEmp->OnClick = [this](TObject *) {
        BuscaFiltro(EditEmp, {EditEmpDes},
                    QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on parcod = "
                                   "empparcod where cast(pardes as varchar(254)) like :0 order by pardes"));
    };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    DBGridB->OnDblClick = [this](TObject *s) { DBGridBDblClick(s); };
    DBGridB->OnColEnter = [this](TObject *s) { DBGridBColEnter(s); };
    DBGridB->OnColExit = [this](TObject *s) { DBGridBColExit(s); };
    DBGridB->OnKeyPress = [this](TObject *s, QChar &k) { DBGridBKeyPress(s, k); };
    DBGridCPRPG->OnKeyPress = [this](TObject *s, QChar &k) { DBGridCPRPGKeyPress(s, k); };
    DBGridCPRPG->OnColEnter = [this](TObject *s) { DBGridCPRPGColEnter(s); };
    DBGridCPRPG->OnColExit = [this](TObject *s) { DBGridCPRPGColExit(s); };
    DBGridDoc->OnEnter = [this](TObject *s) { DBGridDocEnter(s); };
    DBGridDoc->OnExit = [this](TObject *s) { DBGridDocExit(s); };
    DBGridDoc->OnColEnter = [this](TObject *s) { DBGridDocColEnter(s); };
    DBGridDoc->OnColExit = [this](TObject *s) { DBGridDocColExit(s); };
    DBGridDoc->OnKeyPress = [this](TObject *s, QChar &k) { DBGridDocKeyPress(s, k); };
    // Both a new document and a move to another document decide again whether the change column is
    // shown.
    Efetivacao->QueryDoc.AfterInsert = [this](TDataSet *) { mostraTroco(); };
    Efetivacao->QueryDoc.AfterScroll = [this](TDataSet *) { mostraTroco(); };
    DBGridB->OnDrawColumnCell = [this](TObject *s, const QRect &r, int c, TColumn *col, TGridDrawState st) {
        desenhaPedido(s, r, c, col, st);
    };
    DBGridCPRPG->OnDblClick = [this](TObject *s) { DBGridCPRPGDblClick(s); };
    DBGridNF->OnDblClick = [this](TObject *s) { DBGridNFDblClick(s); };
    DBGridNF->OnTitleClick = [this](TColumn *c) { DBGridNFTitleClick(c); };
    // This only enables Gravar while the invoices-without-receivables tab is shown. The
    // instalments handler below does not check the tab.
    Efetivacao->QNF.AfterScroll = [this](TDataSet *n) {
        if (PageControl2->ActivePage() == TabSemContas)
            tbGravar->setEnabled(n->Active() && !n->IsEmpty());
    };
    DBGridCPRPG->OnTitleClick = [this](TColumn *c) { DBGridCPRPGTitleClick(c); };
    DBGridCPRPG->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGridCPRPGKeyDown(s, k, shift); };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    // Each move in the orders refilters the item grid to that order and shows its note.
    Caixa->QueryPV.AfterScroll = [this](TDataSet *) {
        Caixa->FiltraItensPedido();
        MemoObsCX->SetText(Caixa->ObservacaoCaixa());
    };
    // Called by the settlement object whenever its totals change, so the three status bars follow
    // them.
    Efetivacao->PaineisAlterados = [this] { mostraPaineis(); };
    Efetivacao->QueryCPRPG.AfterScroll = [this](TDataSet *p) { tbGravar->setEnabled(p->Active() && !p->IsEmpty()); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnCloseQuery = [this](TObject *s, bool &c) { FormCloseQuery(s, c); };
    // The instalment and document datasets are handed to FechaForm before the base close runs.
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &Efetivacao->QueryCPRPG);
        FechaForm(this, &Efetivacao->QueryDoc);
        TFormBase::FormClose(s, a);
    };
}

// Clears the global only when it still points to this form, so the global of another open form is
// left alone.
TFormCaixaBalcao::~TFormCaixaBalcao()
{
    if (FormCaixaBalcao == this)
        FormCaixaBalcao = nullptr;
}

// A column is editable only if it is one of the code columns and ColunaEditavel allows it; every
// other column becomes read-only. Only code columns are recoloured: clWindow when editable,
// clInfoBk when not.
void TFormCaixaBalcao::aplicaDireitosColunas()
{
    for (int i = 0; i < DBGridB->ColumnCount(); ++i) {
        TColumn *c = DBGridB->Columns(i);
        const bool editavel = kColunasCodigo.contains(c->FieldName()) && kv::CaixaBalcao::ColunaEditavel(c->FieldName());
        c->SetReadOnly(!editavel);
        if (kColunasCodigo.contains(c->FieldName()))
            c->SetColor(editavel ? clWindow : clInfoBk);
    }
}

// The steps run in order inside one try block. If SelectionaPedidos raises, for example, the date
// filters and the mandatory-settlement setting are not read.
void TFormCaixaBalcao::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    try {
        Efetivacao->DataPagamento = DataHoraServidor();
        IniciaForm(this, nullptr);
        Efetivacao->ZeraTotais();
        PageControl1->SetActivePage(TabFaturamento);
        // Records the first tab as the current one; DBGridBDblClick sets 1 when it moves to the
        // settlement tab.
        m_abaAnterior = 0;
        PageControl2->SetActivePage(TabComContas);
        Caixa->SelecionaPedidos();
        MemoObsCX->SetText(Caixa->ObservacaoCaixa());
        DTPVenc2->SetDate(DataServidor());
        // The filter period starts as the seven days before the server's current date up to that
        // date.
        DTPVenc1->SetDate(DataServidor().addDays(-7));
        Caixa->LeDesdobramentoObrigatorio();
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Bar numbers 2 to 4 map to StatusBar2 to StatusBar4. Each panel takes Efetivacao->Painel(bar,
// panel), over seven panels for bar 3 and five for the others, matching the constructor.
void TFormCaixaBalcao::mostraPaineis()
{
    for (int barra = 2; barra <= 4; ++barra) {
        TStatusBar *b = barra == 2 ? StatusBar2 : barra == 3 ? StatusBar3 : StatusBar4;
        for (int p = 0; p < (barra == 3 ? 7 : 5); ++p)
            b->Panels(p)->SetText(Efetivacao->Painel(barra, p));
    }
}

// Reads the fields of the row being drawn (DrawingRecNo) through ValueAt, not the current record.
// This lets each row get its own colour without moving the dataset.
void TFormCaixaBalcao::desenhaPedido(TObject *, const QRect &Rect, int, TColumn *Column, int State)
{
    const int r = DBGridB->DrawingRecNo();
    TDataSet *pv = &Caixa->QueryPV;
    auto valor = [&](const char *c) { return pv->ValueAt(r, pv->FieldByName(QString::fromLatin1(c))).toString(); };
    TColor cor = clBlack;
    // The colour is chosen from the order's block flag, promotion flag and operation kind. Preto
    // keeps the default black.
    switch (kv::CaixaBalcao::CorLinha(valor("pvbloq"), valor("tempromocao"), valor("opnfesp"))) {
    case kv::CorPedidoCaixa::Vermelho: cor = clRed; break;
    case kv::CorPedidoCaixa::Roxo: cor = clPurple; break;
    case kv::CorPedidoCaixa::Verde: cor = clGreen; break;
    case kv::CorPedidoCaixa::Azul: cor = clBlue; break;
    case kv::CorPedidoCaixa::Preto: break;
    }
    DesenhaCelula(DBGridB, cor, Rect, this, State, Column);
}

// On the order tab it reselects orders. On the settlement tab it builds the filters from the
// controls and loads either invoices or instalments, depending on the inner tab. On the report tab
// it does nothing.
void TFormCaixaBalcao::tbSelecionarClick(TObject *)
{
    try {
        if (PageControl1->ActivePage() == TabFaturamento) {
            Caixa->SelecionaPedidos();
            MemoObsCX->SetText(Caixa->ObservacaoCaixa());
        } else if (PageControl1->ActivePage() == TabDesdobramento) {
            kv::FiltrosDesdobramento f;
            f.inicio = DTPVenc1->Date();
            f.fim = DTPVenc2->Date();
            f.qualquerData = CheckQData->Checked();
            f.cliente = EditDev->Text();
            f.carregamento = EditCarCod->Text();
            f.nota = EditNota->Text();
            f.rca = EditRca->Text();
            if (PageControl2->ActivePage() == TabSemContas) {
                Efetivacao->SelecionaNotasSemContas(f);
                tbGravar->setEnabled(!Efetivacao->QNF.IsEmpty());
                // Clears the mark column's title, which the title click sets to the state of "mark
                // all".
                DBGridNF->Columns(0)->Title()->SetCaption(QString());
                mostraNotas();
            } else {
                Efetivacao->SelecionaParcelas(f);
                tbGravar->setEnabled(!Efetivacao->QueryCPRPG.IsEmpty());
                DBGridCPRPG->Columns(0)->Title()->SetCaption(QString());
            }
        }
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Invoices the current order. A result with nota of zero or less means nothing was invoiced, and
// the form stays where it is.
void TFormCaixaBalcao::DBGridBDblClick(TObject *)
{
    try {
        const kv::FaturamentoCaixa r = Caixa->FaturaPedido();
        if (r.nota <= 0)
            return;
        // The invoiced client becomes the client filter, so the reselection below lists that
        // client's instalments.
        EditDev->SetText(QString::number(r.cliente));
        EditDevDes->SetText(r.nome);
        EditDevFan->SetText(r.fantasia);
        PageControl1->SetActivePage(TabDesdobramento);
        m_abaAnterior = 1;
        tbSelecionarClick(tbSelecionar);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// Stores the cell value only for an editable column. Otherwise it stores an empty QVariant, which
// ColExit ignores because it returns first for read-only columns.
void TFormCaixaBalcao::DBGridBColEnter(TObject *)
{
    TField *f = DBGridB->SelectedField();
    const TColumn *c = DBGridB->Columns(DBGridB->SelectedIndex());
    m_celulaGuardada = f && c && !c->ReadOnly() ? f->Value() : QVariant();
}

// Acts only on an editable code column whose value changed since entry. When ValidaCelula refuses,
// the search list opens; after a choice the cell is validated again against the value kept at
// entry.
void TFormCaixaBalcao::DBGridBColExit(TObject *)
{
    TField *f = DBGridB->SelectedField();
    const TColumn *c = DBGridB->Columns(DBGridB->SelectedIndex());
    if (!f || !c || c->ReadOnly() || !kColunasCodigo.contains(f->FieldName()) || f->Value() == m_celulaGuardada)
        return;
    try {
        if (!Caixa->ValidaCelula(f->FieldName(), m_celulaGuardada)) {
            // An unknown code opens the search list; leaving it without a
            // choice aborts.
            if (!LocalizaGrade(DBGridB, {}, Caixa->RetornaSQLGrade(f->FieldName(), 2), false, false))
                Abort();
            Caixa->ValidaCelula(f->FieldName(), m_celulaGuardada);
        }
        // The accepted value becomes the new baseline, so leaving the cell again without changes
        // skips validation.
        m_celulaGuardada = f->Value();
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormCaixaBalcao::ToolButton4Click(TObject *)
{
    try {
        Caixa->DevolvePedido();
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// On the invoices tab, Gravar confirms the marked invoices and reselects only when the
// confirmation returns true. On the instalments tab, it settles them using the cash register typed
// in EditCxCod.
void TFormCaixaBalcao::tbGravarClick(TObject *)
{
    try {
        if (PageControl2->ActivePage() == TabSemContas) {
            if (!Efetivacao->QNF.Active() || Efetivacao->QNF.IsEmpty())
                Mensagem(QStringLiteral("Selecione pelo menos uma nota."), 4);
            else if (Efetivacao->ConfirmaNotasSemContas())
                tbSelecionarClick(tbSelecionar);
            return;
        }
        if (!Efetivacao->QueryCPRPG.Active() || Efetivacao->QueryCPRPG.IsEmpty()) {
            Mensagem(QStringLiteral("Selecione pelo menos uma parcela."), 4);
            return;
        }
        kv::NotaEfetivada nota;
        {
            // A settlement that does not go through leaves the marked
            // instalments and the documents typed as they were.
            kv::TelaDigitada digitada(this, {&Efetivacao->QueryCPRPG, &Efetivacao->QueryDoc});
            // A false result leaves without Gravada, so TelaDigitada's scope ends without the
            // typed state being accepted.
            if (!Efetivacao->EfetivaParcelas(kv::CodigoDigitado(EditCxCod->Text()), &nota))
                return;
            digitada.Gravada();
        }
        Mensagem(nota.Texto(), 8);
        // The fiscal document is opened only when mandatory settlement is on, with the species and
        // number returned by the settlement.
        if (Caixa->DesdobramentoObrigatorio)
            kv::CaixaBalcao::AbreDocumentoFiscal(nota.especie, nota.nota);
        tbSelecionarClick(tbSelecionar);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// While instalments are loaded and settlement is mandatory, leaving the settlement tab sends the
// user back to it. The check is on rows being loaded, not on any being marked.
void TFormCaixaBalcao::PageControl1Change(TObject *)
{
    const bool parcelas = Efetivacao->QueryCPRPG.Active() && !Efetivacao->QueryCPRPG.IsEmpty();
    if (PageControl1->ActivePage() != TabDesdobramento && parcelas && Caixa->DesdobramentoObrigatorio) {
        Mensagem(QStringLiteral("Realize o desdobramento atual."), 4);
        PageControl1->SetActivePage(TabDesdobramento);
    }
}

// Asks only when the typed loading still has open instalments. Closing is then allowed only when
// Mensagem returns 6. If the check raises, CanClose keeps its value.
void TFormCaixaBalcao::FormCloseQuery(TObject *, bool &CanClose)
{
    try {
        if (kv::EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(kv::CodigoDigitado(EditCarCod->Text())))
            CanClose = Mensagem(QStringLiteral("Carregamento ainda possui parcelas não efetivadas. Continuar mesmo "
                                               "assim?"),
                                16)
                       == 6;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// The report gets its parameters as one text: "P_DT=" with the date as dd/MM/yyyy, then "&P_EMP="
// with EditEmp's text as typed.
void TFormCaixaBalcao::bbImprimirClick(TObject *)
{
    GerenciadorImpressao(QStringLiteral("CAIXA_BALCAO"), QStringLiteral("P_DT=")
                                                              + DtEfet->Date().toString(QStringLiteral("dd/MM/yyyy"))
                                                              + QStringLiteral("&P_EMP=") + EditEmp->Text());
}

// Writes the count of marked invoices and their total into panels 2 and 4 of StatusBar5.
void TFormCaixaBalcao::mostraNotas()
{
    StatusBar5->Panels(2)->SetText(kv::Decimal(Efetivacao->QuantidadeNotas).format(u"##,#00"));
    StatusBar5->Panels(4)->SetText(Efetivacao->TotalNotas.format(u"##,#00.00"));
}

// Passes the current invoice to MarcaNota, then refreshes the count and total panels.
void TFormCaixaBalcao::DBGridNFDblClick(TObject *)
{
    Efetivacao->MarcaNota();
    mostraNotas();
}

// Only the mark column's title acts. It calls MarcaTodasNotas and shows the title that call
// leaves; an empty title becomes a single space.
void TFormCaixaBalcao::DBGridNFTitleClick(TColumn *Column)
{
    if (Column->FieldName() == QLatin1String("check")) {
        Efetivacao->MarcaTodasNotas();
        Column->Title()->SetCaption(Efetivacao->TituloMarcaNotas.isEmpty() ? QStringLiteral(" ")
                                                                           : Efetivacao->TituloMarcaNotas);
        mostraNotas();
    }
}

void TFormCaixaBalcao::DBGridCPRPGDblClick(TObject *)
{
    Efetivacao->MarcaParcela();
}

// Does nothing while no instalments are loaded. The mark column marks all. Any other stored field
// asks for a text and looks for it in that field. Calculated and lookup fields (not fkData) are
// ignored.
void TFormCaixaBalcao::DBGridCPRPGTitleClick(TColumn *Column)
{
    if (!Efetivacao->QueryCPRPG.Active())
        return;
    if (Column->FieldName() == QLatin1String("check")) {
        Efetivacao->MarcaTodas();
        Column->Title()->SetCaption(Efetivacao->TituloMarca.isEmpty() ? QStringLiteral(" ") : Efetivacao->TituloMarca);
        return;
    }
    TField *campo = Column->Field();
    if (!campo || campo->FieldKind() != fkData)
        return;
    QString texto;
    if (kv::PerguntaTexto(QStringLiteral("Busca de Parcelas"),
                          QStringLiteral("Informe (o/a) ") + campo->DisplayLabel() + QLatin1Char('.'), texto))
        Efetivacao->LocalizaParcela(campo->FieldName(), texto);
}

// Insert acts only while Gravar is enabled, which means instalments or invoices are loaded. Key is
// zeroed so the grid does not insert a row itself.
void TFormCaixaBalcao::DBGridCPRPGKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key != VK_INSERT || !tbGravar->isEnabled())
        return;
    Key = 0;
    try {
        // Creates a document from the current instalment and moves focus to the document grid when
        // it can take focus.
        Efetivacao->InsereDocumentoDaParcela();
        kv::FocaSePossivel(DBGridDoc);
    } catch (const EAbort &) {
        // The refusal has shown its own message.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// A free search that fills the code edit and its name controls from the chosen row.
void TFormCaixaBalcao::BuscaFiltro(TEdit *codigo, const QList<QWidget *> &nomes, const QString &sql)
{
    LocalizaLivre({codigo}, nomes, sql, false, true, true);
}

void TFormCaixaBalcao::DBGridBKeyPress(TObject *, QChar &Key)
{
    // EnterGrade runs first and may change Key. Only a space that survives it goes on.
    EnterGrade(DBGridB, Key);
    if (Key != QLatin1Char(' '))
        return;
    TField *f = DBGridB->SelectedField();
    const TColumn *c = DBGridB->Columns(DBGridB->SelectedIndex());
    if (!f || !c || c->ReadOnly() || !kColunasCodigo.contains(f->FieldName()))
        return;
    // Space opens the column's search list instead of typing a blank; the
    // promotion refusal reaches the application's handler.
    Key = QChar();
    const QString nome = f->FieldName();
    const QVariant anterior = f->Value();
    // Keeps the code before the search, so ValidaCelula can compare against it afterwards.
    Caixa->GuardaPromocao(nome, anterior);
    QList<TField *> alvos;
    for (const QString &d : kv::CaixaBalcao::DescricoesCodigo(nome))
        alvos << Caixa->QueryPV.FieldByName(d);
    LocalizaGrade(DBGridB, alvos, Caixa->RetornaSQLGrade(nome, 2), false, true);
    // Posts a pending edit so the chosen code is stored before it is checked.
    if (Caixa->QueryPV.State() == dsEdit)
        Caixa->QueryPV.Post();
    // Validates only when the list changed the code. The new value becomes the baseline, so the
    // following column exit does not validate it again.
    if (f->Value() != anterior)
        Caixa->ValidaCelula(nome, anterior);
    m_celulaGuardada = f->Value();
}

// A column counts as a code column when it is editable and SQLGrade has a query 1 for its field.
bool TFormCaixaBalcao::codigoGradeEfetivacao(TDBGrid *grade) const
{
    const TColumn *c = grade->Columns(grade->SelectedIndex());
    return c && !c->ReadOnly() && !kv::EfetivacaoCaixaBalcao::SQLGrade(c->FieldName(), 1).isEmpty();
}

// The description field named by DescricaoGrade for the selected column. The list is empty when
// there is no column or the dataset has no such field.
QList<TField *> TFormCaixaBalcao::descricaoGrade(TDBGrid *grade) const
{
    const TColumn *c = grade->Columns(grade->SelectedIndex());
    TDataSet *d = grade->DataSource()->DataSet();
    TField *f = c ? d->FindField(kv::EfetivacaoCaixaBalcao::DescricaoGrade(c->FieldName())) : nullptr;
    return f ? QList<TField *>{f} : QList<TField *>{};
}

// A space on a code column opens its search list (query 2 of SQLGrade). On any other column it
// marks or unmarks the instalment, like a double-click.
void TFormCaixaBalcao::DBGridCPRPGKeyPress(TObject *, QChar &Key)
{
    EnterGrade(DBGridCPRPG, Key);
    if (Key != QLatin1Char(' '))
        return;
    Key = QChar();
    if (codigoGradeEfetivacao(DBGridCPRPG))
        LocalizaGrade(DBGridCPRPG, descricaoGrade(DBGridCPRPG),
                      kv::EfetivacaoCaixaBalcao::SQLGrade(DBGridCPRPG->SelectedField()->FieldName(), 2), false, true);
    else
        DBGridCPRPGDblClick(DBGridCPRPG);
}

// Keeps the field's text at entry as the baseline for DBGridCPRPGColExit.
void TFormCaixaBalcao::DBGridCPRPGColEnter(TObject *)
{
    if (codigoGradeEfetivacao(DBGridCPRPG) && DBGridCPRPG->SelectedField()) {
        GuardaCampo(DBGridCPRPG->SelectedField());
        m_textoGuardado = DBGridCPRPG->SelectedField()->AsString();
    }
}

// Validates only while the instalment is being edited, on a code column, when the text changed.
// Queries 1 and 2 of SQLGrade are handed to ValidaCodigoGrade.
void TFormCaixaBalcao::DBGridCPRPGColExit(TObject *)
{
    TField *f = DBGridCPRPG->SelectedField();
    if (!f || Efetivacao->QueryCPRPG.State() != dsEdit || !codigoGradeEfetivacao(DBGridCPRPG)
        || f->AsString() == m_textoGuardado)
        return;
    ValidaCodigoGrade(DBGridCPRPG, descricaoGrade(DBGridCPRPG), kv::EfetivacaoCaixaBalcao::SQLGrade(f->FieldName(), 1),
                      kv::EfetivacaoCaixaBalcao::SQLGrade(f->FieldName(), 2), true);
    m_textoGuardado = f->AsString();
}

// While the document grid has focus, the instalments are filtered through FiltraMarcadas(true);
// leaving it calls FiltraMarcadas(false).
void TFormCaixaBalcao::DBGridDocEnter(TObject *)
{
    Efetivacao->FiltraMarcadas(true);
}

void TFormCaixaBalcao::DBGridDocExit(TObject *)
{
    Efetivacao->FiltraMarcadas(false);
}

// The change column is shown only when there is a document (one being inserted or a non-empty
// dataset) and AjustaTroco returns true. In every other case it is hidden.
void TFormCaixaBalcao::mostraTroco()
{
    TDataSet *doc = &Efetivacao->QueryDoc;
    const bool temDocumento = doc->Active() && (doc->State() == dsInsert || !doc->IsEmpty());
    colunaGrade(DBGridDoc, "doctroco")->SetVisible(temDocumento && Efetivacao->AjustaTroco());
}

void TFormCaixaBalcao::DBGridDocColEnter(TObject *)
{
    if (codigoGradeEfetivacao(DBGridDoc) && DBGridDoc->SelectedField()) {
        GuardaCampo(DBGridDoc->SelectedField());
        m_textoGuardado = DBGridDoc->SelectedField()->AsString();
    }
}

// Acts only while a document is being inserted or edited and the text changed since entry. Only
// the code-column branch updates the baseline, so leaving a date, value, credit or number cell
// again re-runs its check.
void TFormCaixaBalcao::DBGridDocColExit(TObject *)
{
    TDataSet *doc = &Efetivacao->QueryDoc;
    TField *f = DBGridDoc->SelectedField();
    if (!f || (doc->State() != dsInsert && doc->State() != dsEdit) || f->AsString() == m_textoGuardado)
        return;
    const QString nome = f->FieldName();
    auto campo = [doc](const char *n) { return doc->FieldByName(QString::fromLatin1(n)); };
    if (nome == QLatin1String("docdvenc")) {
        // A refused due date raises Abort, which ends this handler before anything else runs.
        if (!Efetivacao->ConfirmaVencimento())
            Abort();
    } else if (nome == QLatin1String("docv")) {
        // Panel 6 of StatusBar3 shows the credit that remains available after the value typed.
        StatusBar3->Panels(6)->SetText(Efetivacao->CreditoDisponivel().format(u"#,##0.00"));
    } else if (nome == QLatin1String("doclanccredcli") || nome == QLatin1String("docbaicredcli")
               || nome == QLatin1String("doctroco")) {
        // After a refusal the baseline becomes "0", so a later exit with any other text checks it
        // again.
        if (!Efetivacao->ValidaCreditoDocumento(nome))
            m_textoGuardado = QStringLiteral("0");
    } else if (nome == QLatin1String("docnum")) {
        // The number is checked together with the document's charge type, bank, branch and
        // account.
        ValidaNumeroCheque(campo("docnum"), campo("doctccod")->AsInteger(), campo("docbancod"), campo("docag"),
                           campo("doccc"), campo("docnum")->AsString());
    } else if (codigoGradeEfetivacao(DBGridDoc)) {
        ValidaCodigoGrade(DBGridDoc, descricaoGrade(DBGridDoc), kv::EfetivacaoCaixaBalcao::SQLGrade(nome, 1),
                          kv::EfetivacaoCaixaBalcao::SQLGrade(nome, 2), true);
        m_textoGuardado = f->AsString();
        // The charge type decides whether the change column is shown, so the column is updated
        // after a new type is accepted.
        if (nome == QLatin1String("doctccod"))
            mostraTroco();
    }
}

// A space on a code column opens its search list (query 2 of SQLGrade); any other key or column is
// left to the grid. Picking a charge type also updates the change column.
void TFormCaixaBalcao::DBGridDocKeyPress(TObject *, QChar &Key)
{
    EnterGrade(DBGridDoc, Key);
    if (Key != QLatin1Char(' ') || !codigoGradeEfetivacao(DBGridDoc))
        return;
    Key = QChar();
    LocalizaGrade(DBGridDoc, descricaoGrade(DBGridDoc),
                  kv::EfetivacaoCaixaBalcao::SQLGrade(DBGridDoc->SelectedField()->FieldName(), 2), false, true);
    if (DBGridDoc->SelectedField()->FieldName() == QLatin1String("doctccod"))
        mostraTroco();
}
