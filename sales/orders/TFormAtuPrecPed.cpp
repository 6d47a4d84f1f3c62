/*
 * Re-prices a selection of open orders. Filter editors and a period box build the order query, and
 * the product summary is built from the orders it returns. Selecionar (ToolButton3) opens the
 * orders, stores every order code in m_pedidos and opens the summary for those codes. Atualizar is
 * enabled only after a selection finds orders. Atualizar then confirms and hands m_pedidos to
 * AtualizaPrecosPedidos, streaming its log into the memo on the Processamento page. m_pedidos is
 * the state shared by the two buttons, so Atualizar works on the last selection, not on the
 * filters as currently typed.
 */
#include "sales/orders/TFormAtuPrecPed.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/AtualizacaoPrecoPedido.h"

#include <QDate>

// Cleared by the destructor only while it still points to that form.
TFormAtuPrecPed *FormAtuPrecPed = nullptr;

TFormAtuPrecPed::TFormAtuPrecPed(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAtuPrecPed"));
    SetCaption(QStringLiteral("Atualização de Preços de Pedido"));
    SetKeyPreview(true);
    resize(900, 640);

    PanelTitulo = new TPanel(this, QStringLiteral("ATUALIZAÇÃO DE PREÇOS DE PEDIDO"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Atualizar"));
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("Selecionar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    // Stays disabled until a selection finds at least one order. After that it stays enabled, and
    // tbGravarClick's empty-list check covers a later selection that finds nothing.
    tbGravar->SetEnabled(false);

    GroupBoxFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetAlign(alTop);
    GroupBoxFiltros->SetHeight(190);
    // Each filter with the names its code edit, button and description have
    // always had.
    const auto filtro = [this](const char *codigo, const char *botao, const char *descricao, const char *rotulo,
                               int y, const char *porCodigo, const char *busca) {
        // Each editor resolves a typed code with the first query (":0" is the code) and searches
        // by description with the second (":0" is the "like" text).
        kv::FiltroCodigo f = kv::CriaFiltroCodigo(
            GroupBoxFiltros, QString(), QString::fromUtf8(rotulo), y,
            kv::ProvedorFixo(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)), false);
        f.codigo->SetName(QString::fromLatin1(codigo));
        f.botao->SetName(QString::fromLatin1(botao));
        f.descricao->SetName(QString::fromLatin1(descricao));
        return f;
    };
    Cliente = filtro("EditCliCod", "bbCli", "EditCliDes", "Cliente", 20,
                     "select pardes from par join cli on cliparcod=:0 and cliparcod=parcod",
                     "select cliparcod,pardes as Descrição from par join cli on cliparcod=parcod where pardes like :0 "
                     "order by pardes");
    RCA = filtro("EditRcaCod", "bbRCA", "EditRCADes", "R.C.A.", 46,
                 "select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod",
                 "select rcaparcod,pardes as Descrição from par join rca on pardes like :0 and parsit='A' and "
                 "rcaparcod=parcod order by pardes");
    // Both plan queries restrict to ppcom='S', so a plan outside that set is neither found by code
    // nor listed by search.
    PlanoPagamento = filtro("EditppCod", "bbPP", "EditppDes", "Plano de Pagamento", 72,
                            "select ppdes from pp where ppcod = :0 and (ppcom='S') ",
                            "select ppcod,ppdes from pp where ppdes like :0 and (ppcom='S') order by ppdes");
    TipoCobranca = filtro("EditTcCod", "bbTc", "EditTcDes", "Tipo de Cobrança", 98,
                          "select tcdes from tc where tccod=:0 ",
                          "select tccod,tcdes as Descrição from tc where tcdes like :0 and (tccom = 'S') order by "
                          "tcdes ");
    Operacao = filtro("EditOpnfCod", "bbOPNF", "EditOPNFDes", "Operação", 124,
                      "select opnfdes||' - '||opnfsta from opnf where opnfcod = :0 and opnfsit <> 'I' and "
                      "opnfnat = 'S'",
                      "select opnfcod,opnfdes||' - '||opnfsta as Descrição from opnf where opnfdes||' - '||opnfsta "
                      "like :0 and opnfsit <> 'I' and opnfnat = 'S' order by 2");
    // The left join keeps loadings whose driver code matches no party; they are listed with a null
    // description.
    Carregamento = filtro("EditCarCod", "bbCarCod", "EditCarDes", "Carregamento", 150,
                          "select pardes from car left join par on carmotparcod = parcod where carcod = :0 and carsta "
                          "not in ('EX','FT') ",
                          "select carcod,pardes from car left join par on carmotparcod = parcod where pardes like :0 "
                          "and carsta not in ('EX','FT') order by pardes");

    GroupBoxPeriodo = new TGroupBox(GroupBoxFiltros, QStringLiteral("Período"));
    GroupBoxPeriodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    GroupBoxPeriodo->SetBounds(540, 16, 340, 110);
    ComboPVData = new TComboBox(GroupBoxPeriodo);
    ComboPVData->SetName(QStringLiteral("ComboPVData"));
    ComboPVData->SetStyle(csDropDownList);
    ComboPVData->SetItems({QStringLiteral("Lançamento"), QStringLiteral("Programação")});
    ComboPVData->SetItemIndex(0);
    ComboPVData->SetBounds(8, 20, 140, 22);
    // Both period fields start at the date from DataHoraServidor, not the workstation clock.
    const QDate hoje = DataHoraServidor().date();
    const auto data = [this, &hoje](const char *nome, int x) {
        auto *d = new TDateTimePicker(GroupBoxPeriodo);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->SetDate(hoje);
        d->SetBounds(x, 50, 110, 22);
        return d;
    };
    PVDti = data("PVDti", 8);
    PVDtf = data("PVDtf", 126);
    CBQDataAb = new TCheckBox(GroupBoxPeriodo, QStringLiteral("Qualquer Data"));
    CBQDataAb->SetName(QStringLiteral("CBQDataAb"));
    CBQDataAb->SetBounds(8, 80, 140, 22);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsPedidos = new TTabSheet(PageControl1, QStringLiteral("Pedidos"));
    tsPedidos->SetName(QStringLiteral("tsPedidos"));
    tsProcessamento = new TTabSheet(PageControl1, QStringLiteral("Processamento"));
    tsProcessamento->SetName(QStringLiteral("tsProcessamento"));

    // Binds each query to vuzov and to its data source, and makes every grid read-only; changes
    // happen only through Atualizar.
    const auto grade = [](QWidget *pai, const char *nome, TQuery &q, const char *nomeQuery, TDataSource &fonte,
                          int y, int altura) {
        q.SetName(QString::fromLatin1(nomeQuery));
        q.SetDatabase(vuzov);
        fonte.SetDataSet(&q);
        auto *g = new TDBGrid(pai);
        g->SetName(QString::fromLatin1(nome));
        g->SetBounds(4, y, 880, altura);
        g->SetDataSource(&fonte);
        g->SetReadOnly(true);
        return g;
    };
    DBGridPedidos = grade(tsPedidos, "DBGridPedidos", QPv, "QPv", DsPv, 4, 200);
    // The grid expects these field names from the order query. The representative's code and name
    // are read as parcod_1 and pardes_1, and the empty captions sit beside each code column.
    kv::AdicionaColunas(DBGridPedidos, {{"pvcod", "Pedido", 60},
                                        {"parcod", "Cliente", 60},
                                        {"pardes", "", 180},
                                        {"pvvt", "Valor", 80},
                                        {"pvdlanc", "Dt. Lanc", 80},
                                        {"pvdprog", "Dt. Prog", 80},
                                        {"tccod", "Cobrança", 50},
                                        {"tcdes", "", 100},
                                        {"ppcod", "P.Pagamento", 50},
                                        {"ppdes", "", 100},
                                        {"parcod_1", "R.C.A.", 50},
                                        {"pardes_1", "", 140}});
    DBGridProdutos = grade(tsPedidos, "DBGridProdutos", QueryProd, "QueryProd", DsProd, 210, 170);
    kv::AdicionaColunas(DBGridProdutos, {{"pviprocod", "Produto", 60},
                                         {"prodes", "", 300},
                                         {"valor", "Valor", 90},
                                         {"qtde_pedidos", "Qtde. Pedidos", 90},
                                         {"valor_medio", "Valor Médio", 90}});
    // Reapplied on every open with the pattern "#,##0.00", so 1234.5 is shown as 1,234.50 in the
    // pattern's notation.
    QPv.AfterOpen = [](TDataSet *ds) { ds->FieldByName(QStringLiteral("pvvt"))->SetDisplayFormat(QStringLiteral("#,##0.00")); };
    QueryProd.AfterOpen = [](TDataSet *ds) {
        for (const char *campo : {"valor", "valor_medio"})
            ds->FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    Memo1 = new TMemo(tsProcessamento);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    PageControl1->SetActivePage(tsPedidos);

    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGridPedidos->OnTitleClick = [this](TColumn *c) { tituloClicado(c); };
    DBGridProdutos->OnTitleClick = [this](TColumn *c) { tituloClicado(c); };
    // The base show handling runs before IniciaForm prepares this form.
    OnShow = [this](TObject *s) {
        TFormBase::FormShow(s);
        IniciaForm(this, nullptr);
    };
}

TFormAtuPrecPed::~TFormAtuPrecPed()
{
    if (FormAtuPrecPed == this)
        FormAtuPrecPed = nullptr;
}

// The combo's second item ("Programação") selects the scheduled date; any other index means the
// launch date. The dates are read even when "Qualquer Data" is checked, and the checkbox is passed
// alongside them for the query builder to weigh.
kv::FiltroAtuPrecPed TFormAtuPrecPed::Filtro() const
{
    kv::FiltroAtuPrecPed f;
    f.cliente = kv::CodigoFiltroAtuPrecPed(Cliente.codigo->Text());
    f.plano = kv::CodigoFiltroAtuPrecPed(PlanoPagamento.codigo->Text());
    f.rca = kv::CodigoFiltroAtuPrecPed(RCA.codigo->Text());
    f.cobranca = kv::CodigoFiltroAtuPrecPed(TipoCobranca.codigo->Text());
    f.operacao = kv::CodigoFiltroAtuPrecPed(Operacao.codigo->Text());
    f.carregamento = kv::CodigoFiltroAtuPrecPed(Carregamento.codigo->Text());
    f.porProgramacao = ComboPVData->ItemIndex() == 1;
    f.qualquerData = CBQDataAb->Checked();
    f.inicio = PVDti->Date();
    f.fim = PVDtf->Date();
    return f;
}

void TFormAtuPrecPed::ToolButton3Click(TObject *)
{
    // If building or opening the query throws, the method stops before m_pedidos is cleared, so
    // the previous selection's codes are kept.
    kv::MontaPedidosAtuPrecPed(QPv, Filtro());
    AbreTabela(&QPv);
    m_pedidos.clear();
    const int linhas = QPv.RecordCount();
    // Reads the codes by row number, 1 through RecordCount. For three orders found, m_pedidos
    // holds three codes in grid order.
    for (int r = 1; r <= linhas; ++r)
        m_pedidos << QPv.ValueAt(r, QPv.FieldByName(QStringLiteral("pvcod"))).toInt();
    // Returns the cursor to the first order, which the grid then shows.
    QPv.First();
    // Closed first, so a selection that finds no orders does not keep the previous product
    // summary.
    QueryProd.Close();
    // The summary query is built from the code list, so it is neither built nor opened without at
    // least one code.
    if (!m_pedidos.isEmpty()) {
        kv::MontaProdutosAtuPrecPed(QueryProd, m_pedidos);
        AbreTabela(&QueryProd);
        tbGravar->SetEnabled(true);
    }
    PageControl1->SetActivePage(tsPedidos);
}

void TFormAtuPrecPed::tbGravarClick(TObject *)
{
    if (m_pedidos.isEmpty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um pedido."), 8);
        return;
    }
    // Any answer other than mrYes leaves every order untouched.
    if (Mensagem(QStringLiteral("Tem certeza que deseja atualizar os preços dos pedidos?"), 16) != mrYes)
        return;
    // The log page is shown and cleared before the run, so it holds only this run's lines,
    // appended one by one as the update reports them.
    PageControl1->SetActivePage(tsProcessamento);
    Memo1->Clear();
    int semPreco = 0;
    try {
        // Returns how many items had no price in the book and kept their old price.
        semPreco = kv::AtualizaPrecosPedidos(m_pedidos,
                                             [this](const QString &linha) { Memo1->appendPlainText(linha); });
    } catch (const std::exception &) {
        // Every order is back as it was; the log shows how far it went.
        Mensagem(QStringLiteral("Houve um erro na atualização dos preços do pedidos."), 8);
        return;
    }
    QString resumo = QStringLiteral("Preços atualizados com sucesso.");
    // With a count of 3, the message gains a second line: "3 item(ns) sem preço no livro
    // mantido(s) como estava(m)."
    if (semPreco > 0)
        resumo += QStringLiteral("\r\n") + QString::number(semPreco)
                  + QStringLiteral(" item(ns) sem preço no livro mantido(s) como estava(m).");
    Mensagem(resumo, 8);
}

void TFormAtuPrecPed::tituloClicado(TColumn *coluna)
{
    // Searches the clicked column, using its caption as the label of the search prompt.
    LocalizaNaColuna(coluna, QStringLiteral("Busca de Documentos"), coluna->Title()->Caption(),
                     QStringLiteral("Documento não encontrado."));
}
