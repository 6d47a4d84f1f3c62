/*
 * Lists sales orders by loading in three linked levels: routes, the localities of the current
 * route and the orders of the current locality. Selecionar gathers the filters into one
 * FiltroPedidosCarregamento, gives each of the three queries its SQL text and opens only the route
 * list. Scrolling a route reopens the localities on its rotacod and shows its totals; scrolling a
 * locality reopens the orders on its loccod. Printing walks the same three levels, drawing each
 * order line through LinhaRelatorio, which keeps the vertical position and page breaks.
 */
#include "logistics/loading/TFormConsultaPVCar.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/EntradaProduto.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <array>

TFormConsultaPVCar *FormConsultaPVCar = nullptr;

namespace consultapvcartela {

// The filter carries only the chosen position in these lists, not the text, so reordering them
// changes the index sent for a given entry.
const char *const kOperacoes[] = {"Todas", "GC e C", "GC e G", "G e C", "G", "GC", "C"};
// Same rule as the operations: FiltroPedidosCarregamento receives the index of the chosen status.
const char *const kStatus[] = {"Todos",         "AA Aceito/Aprovado", "AP Aceito/Pendente", "CA Crédito/Analisado",
                               "EX Excluido",   "FN Finalizado",      "FT Faturado",        "RE Recusado",
                               "RJ Rejeitado"};

// Converts UTF-8 literals to a QStringList in the given order.
QStringList itens(std::initializer_list<const char *> textos)
{
    QStringList l;
    for (const char *t : textos)
        l << QString::fromUtf8(t);
    return l;
}

// A box of the five totals of a level, named Edit<prefixo>QtdPed, ...Valor,
// ...Peso, ...QtdCli and ...QtdItens.
TGroupBox *caixaTotais(QWidget *pai, const char *nome, const QString &titulo, int y, const char *prefixo,
                       const std::array<TEdit **, 5> &edits)
{
    // Labels and name suffixes go by the same index, so both arrays must keep five entries in
    // matching order.
    static const char *const rotulos[] = {"Qtd pedidos:", "Valor Total:", "Peso:", "Qtd Clientes:", "Qtd Itens:"};
    static const char *const sufixos[] = {"QtdPed", "Valor", "Peso", "QtdCli", "QtdItens"};
    auto *caixa = new TGroupBox(pai, titulo);
    caixa->SetName(QLatin1String(nome));
    caixa->SetBounds(4, y, 222, 170);
    // Rows are 28 apart: with prefix "Loc", row 2 is the edit EditLocPeso at y = 20 + 56 = 76, its
    // label at y = 79.
    for (int i = 0; i < 5; ++i) {
        kv::RotuloEm(caixa, QLatin1String(rotulos[i]), 8, 23 + 28 * i, 90);
        auto *e = new TEdit(caixa);
        // Each edit is stored through the pointer passed in, which fills the caller's member
        // field.
        e->SetName(QStringLiteral("Edit") + QLatin1String(prefixo) + QLatin1String(sufixos[i]));
        e->SetBounds(100, 20 + 28 * i, 110, 22);
        e->SetReadOnly(true);
        *edits[i] = e;
    }
    return caixa;
}

QString formato(TDataSet *dados, const char *campo, const char *mascara)
{
    // Formats the field as a decimal with the given mask, such as "#,##0.00".
    return dados->FieldByName(QLatin1String(campo))->AsDecimal().format(QString::fromLatin1(mascara));
}

void mostraTotais(TDataSet *dados, TEdit *pedidos, TEdit *valor, TEdit *peso, TEdit *clientes, TEdit *itens)
{
    // A closed or empty level clears all five totals instead of reading fields of a missing row.
    const bool vazio = !dados->Active() || dados->IsEmpty();
    pedidos->SetText(vazio ? QString() : dados->FieldByName(QStringLiteral("qtde_pedidos"))->AsString());
    valor->SetText(vazio ? QString() : formato(dados, "valor", "#,##0.00"));
    peso->SetText(vazio ? QString() : formato(dados, "peso", "#,##0.00"));
    clientes->SetText(vazio ? QString() : dados->FieldByName(QStringLiteral("qtde_clientes"))->AsString());
    itens->SetText(vazio ? QString() : dados->FieldByName(QStringLiteral("qtde_itens"))->AsString());
}

// Only sets the SQL text and its parameters in order; the query is left closed, to be opened by
// AbreTabela or reabre.
void abre(TQuery &q, const kv::SqlComParametros &s)
{
    q.Close();
    q.SQL.SetText(s.texto);
    for (int i = 0; i < s.parametros.size(); ++i)
        q.Params[i].SetValue(s.parametros[i]);
}

// Reopens a detail list on the key of its master's current row; closed when
// the master has none.
void reabre(TQuery &detalhe, TDataSet &mestre, const char *chave)
{
    detalhe.Close();
    // Also closed before the first selection, when the detail has no SQL text yet.
    if (!mestre.Active() || mestre.IsEmpty() || detalhe.SQL.Text().isEmpty())
        return;
    // Overwrites the first parameter with the master's key, so the detail SQL must take that key
    // as its first parameter; the others keep the values set by abre.
    detalhe.Params[0].SetValue(mestre.FieldByName(QLatin1String(chave))->AsInteger());
    AbreTabela(&detalhe);
    kv::FormataValores(detalhe);
}

// The report's line: texts at the current position, a page change when the
// position reaches the page's limit, the line advancing after the text that
// closes it.
class LinhaRelatorio
{
public:
    // Keeps a reference to the canvas, so the canvas must outlive the line.
    explicit LinhaRelatorio(kv::CanvasRave &canvas) : m_canvas(canvas) {}

