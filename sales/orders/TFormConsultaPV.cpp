/*
 * Sales-order query form. The Filtros tab is read by Filtro() into one kv::FiltroConsultaPV, and
 * Selecionar uses that single snapshot for the order list, the status-bar totals and the product
 * summary, then shows Resultado. Each move of the QPedidos cursor runs MostraPedido, which reloads
 * that order's lines, its three notes and, through MostraForcaVendas and MostraItensForcaVendas,
 * the matching sales-force order and items. Those last two read table names from m_forcaVendas,
 * which the constructor empties when the tables are missing. Imprime sends the same filter fields
 * as report parameters.
 */
#include "sales/orders/TFormConsultaPV.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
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
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TPedido.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QDateTime>
#include <QVariantList>

TFormConsultaPV *FormConsultaPV = nullptr;

namespace consultapv {

// Lookup provider over one table, given its key column and its description column.
TProvedorSQL tabela(const char *nome, const char *chave, const char *descricao)
{
    return TCriadorSQL(QLatin1String(nome), QLatin1String(chave), QLatin1String(descricao)).Provedor();
}

// Standard list grid with title-click search.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource &ds, TAlign alinhamento, int altura)
{
    TDBGrid *g = kv::GradeLista(pai, nome, ds, alinhamento, altura);
    // A click on a title searches a typed value in that column.
    g->OnTitleClick = [](TColumn *c) { LocalizaNaColuna(c); };
    return g;
}

// Places a label at (x, y) and the edit 18 px below it, with the same width.
TEdit *entrada(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura)
{
    kv::RotuloEm(pai, rotulo, x, y, largura);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 18, largura, 22);
    return e;
}

TCheckBox *marca(QWidget *pai, const char *nome, const QString &texto, int x, int y, int largura = 150)
{
    auto *c = new TCheckBox(pai, texto);
    c->SetName(QString::fromLatin1(nome));
    c->SetBounds(x, y, largura, 20);
    return c;
}

// Replaces the query's text and assigns the i-th value to the i-th parameter before opening. The
// query is closed first, because its SQL cannot change while open.
void abre(TQuery &q, const kv::SqlComParametros &s)
{
    q.Close();
    q.SQL.SetText(s.texto);
    for (int i = 0; i < s.parametros.size(); ++i)
        q.Params[i].SetValue(s.parametros[i]);
    AbreTabela(&q);
}

}  // namespace consultapv

