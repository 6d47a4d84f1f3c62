/*
 * Builds the cash statement screen: filters on top, a movement grid with an OFX side panel, and
 * summary tabs by account, account group, cost centre and register. Selecionar turns the edits
 * into a kv::FiltroExtrato, opens the statement, the four summaries and the OFX summary from
 * statements the kv::Sql... helpers build, and fills the balance labels. Rows are marked in the
 * grid's check column; the marks stay in QCxmv's cache and drive the selection count, the Marcados
 * filter and concilia. concilia either reverses a reconciliation, hands the rows of one OFX bank
 * register to TFormExtOFX, or reconciles them directly. m_filtro is the filter state that
 * aplicaFiltro, the record filter and the totals all read.
 */
#include "finance/cash/TFrmExtrMovCx.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/FormatSettings.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/TRelatorioJasper.h"
#include "finance/cash/ConciliacaoCaixa.h"
#include "finance/cash/TFormExtOFX.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>

TFrmExtrMovCx *FrmExtrMovCx = nullptr;

namespace {

// The check column holds this value on a marked row; mostraMarcados and the Marcados filter
// compare against it.
const QString kMarcaExtrato = QStringLiteral("X");
// Background of the acumulado column and of the diferenca column in the account, group and
// cost-centre summaries.
constexpr TColor kCeu = 0xF0CAA6;

QString moeda(const kv::Decimal &valor)
{
    // Every amount label and the selected total pass through this two-decimal formatting.
    return valor.toBr(2);
}

// The by-code and search statements of a filter's lookup, as given.
TProvedorSQL provedor(const char *porCodigo, const char *busca)
{
    // The texts are copied into QStrings once and captured by the lambda, which outlives the
    // arguments. tipo 1 asks for the by-code statement, 2 for the search; any other value leaves
    // sql as it was.
    const QString codigo = QString::fromUtf8(porCodigo);
    const QString pesquisa = QString::fromUtf8(busca);
    return [codigo, pesquisa](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = codigo;
        else if (tipo == 2)
            sql = pesquisa;
    };
}

// A filter's code edit, search button and description, with its lookup.
kv::CodigoBusca filtroCodigo(QWidget *pai, const char *nome, const char *botao, const char *descricao,
                             const char *rotulo, int x, int y, int largura, const TProvedorSQL &sql, bool varios)
{
    // varios turns on the lookup's multiple selection, which the register, collection type,
    // company and cost-centre filters use and the partner and account filters do not.
    kv::CodigoBusca c = kv::CodigoComBusca(pai, nome, rotulo, x, y);
    c.botao->SetName(QString::fromLatin1(botao));
    c.descricao->SetName(QString::fromLatin1(descricao));
    c.descricao->setFixedWidth(largura);
    c.lookup = new TCriadorLookup(c.codigo, {c.descricao}, c.botao, sql);
    c.lookup->MultiSelecao = varios;
    return c;
}

TLabel *valorEm(QWidget *pai, const char *nome, const char *titulo, int x, int y)
{
    // The value label starts at 0,00, sits 6 px right of its title and is 110 wide; callers keep
    // only the value label.
    TLabel *titulo_ = kv::RotuloEm(pai, titulo, x, y);
    auto *valor = new TLabel(pai, QStringLiteral("0,00"));
    valor->SetName(QString::fromLatin1(nome));
    valor->move(x + titulo_->width() + 6, y);
    valor->SetWidth(110);
    return valor;
}

// The amounts and dates of a statement or summary as the screen shows them.
void formata(TDataSet &ds)
{
    // Float, currency and BCD fields get two decimals with thousands grouping, dates and
    // date-times their own masks; every other type keeps its default.
    for (TField *f : ds.Fields()) {
        if (f->DataType() == ftFloat || f->DataType() == ftCurrency || f->DataType() == ftBCD)
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        else if (f->DataType() == ftDate)
            f->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        else if (f->DataType() == ftDateTime)
            f->SetDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
}

// The summary grids: the difference in sky blue, a negative one in maroon.
void pintaResumo(TDBGrid *grade, TQuery &q, TForm *form)
{
    // The column colour is set once here; the text colour is decided per row as each cell is
    // drawn.
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName() == QLatin1String("diferenca"))
            grade->Columns(i)->SetColor(kCeu);
    // q is captured by reference, so the query must outlive the grid; the callers pass queries
    // that are members of this form.
    grade->OnDrawColumnCell = [grade, &q, form](TObject *, const QRect &rect, int, TColumn *coluna,
                                                TGridDrawState estado) {
        TColor cor = clBlack;
        if (const TField *f = q.FindField(QStringLiteral("diferenca"))) {
            kv::Decimal d;
            // The value is read from the record being drawn, not the current one, so every row
            // gets its own colour; a null or unconvertible difference stays black.
            if (kv::Decimal::fromVariant(q.ValueAt(grade->DrawingRecNo(), f), &d) && d.sign() < 0)
                cor = clMaroon;
        }
        DesenhaCelula(grade, cor, rect, form, estado, coluna);
    };
    // Clicking a title searches in that column.
    grade->OnTitleClick = [](TColumn *c) { LocalizaNaColuna(c); };
}

} // namespace