    int PedidosNaPagina = 0;

    // Checks for a page break before printing, so a line never starts past the limit; texts of one
    // line share m_y and only the one marked fecha moves down.
    void Texto(double x, const QString &texto, bool fecha = false)
    {
        testaPagina();
        m_canvas.PrintLeft(x, m_y, texto);
        if (fecha)
            m_y += m_canvas.LineHeight();
    }
    // Draws a black rule of pen width 2 across the current position, then advances one line.
    void Regua(double x1, double x2)
    {
        testaPagina();
        m_canvas.LarguraCaneta = 2;
        m_canvas.CorCaneta = clBlack;
        m_canvas.MoveTo(x1, m_y);
        m_canvas.LineTo(x2, m_y);
        m_y += m_canvas.LineHeight();
    }
    // Also resets the order count, which DesenhaRelatorio uses to force a break after 30 orders.
    void NovaPagina()
    {
        m_canvas.NewPage();
        m_y = kTopo;
        PedidosNaPagina = 0;
    }

private:
    // Positions run from 0.5 to 8.0 in the canvas's units: starting at 0.5 with line height h, the
    // break comes before the first text at 0.5 + n·h ≥ 8.
    static constexpr double kTopo = 0.5;
    static constexpr double kLimite = 8.0;

    void testaPagina()
    {
        if (m_y >= kLimite)
            NovaPagina();
    }

    kv::CanvasRave &m_canvas;
    double m_y = kTopo;
};

} // namespace consultapvcartela