TFormConsultaPV::TFormConsultaPV(QWidget *parent) : TFormBase(parent)
{
    using namespace consultapv;
    SetName(QStringLiteral("FormConsultaPV"));
    SetCaption(QStringLiteral("Consulta Pedido de Venda"));
    resize(1100, 760);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("CONSULTA PEDIDO DE VENDA [v24.05.20.01]"), PanelTitulo);
    // Each entry creates a toolbar button and stores it in the named member, in array order.
    const struct {
        TToolButton *TFormConsultaPV::*botao;
        const char *nome, *texto;
    } botoes[] = {{&TFormConsultaPV::tbSelecionar, "tbSelecionar", "&Selecionar"},
                  {&TFormConsultaPV::tbSalvarComo, "tbSalvarComo", "Salvar Como"},
                  {&TFormConsultaPV::tbExportar, "tbExportar", "Exportar"},
                  {&TFormConsultaPV::tbImprimirSintetico, "tbImprimirSintetico", "Sintético"},
                  {&TFormConsultaPV::tbImprimirProdutos, "tbImprimirProdutos", "Por Produto"},
                  {&TFormConsultaPV::tbImprimirAnalitico, "tbImprimirAnalitico", "Analítico"},
                  {&TFormConsultaPV::tbAjuda, "tbAjuda", "A&juda"},
                  {&TFormConsultaPV::tbSair, "tbSair", "&Sair"}};
    for (const auto &b : botoes)
        this->*b.botao = new TToolButton(ToolBar1, QString::fromLatin1(b.nome), QString::fromUtf8(b.texto));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));
    TabProdutos = new TTabSheet(PageControl1, QStringLiteral("Produtos"));

    // Filters: codes on the left, the rest on the right.
    QWidget *p = TabFiltros;
    // One code filter per entry, each with its own lookup provider. Order matters, since the loop
    // stacks them down the left side.
    const struct {
        kv::FiltroCodigo TFormConsultaPV::*filtro;
        const char *nome, *rotulo;
        TProvedorSQL provedor;
    } codigos[] = {
        {&TFormConsultaPV::EditCar, "Car", "Carregamento",
         kv::ProvedorFixo(QStringLiteral("select to_char(carcadhorario,'DD/MM/YYYY') from car where carcod = :0"),
                          QStringLiteral("select carcod as Codigo, to_char(carcadhorario,'DD/MM/YYYY') as Data from "
                                         "car where cast(carcod as varchar(20)) like :0 order by carcod desc"))},
        {&TFormConsultaPV::EditCli, "Cli", "Cliente", kv::ProvedorPapel("cli", "cliparcod")},
        {&TFormConsultaPV::EditGrupoCli, "GrupoCli", "Grupo de Clientes",
         tabela("cliente_grupo", "cg_codigo", "cg_descricao")},
        {&TFormConsultaPV::EditAV, "AV", "Área de Venda", tabela("area_venda", "av_codigo", "av_descricao")},
        {&TFormConsultaPV::EditRca, "Rca", "RCA", kv::ProvedorPapel("rca", "rcaparcod")},
        {&TFormConsultaPV::EditProm, "Prom", "Promotor", kv::ProvedorPapel("prom", "promparcod")},
        {&TFormConsultaPV::EditRcaAux, "RcaAux", "RCA Alternativo", kv::ProvedorPapel("rca", "rcaparcod")},
        {&TFormConsultaPV::EditOpnf, "Opnf", "Operação",
         kv::ProvedorFixo(QStringLiteral("select opnfdes || ' - ' || opnfsta from opnf where opnfcod = :0"),
                          QStringLiteral("select opnfcod as Codigo, opnfdes || ' - ' || opnfsta as Descricao from "
                                         "opnf where opnfdes like :0 order by opnfdes"))},
        {&TFormConsultaPV::EditPro, "Pro", "Produto", tabela("pro", "procod", "prodes")},
        {&TFormConsultaPV::EditUve, "Uve", "Embalagem",
         kv::ProvedorFixo(QStringLiteral("select uvedes from uve where uvecod = :0"),
                          QStringLiteral("select uvecod as Codigo, uvedes as Embalagem, prodes as Produto from uve "
                                         "join pro on procod = uveprocod where prodes like :0 order by prodes"))},
        {&TFormConsultaPV::EditSup, "Sup", "Supervisor", kv::ProvedorPapel("supervisor", "supparcod")},
        {&TFormConsultaPV::EditCat, "Cat", "Categoria", tabela("cat", "catcod", "catdes")},
        {&TFormConsultaPV::EditDepp, "Depp", "Departamento", tabela("depp", "deppcod", "deppdes")},
        {&TFormConsultaPV::EditRota, "Rota", "Rota", tabela("rota", "rotacod", "rotades")},
        {&TFormConsultaPV::EditLoc, "Loc", "Localidade", tabela("loc", "loccod", "locdes")},
    };
    // Rows step 28 px from y = 8, so the fifteenth filter, Localidade, sits at 8 + 14 × 28 = 400.
    // Only the RCA filter gets the last argument true; RCA Alternativo, with the same provider,
    // does not.
    int y = 8;
    for (const auto &c : codigos) {
        this->*c.filtro = kv::CriaFiltroCodigo(p, QString::fromLatin1(c.nome), QString::fromUtf8(c.rotulo), y,
                                               c.provedor, c.filtro == &TFormConsultaPV::EditRca);
        y += 28;
    }

    const int x = 560;
    kv::RotuloEm(p, QStringLiteral("Período"), x, 8, 60);
    DTDe = new TDateTimePicker(p);
    DTDe->SetName(QStringLiteral("DTDe"));
    DTDe->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTDe->SetBounds(x, 26, 110, 22);
    DTAte = new TDateTimePicker(p);
    DTAte->SetName(QStringLiteral("DTAte"));
    DTAte->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTAte->SetBounds(x + 116, 26, 110, 22);
    CheckQualquerData = marca(p, "CheckQualquerData", QStringLiteral("Qualquer Data"), x + 236, 28);
    RGData = kv::CriaOpcoes(p, "RGData", QString(), {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Faturamento"),
                                             QString()},
                    x, 52, 330, 40);
    RGData->SetColumns(3);
    EditPedido = entrada(p, "EditPedido", QStringLiteral("Pedido"), x, 96, 90);
    EditCodFV = entrada(p, "EditCodFV", QStringLiteral("Cód. Força de Vendas"), x + 100, 96, 120);
    CheckBloqueados = marca(p, "CheckBloqueados", QStringLiteral("Bloqueados"), x + 230, 116);
    kv::RotuloEm(p, QStringLiteral("Valor do Pedido"), x, 142);
    cbValor = new TComboBox(p);
    cbValor->SetName(QStringLiteral("cbValor"));
    cbValor->SetItems({QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"), QStringLiteral("Entre :")});
    // The index of this choice becomes f.tipoValor. EditValor1 and EditValor2 go to the filter as
    // typed.
    cbValor->SetItemIndex(0);
    cbValor->SetBounds(x, 160, 130, 22);
    EditValor1 = new TEdit(p);
    EditValor1->SetName(QStringLiteral("EditValor1"));
    EditValor1->SetBounds(x + 136, 160, 90, 22);
    EditValor2 = new TEdit(p);
    EditValor2->SetName(QStringLiteral("EditValor2"));
    EditValor2->SetBounds(x + 232, 160, 90, 22);
    EditApelido = entrada(p, "EditApelido", QStringLiteral("Nome do Cliente"), x, 186, 326);
    kv::RotuloEm(p, QStringLiteral("Tipo de Operação"), x, 232);
    cbTipoOperacao = new TComboBox(p);
    cbTipoOperacao->SetName(QStringLiteral("cbTipoOperacao"));
    cbTipoOperacao->SetBounds(x, 250, 100, 22);
    kv::RotuloEm(p, QStringLiteral("Operações"), x + 110, 232);
    cbOperacoes = new TComboBox(p);
    cbOperacoes->SetName(QStringLiteral("cbOperacoes"));
    cbOperacoes->SetItems({QStringLiteral("Todas"), QStringLiteral("GC e C"), QStringLiteral("GC e G"),
                           QStringLiteral("G e C"), QStringLiteral("G"), QStringLiteral("GC"), QStringLiteral("C")});
    cbOperacoes->SetItemIndex(0);
    cbOperacoes->SetBounds(x + 110, 250, 100, 22);
    kv::RotuloEm(p, QStringLiteral("Canal"), x + 220, 232);
    cbCanal = new TComboBox(p);
    cbCanal->SetName(QStringLiteral("cbCanal"));
    cbCanal->SetItems({QStringLiteral("Todos"), QStringLiteral("TELEMARKETING"), QStringLiteral("BALCAO"),
                       QStringLiteral("FORÇA DE VENDAS")});
    cbCanal->SetItemIndex(0);
    cbCanal->SetBounds(x + 220, 250, 110, 22);
    RGPessoa = kv::CriaOpcoes(p, "RGPessoa", QStringLiteral("Pessoa"),
                      {QStringLiteral("CPF"), QStringLiteral("CNPJ"), QStringLiteral("Todos")}, x, 278, 200, 44);
    RGPessoa->SetColumns(3);
    RGPessoa->SetItemIndex(2);
    LabelCnpjCpf = kv::RotuloEm(p, QStringLiteral("CPF"), x + 210, 278);
    EditCnpjCpf = new TMaskEdit(p);
    EditCnpjCpf->SetName(QStringLiteral("EditCnpjCpf"));
    EditCnpjCpf->SetBounds(x + 210, 296, 130, 22);
    // Disabled until RGPessoaClick selects CPF or CNPJ. Filtro and Imprime ignore it while
    // disabled.
    EditCnpjCpf->SetEnabled(false);

    auto *status = new TGroupBox(p, QStringLiteral("Status"));
    status->SetName(QStringLiteral("GroupStatus"));
    status->SetBounds(x, 328, 330, 110);
    const char *const nomesStatus[] = {"CheckAP", "CheckAB", "CheckAA", "CheckMP", "CheckMT", "CheckFT", "CheckEX"};
    // The boxes are laid out four per row, 80 px apart. For example, index 5 goes to x 88, y 44.
    // All start checked, in the order of kv::StatusConsultaPV(), which Filtro and ListaStatus rely
    // on to map a box back to its status.
    for (int i = 0; i < kv::StatusConsultaPV().size(); ++i) {
        CheckStatus << marca(status, nomesStatus[i], kv::StatusConsultaPV().at(i), 8 + (i % 4) * 80,
                             20 + (i / 4) * 24, 70);
        CheckStatus.last()->SetChecked(true);
    }
    CheckMarcarTodos = marca(status, "CheckMarcarTodos", QStringLiteral("Marcar todos"), 8, 76);
    CheckMarcarTodos->SetChecked(true);
    RGCortes = kv::CriaOpcoes(p, "RGCortes", QStringLiteral("Cortes"),
                      {QStringLiteral("Todos"), QStringLiteral("Com Cortes"), QStringLiteral("Sem Cortes")}, x, 444,
                      160, 90);
    RGOrdenar = kv::CriaOpcoes(p, "RGOrdenar", QStringLiteral("Ordenar por"),
                       {QStringLiteral("Dt. Lançamento"), QStringLiteral("Cliente")}, x + 170, 444, 160, 66);
    CheckCrescente = marca(p, "CheckCrescente", QStringLiteral("Crescente"), x + 170, 514);
    RGFormato = kv::CriaOpcoes(p, "RGFormato", QStringLiteral("Formato"),
                       {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, x, 540,
                       330, 44);
    RGFormato->SetColumns(3);

    (new TCompCtrl(EditPedido))->AceitarDigitos();
    (new TCompCtrl(EditCodFV))->AceitarDigitos();
    (new TCompCtrl(EditValor1))->AceitarNumeros();
    (new TCompCtrl(EditValor2))->AceitarNumeros();
    (new TCompCtrl(EditApelido))->AceitarMaiusculasSemAcento();

    // Result: the orders, and below them the lines, the notes and the
    // sales-force order of the one under the cursor.
    kv::PreparaLista(QPedidos, DsPedidos, "QPedidos");
    kv::PreparaLista(QItens, DsItens, "QItens");
    kv::PreparaLista(QProdutos, DsProdutos, "QProdutos");
    kv::PreparaLista(QFVPedido, DsFVPedido, "QFVPedido");
    kv::PreparaLista(QFVItens, DsFVItens, "QFVItens");
    // Only the line query's text is fixed here; its parameters are set in MostraPedido. The
    // sales-force queries get their text later, since their table names come from m_forcaVendas.
    QItens.SQL.SetText(kv::SqlItensConsultaPedido());
    auto *detalhes = new TPageControl(TabResultado);
    detalhes->SetName(QStringLiteral("PageControlDetalhes"));
    detalhes->SetAlign(alBottom);
    detalhes->SetHeight(260);
    auto *tabItens = new TTabSheet(detalhes, QStringLiteral("Itens"));
    DBGridItens = grade(tabItens, "DBGridItens", DsItens, alClient, 0);
    auto *tabObs = new TTabSheet(detalhes, QStringLiteral("Observações"));
    const struct {
        TMemo *TFormConsultaPV::*memo;
        const char *nome, *titulo;
        int x;
    } memos[] = {{&TFormConsultaPV::MemoObsNF, "MemoObsNF", "Obs. Nota Fiscal", 8},
                 {&TFormConsultaPV::MemoObsPed, "MemoObsPed", "Obs. Pedido", 360},
                 {&TFormConsultaPV::MemoObsMapa, "MemoObsMapa", "Obs. Mapa", 712}};
    for (const auto &m : memos) {
        kv::RotuloEm(tabObs, QString::fromLatin1(m.titulo), m.x, 4, 340);
        auto *memo = new TMemo(tabObs);
        memo->SetName(QString::fromLatin1(m.nome));
        memo->SetBounds(m.x, 22, 340, 200);
        memo->SetReadOnly(true);
        this->*m.memo = memo;
    }
    auto *tabFV = new TTabSheet(detalhes, QStringLiteral("Força de Vendas"));
    DBGridFVItens = grade(tabFV, "DBGridFVItens", DsFVItens, alBottom, 140);
    DBGridFVPedido = grade(tabFV, "DBGridFVPedido", DsFVPedido, alClient, 0);
    DBGridPedidos = grade(TabResultado, "DBGridPedidos", DsPedidos, alClient, 0);
    DBGridProdutos = grade(TabProdutos, "DBGridProdutos", DsProdutos, alClient, 0);
    // Row colouring applies to the order, line and product grids. The sales-force grids keep the
    // default drawing.
    for (TDBGrid *g : {DBGridPedidos, DBGridItens, DBGridProdutos})
        g->OnDrawColumnCell = [this, g](TObject *, const QRect &r, int c, TColumn *col, TGridDrawState e) {
            PintaLinha(g, r, c, col, e);
        };
    StatusBar1->Panels(0)->SetWidth(700);

    // Each move on the order list reloads all details, and each move on the sales-force order
    // reloads its items.
    QPedidos.AfterScroll = [this](TDataSet *) { MostraPedido(); };
    QFVPedido.AfterScroll = [this](TDataSet *) { MostraItensForcaVendas(); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbSalvarComo->OnClick = [this](TObject *s) { tbSalvarComoClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    // The index picks the report name in Imprime: 0 summary, 1 by product, 2 detailed.
    tbImprimirSintetico->OnClick = [this](TObject *) { Imprime(0); };
    tbImprimirProdutos->OnClick = [this](TObject *) { Imprime(1); };
    tbImprimirAnalitico->OnClick = [this](TObject *) { Imprime(2); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    RGPessoa->OnClick = [this](TObject *s) { RGPessoaClick(s); };
    CheckMarcarTodos->OnClick = [this](TObject *s) { CheckMarcarTodosClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };

    const auto tipos = AbreConsulta(QStringLiteral("select distinct topnfcod from topnf order by topnfcod"));
    QStringList itens{QStringLiteral("Todos")};
    for (; !tipos->Eof(); tipos->Next())
        itens << tipos->Fields()[0]->AsString().trimmed();
    cbTipoOperacao->SetItems(itens);
    cbTipoOperacao->SetItemIndex(0);
    Application().SetHelpFile(
        RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod = :0"), CodigoEmpresa).toString() +
        QStringLiteral("/kelvora/Kelvora.hlp"));
    // A representative sees his own orders only.
    if (!ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros()) {
        EditRca.codigo->SetText(QString::number(CodigoUsuario));
        EditRca.descricao->SetText(
            RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoUsuario).toString());
        EditRca.codigo->SetReadOnly(true);
        EditRca.botao->SetEnabled(false);
    }
    m_forcaVendas = kv::TabelasDaForcaVendas();
    // When table names are configured, both must resolve with to_regclass; the check compares the
    // boolean's text with "true". Otherwise the names are cleared, and MostraForcaVendas then does
    // nothing.
    if (!m_forcaVendas.pedidos.isEmpty() &&
        (RetornaValor(QStringLiteral("select to_regclass(:0) is not null and to_regclass(:1) is not null"),
                      QVariantList{m_forcaVendas.pedidos, m_forcaVendas.itens})
             .toString() != QLatin1String("true"))) {
        // Without the sales-force application there is nothing to show.
        m_forcaVendas = {};
    }
}

TFormConsultaPV::~TFormConsultaPV()
{
    // The global pointer is cleared only if it still points to this form.
    if (FormConsultaPV == this)
        FormConsultaPV = nullptr;
}

void TFormConsultaPV::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both dates default to the server's day rather than the workstation's.
    const QDate hoje = DataHoraServidor().date();
    DTDe->SetDate(hoje);
    DTAte->SetDate(hoje);
    PageControl1->SetActivePage(TabFiltros);
}

QString TFormConsultaPV::ListaStatus() const
{
    QStringList marcados;
    for (int i = 0; i < CheckStatus.size(); ++i)
        if (CheckStatus[i]->Checked())
            marcados << kv::StatusConsultaPV().at(i);
    // Reuses the SQL filter text: mid skips the length of the " and pvsta in (" prefix and
    // chopped(2) drops the last two characters, leaving only the list of statuses for the report.
    // This relies on kv::FiltroStatusConsultaPV producing exactly that prefix.
    return kv::FiltroStatusConsultaPV(marcados).mid(QStringLiteral(" and pvsta in (").size()).chopped(2);
}

kv::FiltroConsultaPV TFormConsultaPV::Filtro() const
{
    // A snapshot of the filter controls, taken once per search so every query of that search sees
    // the same values.
    kv::FiltroConsultaPV f;
    f.qualquerData = CheckQualquerData->Checked();
    f.tipoData = RGData->ItemIndex();
    f.de = DTDe->Date();
    f.ate = DTAte->Date();
    f.pedido = EditPedido->Text();
    f.codigoFV = EditCodFV->Text();
    f.bloqueados = CheckBloqueados->Checked();
    f.carregamento = EditCar.codigo->Text();
    f.tipoValor = cbValor->ItemIndex();
    f.valor1 = EditValor1->Text();
    f.valor2 = EditValor2->Text();
    f.cliente = EditCli.codigo->Text();
    f.apelido = EditApelido->Text();
    f.rca = EditRca.codigo->Text();
    f.rcaLista = EditRca.descricao->Text();
    f.rcaAuxiliar = EditRcaAux.codigo->Text();
    f.operacao = EditOpnf.codigo->Text();
    f.tipoOperacao = cbTipoOperacao->Text();
    f.grupoCliente = EditGrupoCli.codigo->Text();
    f.areaVenda = EditAV.codigo->Text();
    f.rota = EditRota.codigo->Text();
    f.localidade = EditLoc.codigo->Text();
    f.promotor = EditProm.codigo->Text();
    f.supervisor = EditSup.codigo->Text();
    f.departamento = EditDepp.codigo->Text();
    f.categoria = EditCat.codigo->Text();
    // The document is sent only while the field is enabled, that is, when CPF or CNPJ is chosen.
    f.cnpjCpf = EditCnpjCpf->isEnabled() ? EditCnpjCpf->Text() : QString();
    f.tipoPessoa = RGPessoa->ItemIndex();
    f.operacoes = cbOperacoes->ItemIndex();
    for (int i = 0; i < CheckStatus.size(); ++i)
        if (CheckStatus[i]->Checked())
            f.status << kv::StatusConsultaPV().at(i);
    f.produto = EditPro.codigo->Text();
    f.embalagem = EditUve.codigo->Text();
    f.cortes = RGCortes->ItemIndex();
    f.canal = cbCanal->ItemIndex();
    return f;
}

void TFormConsultaPV::tbSelecionarClick(TObject *)
{
    // The same snapshot feeds the list, the totals and the products, so they cannot disagree if a
    // control changes meanwhile.
    const kv::FiltroConsultaPV f = Filtro();
    try {
        consultapv::abre(QPedidos,
                         kv::SqlConsultaPedidos(CodigoEmpresa, f, RGOrdenar->ItemIndex(), CheckCrescente->Checked()));
        kv::FormataValores(QPedidos);
        const kv::SqlComParametros totais = kv::SqlTotaisConsultaPedidos(CodigoEmpresa, f);
        // The totals row is read by position: 0 total value, 1 served value, 2 order count. A
        // missing position gives an empty or zero-like text rather than an error.
        const QVariantList t = RetornaValor(totais.texto, totais.parametros).toList();
        auto dinheiro = [](const QVariant &v) {
            kv::Decimal d;
            kv::Decimal::fromVariant(v, &d);
            return d.toBr(2);
        };
        StatusBar1->Panels(0)->SetText(QStringLiteral("Numero de Pedidos: ") + t.value(2).toString() +
                                       QStringLiteral("    Valor Total: ") + dinheiro(t.value(0)) +
                                       QStringLiteral("   Valor Total Atendido: ") + dinheiro(t.value(1)));
        consultapv::abre(QProdutos, kv::SqlProdutosConsultaPedidos(CodigoEmpresa, f));
        kv::FormataValores(QProdutos);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    // Called explicitly so the details match the current row, including an empty result, where
    // they are only cleared.
    MostraPedido();
    PageControl1->SetActivePage(TabResultado);
}

void TFormConsultaPV::MostraPedido()
{
    // Everything is cleared first, so an empty result or a failed lookup never leaves the previous
    // order's details on screen.
    QItens.Close();
    QFVPedido.Close();
    QFVItens.Close();
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa})
        m->Clear();
    if (!QPedidos.Active() || QPedidos.IsEmpty())
        return;
    const int pedido = QPedidos.FieldByName(QStringLiteral("pvcod"))->AsInteger();
    const int empresa = QPedidos.FieldByName(QStringLiteral("pvempparcod"))->AsInteger();
    QItens.Params[0].SetValue(pedido);
    QItens.Params[1].SetValue(empresa);
    AbreTabela(&QItens);
    kv::FormataValores(QItens);
    // The notes are read from pv by key, one query per order shown.
    const QVariantList notas = RetornaValor(QStringLiteral("select pvobsnf, pvobsped, pvobsmapa from pv where pvcod = "
                                                           ":0 and pvempparcod = :1"),
                                            QVariantList{pedido, empresa})
                                   .toList();
    MemoObsNF->SetText(notas.value(0).toString());
    MemoObsPed->SetText(notas.value(1).toString());
    MemoObsMapa->SetText(notas.value(2).toString());
    MostraForcaVendas();
}

void TFormConsultaPV::MostraForcaVendas()
{
    // Looked up only when pvfvcodrem parses as a whole number and the tables exist. Otherwise the
    // sales-force tab stays empty, because MostraPedido already closed its queries.
    const QString codigo = QPedidos.FieldByName(QStringLiteral("pvfvcodrem"))->AsString().trimmed();
    bool numero = false;
    const qlonglong numped = codigo.toLongLong(&numero);
    if (m_forcaVendas.pedidos.isEmpty() || !numero)
        return;
    // The names come from the setting, checked as plain identifiers.
    QFVPedido.SQL.SetText(QStringLiteral("select ped_codigo, ped_numped, ped_rcacod, ped_dtlan, ped_importado, "
                                         "ped_clicod, ped_filcod, ped_cobcod, ped_plpgcod, ped_tvcod, ped_numpedcli, "
                                         "ped_obs, ped_vltotal, ped_staretorno, ped_obsretorno from ") +
                          m_forcaVendas.pedidos + QStringLiteral(" where ped_numped = :0 and ped_rcacod = :1"));
    QFVPedido.Params[0].SetValue(numped);
    // The sales-force order is matched by its number together with the order's RCA.
    QFVPedido.Params[1].SetValue(QPedidos.FieldByName(QStringLiteral("pvrcaparcod"))->AsInteger());
    AbreTabela(&QFVPedido);
    MostraItensForcaVendas();
}

void TFormConsultaPV::MostraItensForcaVendas()
{
    QFVItens.Close();
    if (!QFVPedido.Active() || QFVPedido.IsEmpty())
        return;
    // Items are matched by the sales-force order's code and RCA, with product and packaging names
    // joined when found.
    QFVItens.SQL.SetText(QStringLiteral("select i.*, prodes, uvedes from ") + m_forcaVendas.itens +
                         QStringLiteral(" i left join pro on procod = i.pedi_procod left join uve on uvecod = "
                                        "i.pedi_uvecod where i.pedi_pedcodigo = :0 and i.pedi_rcacod = :1"));
    QFVItens.Params[0].SetValue(QFVPedido.FieldByName(QStringLiteral("ped_codigo"))->AsInteger());
    QFVItens.Params[1].SetValue(QFVPedido.FieldByName(QStringLiteral("ped_rcacod"))->AsInteger());
    AbreTabela(&QFVItens);
}

void TFormConsultaPV::PintaLinha(TDBGrid *grade, const QRect &rect, int coluna, TColumn *campo, int estado)
{
    // Rows numbered zero or below, and grids without a dataset or canvas, return without drawing.
    const int r = grade->DrawingRecNo();
    TDataSet *ds = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
    if (!ds || r <= 0 || !grade->Canvas())
        return;
    auto valor = [ds, r](const char *nome) {
        TField *f = ds->FindField(QString::fromLatin1(nome));
        // A column the dataset lacks yields an empty QVariant rather than failing.
        return f ? ds->ValueAt(r, f) : QVariant();
    };
    TColor cor = clBlack;
    if (grade == DBGridPedidos) {
        // An order with text in any of its three notes is flagged for kv::CorPedidoConsultaPV,
        // together with its status and block flag.
        const bool nota = !valor("pvobsnf").toString().trimmed().isEmpty() ||
                          !valor("pvobsped").toString().trimmed().isEmpty() ||
                          !valor("pvobsmapa").toString().trimmed().isEmpty();
        cor = kv::CorPedidoConsultaPV(nota, valor("pvsta").toString(), valor("pvbloq").toString());
    } else {
        // Line and product rows are coloured from ordered versus served quantity.
        cor = kv::CorLinhaConsultaPV(valor("pviqtde"), valor("pviqtdeate"));
    }
    grade->Canvas()->Font()->SetColor(cor);
    // Only the font colour changes; the cell is then drawn the default way.
    grade->DefaultDrawColumnCell(rect, coluna, campo, estado);
}

void TFormConsultaPV::tbSalvarComoClick(TObject *)
{
    if (!QPedidos.Active() || QPedidos.IsEmpty())
        return;
    try {
        const int pedido = QPedidos.FieldByName(QStringLiteral("pvcod"))->AsInteger();
        // The copy goes ahead only when the dialog returns 6. Any other answer leaves without a
        // message.
        if (Mensagem(QStringLiteral("Deseja reaproveitar o pedido: ") + QString::number(pedido) +
                         QStringLiteral("\r\ndo cliente: ") +
                         QPedidos.FieldByName(QStringLiteral("pvcliparcod"))->AsString() + QStringLiteral(" -  ") +
                         QPedidos.FieldByName(QStringLiteral("pardes"))->AsString() + QStringLiteral("?"),
                     16) != 6)
            return;
        // The order is rebuilt from its code and company. PodeSalvarComo is checked before
        // SalvarComo, whose returned text is shown to the user.
        const TPedido p(pedido, QPedidos.FieldByName(QStringLiteral("pvempparcod"))->AsInteger());
        if (!p.PodeSalvarComo()) {
            Mensagem(QStringLiteral("Esse pedido não pode ser reaproveitado"), 4);
            return;
        }
        Mensagem(p.SalvarComo(), 8);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormConsultaPV::tbExportarClick(TObject *)
{
    kv::ExportaLista(QPedidos, QStringLiteral("Consulta de Pedidos "));
}

void TFormConsultaPV::Imprime(int relatorio)
{
    // The index must be 0 to 2: it selects both the report name and, through produtos, the
    // parameter set.
    static const char *const nomes[] = {"RelConsultaPVSintetico", "RelConsultaPVProduto", "RelConsultaPVAnalitico"};
    const bool produtos = relatorio == 1;
    try {
        TRelatorioVisualizador r(QString::fromLatin1(nomes[relatorio]));
        auto par = [&r](const char *nome, const QString &valor) {
            // Every text parameter is trimmed before it is added.
            r.AdicionaParametro(QString::fromLatin1(nome), valor.trimmed());
        };
        par("P_DTQD", CheckQualquerData->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
        r.AdicionaParametroData(QStringLiteral("P_DTDE"), DTDe->DateTime());
        r.AdicionaParametroData(QStringLiteral("P_DTATE"), DTAte->DateTime());
        par("P_EMP", QString::number(CodigoEmpresa));
        par("P_PVCOD", EditPedido->Text());
        par("P_TC", QStringLiteral("0"));
        par("P_CLI", EditCli.codigo->Text());
        par("P_GRUPOCLI", EditGrupoCli.codigo->Text());
        par("P_RCA", kv::CodigosDoFiltro(EditRca));
        par("P_PRO", EditPro.codigo->Text());
        par("P_AV", EditAV.codigo->Text());
        par("P_TOPNF", cbTipoOperacao->Text());
        par("P_PEDCLI", EditCodFV->Text());
        // The by-product report gets no promoter parameter.
        if (!produtos)
            par("P_PROM", EditProm.codigo->Text());
        par("P_OPNFCOD", EditOpnf.codigo->Text());
        static const char *const canais[] = {"0", "TL", "BL", "FV"};
        // The index is clamped to 0–3, so no selection (-1) sends "0". For example, index 2 sends
        // "BL" to the summary and detailed reports and "2" to the product report.
        const int canal = qBound(0, cbCanal->ItemIndex(), 3);
        par("P_CANAL", produtos ? QString::number(canal) : QString::fromLatin1(canais[canal]));
        par("P_CARR", EditCar.codigo->Text());
        // Status list without the SQL prefix, as produced by ListaStatus.
        par("P_PVSTA", ListaStatus());
        par("P_LOC", EditLoc.codigo->Text());
        par("P_ROTA", EditRota.codigo->Text());
        par("P_CLASSIF", QString::number(RGOrdenar->ItemIndex()));
        par("P_CORTE", QString::number(RGCortes->ItemIndex()));
        par("P_SUP", EditSup.codigo->Text());
        par("P_DEPP", EditDepp.codigo->Text());
        par("P_CAT", EditCat.codigo->Text());
        static const char *const pessoas[] = {"F", "J", "0"};
        // Person type maps 0 to "F", 1 to "J" and 2 to "0", also clamped.
        par("P_TIPOPESSOA", QString::fromLatin1(pessoas[qBound(0, RGPessoa->ItemIndex(), 2)]));
        const QString documento = SoDigitos(EditCnpjCpf->Text());
        // Only the digits are sent, after "CPF:", and only when the field is enabled and holds
        // digits. Otherwise the parameter is empty.
        par("P_CNPJCPF", EditCnpjCpf->isEnabled() && !documento.isEmpty() ? QStringLiteral("CPF:") + documento
                                                                         : QString());
        // The chosen format index decides between preview, PDF and Excel.
        r.Executa(RGFormato->ItemIndex());
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormConsultaPV::RGPessoaClick(TObject *)
{
    const int tipo = RGPessoa->ItemIndex();
    // Cleared before the mask changes, so digits typed for one document type never sit in the
    // other's mask.
    EditCnpjCpf->Clear();
    if (tipo == 0 || tipo == 1) {
        EditCnpjCpf->SetEditMask(tipo == 0 ? QStringLiteral("999.999.999-99;1;_")
                                           : QStringLiteral("99.999.999/9999-99;1;_"));
        LabelCnpjCpf->SetCaption(tipo == 0 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
        EditCnpjCpf->SetEnabled(true);
    } else {
        EditCnpjCpf->SetEditMask(QString());
        EditCnpjCpf->SetEnabled(false);
    }
}

void TFormConsultaPV::CheckMarcarTodosClick(TObject *)
{
    for (TCheckBox *c : std::as_const(CheckStatus))
        c->SetChecked(CheckMarcarTodos->Checked());
}
