/*
 * The invoice query screen. The constructor lays out a filter tab and a result tab, creates the
 * lookups and connects the events. Selecionar copies every control into a FiltroConsultaNF, has
 * SqlConsultaNF build the statement, binds the values by index and opens the list and its summary.
 * Each move in the invoice list closes and reopens the detail queries for the current invoice, and
 * the batch query is filtered to the current item's product. Three grids are painted with colours
 * from the kv colour functions. Printing sends the same controls as named report parameters, and
 * "Salvar como" copies the invoice through a database function.
 */
#include "invoicing/screens/TFormConsultaNF.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QVariantList>

// The destructor clears this global only while it still points at the form being destroyed.
TFormConsultaNF *FormConsultaNF = nullptr;

namespace telaconsultanf {

// Must stay equal to the text consultanota::kVarios compares against, since both read the same
// code fields.
const QString kVariosTela = QStringLiteral("VÁRIOS");

// The label is moved 3 pixels down so its text lines up with a 22-pixel edit placed at the same y.
TLabel *rotulo(QWidget *pai, const QString &texto, int x, int y, int largura)
{
    auto *l = new TLabel(pai, texto);
    l->SetBounds(x, y + 3, largura, 16);
    return l;
}

TEdit *edita(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    return e;
}

// soLista false leaves the combo editable for free text. Item 0 is selected so the index reads 0
// rather than -1.
TComboBox *lista(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura,
                 bool soLista = true)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    if (soLista)
        c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetItemIndex(0);
    c->SetBounds(x, y, largura, 22);
    return c;
}

// A positive medida sets the width of a grid aligned left or right and the height otherwise; 0
// keeps the size GradeLista gave.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource &fonte, TAlign alinhamento, int medida = 0)
{
    TDBGrid *g = kv::GradeLista(pai, nome, fonte, alinhamento, 0);
    if (medida > 0) {
        if (alinhamento == alLeft || alinhamento == alRight)
            g->SetWidth(medida);
        else
            g->SetHeight(medida);
    }
    return g;
}

// Unlike grade, a left or right group always gets the width, even 0, while top or bottom groups
// are sized only when medida is positive.
TGroupBox *grupo(QWidget *pai, const char *nome, const QString &titulo, TAlign alinhamento, int medida = 0)
{
    auto *g = new TGroupBox(pai, titulo);
    g->SetName(QString::fromLatin1(nome));
    g->SetAlign(alinhamento);
    if (alinhamento == alLeft || alinhamento == alRight)
        g->SetWidth(medida);
    else if (medida > 0)
        g->SetHeight(medida);
    return g;
}

// A row of coloured words above a grid that says what its colours mean.
void legenda(QWidget *pai, const char *nome, std::initializer_list<std::pair<const char *, TColor>> itens)
{
    auto *p = new TPanel(pai);
    p->SetName(QString::fromLatin1(nome));
    p->SetAlign(alTop);
    p->SetHeight(22);
    int x = 6;
    for (const auto &[texto, cor] : itens) {
        auto *l = new TLabel(p, QString::fromUtf8(texto));
        l->Font()->SetColor(cor);
        l->SetBounds(x, 3, 110, 16);
        x += 116;
    }
}

TProvedorSQL fixo(const char *porCodigo, const char *busca)
{
    return kv::ProvedorFixo(QString::fromUtf8(porCodigo), QString::fromUtf8(busca));
}

} // namespace telaconsultanf