// Builds the filters, the side totals and the three grids, then wires lookups and events.
TFormConsultaPVCar::TFormConsultaPVCar(QWidget *parent) : TFormBase(parent)
{
    using namespace consultapvcartela;
    SetName(QStringLiteral("FormConsultaPVCar"));
    SetCaption(QStringLiteral("Consulta Pedido de Venda Carregamento"));
    SetKeyPreview(true);
    resize(1100, 760);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    GroupBoxFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetAlign(alTop);
    // A height of 58 shows only the first row of filters; bbMaisFiltrosClick toggles it to 226 to
    // show the rest.
    GroupBoxFiltros->SetHeight(58);
    QWidget *f = GroupBoxFiltros;
    // The first row stays visible; the rest shows with "&Mais Filtros".
    kv::CampoCodigo(f, "Cli", QStringLiteral("Cliente"), 8, 22, EditCli, bbCli, EditCliDes);
    kv::CampoCodigo(f, "Rca", QStringLiteral("R.C.A."), 400, 22, EditRca, bbRca, EditRcaDes);
    bbMaisFiltros = new TButton(f, QStringLiteral("&Mais Filtros"));
    bbMaisFiltros->SetName(QStringLiteral("bbMaisFiltros"));
    bbMaisFiltros->SetBounds(800, 22, 100, 22);
    kv::CampoCodigo(f, "RcaAlt", QStringLiteral("R.C.A. Alt."), 8, 52, EditRcaAlt, bbRcaAlt, EditRcaAltDes);
    kv::CampoCodigo(f, "Opnf", QStringLiteral("Operação"), 400, 52, EditOpnf, bbOpnf, EditOpnfDes);
    kv::CampoCodigo(f, "Pro", QStringLiteral("Produto"), 8, 82, EditPro, bbPro, EditProDes);
    // The hidden packaging edit is filled with the product by the product lookup and resolution,
    // and sent in the filter.
    EditEmb = new TEdit(f);
    EditEmb->SetName(QStringLiteral("EditEmb"));
    EditEmb->setVisible(false);
    kv::CampoCodigo(f, "Rota", QStringLiteral("Rota"), 400, 82, EditRota, bbRota, EditRotaDes);
    kv::RotuloEm(f, QStringLiteral("Dt. Lanc"), 8, 115, 70);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtIni->SetBounds(80, 112, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFim->SetBounds(186, 112, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(292, 113, 110, 20);
    kv::RotuloEm(f, QStringLiteral("Apelido"), 400, 115, 70);
    EditApelido = new TEdit(f);
    EditApelido->SetName(QStringLiteral("EditApelido"));
    EditApelido->SetBounds(472, 112, 160, 22);
    EditApelido->SetMaxLength(254);
    kv::RotuloEm(f, QStringLiteral("Carregamento"), 640, 115, 80);
    EditCar = new TEdit(f);
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetBounds(722, 112, 70, 22);
    bbCar = new TBitBtn(f);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetBounds(794, 112, 24, 22);
    kv::RotuloEm(f, QStringLiteral("Valor do Pedido"), 8, 145, 100);
    kv::CamposFaixaValor(f, 110, 142, cbValor, EditValor1, LabelE, EditValor2);
    kv::RotuloEm(f, QStringLiteral("Operações"), 440, 145, 70);
    cbOperacoes = new TComboBox(f);
    cbOperacoes->SetName(QStringLiteral("cbOperacoes"));
    // Lists every operation entry explicitly; the first is selected so no operation filter is
    // chosen by default.
    cbOperacoes->SetItems(itens({kOperacoes[0], kOperacoes[1], kOperacoes[2], kOperacoes[3], kOperacoes[4],
                                 kOperacoes[5], kOperacoes[6]}));
    cbOperacoes->SetItemIndex(0);
    cbOperacoes->SetBounds(512, 142, 90, 22);
    kv::RotuloEm(f, QStringLiteral("Status"), 610, 145, 50);
    cbStatus = new TComboBox(f);
    cbStatus->SetName(QStringLiteral("cbStatus"));
    QStringList status;
    for (const char *s : kStatus)
        status << QString::fromUtf8(s);
    cbStatus->SetItems(status);
    cbStatus->SetItemIndex(1);
    cbStatus->SetBounds(662, 142, 150, 22);
    kv::RotuloEm(f, QStringLiteral("Sta. Embalagens"), 8, 181, 100);
    cbStaEmb = new TComboBox(f);
    cbStaEmb->SetName(QStringLiteral("cbStaEmb"));
    cbStaEmb->SetItems({QStringLiteral("Todos"), QStringLiteral("Original"), QStringLiteral("Convertida")});
    cbStaEmb->SetItemIndex(0);
    cbStaEmb->SetBounds(110, 178, 100, 22);
    RGOrdenar = kv::CriaOpcoes(f, "RGOrdenar", QStringLiteral("Ordenar por"),
                               {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                                QStringLiteral("Dt. Saída"), QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
                               230, 168, 520, 44);
    RGOrdenar->SetColumns(5);
    CheckCrescente = new TCheckBox(f, QStringLiteral("Crescente"));
    CheckCrescente->SetName(QStringLiteral("CheckCrescente"));
    CheckCrescente->SetBounds(760, 181, 90, 20);
    CheckCrescente->SetChecked(true);

    // The totals of the current route and locality, beside the grids.
    auto *lado = new TPanel(this);
    lado->SetName(QStringLiteral("PanelTotais"));
    lado->SetAlign(alRight);
    lado->SetWidth(230);
    // The route and locality boxes are stacked at y 4 and 180 in a right-side panel; their edits
    // are shown by mostraTotais.
    GroupBoxTotRota = caixaTotais(lado, "GroupBoxTotRota", QStringLiteral("Totais por Rota"), 4, "Rota",
                                  {&EditRotaQtdPed, &EditRotaValor, &EditRotaPeso, &EditRotaQtdCli, &EditRotaQtdItens});
    GroupBoxTotLoc = caixaTotais(lado, "GroupBoxTotLoc", QStringLiteral("Totais por Localidade"), 180, "Loc",
                                 {&EditLocQtdPed, &EditLocValor, &EditLocPeso, &EditLocQtdCli, &EditLocQtdItens});

    // The order grid fills the rest of the window under the two 140-high lists.
    kv::PreparaLista(QueryRota, DsRota, "QueryRota");
    kv::PreparaLista(QueryLoc, DsLoc, "QueryLoc");
    kv::PreparaLista(QueryPV, DsPV, "QueryPV");
    DBGridRota = kv::GradeLista(this, "DBGridRota", DsRota, alTop, 140);
    DBGridLoc = kv::GradeLista(this, "DBGridLoc", DsLoc, alTop, 140);
    DBGridPV = kv::GradeLista(this, "DBGridPV", DsPV, alClient, 0);
    kv::AdicionaColunas(DBGridRota, {{"rotacod", "Cod.Rota", 70}, {"rotades", "...", 300}});
    kv::AdicionaColunas(DBGridLoc, {{"loccod", "Cod.Local", 70}, {"locdes", "...", 300}});
    // Each entry is a field, a title and a width; the fields must exist in the order SQL.
    kv::AdicionaColunas(DBGridPV, {{"pvcod", "Cod Pd.", 70},
                                   {"parcod", "", 60},
                                   {"pardes", "...", 220},
                                   {"pvvt", "Volor Total", 90},
                                   {"pvvtate", "Valor Aten.", 90},
                                   {"pvvtatecar", "Valor Ate. Car.", 90},
                                   {"tcdes", "Tipo Cob.", 100},
                                   {"pvdlanc", "Data Lanc", 120},
                                   {"Vendedor", "Vendedor", 150},
                                   {"pvsta", "Sta", 40},
                                   {"parcnpjcpf", "CNPJ/CPF", 120},
                                   {"opnfdes", "OPNF", 150}});

    // One table row per plain lookup: code edit, description edit, button, SQL to resolve a typed
    // code, SQL to search by description.
    const struct {
        TEdit *codigo, *descricao;
        TBitBtn *botao;
        const char *porCodigo, *busca;
    } lookups[] = {
        {EditCli, EditCliDes, bbCli,
         "select pardes from par join cli on cliparcod = parcod where parcod=:0 and parsit<>'I'",
         "select parcod,pardes as Descrição,parcnpjcpf as CPF from par join cli on cliparcod = parcod  where pardes "
         "like :0 and parsit<>'I' order by pardes;"},
        {EditRca, EditRcaDes, bbRca, "select pardes as rca from par join rca on rcaparcod = parcod and rcaparcod =:0 ",
         "select distinct rcaparcod,pardes as rca from par join rca on rcaparcod = parcod and pardes like :0 order by "
         "RCA"},
        {EditRcaAlt, EditRcaAltDes, bbRcaAlt,
         "select pardes as rca from par join rca on rcaparcod = parcod and rcaparcod =:0 ",
         "select distinct rcaparcod,pardes as rca from par join rca on rcaparcod = parcod and pardes like :0 order by "
         "RCA"},
        {EditOpnf, EditOpnfDes, bbOpnf,
         "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf "
         "where opnfcod=:0 ",
         "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from "
         "opnf where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like :0 order by "
         "Descrição"},
        {EditRota, EditRotaDes, bbRota, "select rotades as rota from rota where rotacod =:0 ",
         "select rotacod,rotades as Rota from rota where rotades like :0 order by Rota"},
    };
    // The client lookups leave out partners with situation 'I'; the two R.C.A. fields share the
    // same SQL.
    for (const auto &l : lookups)
        new TCriadorLookup(l.codigo, {l.descricao}, l.botao,
                           kv::ProvedorFixo(QString::fromUtf8(l.porCodigo), QString::fromUtf8(l.busca)));

    // The loading is chosen from its list only; the product completes itself
    // with its sale packaging.
    (new TCompCtrl(EditCar))->AceitarDigitos();
    // The loading is chosen from a list of loadings with their drivers, matched by the code's
    // text.
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCar}, {},
                 QStringLiteral("select carcod as Carregamento, pardes as Motorista from car left join par on "
                                "carmotparcod=parcod where cast(carcod as varchar(254)) like :0  group by "
                                "carcod,pardes order by carcod,pardes "),
                 true, true, true);
    };
    EditCar->OnKeyPress = [this](TObject *, QChar &k) { EspacoBusca(EditCar, k, nullptr, bbCar); };
    (new TCompCtrl(EditPro))->AceitarDigitos();
    EditPro->OnKeyPress = [this](TObject *, QChar &k) { EspacoBusca(EditPro, k, nullptr, bbPro); };
    // Remembers the product code on entering, so change and exit can tell a new code from the one
    // already resolved.
    EditPro->OnEnter = [this](TObject *) { m_produtoEntrada = EditPro->Text(); };
    // A different code clears packaging and description, so a stale packaging is never sent with
    // another product.
    EditPro->OnChange = [this](TObject *) {
        if (EditPro->Text() != m_produtoEntrada) {
            EditEmb->Clear();
            EditProDes->Clear();
        }
    };
    EditPro->OnExit = [this](TObject *s) { EditProExit(s); };
    // After the list fills code, packaging and description, the code becomes the entry value, so
    // the following exit does not resolve it again.
    bbPro->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditPro, EditEmb}, {EditProDes}, kv::SqlListaProdutosVenda(CodigoEmpresa, true), true,
                 true, true);
        m_produtoEntrada = EditPro->Text();
    };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    // Help opens with context 0.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbMaisFiltros->OnClick = [this](TObject *s) { bbMaisFiltrosClick(s); };
    DBGridRota->OnTitleClick = [this](TColumn *c) { DBGridRotaTitleClick(c); };
    QueryRota.AfterScroll = [this](TDataSet *) { rotaMudou(); };
    QueryLoc.AfterScroll = [this](TDataSet *) { localidadeMudou(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Runs the base key handling first, then the form's keys on the order list.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) {
        TFormBase::FormKeyDown(s, k, sh);
        TeclaForm(&DsPV, k, nullptr, this);
    };
    kv::DefineAjudaEmpresa();
}