TFrmExtrMovCx::TFrmExtrMovCx(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmExtrMovCx"));
    SetCaption(QStringLiteral("Extrato de Movimentação de Caixa"));
    SetKeyPreview(true);
    resize(1320, 720);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("EXTRATO DE MOVIMENTAÇÃO DE CAIXA [v26.06.25.02]"));
    PanelTitulo->setStyleSheet(QStringLiteral("background-color: #A6CAF0; font-weight: bold;"));
    // The buttons are added in this order, so it is the order they appear on the bar.
    ToolBar1 = kv::BarraPadrao(this, {}, 84, 36);
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    ToolButton8 = new TToolButton(ToolBar1, QStringLiteral("ToolButton8"), QStringLiteral("&Conciliar"));
    ToolButton4 = new TToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("&Imprimir"));
    ToolButton2 = new TToolButton(ToolBar1, QStringLiteral("ToolButton2"), QStringLiteral("&Resumo"));
    ToolButton6 = new TToolButton(ToolBar1, QStringLiteral("ToolButton6"), QStringLiteral("Exportar Mov"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelFiltros"));
    topo->SetAlign(alTop);
    topo->SetHeight(168);

    GroupConfiguracao = new TGroupBox(topo, QStringLiteral("Configuração"));
    GroupConfiguracao->SetName(QStringLiteral("GroupConfiguracao"));
    GroupConfiguracao->setGeometry(4, 2, 420, 162);
    // The register filter takes several registers at once; Selecionar shows balances only when
    // kv::CaixaUnico finds a single one.
    const kv::CodigoBusca caixa =
        filtroCodigo(GroupConfiguracao, "EditCxCod", "bbCx", "EditCxDes", "Caixa", 8, 18, 300,
                     provedor("select cxdes as Descrição from cx where cxcod=:0 and cxsta = 'A' ",
                              "select cxcod as Código,cxdes as Descrição from cx where cxdes like :0 and cxsta = 'A' "
                              "order by Descrição"),
                     true);
    EditCxCod = caixa.codigo;
    EditCxDes = caixa.descricao;
    bbCx = caixa.botao;
    kv::RotuloEm(GroupConfiguracao, "Período", 8, 64);
    Dti = kv::DataEm(GroupConfiguracao, "Dti", 8, 80);
    Dtf = kv::DataEm(GroupConfiguracao, "Dtf", 124, 80);
    for (TDateTimePicker *d : {Dti, Dtf})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Filtro reads index 1 as "by launch date"; any other index filters by reconciliation date.
    ComboData = kv::ComboLista(GroupConfiguracao, "ComboData", {QStringLiteral("Dt. Conciliação"),
                                                                 QStringLiteral("Dt. Lançamento")},
                               240, 80, 170);
    lbSaldoInicial = valorEm(GroupConfiguracao, "lbSaldoInicial", "Saldo Inicial:", 8, 124);

    PageFiltros = new TPageControl(topo);
    PageFiltros->SetName(QStringLiteral("PageFiltros"));
    PageFiltros->setGeometry(428, 2, 884, 162);
    TabFiltros = new TTabSheet(PageFiltros, QStringLiteral("Filtros"));
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    const kv::CodigoBusca parceiro = filtroCodigo(
        TabFiltros, "Editpar", "bbpar", "EditparDes", "Parceiro", 8, 2, 170,
        provedor("select pardes from par where parcod=:0 and parsit<>'I' ",
                 "select parcod as Código,pardes as Descrição,parcnpjcpf as CPF from par where pardes like :0 and "
                 "parsit<>'I' order by pardes;"),
        false);
    Editpar = parceiro.codigo;
    EditparDes = parceiro.descricao;
    bbpar = parceiro.botao;
    const kv::CodigoBusca cobranca = filtroCodigo(
        TabFiltros, "EditTcCod", "bbTc", "EditTcDes", "Tipo de Cobrança", 292, 2, 170,
        provedor("select tcdes as Descrição from tc where tccod=:0 ",
                 "select tccod,tcdes as Descrição from tc where tcdes like :0 order by Descrição"),
        true);
    EditTcCod = cobranca.codigo;
    EditTcDes = cobranca.descricao;
    bbTc = cobranca.botao;
    const kv::CodigoBusca empresa = filtroCodigo(
        TabFiltros, "EditEmpCod", "bbEmp", "EditEmpDes", "Empresa", 576, 2, 170,
        provedor("select parfan from par      join emp on empparcod = parcod where parcod=:0       and parsit<>'I' ",
                 "select parcod as Codigo ,         parfan as Fantasia,        pardes as Razao,           parcnpjcpf "
                 "as CPF   from par      join emp on empparcod = parcod where pardes like :0       and "
                 "parsit<>'I' order by pardes;"),
        true);
    EditEmpCod = empresa.codigo;
    EditEmpDes = empresa.descricao;
    bbEmp = empresa.botao;
    const kv::CodigoBusca conta = filtroCodigo(
        TabFiltros, "EditConta", "bbConta", "EditContaDes", "Conta", 8, 44, 170,
        provedor("select conta_descricao as Descrição from conta where conta_id=:0 ",
                 "select conta_id,conta_descricao as Descrição from conta where conta_descricao like :0 order by "
                 "Descrição"),
        false);
    EditConta = conta.codigo;
    EditContaDes = conta.descricao;
    bbConta = conta.botao;
    const kv::CodigoBusca centro = filtroCodigo(
        TabFiltros, "EditCCCod", "bbCC", "EditCCDes", "Centro de Custo", 292, 44, 170,
        provedor("select cc_id,cc_descricao from centro_custo where cc_id=:0 ",
                 "select cc_id as Código,cc_descricao as Descrição from centro_custo where cc_descricao like :0 "
                 "order by Descrição"),
        true);
    EditCCCod = centro.codigo;
    EditCCDes = centro.descricao;
    bbCC = centro.botao;
    kv::RotuloEm(TabFiltros, "Doc/ Nota Fiscal", 576, 44);
    EditDocnum = new TEdit(TabFiltros);
    EditDocnum->SetName(QStringLiteral("EditDocnum"));
    EditDocnum->SetBounds(576, 60, 130, 22);
    kv::RotuloEm(TabFiltros, "Layout Impressão", 716, 44);
    // Index 1 chooses the second layout in imprime; any other index, the first.
    ComboLayoutImpres = kv::ComboLista(TabFiltros, "ComboLayoutImpres",
                                       {QStringLiteral("Layout - 1"), QStringLiteral("Layout - 2")}, 716, 60, 140);
    TLabel *entre = kv::RotuloEm(TabFiltros, "Valor do Movimento Entre:", 8, 92);
    // Edit1 and Edit3 bound the amount range; each is placed from the measured width of the label
    // before it, so longer captions push it right.
    Edit1 = new TEdit(TabFiltros);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetBounds(entre->x() + entre->width() + 8, 88, 100, 22);
    TLabel *e = kv::RotuloEm(TabFiltros, "e", Edit1->x() + 108, 92);
    Edit3 = new TEdit(TabFiltros);
    Edit3->SetName(QStringLiteral("Edit3"));
    Edit3->SetBounds(e->x() + e->width() + 8, 88, 100, 22);

    GroupTotais = new TGroupBox(this, QStringLiteral("Totais"));
    GroupTotais->SetName(QStringLiteral("GroupTotais"));
    GroupTotais->SetHeight(48);
    GroupTotais->SetAlign(alBottom);
    lbSaldoFinal = valorEm(GroupTotais, "lbSaldoFinal", "Saldo Final:", 8, 20);
    lbDiferenca = valorEm(GroupTotais, "lbDiferenca", "Diferença:", 260, 20);
    lbEntradas = valorEm(GroupTotais, "lbEntradas", "Entradas:", 500, 20);
    lbSaidas = valorEm(GroupTotais, "lbSaidas", "Saídas:", 740, 20);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabMovimentos = new TTabSheet(PageControl1, QStringLiteral("Movimentos"));
    TabMovimentos->SetName(QStringLiteral("TabMovimentos"));
    TabContas = new TTabSheet(PageControl1, QStringLiteral("Contas"));
    TabContas->SetName(QStringLiteral("TabContas"));
    TabGrupoConta = new TTabSheet(PageControl1, QStringLiteral("Grupo de Contas"));
    TabGrupoConta->SetName(QStringLiteral("TabGrupoConta"));
    TabCentroCusto = new TTabSheet(PageControl1, QStringLiteral("Centro de Custos"));
    TabCentroCusto->SetName(QStringLiteral("TabCentroCusto"));
    TabCaixas = new TTabSheet(PageControl1, QStringLiteral("Caixas"));
    TabCaixas->SetName(QStringLiteral("TabCaixas"));

    auto *barra = new TPanel(TabMovimentos);
    barra->SetName(QStringLiteral("PanelVerificados"));
    barra->SetHeight(50);
    barra->SetAlign(alTop);
    // Its three items map to indexes 0 to 2, which RgVerificadoClick turns into filters.
    RgVerificado = kv::EscolhaEm(barra, "RgVerificado", "Movimentos Verificados",
                                 {QStringLiteral("Todos"), QStringLiteral("Conciliados"),
                                  QStringLiteral("Não Conciliados")},
                                 0, 4, 2, 440, 3);
    // Shown only while marks are being set or a direct reconciliation runs, moving from 0 straight
    // to 100.
    Prgss = new QProgressBar(barra);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    Prgss->setGeometry(460, 16, 240, 20);
    Prgss->setRange(0, 100);
    Prgss->setVisible(false);

    StatusBar2 = new TStatusBar(TabMovimentos);
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    // Panel 2 holds the row count and StatusBar6 panels 1 and 3 the marked count and total, all
    // written by mostraMarcados.
    StatusBar2->AddPanel(520)->SetText(
        QStringLiteral("(Duplo clique no registro para marcar/desmarcar o movimento como 'Verificado')"));
    StatusBar2->AddPanel(130)->SetText(QStringLiteral("Qtde de Registros:"));
    StatusBar2->AddPanel(80)->SetText(QStringLiteral("0"));
    StatusBar2->SetAlign(alBottom);
    StatusBar6 = new TStatusBar(TabMovimentos);
    StatusBar6->SetName(QStringLiteral("StatusBar6"));
    StatusBar6->AddPanel(170)->SetText(QStringLiteral("Movimentos selecionados:"));
    StatusBar6->AddPanel(80)->SetText(QStringLiteral("0"));
    StatusBar6->AddPanel(80)->SetText(QStringLiteral("Total R$:"));
    StatusBar6->AddPanel(120)->SetText(QStringLiteral("0,00"));
    StatusBar6->SetAlign(alBottom);

    auto *area = new TPanel(TabMovimentos);
    area->SetName(QStringLiteral("PanelMovimentos"));
    area->SetAlign(alClient);
    auto *arranjo = new QHBoxLayout(area);
    arranjo->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, area);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    arranjo->addWidget(Splitter1);

    for (TQuery *q : {&QCxmv, &QConta, &QGrupoConta, &QCentroCusto, &QCaixa, &QCxmvRell, &QCxmvOfx, &QCxmvOfxDet})
        q->SetDatabase(vuzov);
    QCxmv.SetName(QStringLiteral("QCxmv"));
    QConta.SetName(QStringLiteral("QConta"));
    QGrupoConta.SetName(QStringLiteral("QGrupoConta"));
    QCentroCusto.SetName(QStringLiteral("QCentroCusto"));
    QCaixa.SetName(QStringLiteral("QCaixa"));
    QCxmvRell.SetName(QStringLiteral("QCxmvRell"));
    QCxmvOfx.SetName(QStringLiteral("QCxmvOfx"));
    QCxmvOfxDet.SetName(QStringLiteral("QCxmvOfxDet"));
    // The marks live only in the statement's cache: nothing is written back.
    QCxmv.SetCachedUpdates(true);
    // The grid can neither add nor remove statement rows.
    QCxmv.BeforeInsert = [](TDataSet *) { Abort(); };
    QCxmv.BeforeDelete = [](TDataSet *) { Abort(); };
    // The handler reads m_filtro each time it runs, so aplicaFiltro stores the new value before
    // switching Filtered. Conciliados and NaoConciliados test whether cxmvcheckdt is null;
    // Marcados tests the check column against kMarcaExtrato.
    QCxmv.OnFilterRecord = [this](TDataSet *ds, bool &aceita) {
        switch (m_filtro) {
        case Verificados::Todos:
            aceita = true;
            break;
        case Verificados::Conciliados:
            aceita = !ds->FieldByName(QStringLiteral("cxmvcheckdt"))->IsNull();
            break;
        case Verificados::NaoConciliados:
            aceita = ds->FieldByName(QStringLiteral("cxmvcheckdt"))->IsNull();
            break;
        case Verificados::Marcados:
            aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == kMarcaExtrato;
            break;
        }
    };
    // Each move in the OFX summary reloads its detail grid for the transaction type of the new
    // row.
    QCxmvOfx.AfterScroll = [this](TDataSet *ds) { QCxmvOfxAfterScroll(ds); };
    DsCxmv.SetDataSet(&QCxmv);
    DsConta.SetDataSet(&QConta);
    DsGrupoConta.SetDataSet(&QGrupoConta);
    DsCentroCusto.SetDataSet(&QCentroCusto);
    DsCaixa.SetDataSet(&QCaixa);
    DsCxmvOfx.SetDataSet(&QCxmvOfx);
    DsCxmvOfxDet.SetDataSet(&QCxmvOfxDet);

    DBGridCXMV = kv::GradeEm(Splitter1, "DBGridCXMV", &DsCxmv, 0, 0, 800, 200,
                             {{"check", " "},
                              {"c_cxmvempparcod", "Empresa"},
                              {"cxmv_cx_des", "Caixa"},
                              {"cxmvcod", "Cod.Mov"},
                              {"cxmv_d_conc", "Dt.Conc"},
                              {"cxmvdlanc", "Dt.Lan"},
                              {"credito", "Crédito"},
                              {"debito", "Débito"},
                              {"acumulado", "Acumulado"},
                              {"cxmv_conta_id", "Cód.Conta"},
                              {"conta_descricao", "Conta"},
                              {"tctdoc", "Tipo.Doc"},
                              {"doc_notafiscal", "NF"},
                              {"docparc", "Parcela"},
                              {"cxmv_par_des", "Parceiro"},
                              {"cxmv_cc_id", "Cód.Centro.Custo"},
                              {"cc_descricao", "Centro de Custo"},
                              {"cxmvobs", "Obs"},
                              {"fun_pardes", "Funcionário"},
                              {"historico", "Histórico"}});
    // Column 0 is the narrow check column that Selecionar makes the marking column.
    DBGridCXMV->Columns(0)->SetWidth(24);
    // The running balance gets the sky colour and every other column the info background.
    for (int i = 0; i < DBGridCXMV->ColumnCount(); ++i)
        DBGridCXMV->Columns(i)->SetColor(DBGridCXMV->Columns(i)->FieldName() == QLatin1String("acumulado") ? kCeu
                                                                                                            : clInfoBk);
    // The text colour comes from the tipo column of the record being drawn, through CorMovimento.
    DBGridCXMV->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TField *tipo = QCxmv.FindField(QStringLiteral("tipo"));
        const QString texto = tipo ? QCxmv.ValueAt(DBGridCXMV->DrawingRecNo(), tipo).toString() : QString();
        DesenhaCelula(DBGridCXMV, CorMovimento(texto), rect, this, estado, coluna);
    };
    m_marcas = std::make_unique<TGridCustomizado>(DBGridCXMV);
    // Any change of the marks refreshes the marked count and total in the status bar.
    m_marcas->OnTotais = [this](const TCatalogoCampo &) { mostraMarcados(); };
    // A failure while marking all or searching is reported by ComAviso instead of escaping the
    // click.
    DBGridCXMV->OnTitleClick = [this](TColumn *c) { kv::ComAviso([&] { DBGridCXMVTitleClick(c); }); };

    GBOfx = new TGroupBox(Splitter1, QStringLiteral("Extrato OFX"));
    GBOfx->SetName(QStringLiteral("GBOfx"));
    DBGridOfx = kv::GradeEm(GBOfx, "DBGridOfx", &DsCxmvOfx, 0, 0, 380, 150,
                            {{"cxmvofxdtposted", "Dt.Doc"},
                             {"cxmvofxtrntype", "Tipo"},
                             {"cxmvofxtrnamt", "Valor"},
                             {"conciliado", "Conciliado"},
                             {"restante", "Restante"}});
    DBGridOfx->SetAlign(alTop);
    DBGrid1 = kv::GradeEm(GBOfx, "DBGrid1", &DsCxmvOfxDet, 0, 0, 380, 150,
                          {{"cxmvofxtrnamt", "Valor"}, {"cxmvofxchecknum", "Documento"}, {"cxmvofxmemo", "Descrição"}});
    DBGrid1->SetAlign(alClient);
    Splitter1->addWidget(DBGridCXMV);
    Splitter1->addWidget(GBOfx);
    // The movement grid takes three parts of the width for each one of the OFX panel.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    // Hidden until a statement of a bank register is selected.
    GBOfx->setVisible(false);

    DBGridContas = kv::GradeEm(TabContas, "DBGridContas", &DsConta, 0, 0, 0, 0,
                               {{"cxmv_conta_id", "Código"},
                                {"conta_descricao", "Descrição"},
                                {"credito", "Crédito"},
                                {"debito", "Débito"},
                                {"diferenca", "Diferença"}});
    DBGridGrupo = kv::GradeEm(TabGrupoConta, "DBGridGrupo", &DsGrupoConta, 0, 0, 0, 0,
                              {{"cxmv_grupoconta_cod", "Código"},
                               {"cxmv_grupoconta_des", "Descrição"},
                               {"credito", "Crédito"},
                               {"debito", "Débito"},
                               {"diferenca", "Diferença"}});
    DBGridCentroCusto = kv::GradeEm(TabCentroCusto, "DBGridCentroCusto", &DsCentroCusto, 0, 0, 0, 0,
                                    {{"cxmv_cc_cod", "Código"},
                                     {"cxmv_cc_desc", "Descrição"},
                                     {"credito", "Crédito"},
                                     {"debito", "Débito"},
                                     {"diferenca", "Diferença"}});
    DBGridCaixa = kv::GradeEm(TabCaixas, "DBGridCaixa", &DsCaixa, 0, 0, 0, 0,
                              {{"cxmv_cx_cod", "Código"},
                               {"cxmv_cx_des", "Descrição"},
                               {"credito", "Crédito"},
                               {"debito", "Débito"},
                               {"diferenca", "Diferença"}});
    pintaResumo(DBGridContas, QConta, this);
    pintaResumo(DBGridGrupo, QGrupoConta, this);
    pintaResumo(DBGridCentroCusto, QCentroCusto, this);
    // The register summary gets the title search only, without the colouring of a negative
    // difference.
    DBGridCaixa->OnTitleClick = [](TColumn *c) { LocalizaNaColuna(c); };
    for (TDBGrid *g : {DBGridContas, DBGridGrupo, DBGridCentroCusto, DBGridCaixa})
        g->SetAlign(alClient);
    PageControl1->SetActivePage(TabMovimentos);

    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    ToolButton8->OnClick = [this](TObject *s) { ToolButton8Click(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    ToolButton2->OnClick = [this](TObject *s) { ToolButton2Click(s); };
    ToolButton6->OnClick = [this](TObject *s) { ToolButton6Click(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    RgVerificado->OnClick = [this](TObject *s) { RgVerificadoClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // Every query is closed before the base close handling runs.
        for (TQuery *q : {&QCxmv, &QConta, &QGrupoConta, &QCentroCusto, &QCaixa, &QCxmvRell, &QCxmvOfx, &QCxmvOfxDet})
            q->Close();
        TFormBase::FormClose(s, a);
    };
    // The shared key handling receives the statement's source and the page control.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsCxmv, k, PageControl1, this); };
}

TFrmExtrMovCx::~TFrmExtrMovCx()
{
    if (FrmExtrMovCx == this)
        FrmExtrMovCx = nullptr;
}

TColor TFrmExtrMovCx::CorMovimento(const QString &tipo)
{
    // Only the trimmed text DEBITO is maroon; anything else, empty included, is black.
    return tipo.trimmed() == QLatin1String("DEBITO") ? clMaroon : clBlack;
}

kv::FiltroExtrato TFrmExtrMovCx::Filtro() const
{
    // Codes, descriptions, amounts and the document number are passed as typed; nothing is checked
    // here.
    kv::FiltroExtrato f;
    f.inicio = Dti->Date();
    f.fim = Dtf->Date();
    // Index 1 of ComboData, Dt. Lançamento, makes the launch date the period's date.
    f.porLancamento = ComboData->ItemIndex() == 1;
    f.caixa = {EditCxCod->Text(), EditCxDes->Text()};
    f.parceiro = {Editpar->Text(), EditparDes->Text()};
    f.cobranca = {EditTcCod->Text(), EditTcDes->Text()};
    f.conta = {EditConta->Text(), EditContaDes->Text()};
    f.empresa = {EditEmpCod->Text(), EditEmpDes->Text()};
    f.centroCusto = {EditCCCod->Text(), EditCCDes->Text()};
    f.valorDe = Edit1->Text();
    f.valorAte = Edit3->Text();
    f.documento = EditDocnum->Text();
    return f;
}

void TFrmExtrMovCx::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // Both ends of the period start at DataHoraServidor's date.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFrmExtrMovCx::Selecionar()
{
    const kv::FiltroExtrato filtro = Filtro();
    // On failure the grid and the toolbar are re-enabled before the exception goes on, so a failed
    // open leaves neither frozen.
    QCxmv.DisableControls();
    ToolBar1->setEnabled(false);
    try {
        QVariantList valores;
        const QString sql = kv::SqlExtrato(filtro, valores);
        kv::AbreComValores(QCxmv, sql, valores);
    } catch (...) {
        QCxmv.EnableControls();
        ToolBar1->setEnabled(true);
        throw;
    }
    formata(QCxmv);
    // The marking column is set again after every reload.
    m_marcas->DefinirColunaMarcacao(DBGridCXMV->Columns(0));
    // The remembered filter is applied to the freshly opened rows.
    aplicaFiltro(m_filtro);
    QCxmv.EnableControls();
    ToolBar1->setEnabled(true);

    // Read from the first row shown.
    const bool vazio = QCxmv.IsEmpty();
    // An empty statement gives zero for every label instead of reading fields of a missing row.
    auto primeiro = [&](const char *campo) {
        return vazio ? kv::Decimal() : QCxmv.FieldByName(QString::fromLatin1(campo))->AsDecimal();
    };
    // The opening and closing balances are shown only when CaixaUnico returns a positive register;
    // otherwise both show 0,00.
    const bool umCaixa = kv::CaixaUnico(filtro) > 0;
    lbSaldoInicial->SetCaption(moeda(umCaixa ? primeiro("fretsaldovlsaldo") : kv::Decimal()));
    lbSaldoFinal->SetCaption(moeda(umCaixa ? primeiro("t_acumulado") : kv::Decimal()));
    lbEntradas->SetCaption(moeda(primeiro("t_entrada")));
    lbSaidas->SetCaption(moeda(primeiro("t_saida")));
    // Example: a first row with t_entrada 500 and t_saida 320 shows a difference of 180,00.
    lbDiferenca->SetCaption(moeda(primeiro("t_entrada") - primeiro("t_saida")));
    // Under a reconciliation filter the totals follow the rows shown, as
    // they do when the filter is chosen.
    if (m_filtro != Verificados::Todos)
        RecalcularTotais();
    // Called in either case, so the row count and marked total follow the new rows.
    mostraMarcados();

    // Each summary is opened and formatted in turn; an exception stops the loop and leaves the
    // later ones as they were.
    const struct {
        kv::ResumoExtrato resumo;
        TQuery *query;
    } resumos[] = {{kv::ResumoExtrato::Conta, &QConta},
                   {kv::ResumoExtrato::GrupoConta, &QGrupoConta},
                   {kv::ResumoExtrato::CentroCusto, &QCentroCusto},
                   {kv::ResumoExtrato::Caixa, &QCaixa}};
    for (const auto &r : resumos) {
        QVariantList valores;
        const QString sql = kv::SqlResumoExtrato(r.resumo, filtro, valores);
        kv::AbreComValores(*r.query, sql, valores);
        formata(*r.query);
    }

    // Whether or not the panel is visible, the OFX summary is still reopened.
    GBOfx->setVisible(kv::ExtratoDeBanco(filtro));
    QVariantList valores;
    const QString sql = kv::SqlResumoOfxExtrato(filtro, valores);
    // The detail is closed first so it does not keep rows of the previous summary; the summary's
    // scroll handler reopens it.
    QCxmvOfxDet.Close();
    kv::AbreComValores(QCxmvOfx, sql, valores);
    formata(QCxmvOfx);
    // The posted date is shown without the time that formata's date-time mask would add.
    QCxmvOfx.FieldByName(QStringLiteral("cxmvofxdtposted"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    PageControl1->SetActivePage(TabMovimentos);
}

void TFrmExtrMovCx::QCxmvOfxAfterScroll(TDataSet *)
{
    // Errors are reported by ComAviso instead of escaping from the scroll handler.
    kv::ComAviso([this] {
        QVariantList valores;
        // The detail follows the current filter and the trimmed transaction type of the current
        // OFX row.
        const QString sql = kv::SqlDetalheOfxExtrato(
            Filtro(), QCxmvOfx.FieldByName(QStringLiteral("cxmvofxtrntype"))->AsString().trimmed(), valores);
        kv::AbreComValores(QCxmvOfxDet, sql, valores);
        formata(QCxmvOfxDet);
    });
}

void TFrmExtrMovCx::SelecionarRell()
{
    QVariantList valores;
    // The export reads its own query, so exporting does not touch the statement on screen or its
    // marks.
    const QString sql = kv::SqlExtratoExportacao(Filtro(), valores);
    kv::AbreComValores(QCxmvRell, sql, valores);
}

void TFrmExtrMovCx::aplicaFiltro(Verificados filtro)
{
    // With the statement closed only m_filtro is stored; Selecionar applies it after the next
    // open.
    m_filtro = filtro;
    if (!QCxmv.Active())
        return;
    QCxmv.SetFiltered(false);
    if (filtro != Verificados::Todos)
        QCxmv.SetFiltered(true);
}

void TFrmExtrMovCx::mostraMarcados()
{
    int marcados = 0;
    kv::Decimal total;
    if (QCxmv.Active()) {
        const TField *marca = QCxmv.FieldByName(QStringLiteral("check"));
        const TField *valor = QCxmv.FieldByName(QStringLiteral("valor"));
        // Rows 1 to RecordCount are read by position. Example: three marked rows of 100, 50 and a
        // null valor give 3 and 150,00; the null row is counted but adds nothing.
        for (int r = 1; r <= QCxmv.RecordCount(); ++r) {
            if (QCxmv.ValueAt(r, marca).toString() != kMarcaExtrato)
                continue;
            ++marcados;
            kv::Decimal v;
            if (kv::Decimal::fromVariant(QCxmv.ValueAt(r, valor), &v))
                total += v;
        }
    }
    StatusBar6->Panels(1)->SetText(QString::number(marcados));
    StatusBar6->Panels(3)->SetText(moeda(total));
    // Zero when the statement is closed.
    StatusBar2->Panels(2)->SetText(QString::number(QCxmv.Active() ? QCxmv.RecordCount() : 0));
}

void TFrmExtrMovCx::RecalcularTotais()
{
    kv::Decimal entradas, saidas;
    if (QCxmv.Active()) {
        const TField *credito = QCxmv.FieldByName(QStringLiteral("credito"));
        const TField *debito = QCxmv.FieldByName(QStringLiteral("debito"));
        // These sums replace the first-row totals Selecionar put in the labels. Example: one row
        // crediting 200 and one debiting 75 give Entradas 200,00, Saídas 75,00 and Diferença
        // 125,00.
        for (int r = 1; r <= QCxmv.RecordCount(); ++r) {
            kv::Decimal c, d;
            if (kv::Decimal::fromVariant(QCxmv.ValueAt(r, credito), &c))
                entradas += c;
            if (kv::Decimal::fromVariant(QCxmv.ValueAt(r, debito), &d))
                saidas += d;
        }
    }
    lbEntradas->SetCaption(moeda(entradas));
    lbSaidas->SetCaption(moeda(saidas));
    lbDiferenca->SetCaption(moeda(entradas - saidas));
    mostraMarcados();
}

void TFrmExtrMovCx::RgVerificadoClick(TObject *)
{
    switch (RgVerificado->ItemIndex()) {
    case 1:
        aplicaFiltro(Verificados::Conciliados);
        // Only the caption changes; concilia decides between reconciling and reversing from the
        // marked rows themselves.
        ToolButton8->SetCaption(QStringLiteral("&Desconciliar"));
        break;
    case 2:
        aplicaFiltro(Verificados::NaoConciliados);
        ToolButton8->SetCaption(QStringLiteral("&Conciliar"));
        break;
    default:
        aplicaFiltro(Verificados::Todos);
        ToolButton8->SetCaption(QStringLiteral("&Conciliar"));
        break;
    }
    // Run for every choice, so the totals always match the rows the filter leaves.
    RecalcularTotais();
}

void TFrmExtrMovCx::DBGridCXMVTitleClick(TColumn *Column)
{
    // Only the first column, the check column, marks every row; any other title searches in its
    // column.
    if (!Column || Column->Index() != 0) {
        LocalizaNaColuna(Column);
        return;
    }
    if (!QCxmv.Active())
        return;
    Prgss->setValue(0);
    Prgss->setVisible(true);
    try {
        m_marcas->MarcarTodos(Column);
    } catch (...) {
        // The bar is hidden before the exception goes on, so a failed marking does not leave it on
        // screen.
        Prgss->setVisible(false);
        throw;
    }
    Prgss->setValue(100);
    Prgss->setVisible(false);
    // Marking leaves the cursor on the last row it touched, so the grid is taken back to the first
    // one.
    QCxmv.First();
}

void TFrmExtrMovCx::ToolButton3Click(TObject *)
{
    kv::ComAviso([this] { Selecionar(); });
}

void TFrmExtrMovCx::ToolButton8Click(TObject *)
{
    // Remembered because concilia switches the filter to Marcados; both paths below restore it
    // before the reload.
    const Verificados lembrado = m_filtro;
    kv::ComAviso([&] {
        try {
            concilia();
        } catch (...) {
            Prgss->setVisible(false);
            aplicaFiltro(lembrado);
            // What was written before the failure is shown; a failure to
            // rebuild must not hide the first one.
            kv::ComAviso([this] { Selecionar(); });
            // Rethrown to the outer ComAviso, which reports the reconciliation failure.
            throw;
        }
        Prgss->setVisible(false);
        aplicaFiltro(lembrado);
        // The statement is reloaded so the new reconciliation dates appear.
        Selecionar();
    });
}

void TFrmExtrMovCx::concilia()
{
    // The loop below reads no mark; it relies on this filter leaving only marked rows within
    // RecordCount.
    aplicaFiltro(Verificados::Marcados);
    // Keeps each marked row's key, its text line for the OFX screen and its trimmed type.
    struct Marcado {
        kv::MovimentoConciliacao chave;
        QString linha;
        QString tipo;
    };
    QList<Marcado> marcados;
    kv::Decimal total;
    QDate primeiraData;
    int conciliados = 0;
    if (QCxmv.Active()) {
        for (int r = 1; r <= QCxmv.RecordCount(); ++r) {
            auto valor = [&](const char *campo) { return QCxmv.ValueAt(r, QCxmv.FieldByName(QString::fromLatin1(campo))); };
            Marcado m;
            m.chave.movimento = valor("cxmvcod").toInt();
            m.chave.empresa = valor("cxmvempparcod").toInt();
            m.chave.caixa = valor("cxmv_cx_cod").toInt();
            m.tipo = valor("tipo").toString().trimmed();
            kv::Decimal v;
            kv::Decimal::fromVariant(valor("valor"), &v);
            total += v;
            const QDate conciliacao = valor("cxmv_d_conc").toDate();
            // The earliest valid reconciliation date among the marked rows becomes the OFX
            // screen's competence date.
            if (conciliacao.isValid() && (!primeiraData.isValid() || conciliacao < primeiraData))
                primeiraData = conciliacao;
            // Counts the marked rows that already carry a reconciliation date.
            if (!valor("cxmvcheckdt").isNull())
                ++conciliados;
            // The amount is written with two places and the dot replaced by the decimal separator
            // of FormatSettings.
            QString texto = v.toString(2);
            texto.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
            // Example: movement 12, company 1, amount 150.5, type DEBITO and register 4 give
            // "12|1|150,50|DEBITO|4|" followed by the ISO date and the partner, when the separator
            // is a comma.
            m.linha = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                          .arg(m.chave.movimento)
                          .arg(m.chave.empresa)
                          .arg(texto, m.tipo)
                          .arg(m.chave.caixa)
                          .arg(conciliacao.toString(QStringLiteral("yyyy-MM-dd")), valor("cxmv_par_des").toString());
            marcados << m;
        }
    }
    QList<kv::MovimentoConciliacao> chaves;
    QStringList linhas;
    bool mesmoCaixa = true, mesmoTipo = true;
    for (const Marcado &m : std::as_const(marcados)) {
        chaves << m.chave;
        linhas << m.linha;
        // Each row is compared with the first marked row, so one differing register or type clears
        // the flag.
        mesmoCaixa = mesmoCaixa && m.chave.caixa == marcados.first().chave.caixa;
        mesmoTipo = mesmoTipo && m.tipo == marcados.first().tipo;
    }

    // Any reconciled row turns the action into a reversal, which needs every marked row reconciled
    // and the permission; mixed selections are refused.
    if (conciliados > 0) {
        if (conciliados != marcados.size()) {
            Mensagem(QStringLiteral("Seleção contem títulos já conciliados e outros não conciliados. Separe a seleção."),
                     4);
            return;
        }
        if (!ModeloPrivAcaoUsuario::PermiteDesconciliarMovimento()) {
            Mensagem(QStringLiteral("Usuário sem permissão para estornar conciliação."), 8);
            return;
        }
        kv::DesconciliaMovimentos(this, chaves);
        Mensagem(QStringLiteral("Conciliação estornada."), 8);
        return;
    }
    // Checked only after the reversal branch, which can only be reached with rows marked.
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Nenhum título marcado para conciliação."), 4);
        return;
    }
    // A single type is required on the direct path as well as the OFX one.
    if (!mesmoTipo) {
        Mensagem(QStringLiteral("Existem títulos com tipos diferentes (crédito/débito). Marque apenas um tipo antes de "
                                "conciliar via OFX."),
                 4);
        return;
    }
    const int caixa = marcados.first().chave.caixa;
    const QVariantList conta =
        RetornaValor(QStringLiteral("select cxtipo,cxusaofx from cx where cxcod = :0"), caixa).toList();
    // The OFX screen is used only when every marked row belongs to one register whose cxtipo is
    // BANCO and cxusaofx is S; otherwise the rows are reconciled directly.
    if (mesmoCaixa && conta.value(0).toString().trimmed() == QLatin1String("BANCO") &&
        conta.value(1).toString().trimmed() == QLatin1String("S")) {
        // Only one OFX screen at a time: an open one is brought forward and the new selection is
        // not passed to it.
        if (FormExtOFX) {
            Mensagem(QStringLiteral("A tela de conciliação OFX já está aberta. A nova seleção não foi adicionada."), 8);
            if (FormExtOFX->isMinimized())
                FormExtOFX->showNormal();
            FormExtOFX->BringToFront();
            return;
        }
        // The QPointer becomes null if the form is destroyed while it is shown, and delete of a
        // null pointer does nothing.
        QPointer<TFormExtOFX> ofx = new TFormExtOFX();
        FormExtOFX = ofx;
        ofx->Selecionados = linhas;
        ofx->EditCxmvV->SetText(moeda(total));
        ofx->EditCxcod->SetText(QString::number(caixa));
        ofx->EditTipo->SetText(marcados.first().tipo);
        ofx->EditParDes->SetText(QStringLiteral("%1 títulos selecionados").arg(linhas.size()));
        // Without any valid reconciliation date among the marked rows, the server's date is used.
        const QDate competencia = primeiraData.isValid() ? primeiraData : DataHoraServidor().date();
        ofx->EditDtComp->SetText(competencia.toString(QStringLiteral("dd/MM/yyyy")));
        ofx->ShowModal();
        delete ofx.data();
        return;
    }

    Prgss->setValue(0);
    Prgss->setVisible(true);
    const QDateTime agora = DataHoraServidor();
    // The reconciliation time is cut to whole seconds and recorded with the current user's code.
    kv::ConciliaMovimentos(this, chaves, QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(),
                                                                        agora.time().second())),
                           CodigoUsuario);
    Prgss->setValue(100);
}

void TFrmExtrMovCx::imprime(bool resumo)
{
    kv::ComAviso([&] {
        // The statement is always reloaded first, so the report follows the filters as they stand
        // now.
        Selecionar();
        if (QCxmv.IsEmpty()) {
            Mensagem(QStringLiteral("não há o que ser impresso!"), 4);
            return;
        }
        const bool layout2 = ComboLayoutImpres->ItemIndex() == 1;
        // resumo picks the summary report instead of the full statement; index 1 of the layout
        // combo picks layout 2.
        TRelatorioVisualizador relatorio(kv::RelatorioExtrato(resumo, layout2));
        kv::ParametrosRelatorioExtrato(relatorio, Filtro(), layout2);
        relatorio.Executa(0);
    });
}

void TFrmExtrMovCx::ToolButton4Click(TObject *)
{
    imprime(false);
}

void TFrmExtrMovCx::ToolButton2Click(TObject *)
{
    imprime(true);
}

void TFrmExtrMovCx::ToolButton6Click(TObject *)
{
    kv::ComAviso([this] {
        SelecionarRell();
        if (QCxmvRell.IsEmpty()) {
            Mensagem(QStringLiteral("não há o que ser exportado!"), 4);
            return;
        }
        // The export goes to a file named after the screen in the folder PastaDesktop returns.
        ExportaDados(&QCxmvRell, QDir(PastaDesktop()).filePath(QStringLiteral("Extrato de Movimentação de Caixa")));
    });
}