TFormConsultaNF::TFormConsultaNF(QWidget *parent) : TFormBase(parent)
{
    using namespace telaconsultanf;
    SetName(QStringLiteral("FormConsultaNF"));
    SetCaption(QStringLiteral("Consultar Nota Fiscal"));
    SetKeyPreview(true);
    resize(1200, 700);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("CONSULTAR NOTA FISCAL [v25.12.03.01]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    ToolButton5 = new TToolButton(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("Exportar"));
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Salvar como"));
    bbImprimirNF = new TToolButton(ToolBar1, QStringLiteral("bbImprimirNF"), QStringLiteral(" &Imprimir Sintético"));
    bbImprimirNFItens =
        new TToolButton(ToolBar1, QStringLiteral("bbImprimirNFItens"), QStringLiteral(" &Impr. Analítico"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));
    TabResultado->SetName(QStringLiteral("TabResultado"));

    // Filters: the code fields on the left, the rest in two columns.
    QWidget *p = TabFiltros;
    // Pointers to members let one loop create, for every code field, its label, code edit, lookup
    // button and read-only description, and store each in its member.
    const struct {
        TEdit *TFormConsultaNF::*codigo;
        TBitBtn *TFormConsultaNF::*botao;
        TEdit *TFormConsultaNF::*descricao;
        const char *nomeCodigo, *nomeBotao, *nomeDescricao, *texto;
    } campos[] = {
        {&TFormConsultaNF::EditEmp, &TFormConsultaNF::bbEmp, &TFormConsultaNF::EditEmpDes, "EditEmp", "bbEmp",
         "EditEmpDes", "Empresa"},
        {&TFormConsultaNF::Editpar, &TFormConsultaNF::bbpar, &TFormConsultaNF::EditparDes, "Editpar", "bbpar",
         "EditparDes", "Parceiro"},
        {&TFormConsultaNF::EditOpnfCod, &TFormConsultaNF::bbOPNF, &TFormConsultaNF::EditOPNFDes, "EditOpnfCod",
         "bbOPNF", "EditOPNFDes", "Operação"},
        {&TFormConsultaNF::EditTipoOpnfCod, &TFormConsultaNF::bbTipoOpnf, &TFormConsultaNF::EditTipoOpnfDes,
         "EditTipoOpnfCod", "bbTipoOpnf", "EditTipoOpnfDes", "Tipo Operação"},
        {&TFormConsultaNF::EditRcaCod, &TFormConsultaNF::bbRca, &TFormConsultaNF::EditRcaDes, "EditRcaCod", "bbRca",
         "EditRcaDes", "R.C.A."},
        {&TFormConsultaNF::EditRcaAltCod, &TFormConsultaNF::bbRcaAlt, &TFormConsultaNF::EditRcaAltDes,
         "EditRcaAltCod", "bbRcaAlt", "EditRcaAltDes", "R.C.A. Alt."},
        {&TFormConsultaNF::EditProCod, &TFormConsultaNF::bbPro, &TFormConsultaNF::EditProDes, "EditProCod", "bbPro",
         "EditProDes", "Produto"},
        {&TFormConsultaNF::EditUveCod, &TFormConsultaNF::bbUve, &TFormConsultaNF::EditUveDes, "EditUveCod", "bbUve",
         "EditUveDes", "Embalagem"},
        {&TFormConsultaNF::EditTCCod, &TFormConsultaNF::bbTC, &TFormConsultaNF::EditTCDes, "EditTCCod", "bbTC",
         "EditTCDes", "Cobrança"},
        {&TFormConsultaNF::EditPPCod, &TFormConsultaNF::bbPP, &TFormConsultaNF::EditPPDes, "EditPPCod", "bbPP",
         "EditPPDes", "Plano"},
        {&TFormConsultaNF::EditGrupoCliCod, &TFormConsultaNF::bbGrupoCli, &TFormConsultaNF::EditGrupoCliDes,
         "EditGrupoCliCod", "bbGrupoCli", "EditGrupoCliDes", "Grupo Cliente"},
        {&TFormConsultaNF::EditAVCod, &TFormConsultaNF::bbAV, &TFormConsultaNF::EditAVDes, "EditAVCod", "bbAV",
         "EditAVDes", "Área Venda"},
        {&TFormConsultaNF::EditFornCod, &TFormConsultaNF::bbForn, &TFormConsultaNF::EditFornDes, "EditFornCod",
         "bbForn", "EditFornDes", "Fornecedor"},
        {&TFormConsultaNF::EditCFOPCod, &TFormConsultaNF::bbCFOP, &TFormConsultaNF::EditCFOPDes, "EditCFOPCod",
         "bbCFOP", "EditCFOPDes", "CFOP"},
        {&TFormConsultaNF::EditLoteCod, &TFormConsultaNF::bbLote, &TFormConsultaNF::EditLoteDes, "EditLoteCod",
         "bbLote", "EditLoteDes", "Lote"},
        {&TFormConsultaNF::EditCarCod, &TFormConsultaNF::bbCar, &TFormConsultaNF::EditCarDes, "EditCarCod", "bbCar",
         "EditCarDes", "Carregamento"},
        {&TFormConsultaNF::EditTranspCod, &TFormConsultaNF::bbTransp, &TFormConsultaNF::EditTranspDes,
         "EditTranspCod", "bbTransp", "EditTranspDes", "Transportadora"},
    };
    int y = 8;
    // Each row sits 27 pixels below the previous one, starting at y 8.
    for (const auto &c : campos) {
        rotulo(p, QString::fromUtf8(c.texto), 8, y, 104);
        this->*c.codigo = edita(p, c.nomeCodigo, 116, y, 70);
        this->*c.botao = new TBitBtn(p);
        (this->*c.botao)->SetName(QString::fromLatin1(c.nomeBotao));
        (this->*c.botao)->SetBounds(190, y, 24, 22);
        this->*c.descricao = edita(p, c.nomeDescricao, 218, y, 230);
        (this->*c.descricao)->SetReadOnly(true);
        (this->*c.descricao)->SetTabStop(false);
        y += 27;
        // The supplier type combo takes its own row right after "Fornecedor", pushing every later
        // row down by 27 pixels.
        if (c.codigo == &TFormConsultaNF::EditFornCod) {
            rotulo(p, QStringLiteral("Tipo Fornecedor"), 8, y, 104);
            cbTipoForn =
                lista(p, "cbTipoForn", {QStringLiteral("Principal"), QStringLiteral("Alternativo")}, 116, y, 120);
            y += 27;
        }
    }

    int x = 470;
    RGEx = kv::CriaOpcoes(p, "RGEx", QStringLiteral("Mostrar"),
                          {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas"), QStringLiteral("Todas")}, x,
                          4, 340, 44);
    RGEx->SetColumns(3);
    rdNatureza = kv::CriaOpcoes(p, "rdNatureza", QStringLiteral("Natureza"),
                                {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Todas")}, x, 52,
                                340, 44);
    rdNatureza->SetColumns(3);
    // Starts on "Saída", matching the FiltroConsultaNF default natureza 1.
    rdNatureza->SetItemIndex(1);
    auto *data = new TGroupBox(p, QStringLiteral("Data"));
    data->SetName(QStringLiteral("GroupBoxData"));
    data->SetBounds(x, 100, 340, 78);
    Dti = kv::DataEm(data, "Dti", 8, 20);
    Dtf = kv::DataEm(data, "Dtf", 124, 20);
    CheckQData = new TCheckBox(data, QStringLiteral("Qualquer Data"));
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetBounds(8, 48, 130, 20);
    ComboData = lista(data, "ComboData",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")},
                      150, 46, 150);
    rotulo(p, QStringLiteral("Número"), x, 184, 80);
    Editnfnum = edita(p, "Editnfnum", x, 204, 80);
    rotulo(p, QStringLiteral("Série"), x + 88, 184, 60);
    EditSerie = edita(p, "EditSerie", x + 88, 204, 60);
    EditSerie->SetMaxLength(4);
    rotulo(p, QStringLiteral("Espécie"), x + 156, 184, 70);
    EditNFEspecie = edita(p, "EditNFEspecie", x + 156, 204, 70);
    EditNFEspecie->SetMaxLength(4);
    rotulo(p, QStringLiteral("Pedido"), x + 234, 184, 100);
    EditPedido = edita(p, "EditPedido", x + 234, 204, 100);
    rotulo(p, QStringLiteral("Status das Operações"), x, 236, 150);
    ComboSta = lista(p, "ComboSta",
                     {QStringLiteral("Todas"), QStringLiteral("GC e C"), QStringLiteral("GC e G"),
                      QStringLiteral("G e C"), QStringLiteral("G"), QStringLiteral("GC"), QStringLiteral("C")},
                     x + 156, 236, 120);
    rotulo(p, QStringLiteral("UF"), x, 264, 40);
    ComboUF = lista(p, "ComboUF", {QStringLiteral("Todas"), QStringLiteral("Igual a "), QStringLiteral("Diferente de ")},
                    x + 44, 264, 130);
    EditUF = edita(p, "EditUF", x + 180, 264, 40);
    EditUF->SetMaxLength(2);
    rotulo(p, QStringLiteral("Nfs de devolução referentes à nota"), x, 292, 250);
    rotulo(p, QStringLiteral("Número"), x, 312, 56);
    EditNfDevNum = edita(p, "EditNfDevNum", x + 60, 312, 90);
    rotulo(p, QStringLiteral("Série"), x + 160, 312, 40);
    EditNfDevSerie = edita(p, "EditNfDevSerie", x + 204, 312, 60);
    EditNfDevSerie->SetMaxLength(4);
    // Notas and Valor share these three items, and index 2 "Entre :" is the only one that shows
    // the second edit of each.
    const QStringList comparacoes{QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"),
                                  QStringLiteral("Entre :")};
    rotulo(p, QStringLiteral("Notas"), x, 344, 150);
    ComboNotas = lista(p, "ComboNotas", comparacoes, x, 364, 140);
    Edit4 = edita(p, "Edit4", x + 146, 364, 80);
    LabelNotasE = rotulo(p, QStringLiteral("e"), x + 230, 364, 12);
    Edit5 = edita(p, "Edit5", x + 246, 364, 80);
    rotulo(p, QStringLiteral("Valor da Nota Fiscal"), x, 396, 150);
    ComboFlagV = lista(p, "ComboFlagV", comparacoes, x, 416, 140);
    Edit1 = edita(p, "Edit1", x + 146, 416, 80);
    LabelValorE = rotulo(p, QStringLiteral("e"), x + 230, 416, 12);
    Edit3 = edita(p, "Edit3", x + 246, 416, 80);

    x = 830;
    rotulo(p, QStringLiteral("NFe - Situação na Receita"), x, 8, 200);
    // The items come from SituacoesReceitaNF, so the chosen index selects the matching situation
    // condition in SqlConsultaNF.
    CBSitReceita = lista(p, "CBSitReceita", kv::SituacoesReceitaNF(), x, 28, 200);
    rotulo(p, QStringLiteral("Nf Devolvida"), x, 60, 200);
    ComboNfDevol = lista(p, "ComboNfDevol", {QStringLiteral("Todas"), QStringLiteral("Sim"), QStringLiteral("Não")}, x,
                         80, 120);
    rotulo(p, QStringLiteral("Instituição"), x, 112, 200);
    // Both combos start empty here and are filled from cliend later in the constructor.
    cbInstituicao = lista(p, "cbInstituicao", {}, x, 132, 300, false);
    rotulo(p, QStringLiteral("Investidor"), x, 164, 200);
    cbInvestidor = lista(p, "cbInvestidor", {}, x, 184, 300, false);
    rotulo(p, QStringLiteral("Ordenar por"), x, 216, 200);
    ComboBox1 = lista(p, "ComboBox1",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída"),
                       QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
                      x, 236, 150);
    CheckBox1 = new TCheckBox(p, QStringLiteral("Crescente"));
    CheckBox1->SetName(QStringLiteral("CheckBox1"));
    CheckBox1->SetBounds(x + 160, 238, 110, 20);
    // Crescente starts checked, so the list is ascending unless the user clears it.
    CheckBox1->SetChecked(true);

    // Result: the invoices with their details below, and their money apart.
    PageControlResultado = new TPageControl(TabResultado);
    PageControlResultado->SetName(QStringLiteral("PageControlResultado"));
    PageControlResultado->SetAlign(alClient);
    TabNotas = new TTabSheet(PageControlResultado, QStringLiteral("Notas Fiscais"));
    TabNotas->SetName(QStringLiteral("TabNotas"));
    TabFinanceiro = new TTabSheet(PageControlResultado, QStringLiteral("Financeiro"));
    TabFinanceiro->SetName(QStringLiteral("TabFinanceiro"));

    PageControlDetalhes = new TPageControl(TabNotas);
    PageControlDetalhes->SetName(QStringLiteral("PageControlDetalhes"));
    // The detail tabs take the bottom 220 pixels of the invoice tab, and the invoice group fills
    // the rest.
    PageControlDetalhes->SetAlign(alBottom);
    PageControlDetalhes->SetHeight(220);
    TabItens = new TTabSheet(PageControlDetalhes, QStringLiteral("Itens"));
    TabItens->SetName(QStringLiteral("TabItens"));
    TabLotes = new TTabSheet(PageControlDetalhes, QStringLiteral("Lotes"));
    TabLotes->SetName(QStringLiteral("TabLotes"));
    TabHistorico = new TTabSheet(PageControlDetalhes, QStringLiteral("Histórico "));
    TabHistorico->SetName(QStringLiteral("TabHistorico"));
    TabObservacao = new TTabSheet(PageControlDetalhes, QStringLiteral("Observação"));
    TabObservacao->SetName(QStringLiteral("TabObservacao"));
    TabCartas = new TTabSheet(PageControlDetalhes, QStringLiteral("Cartas de Correção"));
    TabCartas->SetName(QStringLiteral("TabCartas"));
    auto *notas = grupo(TabNotas, "GroupBoxNotas", QStringLiteral("Notas"), alClient);
    legenda(notas, "PanelLegendaNotas",
            {{"Não Enviada", clBlack}, {"Autorizada", clGreen}, {"Canceladas", clRed}, {"Inutilizadas", clGray},
             {"Com Devolução", clPurple}});

    // Pairs each query with its data source before any grid is built on that source.
    kv::PreparaLista(QueryNF, DsNF, "QueryNF");
    kv::PreparaLista(QueryNFI, DsNFI, "QueryNFI");
    kv::PreparaLista(QueryNFS, DsNFS, "QueryNFS");
    kv::PreparaLista(QnEf, DsnEf, "QnEf");
    kv::PreparaLista(QEf, DsEf, "QEf");
    kv::PreparaLista(QueryDoc, DsDoc, "QueryDoc");
    kv::PreparaLista(QNFcce, DsNFcce, "QNFcce");
    kv::PreparaLista(QueryNFILote, DsNFILote, "QueryNFILote");
    // The detail statements are set once here; each move in the list only rebinds their values.
    // The correction-letter text statement is run per letter instead.
    QueryNFI.SQL.SetText(QString::fromLatin1(kv::kSqlItensNF));
    QueryNFILote.SQL.SetText(QString::fromLatin1(kv::kSqlLotesNF));
    QueryNFS.SQL.SetText(QString::fromLatin1(kv::kSqlHistoricoNF));
    QnEf.SQL.SetText(QString::fromLatin1(kv::kSqlParcelasOriginaisNF));
    QEf.SQL.SetText(QString::fromLatin1(kv::kSqlParcelasEfetivadasNF));
    QueryDoc.SQL.SetText(QString::fromLatin1(kv::kSqlDocumentosNF));
    QNFcce.SQL.SetText(QString::fromLatin1(kv::kSqlCartasCorrecaoNF));

    DBGrid2 = grade(notas, "DBGrid2", DsNF, alClient);
    kv::AdicionaColunas(
        DBGrid2,
        {{"nfempparcod", "Empresa", 60},       {"nfcod", "Código", 70},           {"nfpvcod", "Ped. Venda", 80},
         {"nfnum", "Núm.NF", 70},              {"nfserie", "Série", 40},          {"nfparcod", "Parceiro", 60},
         {"pardes", "Parceiro", 220},          {"parfan", "Fantasia", 160},       {"nfopnfcod", "Operação", 60},
         {"opnftopnfcod", ".", 30},            {"opnfdes", ".", 160},             {"parcnpjcpf", "CNPJ/CPF", 120},
         {"parierg", "IE", 100},               {"nfsta", "Sta", 30},              {"nfdtemi", "Dt Emi", 120},
         {"nfdtsai", "Dt Sai", 120},           {"nfcadhorario", "Dt Lanc", 120},  {"nfvl", "Valor", 90},
         {"bcicms", "Base Calc ICMS", 100},    {"vlicms", "Vl ICMS", 90},         {"bcicmsst", "Base Calc ST", 100},
         {"vlicmsst", "Vl ICMS ST", 90},       {"nfvlpro", "Vl Produtos", 90},    {"desc", "Desconto", 80},
         {"frete", "Frete", 80},               {"seguro", "Seguro", 80},          {"outrasdesp", "Outras Desp.", 90},
         {"vlipi", "Vl IPI", 80},              {"isento", "Isento", 80},          {"outros", "Outros", 80},
         {"nftipofrete", "Tipo Frete", 70},    {"nftranspcod", "Cód.Transp", 80}, {"transp_des", "Transportadora", 180},
         {"nfmotparcod", "Cód.Mot", 70},       {"motpardes", "Motorista", 180},   {"nfpesobruto", "Peso B.", 80},
         {"nfpesoliq", "Peso L", 80},          {"nfvol", "Volume", 70},           {"nfcarcod", "Carreg.", 70},
         {"nfrcaparcod", "RCA", 60},           {"rca_des", ".", 160},             {"tccod", "Cob", 50},
         {"tcdes", ".", 140},                  {"plpgcod", "Plano Pag.", 80},     {"plpgdes", ".", 140},
         {"nfechave", "Chave NFe", 300},       {"nfcadusuparcod", "Usuário", 70}, {"cadusupardes", ".", 160},
         {"nfecancusuparcod", "Cand.Usu.Cod", 100}, {"cancpardes", "Canc.Usuário", 160},
         {"nfecancdthorario", "Canc.Dt.Envio", 120}, {"nfecancmotivo", "Canc.Motivo", 200},
         {"notas_devolvidas", "Nf(s) de Referência", 160}});

    DBGrid3 = grade(TabItens, "DBGrid3", DsNFI, alClient);
    kv::AdicionaColunas(
        DBGrid3,
        {{"proref", "Ref", 70},                     {"nfiprocod", "Cód.Prod", 70},
         {"prodes", "Produto", 220},                {"proncm", "NCM", 80},
         {"uvecodbar", "Cod. Barras", 110},         {"nfiuveun", "Unid", 40},
         {"nfiqtde", "Qtde", 70},                   {"nfiuvemult", "Mult", 50},
         {"nfivltabunit", "Vl.Unit.Tab", 90},       {"nfivltab", "V.Tab", 90},
         {"desconto", "Vl.Unit.Vend", 90},          {"nfivlunit", "Vl.Vend", 90},
         {"nfivl", "Valor", 90},                    {"nficfopcod", "CFOP", 50},
         {"nficstcod", "CST de ICMS", 90},          {"nfibcicms", "BC.ICMS", 80},
         {"nfialiqicms", "Aliq.ICMS", 80},          {"nfivlicms", "Vl ICMS", 80},
         {"nfibcicmsst", "BC.ICMS.ST", 90},         {"nfialiqicmsst", "Alíq ICMS ST", 90},
         {"nfivlicmsst", "Vl.ICMS.ST", 90},         {"nficsosncod", "CSOSN", 60},
         {"nfialiqcredsn", "% Cred SN", 80},        {"nfivlcredicmssn", "Vl Cred ICMS SN", 110},
         {"nficstipicod", "CST do IPI", 80},        {"nfivlipi", "Vl.IPI", 80},
         {"nficstpiscofinscod", "CST Pis/Cofins", 100}, {"nfialiqpis", "Alíq Pis", 70},
         {"nfialiqcofins", "Alíq Cofins", 80},      {"nfivlfrete", "Frete", 70},
         {"nfivlseguro", "Seguro", 70},             {"nfivldesc", "Vl.Desc", 70},
         {"nfivloutrasdesp", "Outras Desp.", 90},   {"nfivldespnrat", "Desp N. Rat", 90},
         {"nfivlisento", "Vl.ISENTO", 80},          {"nfivloutros", "Vl.Outros", 80},
         {"nficustocompra", "Custo Compra", 90},    {"nficustoreal", "Custo Real", 90}});
    DBGridNFILotes = grade(TabLotes, "DBGridNFILotes", DsNFILote, alClient);
    kv::AdicionaColunas(DBGridNFILotes, {{"lotecod", "Código", 70},
                                         {"lotedes", "Descrição", 240},
                                         {"lotepartida", "Partida", 120},
                                         {"nfiloteqtde", "Qtde", 80},
                                         {"nfiloteuvemult", "Mult", 60}});
    DBGrid6 = grade(TabHistorico, "DBGrid6", DsNFS, alClient);
    kv::AdicionaColunas(DBGrid6, {{"nfsnfnum", "Nota", 70},
                                  {"nfsnfserie", "Série", 40},
                                  {"nfsnfsta", "Sta", 40},
                                  {"nfsdhi", "Data de inicio", 130},
                                  {"nfsdhf", "Data final", 130},
                                  {"nfsparcod", "Funcionário", 80},
                                  {"pardes", "Nome", 200},
                                  {"nfsobs", "Obs", 300}});
    Memo1 = new TMemo(TabObservacao);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    // The suggested text sits in a 340-pixel page on the right, and the letter grid fills the rest
    // of the tab.
    PageControlCCe = new TPageControl(TabCartas);
    PageControlCCe->SetName(QStringLiteral("PageControlCCe"));
    PageControlCCe->SetAlign(alRight);
    PageControlCCe->SetWidth(340);
    TabTextoSugerido = new TTabSheet(PageControlCCe, QStringLiteral("Texto Sugerido"));
    TabTextoSugerido->SetName(QStringLiteral("TabTextoSugerido"));
    MemonfcceTextoSugerido = new TMemo(TabTextoSugerido);
    MemonfcceTextoSugerido->SetName(QStringLiteral("MemonfcceTextoSugerido"));
    MemonfcceTextoSugerido->SetAlign(alClient);
    MemonfcceTextoSugerido->SetReadOnly(true);
    DBGrid5 = grade(TabCartas, "DBGrid5", DsNFcce, alClient);
    kv::AdicionaColunas(DBGrid5, {{"nfccecod", "ID", 60},
                                  {"nfcceseq", "Sequencia", 70},
                                  {"nfccetpamb", "Ambiente", 70},
                                  {"nfcceveraplic", "Versão", 80},
                                  {"nfccecstat", "Status", 60},
                                  {"nfccedhregevento", "Dt. Rec.", 150},
                                  {"nfccecadusuparcod", "Funcionário", 80},
                                  {"pardes", "Nome", 180}});

    // The original instalments take the left 520 pixels and the document history the bottom 200.
    // The current documents group is client-aligned, so it takes what remains.
    auto *originais = grupo(TabFinanceiro, "GroupBoxOriginais", QStringLiteral("Originais"), alLeft, 520);
    legenda(originais, "PanelLegendaOriginais", {{"Não efetivadas", clBlack}, {"Efetivadas", clGreen}});
    DBGrid1 = grade(originais, "DBGrid1", DsnEf, alClient);
    kv::AdicionaColunas(DBGrid1, {{"cprpgparc", "Parcela", 60},
                                  {"cprpgdvenc", "Vencimento", 90},
                                  {"cprpgsta", "Sta", 40},
                                  {"cprpgdbai", "Baixa", 90},
                                  {"cprpgv", "Valor", 90},
                                  {"cprpgtccod", "Cob", 40},
                                  {"tcdes", "Cobrança", 140}});
    auto *historico = grupo(TabFinanceiro, "GroupBoxHistorico", QStringLiteral("Histórico"), alBottom, 200);
    legenda(historico, "PanelLegendaHistorico",
            {{"Lançado", clBlack}, {"Efetivadas", clGreen}, {"Renegociadas", clPurple}, {"Excluídas", clRed}});
    DBGridParcHistorico = grade(historico, "DBGridParcHistorico", DsDoc, alClient);
    kv::AdicionaColunas(DBGridParcHistorico, {{"doccod", "Documento", 80},
                                              {"docnum", "Número", 80},
                                              {"docparc", "Parcela", 60},
                                              {"docdvenc", "Vencimento", 90},
                                              {"docsta", "Sta", 40},
                                              {"docv", "Valor", 90},
                                              {"doctccod", "Cob", 40},
                                              {"tcdes", "Cobrança", 140},
                                              {"docefetdt", "Efetivação", 130},
                                              {"doctipo", "Tipo", 50},
                                              {"pardes", "Funcionário", 160}});
    auto *efetivadas =
        grupo(TabFinanceiro, "GroupBoxEfetivadas", QStringLiteral("Efetivadas - Atuais"), alClient);
    DBGrid4 = grade(efetivadas, "DBGrid4", DsEf, alClient);
    kv::AdicionaColunas(DBGrid4, {{"doccod", "Documento", 80},
                                  {"docparc", "Parcela", 60},
                                  {"docdlan", "Lançamento", 90},
                                  {"docdvenc", "Vencimento", 90},
                                  {"docdbai", "Baixa", 90},
                                  {"docsta", "Sta", 40},
                                  {"docv", "Valor", 90},
                                  {"doctccod", "Cob", 40},
                                  {"tcdes", "Cobrança", 140},
                                  {"pardes", "Funcionário", 160}});

    // m_grades owns one TGridCustomizado per grid through unique_ptr, so they are destroyed with
    // the form.
    for (TDBGrid *g : {DBGrid2, DBGrid3, DBGridNFILotes, DBGrid6, DBGrid1, DBGrid4, DBGridParcHistorico, DBGrid5})
        m_grades.push_back(std::make_unique<TGridCustomizado>(g));
    // Only these three grids are drawn per row. The lambda captures its grid so PintaGrade knows
    // which status column to read.
    for (TDBGrid *g : {DBGrid2, DBGrid1, DBGridParcHistorico})
        g->OnDrawColumnCell = [this, g](TObject *, const QRect &r, int, TColumn *c, TGridDrawState e) {
            PintaGrade(g, r, c, e);
        };
    // Panel 2 is widened for the note count and totals written by tbSelecionarClick.
    StatusBar1->Panels(2)->SetWidth(700);

    // Lookups of the filter fields.
    const QString usuario = QString::number(CodigoUsuario);
    auto *empresa = new TCriadorLookup(
        EditEmp, {EditEmpDes}, bbEmp,
        kv::ProvedorFixo(QStringLiteral("select pardes from emp join par on empparcod=parcod and parsit='A' join usuemp "
                                        "on empparcod=usuempempparcod and usuempfunparcod=")
                             + usuario + QStringLiteral(" where empparcod = :0"),
                         QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CNPJ,parfan as Fantasia  "
                                        "from emp join par on empparcod=parcod and parsit='A' join usuemp on "
                                        "empparcod=usuempempparcod and usuempfunparcod=")
                             + usuario + QStringLiteral(" where pardes like :0 order by pardes;")));
    // Multiple selection lets EditEmp read "VÁRIOS", with the chosen codes in EditEmpDes, which
    // the filter and the print read back.
    empresa->MultiSelecao = true;
    new TCriadorLookup(Editpar, {EditparDes}, bbpar,
                       fixo("select pardes from par where parcod=:0 and parsit<>'I'",
                            "select parcod,pardes as Descrição,parcnpjcpf as CPF,parfan as Fantasia from par where "
                            "pardes like :0 and parsit<>'I' order by pardes;"));
    new TCriadorLookup(EditLoteCod, {EditLoteDes}, bbLote,
                       fixo("select lotedes from lote where lotecod=:0",
                            "select lotecod as Codigo,lotedes as Descricao from lote where lotedes like :0  order by "
                            "lotedes;"));
    // The lookup is kept in a member because Imprime asks it for the selected codes. SoDigitos is
    // off since operation type codes are text.
    m_lookupTipoOpnf = new TCriadorLookup(EditTipoOpnfCod, {EditTipoOpnfDes}, bbTipoOpnf,
                                          fixo("select topnfdes from topnf where topnfcod = :0",
                                               "select topnfcod as Codigo,topnfdes as Descrição from topnf where "
                                               "topnfdes like :0 order by topnfdes"));
    m_lookupTipoOpnf->MultiSelecao = true;
    m_lookupTipoOpnf->SoDigitos = false;
    new TCriadorLookup(EditGrupoCliCod, {EditGrupoCliDes}, bbGrupoCli,
                       fixo("select cg_descricao from cliente_grupo where cg_codigo = :0",
                            "select cg_codigo as Codigo,cg_descricao as Descrição from cliente_grupo where "
                            "cg_descricao like :0 order by cg_descricao"));
    new TCriadorLookup(EditAVCod, {EditAVDes}, bbAV,
                       fixo("select av_descricao from area_venda where av_codigo = :0",
                            "select av_codigo as Codigo,av_descricao as Descrição from area_venda where av_descricao "
                            "like :0 order by av_descricao"));
    // The driver of a loading is its own column.
    new TCriadorLookup(EditCarCod, {EditCarDes}, bbCar,
                       fixo("select pardes from car left join par on carmotparcod = parcod where carcod = :0",
                            "select nfcarcod as Carregamento, carempparcod as Empresa        ,carnum as Numero, "
                            "pardes as Motorista from nf      join car on nfcarcod = carcod      left join par on "
                            "carmotparcod = parcod where cast(carcod as varchar(254)) like :0  group by "
                            "nfcarcod,carempparcod,carnum,pardes order by nfcarcod desc "));
    auto *operacao = new TCriadorLookup(
        EditOpnfCod, {EditOPNFDes}, bbOPNF,
        fixo("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf "
             "where opnfcod=:0 ",
             "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição "
             "from opnf where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like :0 order "
             "by Descrição"));
    operacao->MultiSelecao = true;
    // The main and the alternative representative use the same lookup statements.
    for (const auto &[codigo, descricao, botao] : {std::tuple{EditRcaCod, EditRcaDes, bbRca},
                                                    std::tuple{EditRcaAltCod, EditRcaAltDes, bbRcaAlt}})
        new TCriadorLookup(codigo, {descricao}, botao,
                           fixo("select pardes as rca from par join rca on rcaparcod = parcod and rcaparcod =:0 ",
                                "select distinct rcaparcod,pardes as rca from par join rca on rcaparcod = parcod and "
                                "pardes like :0 order by RCA"));
    // The supplier and the transporter share one lookup, both listing parties found in forn.
    for (const auto &[codigo, descricao, botao] : {std::tuple{EditFornCod, EditFornDes, bbForn},
                                                    std::tuple{EditTranspCod, EditTranspDes, bbTransp}})
        new TCriadorLookup(codigo, {descricao}, botao,
                           fixo("select pardes as rca from par      join forn on forparcod = parcod                   "
                                "and parcod = :0 ",
                                "select forparcod as Codigo,pardes as Descricao,parfan as Fantasia from par join forn "
                                "on forparcod = parcod and pardes like :0 order by pardes"));
    // The search returns at most 100 products, ordered by description.
    new TCriadorLookup(EditProCod, {EditProDes}, bbPro,
                       fixo("select prodes from pro where procod = :0",
                            "select procod as Código,prodes as Descricao from pro where prodes like :0 order by "
                            "prodes limit 100"));
    // The packagings of the product given, when one is.
    new TCriadorLookup(EditUveCod, {EditUveDes}, bbUve, [this](QObject *, quint8 tipo, QString &sql) {
        // The product code is written inline only when it parses as a whole number. Otherwise
        // packagings of every product are offered, with a product column added to tell them apart.
        bool ok = false;
        const qlonglong produto = EditProCod->Text().trimmed().toLongLong(&ok);
        const QString doProduto = ok ? QStringLiteral(" and uveprocod = ") + QString::number(produto) : QString();
        // Kind 1 fetches the description for a typed code, and kind 2 builds the search list.
        if (tipo == 1)
            sql = QStringLiteral("select uvedes from uve where uvecod = :0 ") + doProduto;
        else if (tipo == 2)
            sql = QStringLiteral("select uvecod as Codigo,          uvedes as Descrição ")
                  + (ok ? QString() : QStringLiteral(" ,uveprocod as Produto "))
                  + QStringLiteral("from uve where uvedes like :0") + doProduto + QStringLiteral(" order by uvedes");
    });
    new TCriadorLookup(EditTCCod, {EditTCDes}, bbTC,
                       fixo("select tcdes from tc where tccod=:0",
                            "select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) else "
                            "cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then cast('LANC NO CAIXA' "
                            "as char(20)) else cast('-' as char(20)) end) as tclancx from tc where tcdes like :0 order "
                            "by tcdes"));
    new TCriadorLookup(EditPPCod, {EditPPDes}, bbPP,
                       fixo("select plpgdes from plpg where plpgcod=:0",
                            "select plpgcod,plpgdes from plpg where plpgdes like :0 order by plpgdes"));
    new TCriadorLookup(EditCFOPCod, {EditCFOPDes}, bbCFOP,
                       fixo("select cast(cfopdes as varchar(100)) from cfop where cfopcod=:0",
                            "select cfopcod as Codigo       ,cast(cfopdes as varchar(100)) as Descricao from cfop "
                            "where cfopdes like :0 order by cfopdes"));

    // Edits passed to Montagem::numero or TextoParaValor accept only digits as the user types.
    for (TEdit *e : {Editnfnum, Edit1, Edit3, EditNfDevNum, EditPedido, Edit4, Edit5})
        (new TCompCtrl(e))->AceitarDigitos();
    // Text filters compared with "=" are forced to upper case without accents as typed.
    for (TEdit *e : {EditSerie, EditNFEspecie, EditUF, EditNfDevSerie})
        (new TCompCtrl(e))->AceitarMaiusculasSemAcento();

    // A representative sees his own sales only.
    if (!ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros()) {
        // The representative field is filled with the user's own code and locked, with its lookup
        // button disabled, so this filter cannot be changed.
        EditRcaCod->SetText(QString::number(CodigoUsuario));
        EditRcaDes->SetText(
            RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoUsuario).toString());
        EditRcaCod->SetReadOnly(true);
        bbRca->SetEnabled(false);
    }
    for (const auto &[combo, coluna] : {std::pair{cbInstituicao, "cliendinstituicao"},
                                        std::pair{cbInvestidor, "cliendinvestidor"}}) {
        QStringList itens{QStringLiteral("Todos")};
        for (auto q = AbreConsulta(QStringLiteral("select distinct %1 from cliend where %1 is not null order by 1")
                                       .arg(QLatin1String(coluna)));
             !q->Eof(); q->Next())
            itens << q->Fields()[0]->AsString();
        combo->SetItems(itens);
        combo->SetItemIndex(-1);
    }

    // Both comparison combos start at index 0, so these calls hide the second edits before the
    // form is first shown.
    ComboFlagVChange(nullptr);
    ComboNotasChange(nullptr);
    PageControl1->SetActivePage(TabFiltros);
    PageControlCCe->SetActivePage(TabTextoSugerido);

    // Moving in the invoice list reloads every detail, moving in the items refilters the batches
    // and moving in the letters reloads their text.
    QueryNF.AfterScroll = [this](TDataSet *ds) { QueryNFAfterScroll(ds); };
    QueryNFI.AfterScroll = [this](TDataSet *ds) { QueryNFIAfterScroll(ds); };
    QNFcce.AfterScroll = [this](TDataSet *ds) { QNFcceAfterScroll(ds); };
    // While the item list is closed or empty every batch passes. Otherwise only batches of the
    // current item's product do: an item of product 15 shows only rows whose nfiloteprocod is 15.
    QueryNFILote.OnFilterRecord = [this](TDataSet *ds, bool &aceita) {
        aceita = !QueryNFI.Active() || QueryNFI.IsEmpty()
                 || ds->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger()
                        == QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
    };
    // Leaving the observation memo clears it, and it is refilled only on the next move in the
    // invoice list.
    Memo1->OnExit = [this](TObject *) { Memo1->Clear(); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    ToolButton5->OnClick = [this](TObject *s) { ToolButton5Click(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    bbImprimirNF->OnClick = [this](TObject *s) { bbImprimirNFClick(s); };
    bbImprimirNFItens->OnClick = [this](TObject *s) { bbImprimirNFItensClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    CBSitReceita->OnChange = [this](TObject *s) { CBSitReceitaChange(s); };
    // The devolution combo reuses the same handler, which reads the NF-e situation combo's text,
    // so changing it also resets "Mostrar".
    ComboNfDevol->OnChange = [this](TObject *s) { CBSitReceitaChange(s); };
    ComboFlagV->OnChange = [this](TObject *s) { ComboFlagVChange(s); };
    ComboNotas->OnChange = [this](TObject *s) { ComboNotasChange(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFormConsultaNF::~TFormConsultaNF()
{
    if (FormConsultaNF == this)
        FormConsultaNF = nullptr;
}

void TFormConsultaNF::FormShow(TObject *Sender)
{
    // The base handling and IniciaForm run before the defaults below, so those defaults are the
    // ones the user sees.
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // Both dates start on the server's current date, not the workstation's, on every showing.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    PageControlResultado->SetActivePage(TabNotas);
    PageControlDetalhes->SetActivePage(TabItens);
    // Each showing puts the session's company back into the company filter.
    EditEmp->SetText(QString::number(CodigoEmpresa));
    EditEmpDes->SetText(NomeEmpresa());
}

// Copies every control as raw text or index with no checks. Parsing and refusing bad values happen
// later, in SqlConsultaNF.
kv::FiltroConsultaNF TFormConsultaNF::Filtro() const
{
    kv::FiltroConsultaNF f;
    f.mostrar = RGEx->ItemIndex();
    f.natureza = rdNatureza->ItemIndex();
    f.qualquerData = CheckQData->Checked();
    f.tipoData = ComboData->ItemIndex();
    f.de = Dti->Date();
    f.ate = Dtf->Date();
    f.numero = Editnfnum->Text();
    f.serie = EditSerie->Text();
    f.parceiro = Editpar->Text();
    f.especie = EditNFEspecie->Text();
    f.operacao = EditOpnfCod->Text();
    f.operacaoLista = EditOPNFDes->Text();
    f.tipoOperacao = EditTipoOpnfCod->Text();
    f.tipoOperacaoLista = EditTipoOpnfDes->Text();
    f.statusOperacoes = ComboSta->ItemIndex();
    f.comparaUF = ComboUF->ItemIndex();
    f.uf = EditUF->Text();
    f.rca = EditRcaCod->Text();
    f.rcaAlternativo = EditRcaAltCod->Text();
    f.produto = EditProCod->Text();
    f.embalagem = EditUveCod->Text();
    f.devolucaoNumero = EditNfDevNum->Text();
    f.devolucaoSerie = EditNfDevSerie->Text();
    f.tipoNotas = ComboNotas->ItemIndex();
    f.notas1 = Edit4->Text();
    f.notas2 = Edit5->Text();
    f.pedido = EditPedido->Text();
    f.cobranca = EditTCCod->Text();
    f.plano = EditPPCod->Text();
    f.grupoCliente = EditGrupoCliCod->Text();
    f.areaVenda = EditAVCod->Text();
    f.situacaoReceita = CBSitReceita->ItemIndex();
    f.fornecedor = EditFornCod->Text();
    f.tipoFornecedor = cbTipoForn->ItemIndex();
    f.cfop = EditCFOPCod->Text();
    f.lote = EditLoteCod->Text();
    f.carregamento = EditCarCod->Text();
    f.empresa = EditEmp->Text();
    f.empresaLista = EditEmpDes->Text();
    f.instituicao = cbInstituicao->Text();
    f.investidor = cbInvestidor->Text();
    f.transportadora = EditTranspCod->Text();
    f.notaDevolvida = ComboNfDevol->ItemIndex();
    f.tipoValor = ComboFlagV->ItemIndex();
    f.valor1 = Edit1->Text();
    f.valor2 = Edit3->Text();
    f.ordem = ComboBox1->ItemIndex();
    f.crescente = CheckBox1->Checked();
    return f;
}

void TFormConsultaNF::tbSelecionarClick(TObject *)
{
    // The list is closed before the statement is built. If SqlConsultaNF throws on a bad field,
    // the list stays closed with its previous text.
    QueryNF.Close();
    const kv::SqlComParametros consulta = kv::SqlConsultaNF(Filtro());
    QueryNF.SQL.SetText(consulta.texto);
    // parametros[i] is the value of mark ":i", so binding by position pairs each mark with its
    // value.
    for (int i = 0; i < consulta.parametros.size(); ++i)
        QueryNF.Params[i].SetValue(consulta.parametros[i]);
    AbreTabela(&QueryNF);
    kv::FormataValores(QueryNF);

    const kv::SqlComParametros resumo = kv::SqlResumoConsultaNF(consulta);
    // The summary comes back as one row, read as a list: item 0 is the rounded product value and
    // item 3 the total.
    const QVariantList somas = RetornaValor(resumo.texto, resumo.parametros).toList();
    auto dinheiro = [](const QVariant &v) {
        kv::Decimal d;
        kv::Decimal::fromVariant(v, &d);
        return d.toBr(2);
    };
    StatusBar1->Panels(2)->SetText(QStringLiteral("Numero de Notas: ") + QString::number(QueryNF.RecordCount())
                                   + QStringLiteral("   Valor Venda (Produtos): ") + dinheiro(somas.value(0))
                                   + QStringLiteral("   Valor Total: ") + dinheiro(somas.value(3)));
    // Called directly so the details follow the first invoice as soon as the list opens.
    QueryNFAfterScroll(&QueryNF);
    PageControl1->SetActivePage(TabResultado);
}

void TFormConsultaNF::QueryNFAfterScroll(TDataSet *)
{
    // All detail queries and both memos are cleared first, so a closed or empty list leaves
    // nothing from the previous invoice on screen.
    for (TQuery *q : {&QueryNFI, &QueryNFILote, &QEf, &QnEf, &QNFcce, &QueryDoc, &QueryNFS})
        q->Close();
    Memo1->Clear();
    MemonfcceTextoSugerido->Clear();
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return;
    const auto campo = [this](const char *nome) { return QueryNF.FieldByName(QString::fromLatin1(nome)); };
    const int nota = campo("nfcod")->AsInteger();
    const int empresa = campo("nfempparcod")->AsInteger();
    QueryNFI.Params[0].SetValue(nota);
    AbreTabela(&QueryNFI);
    kv::FormataValores(QueryNFI);
    QueryNFILote.Params[0].SetValue(nota);
    // Filtering is switched on before opening, so OnFilterRecord applies from the first row
    // fetched.
    QueryNFILote.SetFiltered(true);
    AbreTabela(&QueryNFILote);
    // Applies the batch filter for the first item, since opening the item query does not go
    // through this call.
    QueryNFIAfterScroll(&QueryNFI);
    // Both instalment statements take the invoice code as :0 and the company as :1.
    for (TQuery *q : {&QEf, &QnEf}) {
        q->Params[0].SetValue(nota);
        q->Params[1].SetValue(empresa);
        AbreTabela(q);
        kv::FormataValores(*q);
    }
    QNFcce.Params[0].SetValue(nota);
    AbreTabela(&QNFcce);
    QNFcceAfterScroll(&QNFcce);
    // kSqlDocumentosNF wants the number as text (:0) and "number-series" (:1): number 1234 with
    // series " 1 " gives "1234-1". :3, :5 and :6 all take the invoice code, and :4 takes the
    // partner.
    QueryDoc.Params[0].SetValue(campo("nfnum")->AsString());
    QueryDoc.Params[1].SetValue(campo("nfnum")->AsString() + QLatin1Char('-') + campo("nfserie")->AsString().trimmed());
    QueryDoc.Params[2].SetValue(empresa);
    QueryDoc.Params[3].SetValue(nota);
    QueryDoc.Params[4].SetValue(campo("nfparcod")->AsInteger());
    QueryDoc.Params[5].SetValue(nota);
    QueryDoc.Params[6].SetValue(nota);
    AbreTabela(&QueryDoc);
    kv::FormataValores(QueryDoc);
    // The history is matched by number, series, partner and company, in the order kSqlHistoricoNF
    // numbers them.
    QueryNFS.Params[0].SetValue(campo("nfnum")->AsInteger());
    QueryNFS.Params[1].SetValue(campo("nfserie")->AsString());
    QueryNFS.Params[2].SetValue(campo("nfparcod")->AsInteger());
    QueryNFS.Params[3].SetValue(empresa);
    AbreTabela(&QueryNFS);
    Memo1->SetText(campo("nfobs")->AsString());
}

void TFormConsultaNF::QueryNFIAfterScroll(TDataSet *)
{
    // Reapplying the filter shows the batches of the newly current item's product; it is skipped
    // while the batch query is closed.
    if (QueryNFILote.Active())
        QueryNFILote.ApplyFilter();
}

void TFormConsultaNF::QNFcceAfterScroll(TDataSet *)
{
    MemonfcceTextoSugerido->Clear();
    // With no letter selected the suggested text stays empty.
    if (!QNFcce.Active() || QNFcce.IsEmpty())
        return;
    QStringList linhas;
    // Runs one query per move in the letter grid and shows that letter's sentences one per line,
    // in sequence order.
    for (auto q = AbreConsulta(QString::fromLatin1(kv::kSqlTextoCartaCorrecaoNF),
                               QNFcce.FieldByName(QStringLiteral("nfccecod"))->AsInteger());
         !q->Eof(); q->Next())
        linhas << q->Fields()[0]->AsString();
    MemonfcceTextoSugerido->SetLines(linhas);
}

TColor TFormConsultaNF::CorLinhaNota(int registro) const
{
    // A field missing from the list reads as an empty string, and with both values empty the row
    // is drawn black.
    const auto valor = [this, registro](const char *nome) {
        const TField *f = QueryNF.FindField(QString::fromLatin1(nome));
        return f ? QueryNF.ValueAt(registro, f).toString() : QString();
    };
    return kv::CorNotaConsultaNF(valor("nfesituacao"), valor("notas_devolvidas"));
}

void TFormConsultaNF::PintaGrade(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado)
{
    // The colour is taken from the record being drawn, not the current one, so every row shows its
    // own status.
    const int r = grade->DrawingRecNo();
    TColor cor = clBlack;
    if (grade == DBGrid2)
        cor = CorLinhaNota(r);
    else {
        TDataSet *ds = grade->DataSource()->DataSet();
        // The original instalments are coloured by cprpgsta and the documents grid by docsta.
        const char *nome = grade == DBGrid1 ? "cprpgsta" : "docsta";
        const TField *f = ds->FindField(QString::fromLatin1(nome));
        // A missing status field, or a record number of 0 or less, gives an empty status and so
        // black.
        const QString status = f && r > 0 ? ds->ValueAt(r, f).toString() : QString();
        cor = grade == DBGrid1 ? kv::CorParcelaOriginalNF(status) : kv::CorDocumentoNF(status);
    }
    DesenhaCelula(grade, cor, rect, this, estado, coluna);
}

void TFormConsultaNF::CBSitReceitaChange(TObject *)
{
    // Cancelled NF-e are cancelled invoices.
    RGEx->SetItemIndex(CBSitReceita->Text() == QStringLiteral("Canceladas") ? 1 : 0);
}

void TFormConsultaNF::ComboFlagVChange(TObject *)
{
    // Only "Entre :" shows the second value and its "e" label.
    const bool entre = ComboFlagV->ItemIndex() == 2;
    LabelValorE->SetVisible(entre);
    Edit3->SetVisible(entre);
}

void TFormConsultaNF::ComboNotasChange(TObject *)
{
    // Only "Entre :" shows the second note number and its "e" label.
    const bool entre = ComboNotas->ItemIndex() == 2;
    LabelNotasE->SetVisible(entre);
    Edit5->SetVisible(entre);
}

void TFormConsultaNF::ToolButton5Click(TObject *)
{
    kv::ExportaLista(QueryNF, QStringLiteral("Consulta de notas fiscais "));
}

void TFormConsultaNF::ToolButton3Click(TObject *)
{
    // Does nothing without a current invoice.
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return;
    try {
        if (Mensagem(QStringLiteral("Deseja reaproveitar a nota fiscal: ")
                         + QueryNF.FieldByName(QStringLiteral("nfnum"))->AsString() + QStringLiteral("\r\ndo cliente: ")
                         + QueryNF.FieldByName(QStringLiteral("pardes"))->AsString() + QStringLiteral("?"),
                     16)
            != mrYes)
            return;
        // f_nf_salvar_como takes the invoice code and the user code. A first column above 0 is
        // taken as the new order's code and is shown together with the second column's text.
        const QVariantList novo =
            RetornaValor(QStringLiteral("select * from f_nf_salvar_como(:0,:1)"),
                         QVariantList{QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), CodigoUsuario})
                .toList();
        if (novo.value(0).toInt() > 0)
            Mensagem(novo.value(1).toString() + QStringLiteral(" - Novo pedido: ") + novo.value(0).toString(), 8);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormConsultaNF::bbImprimirNFClick(TObject *)
{
    // The summary layout; the itemised one differs only in the report name.
    Imprime(QStringLiteral("th_consulta_nf"));
}

void TFormConsultaNF::bbImprimirNFItensClick(TObject *)
{
    Imprime(QStringLiteral("th_consulta_nf_itens"));
}

void TFormConsultaNF::Imprime(const QString &relatorio)
{
    // Every control is sent as a named parameter with surrounding blanks trimmed, and the report
    // applies its own filters.
    TRelatorioVisualizador r(relatorio);
    const auto par = [&r](const char *nome, const QString &valor) {
        r.AdicionaParametro(QString::fromLatin1(nome), valor.trimmed());
    };
    const auto indice = [&par](const char *nome, int i) { par(nome, QString::number(i)); };
    // A multi-select field reading "VÁRIOS" sends the code list from its description field;
    // otherwise the single code is sent.
    const auto multiplo = [](const TEdit *codigo, const TEdit *descricao) {
        return codigo->Text().trimmed() == telaconsultanf::kVariosTela ? descricao->Text() : codigo->Text();
    };
    // Blanks would split the value at the runner's command line.
    const auto livre = [](const TComboBox *combo) {
        const QString texto = combo->Text().trimmed();
        return texto.isEmpty() ? QStringLiteral("0") : QString(texto).replace(QLatin1Char(' '), QLatin1Char('_'));
    };
    par("P_EMP", multiplo(EditEmp, EditEmpDes));
    par("P_DTQD", CheckQData->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    indice("P_TPDT", ComboData->ItemIndex());
    r.AdicionaParametroData(QStringLiteral("P_DTDE"), Dti->DateTime());
    r.AdicionaParametroData(QStringLiteral("P_DTATE"), Dtf->DateTime());
    par("P_CLI", Editpar->Text());
    par("P_GRUPOCLI", EditGrupoCliCod->Text());
    par("P_RCA", EditRcaCod->Text());
    par("P_RCAALT", EditRcaAltCod->Text());
    par("P_PRO", EditProCod->Text());
    par("P_OPNF", multiplo(EditOpnfCod, EditOPNFDes));
    // P_TOPNFA tells the report whether every operation type is wanted.
    const bool semTipo = EditTipoOpnfCod->Text().trimmed().isEmpty();
    par("P_TOPNFA", semTipo ? QStringLiteral("S") : QStringLiteral("N"));
    const QString tipos = m_lookupTipoOpnf->CodigosSelecionados();
    // With no type the list is "'0'", with "VÁRIOS" it is the lookup's selected codes, and with
    // one type those codes follow a leading "'0',".
    if (semTipo)
        par("P_TOPNF", QStringLiteral("'0'"));
    else if (EditTipoOpnfCod->Text().trimmed() == telaconsultanf::kVariosTela)
        par("P_TOPNF", tipos);
    else
        par("P_TOPNF", QStringLiteral("'0',") + tipos);
    par("P_TC", EditTCCod->Text());
    indice("P_NFSTA", RGEx->ItemIndex());
    par("P_NF", Editnfnum->Text());
    par("P_SERIE", EditSerie->Text());
    par("P_ESPECIE", EditNFEspecie->Text());
    par("P_CARR", EditCarCod->Text());
    par("P_AV", EditAVCod->Text());
    par("P_PLPG", EditPPCod->Text());
    par("P_UVE", EditUveCod->Text());
    par("P_CFOP", EditCFOPCod->Text());
    par("P_FORN", EditFornCod->Text());
    par("P_LOTE", EditLoteCod->Text());
    indice("P_STAOPNF", ComboSta->ItemIndex());
    indice("P_NAT", rdNatureza->ItemIndex());
    indice("P_CBUF", ComboUF->ItemIndex());
    par("P_UF", EditUF->Text());
    indice("P_SITREC", CBSitReceita->ItemIndex());
    indice("P_CBVLNF", ComboFlagV->ItemIndex());
    par("P_VLININF", Edit1->Text());
    par("P_VLFIMNF", Edit3->Text());
    indice("P_CBQTDENF", ComboNotas->ItemIndex());
    par("P_QTDEININF", Edit4->Text());
    par("P_QTDEFIMNF", Edit5->Text());
    par("P_NFDEVOL", EditNfDevNum->Text());
    par("P_NFDEVOLSERIE", EditNfDevSerie->Text());
    indice("P_ORDEM", ComboBox1->ItemIndex());
    par("P_INVESTIDOR", livre(cbInvestidor));
    par("P_INSTITUICAO", livre(cbInstituicao));
    par("P_TRANSP", EditTranspCod->Text());
    indice("P_COMBONFDEVOL", ComboNfDevol->ItemIndex());
    r.Executa(0);
}

void TFormConsultaNF::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The invoice list and these details are closed before the base class handles the close.
    for (TQuery *q : {&QueryNF, &QueryNFI, &QnEf, &QEf, &QueryDoc})
        q->Close();
    TFormBase::FormClose(Sender, Action);
}