TFormConsultaPVCar::~TFormConsultaPVCar()
{
    if (FormConsultaPVCar == this)
        FormConsultaPVCar = nullptr;
}

void TFormConsultaPVCar::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // The date range starts from the server's date, not the workstation's.
    kv::DatasDoServidor(DtIni, DtFim);
}

void TFormConsultaPVCar::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Closes the orders, then the localities, then the routes.
    QueryPV.Close();
    QueryLoc.Close();
    QueryRota.Close();
    TFormBase::FormClose(Sender, Action);
}

// Copies each filter control as it stands: texts unvalidated, combos and options by index, dates
// even when any date is checked.
kv::FiltroPedidosCarregamento TFormConsultaPVCar::Filtro() const
{
    kv::FiltroPedidosCarregamento f;
    f.cliente = EditCli->Text();
    f.rca = EditRca->Text();
    f.rcaAlternativo = EditRcaAlt->Text();
    f.operacao = EditOpnf->Text();
    f.rota = EditRota->Text();
    f.carregamento = EditCar->Text();
    f.apelido = EditApelido->Text();
    f.qualquerData = CheckQualquerData->Checked();
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    f.produto = EditPro->Text();
    f.embalagem = EditEmb->Text();
    f.tipoValor = cbValor->ItemIndex();
    f.valor1 = EditValor1->Text();
    f.valor2 = EditValor2->Text();
    f.ordenacao = RGOrdenar->ItemIndex();
    f.crescente = CheckCrescente->Checked();
    f.operacoes = cbOperacoes->ItemIndex();
    f.status = cbStatus->ItemIndex();
    f.embalagens = cbStaEmb->ItemIndex();
    return f;
}

void TFormConsultaPVCar::tbSelecionarClick(TObject *)
{
    // An unreadable value range stops the selection before any query is touched.
    if (!kv::FaixaValorLegivel(cbValor, EditValor1, EditValor2))
        return;
    using namespace consultapvcartela;
    const kv::FiltroPedidosCarregamento f = Filtro();
    QueryPV.Close();
    QueryLoc.Close();
    QueryRota.Close();
    // Orders and localities only get their SQL here; they open when a route, and then a locality,
    // becomes current.
    abre(QueryPV, kv::SqlPedidosCarregamento(CodigoEmpresa, f));
    abre(QueryLoc, kv::SqlLocalidadesCarregamento(CodigoEmpresa, f));
    abre(QueryRota, kv::SqlRotasCarregamento(CodigoEmpresa, f));
    // Opening the routes is what starts the chain: its scroll reopens localities, which reopen
    // orders.
    AbreTabela(&QueryRota);
    kv::FormataValores(QueryRota);
    // An empty route list never moves to a row: its details empty here.
    if (QueryRota.IsEmpty())
        rotaMudou();
}

// Shows the route's totals and reopens its localities; an empty locality list clears the locality
// totals and closes the orders through localidadeMudou.
void TFormConsultaPVCar::rotaMudou()
{
    using namespace consultapvcartela;
    mostraTotais(&QueryRota, EditRotaQtdPed, EditRotaValor, EditRotaPeso, EditRotaQtdCli, EditRotaQtdItens);
    reabre(QueryLoc, QueryRota, "rotacod");
    // Same case as an empty route list: no locality row means no scroll, so the lower level is
    // refreshed here.
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        localidadeMudou();
}

void TFormConsultaPVCar::localidadeMudou()
{
    using namespace consultapvcartela;
    mostraTotais(&QueryLoc, EditLocQtdPed, EditLocValor, EditLocPeso, EditLocQtdCli, EditLocQtdItens);
    // With no current locality, reabre leaves the orders closed.
    reabre(QueryPV, QueryLoc, "loccod");
}

void TFormConsultaPVCar::tbExportarClick(TObject *)
{
    // Exports only the orders of the current locality, those the order query holds.
    kv::ExportaLista(QueryPV, QStringLiteral("Consulta de Pedidos "));
}

void TFormConsultaPVCar::bbMaisFiltrosClick(TObject *)
{
    // Any height other than 58 counts as expanded and collapses back to 58.
    GroupBoxFiltros->SetHeight(GroupBoxFiltros->Height() == 58 ? 226 : 58);
}

void TFormConsultaPVCar::EditProExit(TObject *)
{
    // The focus leaving for a lookup's dialog is no exit.
    if (PesquisaAberta || (EditPro->Text() == m_produtoEntrada && !EditProDes->Text().isEmpty()))
        return;
    // Resolves the typed code into code, packaging and description, then records the code so an
    // unchanged code with a description is not resolved again.
    kv::ResolveProdutoEmbalagem(EditPro, EditEmb, EditProDes, CodigoEmpresa,
                                kv::SqlListaProdutosVenda(CodigoEmpresa, true));
    m_produtoEntrada = EditPro->Text();
}

void TFormConsultaPVCar::DBGridRotaTitleClick(TColumn *Column)
{
    // Only columns whose field exists in the route query can be searched.
    if (!QueryRota.Active() || !QueryRota.FindField(Column->FieldName()))
        return;
    kv::BuscaNaColuna(&QueryRota, Column->FieldName(), Column->Title()->Caption(), QStringLiteral("Busca de NF"),
                      QStringLiteral("NF não encontrada."));
}

void TFormConsultaPVCar::tbImprimirClick(TObject *)
{
    // Needs at least one route; localities and orders are read through the routes.
    if (!QueryRota.Active() || QueryRota.IsEmpty()) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    // The page is 297 by 210 mm, an A4 sheet in landscape.
    kv::CanvasRave canvas(1.0, QSizeF(kv::Mm(297), kv::Mm(210)));
    DesenhaRelatorio(canvas);
    kv::InfoDocumento info;
    info.titulo = QStringLiteral("Report Preview");
    // The preview shows the pages already drawn on the canvas, maximised and modal.
    kv::PreviaRelatorio previa(canvas.Paginas(), info, this);
    previa.setWindowTitle(QStringLiteral("Report Preview"));
    previa.setWindowState(Qt::WindowMaximized);
    kv::execModal(previa);
}

void TFormConsultaPVCar::DesenhaRelatorio(kv::CanvasRave &canvas)
{
    using namespace consultapvcartela;
    // campo pads or cuts a field to a width with Alinha; valor does the same to the formatted
    // decimal.
    auto texto = [](TDataSet *d, const char *campo) { return d->FieldByName(QLatin1String(campo))->AsString(); };
    auto campo = [&](TDataSet *d, const char *nome, int largura) {
        return Alinha(texto(d, nome), largura, QStringLiteral("e"), true);
    };
    auto valor = [](TDataSet *d, const char *nome, int largura) {
        return Alinha(formato(d, nome, "#,##0.00"), largura, QStringLiteral("e"), true);
    };
    canvas.Font()->SetName(QStringLiteral("Verdana"));
    canvas.Font()->SetSize(10);
    LinhaRelatorio linha(canvas);
    // Controls stay disabled while the loops move every list, and are enabled again on both the
    // normal and the error path.
    QueryRota.DisableControls();
    QueryLoc.DisableControls();
    QueryPV.DisableControls();
    try {
        // Walks every route from the first; when printing ends the route list stands at its end,
        // not on the row the user had.
        for (QueryRota.First(); !QueryRota.Eof(); QueryRota.Next()) {
            linha.Texto(0.3, Alinha(QStringLiteral("ROTA: ") + texto(&QueryRota, "rotades") + QLatin1Char('-')
                                        + texto(&QueryRota, "rotacod"),
                                    50, QStringLiteral("e"), true),
                        true);
            // The locality list holds only the localities of the current route, as reopened by
            // rotaMudou.
            for (QueryLoc.First(); !QueryLoc.Eof(); QueryLoc.Next()) {
                linha.Texto(0.3, QString(), true);
                linha.Texto(1, Alinha(QStringLiteral("LOCALIDADE: ") + texto(&QueryLoc, "locdes") + QLatin1Char('-')
                                          + texto(&QueryLoc, "loccod"),
                                      50, QStringLiteral("e"), true),
                            true);
                linha.Texto(0.3, QString(), true);
                // Column headings share the x positions of the order fields below them.
                const std::pair<double, const char *> titulos[] = {
                    {1.5, "Pedido"},  {2, "Data"},   {3, "Cod.Cli"},      {3.5, "Razão Social"}, {6.5, "Fantasia"},
                    {8.2, "Valor"},   {9, "Peso"},   {9.6, "Qtde.Itens"}, {10.5, "Tip.Cob"}};
                for (const auto &[x, t] : titulos)
                    linha.Texto(x, QString::fromUtf8(t));
                linha.Texto(0.15, QStringLiteral(" "), true);
                // The order list holds only the orders of the current locality, as reopened by
                // localidadeMudou.
                for (QueryPV.First(); !QueryPV.Eof(); QueryPV.Next()) {
                    // After 30 orders on a page the next one starts a new page, besides the break
                    // LinhaRelatorio makes at the position limit.
                    if (linha.PedidosNaPagina > 29)
                        linha.NovaPagina();
                    linha.Texto(1.5, campo(&QueryPV, "pvcod", 10));
                    linha.Texto(2, campo(&QueryPV, "pvdlanc", 10));
                    linha.Texto(3, campo(&QueryPV, "parcod", 10));
                    linha.Texto(3.5, campo(&QueryPV, "pardes", 40));
                    linha.Texto(6.5, campo(&QueryPV, "parfan", 20));
                    linha.Texto(8.2, valor(&QueryPV, "valor", 15));
                    linha.Texto(9, valor(&QueryPV, "peso", 10));
                    linha.Texto(9.6, campo(&QueryPV, "qtde_itens", 10));
                    // Only the first two characters of the charge type are printed; this text
                    // closes the order's line.
                    linha.Texto(10.5, texto(&QueryPV, "tcdes").left(2), true);
                    ++linha.PedidosNaPagina;
                }
                // Subtotals come from the locality row itself, not from summing the printed
                // orders.
                linha.Regua(1.5, 11);
                linha.Texto(6.7, QStringLiteral("Subtotal Localidade:"));
                linha.Texto(8.2, formato(&QueryLoc, "valor", "#,##0.00"));
                linha.Texto(9, formato(&QueryLoc, "peso", "#,##0.00"), true);
            }
            // The route total likewise comes from the route row's own value and weight.
            linha.Texto(7.3, QStringLiteral("Total Rota:  "));
            linha.Texto(8.2, formato(&QueryRota, "valor", "#,##0.00"));
            linha.Texto(9, formato(&QueryRota, "peso", "#,##0.00"), true);
            linha.Texto(0.3, QString(), true);
        }
    } catch (...) {
        // Re-enables in the same order as the normal path below before the error goes on.
        QueryPV.EnableControls();
        QueryLoc.EnableControls();
        QueryRota.EnableControls();
        throw;
    }
    // Enables the orders first and the routes last, the same order as the error path.
    QueryPV.EnableControls();
    QueryLoc.EnableControls();
    QueryRota.EnableControls();
}
