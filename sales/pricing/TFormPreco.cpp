/*
 * Runs the pricing screen. It has two lists. QueryPro holds the selected products and is shown in
 * DBGrid6. QueryPreco holds every price-book row of those products; a record filter narrows it to
 * the current product, and DBGrid1 and DBGrid2 show it side by side. bbSelClick builds both
 * queries from the filter frame. Moving through the products refilters the price rows and, outside
 * edit mode, reloads the stored values of linked books. In edit mode the grids and the F-keys
 * change rows in memory, QueryPrecoBeforePost marks each changed row, and tbGravarClick writes the
 * marked rows. The flags m_abrindo, m_emLaco and m_gravando let these paths turn off scroll
 * handling and marking while they walk the rows.
 */
#include "sales/pricing/TFormPreco.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "sales/pricing/CalculoLinhaPreco.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/GradePrecificacao.h"
#include "sales/pricing/GravacaoPreco.h"
#include "sales/pricing/SimulacaoPreco.h"
#include "sales/pricing/TFormPrecoCopiaLivro.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "shell/ControleAcesso.h"
#include "shell/MostraForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <QStringList>

#include <iterator>

// Set by the code that shows the screen; the destructor clears it only while it still points at
// the instance being destroyed.
TFormPreco *FormPreco = nullptr;

namespace formpreco {

// The F-key codes are offsets from VK_F1, because the virtual-key codes of F1 to F11 are
// consecutive: F2 is VK_F1 + 1, F11 is VK_F1 + 10. F10 has no constant because no handler uses it.
constexpr quint16 TeclaF2 = VK_F1 + 1, TeclaF3 = VK_F1 + 2, TeclaF4 = VK_F1 + 3, TeclaF5 = VK_F1 + 4,
                  TeclaF6 = VK_F1 + 5, TeclaF7 = VK_F1 + 6, TeclaF8 = VK_F1 + 7, TeclaF9 = VK_F1 + 8,
                  TeclaF11 = VK_F1 + 10;

// One DBGrid2 column: its field, its caption, whether it starts visible, and whether the user may
// type in it.
struct Coluna {
    const char *campo;
    const char *titulo; // null: the field's label
    bool visivel, somenteLeitura;
};

// The value grid; the key handlers and the row rules count by these indexes.
const Coluna ColunasValores[] = {
    {"chk", nullptr, false, false},
    {"lpcod", nullptr, false, false},
    {"lpdes", nullptr, false, false},
    {"lpuf", nullptr, false, false},
    {"estdtultentr", "Dt Ult Entrada", false, true},
    {"estvlnfultentr", "Valor NF", false, true},
    {"estvlfreteultentr", "Frete", false, true},
    {"estvlipiultentr", "IPI", false, true},
    {"estvlstultentr", "Subst Trib", false, true},
    {"estvloutrosultentr", "Vl Outros", false, true},
    {"estvloutrosdespfornultentr", "Outras Desp. Compra", false, true},
    {"estvldescultentr", "Desconto", false, true},
    {"estcustocompra", "Custo Compra", false, true},
    {"CredICMS", "Vl Cred. ICMS", false, true},
    {"estvlcredpiscofinsultentr", "Vl. Cred PIS/COFINS", false, false},
    {"custoContabil", "Custo Contábil", true, true},
    {"precoperccom", "% Comissão", true, false},
    {"lppercfrete", "% Frete", true, false},
    {"precopercoutrasdespvenda", "Outras Desp. Ven", true, true},
    {"gtaliqefet", "% ICMS", false, false},
    {"cstpiscofins_aliq_pis", "% PIS", false, false},
    {"cstpiscofins_aliq_cofins", "% COFINS", false, false},
    {"percfederal", "% Outros Impostos", true, true},
    {"emppercirpj", "%IRPJ", true, true},
    {"empperccsll", "%CSLL", true, true},
    {"precopercdespfixa", "% Desp. Fixa", true, false},
    {"pmz", "PMZ", true, true},
    {"precomargideal", "% Marg. Ideal", true, false},
    {"vlvendaideal", "Preço Ideal", true, true},
    {"precovlvendafuturo", "Preço Futuro", true, false},
    {"margfuturo", "% Marg. Futuro", true, true},
    {"precovlvendaatual", "Preço Atual", true, true},
    {"margatual", "% Marg. Atual", true, true},
    {"precodesc", "% Desc", true, false},
    {"precoaum", "% Aum", true, false},
    {"precopercncontr", "% Não Contr.", true, false},
    {"atualizado", "", true, false},
};

// These indexes must match the order of ColunasValores. Indexes 4 to 14 are the last entry's
// columns (date through PIS/COFINS credit). Indexes 19 to 21 are the detailed taxes, which take
// turns with 22 (percfederal). Index 25 is the fixed expense that F6 focuses. Indexes 27 and 29
// are the ideal margin and future price, locked on linked books.
constexpr int ColunaUltimaEntrada = 4, ColunaFimUltimaEntrada = 14, ColunaDespesaFixa = 25,
              ColunaMargemIdeal = 27, ColunaPrecoFuturo = 29, ColunaImpostos = 19, ColunaOutrosImpostos = 22;

// These fields are added to QueryPreco as calculated floats before the grids and formats are
// built, and kv::CalculaCamposLinhaPreco fills them in OnCalcFields. custoContabil and CredICMS
// appear in DBGrid2 although they are computed and never stored.
const char *const Calculados[] = {"custoContabil", "percfederal", "pmz",     "vlvendaideal",
                                  "margfuturo",    "margatual",   "precofinalcomibs", "CredICMS"};

// The labels of the data model.
const std::pair<const char *, const char *> Rotulos[] = {
    {"lpcod", "Livro"},
    {"lpuf", "UF"},
    {"precoperccom", "% Comissão"},
    {"precopercoutrasdespvenda", "Outras Desp. Ven."},
    {"precomargideal", "Margem Ideal"},
    {"precodesc", "% Desc"},
    {"precoaum", "% Aum"},
    {"precopercncontr", "% N. Contr."},
    {"precovlvendafuturo", "Vlr Venda Futuro"},
    {"precovlvendaatual", "Vlr Venda Atual"},
    {"lppercfrete", "% Frete"},
    {"gtaliqefet", "% ICMS"},
    {"estcustoreal", "Custo Real"},
    {"custoContabil", "Custo Contábil"},
    {"percfederal", "% Outros Impostos"},
    {"vlvendaideal", "Vlr Venda Ideal"},
    {"precofinalcomibs", "Preç c/ IBS/CBS"},
    {"CredICMS", "Vl Cred. ICMS"},
};

// Display labels for the product list. formataCampos applies only those whose field exists in
// QueryPro.
const std::pair<const char *, const char *> RotulosProduto[] = {
    {"procod", "Código"},   {"proref", "Ref"},      {"prodes", "Descrição"}, {"uvedes", "Embalagem"},
    {"proncm", "NCM"},      {"marcasdes", "Marca"}, {"uvecodbar", "Cód.Barra"}, {"qtdeTotal", "Est. Total"},
};

// A change in these marks a row for the save.
const char *const MarcamAlteracao[] = {
    "chk", "precomargideal", "precovlvendafuturo", "precodesc", "precovlvendaatual", "precoaum", "precoperccom",
    "precoperccomercial", "precopercoutrasdespvenda", "precopercncontr", "estvlnfultentr", "estvlfreteultentr",
    "estaprovcredicms", "estvlipiultentr", "estvlstultentr", "estvloutrosultentr", "estvloutrosdespfornultentr",
    "estvldescultentr", "estcustocompra", "estvlcredicmsultentr", "estperccredicmsultentr",
    "estvlcredpiscofinsultentr", "estperccredpiscofinsultentr", "estvlcredipiultentr", "estperccredipiultentr",
    "precopercdespfixa", "estcustoreal"};

// The stored book columns F9 and F11 change.
const QStringList ColunasDePreco{"precoperccom",      "precomargideal", "precovlvendafuturo", "precovlvendaatual",
                                 "precodesc",         "precoaum",       "precopercncontr"};

// The values a linked book takes from the database on each product shown.
const char *const Vinculados[] = {"precovlvendaatual", "precovlvendafuturo", "precomargideal",
                                  "precodesc",         "precoaum",           "precoperccom"};

// The stored values of the linked fields of one book and product, in the
// order above, read in one round trip.
QString LeVinculados()
{
    // The columns are joined in the order of Vinculados. atualizaLivrosVinculados maps the i-th
    // value read back onto Vinculados[i], so the order here and there must stay the same.
    QStringList colunas;
    for (const char *campo : Vinculados)
        colunas << QString::fromLatin1(campo);
    // The result is "select precovlvendaatual,precovlvendafuturo,... from preco where
    // precolpcod=:0 and precoprocod=:1", with the book code bound first and the product code
    // second.
    return QStringLiteral("select ") + colunas.join(QLatin1Char(','))
           + QStringLiteral(" from preco where precolpcod=:0 and precoprocod=:1");
}

// Appended to both "instantaneous update" questions in FormKeyDown, after the warning that unsaved
// changes are lost.
const QString Instantanea = QStringLiteral("Desse modo o processo é mais rápido.");

// Reads a field of the current record as text, by its Latin-1 name.
QString texto(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo))->AsString();
}

// Reads a field of the current record as kv::Decimal, so prices are copied without a round trip
// through double.
kv::Decimal dec(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

// Clears the Ctrl-held flag when the command ends, however it ends.
struct SoltaCtrl {
    // FormKeyDown sets kv::ControlePressionado on VK_CONTROL. An object of this type, created for
    // the F7 to F11 commands, clears the flag when the command returns or throws, so the next
    // F-key is not taken as a Ctrl variant.
    ~SoltaCtrl() { kv::ControlePressionado = false; }
};

} // namespace formpreco

namespace fp = formpreco;

// Builds the toolbar, the tabs, the two lists and their grids, the simulation panel and the
// progress panel. It then wires every event and starts in query mode.
TFormPreco::TFormPreco(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPreco"));
    SetCaption(QStringLiteral("Precificação"));
    SetKeyPreview(true);
    resize(1200, 760);

    // The toolbar caption carries a fixed text. The buttons below are added to the toolbar in the
    // order they appear on it.
    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("PRECIFICAÇÃO [v23.12.04.01]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    bbSel = new TToolButton(ToolBar1, QStringLiteral("bbSel"), QStringLiteral("&Selecionar"));
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    bbLimpar = new TToolButton(ToolBar1, QStringLiteral("bbLimpar"), QStringLiteral("&Limpar Filtros"));
    bbCopiarLivro = new TToolButton(ToolBar1, QStringLiteral("bbCopiarLivro"), QStringLiteral("Copiar Livro"));
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("&Exportar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Impr.Livro"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    // Alterar, Gravar and Copiar Livro start disabled. DefinirModoConsulta enables them only once
    // a selection has filled the lists.
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(false);
    bbCopiarLivro->SetEnabled(false);

    // cbPrecodisp is the frame's "marked" checkbox. bbSelClick passes its state to
    // kv::MontaSelecaoPreco.
    const kv::AbasPrecificacao abas = kv::CriaAbasPrecificacao(this);
    PageControl1 = abas.paginas;
    tsFiltros = abas.filtros;
    tsPrecificacao = abas.precificacao;
    FrameFormPrecoFiltros1 = abas.frame;
    cbPrecodisp = abas.marcados;

    // The calculated fields must exist before criaGrades and formataCampos, so the DBGrid2 columns
    // and the display formats can find them by name.
    kv::PreparaListaPrecificacao(QueryPro, DsPro, QStringLiteral("QueryPro"));
    kv::PreparaListaPrecificacao(QueryPreco, DsPreco, QStringLiteral("QueryPreco"));
    for (const char *campo : fp::Calculados)
        QueryPreco.AddField(QString::fromLatin1(campo), ftFloat, fkCalculated);
    criaGrades();

    // Opens or closes gbSimulacao through bbSimClick; F1 opens the separate simulation screen.
    bbSim = new TBitBtn(tsPrecificacao, QStringLiteral("Abrir Simulação (F1)"));
    bbSim->SetName(QStringLiteral("bbSim"));
    bbSim->SetBounds(900, 540, 180, 26);
    // Explains the black and red fonts that CorCelula gives the price rows, and the icons that
    // IconeCelula draws.
    const std::pair<const char *, TColor> legenda[] = {{"Produtos com NCM tributado", clBlack},
                                                       {"Produtos com NCM não tributado", clRed}};
    // The legend's entries one after the other, before the button.
    int x = 8;
    // Places each legend label at the running x and moves x past it by its width plus 16 pixels.
    // For example, a 120-pixel label at x = 8 puts the next one at x = 144.
    auto entrada = [&](const char *texto) {
        auto *l = new TLabel(tsPrecificacao, QString::fromUtf8(texto));
        l->move(x, 546);
        l->adjustSize();
        x += l->width() + 16;
        return l;
    };
    for (const auto &[textoLegenda, cor] : legenda)
        entrada(textoLegenda)->Font()->SetColor(cor);
    for (const char *icone : {"\u21AA Livro Vinculado", "\u25BC Preço Menor que o Preço ideal",
                              "\u25B2 Preço Maior que o Preço ideal"})
        entrada(icone);

    // Hidden until bbSimClick shows it. AtualizarSimulacao fills it from the current price row,
    // using the price chosen in rgPrecoBase.
    gbSimulacao = new TGroupBox(tsPrecificacao, QStringLiteral("Simulação"));
    gbSimulacao->SetName(QStringLiteral("gbSimulacao"));
    gbSimulacao->SetBounds(0, 570, 1190, 130);
    gbSimulacao->setVisible(false);
    rgPrecoBase = kv::CriaOpcoes(gbSimulacao, "rgPrecoBase", QString(),
                                 {QStringLiteral("Preço Atual"), QStringLiteral("Preço Futuro"),
                                  QStringLiteral("Preço Ideal")},
                                 4, 16, 130, 110);
    // QuerySim and DsSim serve only this grid; QueryPreco is never bound to it.
    DBGridSim = kv::CriaGradeSimulacao(gbSimulacao, QStringLiteral("DBGridSim"), QuerySim, DsSim, true);
    DBGridSim->SetBounds(138, 16, 1046, 110);

    // Shown only while tbGravarClick writes rows or paraTodosProdutos walks every product. Both
    // hide it again in their cleanup, even after an exception.
    PanelProgress = new TPanel(this);
    PanelProgress->SetName(QStringLiteral("PanelProgress"));
    PanelProgress->SetBounds(300, 300, 600, 60);
    lbPro = new TLabel(PanelProgress);
    lbPro->SetName(QStringLiteral("lbPro"));
    lbPro->SetBounds(8, 6, 584, 16);
    ProgressBar1 = new QProgressBar(PanelProgress);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 28, 584, 20);
    PanelProgress->setVisible(false);

    // The key legend under the grids. The status bar below it lists F8 to F11 and the Ctrl
    // variants.
    lbTeclas = new TLabel(this, QStringLiteral("[F1 -> Simulação][F2 -> Preficação][F3->Marcar][F4->Desmarcar]"
                                               "[F5->Mudar de Grid][F7->Pr.Sugerido = Pr.Futuro]"));
    lbTeclas->SetName(QStringLiteral("lbTeclas"));
    lbTeclas->SetAlign(alBottom);
    StatusBar1->Panels(0)->SetText(
        QStringLiteral(" [F8->Pr.Futuro = Pr.V.Atual] [F9->Mesmo Valor] [F11->Ajuste em Percentual]"));
    StatusBar1->Panels(1)->SetText(QStringLiteral("[CTRL + Tecla -> p/ todos produtos selecionados]"));

    // The lists come only from the selection.
    QueryPro.BeforeInsert = [](TDataSet *) { Abort(); };
    // Rows are never inserted or deleted from the grids. Both lists change only through bbSelClick
    // or the database updates that reselect.
    QueryPro.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryPreco.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryPreco.BeforeDelete = [](TDataSet *) { Abort(); };
    // Moving through the products refilters the price rows. Moving through the price rows updates
    // read-only states and the simulation.
    QueryPro.AfterScroll = [this](TDataSet *d) { QueryProAfterScroll(d); };
    QueryPreco.AfterScroll = [this](TDataSet *d) { QueryPrecoAfterScroll(d); };
    // Posts in QueryPreco go through QueryPrecoBeforePost, which marks the row for the save when a
    // stored value changed.
    QueryPreco.BeforePost = [this](TDataSet *d) { QueryPrecoBeforePost(d); };
    QueryPreco.OnCalcFields = [](TDataSet *d) { kv::CalculaCamposLinhaPreco(*d); };
    // Keeps only the rows of m_produtoFiltro. While m_campoProduto is null, which happens between
    // reopening and formataCampos in bbSelClick, every row is rejected.
    QueryPreco.OnFilterRecord = [this](TDataSet *, bool &aceita) {
        aceita = m_campoProduto && m_campoProduto->AsInteger() == m_produtoFiltro;
    };
    // The filter stays on except while the save, the export and paraTodosProdutos walk every
    // product's rows.
    QueryPreco.SetFiltered(true);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyUp = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyUp(s, k, shift); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    // FechaForm receives QueryPro after the base class's close handling.
    OnClose = [this](TObject *s, TCloseAction &acao) {
        TFormBase::FormClose(s, acao);
        FechaForm(this, &QueryPro);
    };
    bbSel->OnClick = [this](TObject *s) { bbSelClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    bbLimpar->OnClick = [this](TObject *s) { bbLimparClick(s); };
    bbCopiarLivro->OnClick = [this](TObject *s) { bbCopiarLivroClick(s); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(108); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSim->OnClick = [this](TObject *s) { bbSimClick(s); };
    // Changing the base price reruns the simulation panel for the current row.
    rgPrecoBase->OnClick = [this](TObject *) { AtualizarSimulacao(); };

    // The price format is "#,##0." followed by the zeros that CompletaZeros builds from the
    // company's confnumcasadecpreco setting. formataCampos gives this format to the three price
    // fields.
    m_formatoPreco = QStringLiteral("#,##0.")
                     + CompletaZeros(QStringLiteral("0"),
                                     RetornaValor(QStringLiteral("select confnumcasadecpreco from conf where "
                                                                 "confempparcod =:0"),
                                                  CodigoEmpresa)
                                         .toInt());
    // Fields are formatted before the screen enters query mode. DefinirModoConsulta(true) then
    // leaves Alterar disabled because QueryPreco is not yet open.
    formataCampos();
    DefinirModoConsulta(true);
}

TFormPreco::~TFormPreco()
{
    if (FormPreco == this)
        FormPreco = nullptr;
}

// DBGrid6 is the read-only product list. DBGrid1 and DBGrid2 share DsPreco, so they always show
// the same price row: DBGrid1 holds the book columns and the mark, DBGrid2 the values.
void TFormPreco::criaGrades()
{
    auto *produtos = new TGroupBox(tsPrecificacao, QStringLiteral("Produtos"));
    produtos->SetBounds(0, 0, 1190, 200);
    DBGrid6 = new TDBGrid(produtos);
    DBGrid6->SetName(QStringLiteral("DBGrid6"));
    DBGrid6->SetBounds(4, 16, 1182, 160);
    DBGrid6->SetDataSource(&DsPro);
    DBGrid6->SetReadOnly(true);
    DBGrid6->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const char *campo : {"procod", "proref", "uvecodbar", "prodes", "uvedes", "proncm", "marcasdes", "qtdeTotal"})
        DBGrid6->AddColumn(QString::fromLatin1(campo));
    // The columns are addressed by their index in the list above: 2 is uvecodbar and 7 is
    // qtdeTotal. Reordering that list moves these captions.
    DBGrid6->Columns(2)->Title()->SetCaption(QStringLiteral("Cód.Barra (F6)"));
    DBGrid6->Columns(7)->Title()->SetCaption(QStringLiteral("Est. Total"));
    kv::TitulaGradePrecificacao(DBGrid6);
    lbQtdeProd = new TLabel(produtos, QStringLiteral("0 produtos selecionados."));
    lbQtdeProd->SetName(QStringLiteral("lbQtdeProd"));
    lbQtdeProd->SetBounds(4, 180, 400, 16);
    m_gradeProdutos = std::make_unique<TGridCustomizado>(DBGrid6);

    auto *precos = new TGroupBox(tsPrecificacao, QStringLiteral("Tributação (Botão direito para mais detalhes) | "
                                                                "Composição de Precificação (F2)"));
    precos->SetBounds(0, 204, 1190, 332);
    DBGrid1 = new TDBGrid(precos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(4, 16, 360, 312);
    DBGrid1->SetDataSource(&DsPreco);
    const std::pair<const char *, const char *> livro[] = {
        {"chk", " "}, {"lpcod", "Cód.Livro"}, {"lpdes", "Livro de Preço"}, {"lpuf", "UF"}};
    for (const auto &[campo, titulo] : livro) {
        TColumn *c = DBGrid1->AddColumn(QString::fromLatin1(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        // Only the mark column of DBGrid1 can be typed in; the book's code, name and state are
        // read-only.
        c->SetReadOnly(QByteArray(campo) != "chk");
    }
    DBGrid1->Columns(0)->SetWidth(20);
    DBGrid1->Columns(0)->SetColor(clWhite);

    DBGrid2 = new TDBGrid(precos);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(368, 16, 818, 312);
    DBGrid2->SetDataSource(&DsPreco);
    // Each DBGrid2 column's index is its position in ColunasValores. The fp::Coluna* constants and
    // the arrow-key handlers count on this.
    for (const fp::Coluna &c : fp::ColunasValores) {
        TColumn *coluna = DBGrid2->AddColumn(QString::fromLatin1(c.campo));
        if (c.titulo)
            coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetVisible(c.visivel);
        coluna->SetReadOnly(c.somenteLeitura);
    }

    // Two context-menu actions, shared by DBGrid1 and DBGrid2, that show or hide groups of DBGrid2
    // columns.
    Detalhado1 = new QAction(QStringLiteral("Exibir Imposto Detalhado"), this);
    Detalhado1->setObjectName(QStringLiteral("Detalhado1"));
    ExibirDadosdaUltimaEntrada1 = new QAction(QStringLiteral("Exibir Dados da Ultima Entrada"), this);
    ExibirDadosdaUltimaEntrada1->setObjectName(QStringLiteral("ExibirDadosdaUltimaEntrada1"));
    // Any exception from the handler is caught here and passed to the application's handler, so it
    // never leaves the Qt signal.
    QObject::connect(Detalhado1, &QAction::triggered, this, [this] {
        try {
            Detalhado1Click();
        } catch (...) {
            Application().HandleException(this);
        }
    });
    QObject::connect(ExibirDadosdaUltimaEntrada1, &QAction::triggered, this, [this] {
        try {
            ExibirDadosdaUltimaEntrada1Click();
        } catch (...) {
            Application().HandleException(this);
        }
    });

    // Both price grids get the same context menu, cell drawing and title-click handling. The
    // captured grade tells the drawing code which grid it paints.
    for (TDBGrid *grade : {DBGrid1, DBGrid2}) {
        grade->setContextMenuPolicy(Qt::ActionsContextMenu);
        grade->addAction(Detalhado1);
        grade->addAction(ExibirDadosdaUltimaEntrada1);
        grade->OnDrawColumnCell = [this, grade](TObject *, const QRect &r, int, TColumn *c, TGridDrawState e) {
            DBGrid2DrawColumnCell(grade, r, c, e);
        };
        // Column 0 of both grids is chk, so clicking the mark title of either one toggles the
        // marks through DBGrid2TitleClick.
        grade->OnTitleClick = [this](TColumn *c) { DBGrid2TitleClick(c); };
    }
    DBGrid1->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGrid1KeyDown(s, k, shift); };
    DBGrid2->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGrid2KeyDown(s, k, shift); };
    DBGrid6->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGrid6KeyDown(s, k, shift); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGrid2->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid2KeyPress(s, k); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
}

// Runs again after each selection reopens QueryPreco. Every float or currency field gets two
// decimals first; the three price fields then take m_formatoPreco instead.
void TFormPreco::formataCampos()
{
    for (TField *f : QueryPreco.Fields()) {
        if (f->DataType() == ftFloat || f->DataType() == ftCurrency) {
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
            f->SetEditFormat(QStringLiteral("#,##0.00"));
        }
    }
    for (const char *campo : {"precovlvendafuturo", "precovlvendaatual", "vlvendaideal"})
        if (TField *f = QueryPreco.FindField(QString::fromLatin1(campo))) {
            f->SetDisplayFormat(m_formatoPreco);
            f->SetEditFormat(m_formatoPreco);
        }
    for (const auto &[campo, rotulo] : fp::Rotulos)
        if (TField *f = QueryPreco.FindField(QString::fromLatin1(campo)))
            f->SetDisplayLabel(QString::fromUtf8(rotulo));
    for (const auto &[campo, rotulo] : fp::RotulosProduto)
        if (TField *f = QueryPro.FindField(QString::fromLatin1(campo)))
            f->SetDisplayLabel(QString::fromUtf8(rotulo));
    // Cached here for the filter callback. It stays null until the price list has been opened and
    // formatted.
    m_campoProduto = QueryPreco.FindField(QStringLiteral("procod"));
}

// Edit mode is read from Gravar's enabled state, which only DefinirModoConsulta sets. Enabling
// that button anywhere else would change the mode for every handler.
bool TFormPreco::Editando() const
{
    return tbGravar->isEnabled();
}

void TFormPreco::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePage(tsFiltros);
    // Appends the upper-cased login of the session to the caption each time the screen is shown.
    SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QLatin1Char(']'));
}

// With consulta true, the selection, copy, filter and exit buttons work, and Alterar needs a
// non-empty price list. With consulta false, only Gravar is enabled, typing in a grid may start an
// edit, and the filter frame is locked.
void TFormPreco::DefinirModoConsulta(bool consulta)
{
    tbAlterar->SetEnabled(consulta && QueryPreco.Active() && !QueryPreco.IsEmpty());
    for (TToolButton *b : {bbSel, bbCopiarLivro, bbLimpar, tbSair})
        b->SetEnabled(consulta);
    // Copiar Livro was just enabled by the loop; this narrows it to a non-empty product list.
    bbCopiarLivro->SetEnabled(consulta && QueryPro.Active() && !QueryPro.IsEmpty());
    tbGravar->SetEnabled(!consulta);
    DsPreco.AutoEdit = !consulta;
    FrameFormPrecoFiltros1->HabilitaFiltros(consulta);
}

void TFormPreco::tbAlterarClick(TObject *)
{
    DefinirModoConsulta(false);
    // Reapplies the current row's read-only rules, which depend on the mode.
    QueryPrecoAfterScroll(&QueryPreco);
}

void TFormPreco::bbLimparClick(TObject *)
{
    FrameFormPrecoFiltros1->LimpaFiltros();
}

// Closing QueryPreco before reopening QueryPro keeps the product scrolls from filtering a stale
// price list. m_abrindo silences both AfterScroll handlers while the lists open, and the Fim
// object clears it even when an open throws.
void TFormPreco::bbSelClick(TObject *)
{
    kv::SelecaoPreco selecao = kv::MontaSelecaoPreco(*FrameFormPrecoFiltros1, cbPrecodisp->Checked(), CodigoEmpresa);
    m_abrindo = true;
    struct Fim {
        bool &abrindo;
        ~Fim() { abrindo = false; }
    } fim{m_abrindo};
    QueryPreco.Close();
    // The selection's product part drives QueryPro and its price part drives QueryPreco. The whole
    // selection is kept for the copy and for the instantaneous database updates.
    selecao.produtos.Aplica(QueryPro);
    AbreTabela(&QueryPro);
    lbQtdeProd->SetCaption(QString::number(QueryPro.RecordCount()) + QStringLiteral(" produto(s) seleionado(s)"));
    selecao.precos.Aplica(QueryPreco);
    m_selecao = std::move(selecao);
    // Until formataCampos caches the field again and QueryProAfterScroll sets the product, the
    // filter shows no price row.
    m_campoProduto = nullptr;
    m_produtoFiltro = 0;
    AbreTabela(&QueryPreco);
    formataCampos();
    // Returns to the product that was current at the last save if it is still listed, otherwise to
    // the first product. A code of 0 means none was remembered.
    if (m_produtoLembrado == 0 || !QueryPro.Locate(QStringLiteral("procod"), m_produtoLembrado))
        QueryPro.First();
    m_abrindo = false;
    // Run by hand because the scrolls during the opening were silenced. This filters the price
    // rows and reloads the linked books.
    QueryProAfterScroll(&QueryPro);
    DefinirModoConsulta(true);
    PageControl1->SetActivePage(tsPrecificacao);
}

// Takes the current product's code, or 0 when no product is listed, and reapplies the filter. No
// price row matches code 0, so an empty product list hides every price row.
void TFormPreco::filtraProduto()
{
    m_produtoFiltro = QueryPro.Active() && !QueryPro.IsEmpty()
                          ? QueryPro.FieldByName(QStringLiteral("procod"))->AsInteger()
                          : 0;
    if (QueryPreco.Active()) {
        QueryPreco.SetFiltered(true);
        QueryPreco.ApplyFilter();
    }
}

// Does nothing while bbSelClick is opening the lists.
void TFormPreco::QueryProAfterScroll(TDataSet *)
{
    if (m_abrindo)
        return;
    filtraProduto();
    // Clearing the mark-column title makes the next click on it mark every book of the newly shown
    // product, because DBGrid2TitleClick writes "X" whenever the title is not already "X".
    DBGrid2->Columns(0)->Title()->SetCaption(QString());
    tbAlterar->SetEnabled(!Editando() && QueryPreco.Active() && !QueryPreco.IsEmpty());
    // Linked books are reloaded only in query mode, and not while a walk such as the save moves
    // through the products. Otherwise every product passed would reread the database.
    if (!Editando() && QueryPreco.Active() && !m_emLaco)
        atualizaLivrosVinculados();
    QueryPrecoAfterScroll(&QueryPreco);
}

void TFormPreco::atualizaLivrosVinculados()
{
    // Linked books' prices follow their base book in the database: the list
    // shows what is stored now, also after this screen saved the base book.
    // What the database holds is no change of the user's: posted unmarked, a
    // linked book without a price row (read as 0) would get one of zeros at
    // the next save.
    m_emLaco = true;
    // Off while the loop posts, so the stored values do not mark the rows. The Fim object turns it
    // back on and returns to the first row, also after an error.
    m_gravando = false;
    struct Fim {
        TFormPreco &f;
        ~Fim()
        {
            f.m_emLaco = false;
            f.m_gravando = true;
            if (f.QueryPreco.Active())
                f.QueryPreco.First();
        }
    } fim{*this};
    // Walks only the rows that pass the filter, which are the current product's books. Rows with
    // lplpcod of 0 or less are not linked and are skipped.
    for (QueryPreco.First(); !QueryPreco.Eof(); QueryPreco.Next()) {
        if (QueryPreco.FieldByName(QStringLiteral("lplpcod"))->AsInteger() <= 0)
            continue;
        const QVariantList chave{QueryPreco.FieldByName(QStringLiteral("lpcod"))->AsInteger(),
                                 QueryPreco.FieldByName(QStringLiteral("procod"))->AsInteger()};
        // One round trip returns all six stored values. A value missing from the list goes through
        // kv::Decimal::fromVariant, as the comment above describes.
        const QVariantList gravados = RetornaValor(fp::LeVinculados(), chave).toList();
        QueryPreco.Edit();
        for (int i = 0; i < int(std::size(fp::Vinculados)); ++i) {
            kv::Decimal v;
            kv::Decimal::fromVariant(gravados.value(i), &v);
            QueryPreco.FieldByName(QString::fromLatin1(fp::Vinculados[i]))->SetAsDecimal(v);
        }
        QueryPreco.Post();
    }
}

// The edit state of the grids follows the current row, so it is recomputed on every move and after
// each change of mode.
void TFormPreco::QueryPrecoAfterScroll(TDataSet *)
{
    if (!QueryPreco.Active() || m_abrindo)
        return;
    const bool vinculado = QueryPreco.FieldByName(QStringLiteral("lplpcod"))->AsInteger() > 0;
    const bool semTributo = fp::texto(QueryPreco, "tem_trib") == QStringLiteral("N");
    const bool editando = Editando();
    // A linked book's ideal margin and future price follow its base book.
    DBGrid2->Columns(fp::ColunaMargemIdeal)->SetReadOnly(!editando || vinculado);
    DBGrid2->Columns(fp::ColunaPrecoFuturo)->SetReadOnly(!editando || vinculado);
    // A row whose tem_trib is "N" locks the whole of DBGrid2, not only the price columns.
    DBGrid2->SetReadOnly(!editando || semTributo);
    // Inside row walks the simulation is skipped and refreshed once when the walk ends.
    if (!m_emLaco)
        AtualizarSimulacao();
}

void TFormPreco::QueryPrecoBeforePost(TDataSet *d)
{
    // m_gravando is false while atualizaLivrosVinculados posts stored values, and it is handed to
    // kv::GravaLinhasPendentes during the save.
    if (!m_gravando)
        return;
    // Only the values the save writes mark the row; once marked it stays
    // marked until saved or selected again.
    for (const char *campo : fp::MarcamAlteracao) {
        TField *f = d->FieldByName(QString::fromLatin1(campo));
        // For example, changing precodesc from 0 to 5 makes Value differ from OldValue, and
        // atualizado becomes "N". Editing only a calculated or label field leaves the mark as it
        // was.
        if (f->Value() != f->OldValue()) {
            d->FieldByName(QStringLiteral("atualizado"))->SetAsString(QStringLiteral("N"));
            return;
        }
    }
}

// Writes every row marked for the save, across all products, and then returns to query mode on the
// same product and book.
void TFormPreco::tbGravarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar essa precificação?"), 16) != mrYes)
        return;
    if (!QueryPreco.Active())
        return;
    // The product and book current before the save, for the Fim object to return to. An empty
    // filtered list falls back to the filter's product and book 0.
    const int produto = QueryPreco.IsEmpty() ? m_produtoFiltro : QueryPreco.FieldByName("procod")->AsInteger();
    const int livro = QueryPreco.IsEmpty() ? 0 : QueryPreco.FieldByName("lpcod")->AsInteger();
    // The next bbSelClick returns to this product, including the reselection after an
    // instantaneous update.
    m_produtoLembrado = produto;
    // DisableControls keeps the grids from following every row the save visits.
    QueryPro.DisableControls();
    QueryPreco.DisableControls();
    m_emLaco = true;
    bool concluida = false;
    // After an error the rows written stay written; the failing row and the
    // rest keep their mark for the next save, and the screen stays in edit
    // mode to save them.
    struct Fim {
        TFormPreco &f;
        int produto, livro;
        bool &concluida;
        ~Fim()
        {
            f.m_gravando = true;
            f.PanelProgress->setVisible(false);
            // The filter must be back on before the product is located, so filtraProduto narrows
            // the rows to that product before the book is located among them.
            f.QueryPreco.SetFiltered(true);
            if (f.QueryPro.Locate(QStringLiteral("procod"), produto))
                f.filtraProduto();
            f.m_emLaco = false;
            f.QueryPreco.Locate(QStringLiteral("lpcod"), livro);
            f.QueryPro.EnableControls();
            f.QueryPreco.EnableControls();
            f.PageControl1->SetActivePage(f.tsPrecificacao);
            if (concluida) {
                f.DefinirModoConsulta(true);
                f.DBGrid6->SetFocus();
            }
        }
    } fim{*this, produto, livro, concluida};

    // With the filter off, the marked rows of every listed product are counted and written, not
    // only those of the current product.
    QueryPreco.SetFiltered(false);
    const int pendentes = kv::ContaLinhasPendentes(QueryPreco);
    QueryPreco.First();
    lbPro->SetCaption(kv::LinhaProgressoPrecificacao(QueryPreco));
    PanelProgress->setVisible(true);
    // Each marked row is written through kv::GravaLinhaPreco. m_entradasGravadas collects, across
    // saves, what this screen has written into the last entries.
    kv::GravaLinhasPendentes(
        QueryPreco, pendentes, ProgressBar1, lbPro,
        [this](TDataSet &linha) { kv::GravaLinhaPreco(linha, m_entradasGravadas); }, m_gravando);
    // Reached only when no row threw. The Fim object returns to query mode only in that case.
    concluida = true;
}

// Outside edit mode the close goes ahead. Otherwise the save callback reports success by whether
// the screen has left edit mode, which tbGravarClick does only after every marked row was written.
void TFormPreco::FormCloseQuery(TObject *, bool &CanClose)
{
    // A save that fails (or is not confirmed) keeps the screen open in edit,
    // with the rows not written still marked.
    CanClose = kv::ConfirmaFechamento(
        Editando(),
        [this] {
            kv::guarded(this, [this] { tbGravarClick(this); });
            return !Editando();
        },
        [] {});
}

// With key preview on, the form sees each key before the focused grid. Keys handled here return
// without reaching the edit-mode part.
void TFormPreco::FormKeyDown(TObject *, quint16 &Key, TShiftState Shift)
{
    const bool editando = Editando();
    switch (Key) {
    // Ctrl is kept in a flag instead of being read from Shift, because F7 to F11 read it after a
    // confirmation dialog may have taken the focus.
    case VK_CONTROL:
        kv::ControlePressionado = true;
        return;
    case VK_ESCAPE:
        // In query mode Esc closes the screen. In edit mode it leaves edit only when no row is
        // being edited and the user confirms.
        if (!editando) {
            Close();
        } else if (QueryPreco.State() != dsEdit
                   && Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == mrYes) {
            // Posted changes keep their values and marks until the next selection.
            DefinirModoConsulta(true);
            QueryPrecoAfterScroll(&QueryPreco);
        }
        return;
    case VK_F1:
        AbrirSimulacaoPreco();
        return;
    case fp::TeclaF2:
        AbrirPrecificacaoItem(false);
        return;
    // F6 first searches the product list (DBGrid6 column 1), then puts the cursor on the
    // fixed-expense column of DBGrid2.
    case fp::TeclaF6:
        if (QueryPro.Active())
            LocalizaNaColuna(DBGrid6->Columns(1));
        DBGrid2->SetFocus();
        DBGrid2->SetSelectedIndex(fp::ColunaDespesaFixa);
        return;
    default:
        break;
    }
    // Ctrl+P opens the price composition with the fixed dialog type 'C', instead of the type from
    // the company's setting that F2 uses.
    if (Key == 'P' && (Shift & ssCtrl)) {
        AbrirPrecificacaoItem(true);
        return;
    }
    if (!editando)
        return;
    switch (Key) {
    case fp::TeclaF3:
    case fp::TeclaF4:
        // F3 marks and F4 unmarks. With Ctrl held they apply to every product's rows, after a
        // password confirmation.
        MarcarLivros(Key == fp::TeclaF3, Shift & ssCtrl);
        return;
    default:
        break;
    }
    if (Key != fp::TeclaF7 && Key != fp::TeclaF8 && Key != fp::TeclaF9 && Key != fp::TeclaF11)
        return;
    const bool ctrl = kv::ControlePressionado;
    // The Ctrl flag is cleared when this handler returns, whichever branch ran.
    fp::SoltaCtrl solta;
    switch (Key) {
    case fp::TeclaF7:
        AtribuirPrecoSugerido();
        break;
    case fp::TeclaF8:
        // F8 copies the future price into the current price in the grid, for the current product.
        // Ctrl+F8 updates every selected product and book in the database, after a confirmation.
        if (!ctrl)
            AtribuirPrecoFuturo();
        else if (Mensagem(QStringLiteral("Deseja fazer a atualização de forma instantânea?(Qualquer alteração não "
                                         "salva será perdida)\n")
                              + fp::Instantanea,
                          16)
                 == mrYes)
            AtribuirPrecoFuturoInstantaneo();
        break;
    case fp::TeclaF9:
    case fp::TeclaF11: {
        // F9 and F11 act only when DBGrid2's selected column is one of ColunasDePreco; on any
        // other column nothing happens.
        if (!colunaDePreco())
            break;
        const bool percentual = Key == fp::TeclaF11;
        if (!ctrl) {
            percentual ? AplicarPercentualNaGrade() : AplicarMesmoValor();
        } else if (Mensagem(QStringLiteral("Deseja fazer a atualização desse campo de forma instantânea?(Qualquer "
                                           "alteração não salva será perdida)\n")
                                + fp::Instantanea,
                            16)
                   == mrYes) {
            percentual ? AplicarPercentualInstantaneo() : AplicarMesmoValorInstantaneo();
        }
        break;
    }
    default:
        break;
    }
}

void TFormPreco::FormKeyUp(TObject *, quint16 &Key, TShiftState)
{
    SoltaControle(Key);
}

// Edits and posts each row that passes the filter, that is each book of the current product, so
// QueryPrecoBeforePost marks the rows the action changed. The walk ends on the first row, not on
// the row it started from.
void TFormPreco::paraLinhasDoProduto(const std::function<void()> &acao)
{
    if (!QueryPreco.Active())
        return;
    m_emLaco = true;
    struct Fim {
        TFormPreco &f;
        ~Fim()
        {
            f.m_emLaco = false;
            f.QueryPreco.First();
        }
    } fim{*this};
    for (QueryPreco.First(); !QueryPreco.Eof(); QueryPreco.Next()) {
        QueryPreco.Edit();
        acao();
        QueryPreco.Post();
    }
}

// Applies the action to every row with the filter off, then returns to the first product with its
// rows filtered and the read-only rules reapplied, also after an error.
void TFormPreco::paraTodosProdutos(const std::function<void()> &acao)
{
    if (!QueryPreco.Active() || !QueryPro.Active())
        return;
    // Every row of every listed product, walked once without the product
    // filter: the price list holds only rows of listed products.
    m_emLaco = true;
    struct Fim {
        TFormPreco &f;
        ~Fim()
        {
            f.PanelProgress->setVisible(false);
            f.QueryPreco.SetFiltered(true);
            f.QueryPro.First();
            f.filtraProduto();
            f.m_emLaco = false;
            f.QueryPrecoAfterScroll(&f.QueryPreco);
        }
    } fim{*this};
    // The maximum is never below 1, so the bar has a range even with an empty product list.
    ProgressBar1->setMaximum(qMax(QueryPro.RecordCount(), 1));
    ProgressBar1->setValue(0);
    PanelProgress->setVisible(true);
    QueryPreco.SetFiltered(false);
    int produto = 0;
    for (QueryPreco.First(); !QueryPreco.Eof(); QueryPreco.Next()) {
        // The bar moves one step each time procod differs from the previous row's. The label shows
        // that product's description.
        if (m_campoProduto->AsInteger() != produto) {
            produto = m_campoProduto->AsInteger();
            lbPro->SetCaption(fp::texto(QueryPreco, "prodes"));
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            // Repaints the label and the bar without accepting clicks or keys while the walk goes
            // on.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        QueryPreco.Edit();
        acao();
        QueryPreco.Post();
    }
}

void TFormPreco::MarcarLivros(bool marcar, bool todos)
{
    if (!Editando() || !QueryPreco.Active())
        return;
    const QString marca = marcar ? QStringLiteral("X") : QStringLiteral(" ");
    const auto marcaLinha = [&] { QueryPreco.FieldByName(QStringLiteral("chk"))->SetAsString(marca); };
    if (!todos) {
        paraLinhasDoProduto(marcaLinha);
        return;
    }
    if (ConfirmaComSenha(QStringLiteral("Tem certeza que deseja ")
                         + (marcar ? QStringLiteral("marcar") : QStringLiteral("desmarcar"))
                         + QStringLiteral(" todos os produtos selecionados em todos os livros?"))
        != mrYes)
        return;
    paraTodosProdutos(marcaLinha);
}

// F7 copies the computed ideal price (vlvendaideal) into the future price. Ctrl, through the flag
// kept by FormKeyDown, widens this to every listed product after a password confirmation.
void TFormPreco::AtribuirPrecoSugerido()
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"), 16) != mrYes)
        return;
    const auto atribui = [this] {
        QueryPreco.FieldByName(QStringLiteral("precovlvendafuturo"))
            ->SetAsDecimal(fp::dec(QueryPreco, "vlvendaideal"));
    };
    if (!kv::ControlePressionado) {
        paraLinhasDoProduto(atribui);
        return;
    }
    if (ConfirmaComSenha(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro para "
                                        "todos os produtos e livros selecionados?"))
        != mrYes)
        return;
    paraTodosProdutos(atribui);
}

void TFormPreco::AtribuirPrecoFuturo()
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"), 16) != mrYes)
        return;
    paraLinhasDoProduto([this] {
        QueryPreco.FieldByName(QStringLiteral("precovlvendaatual"))
            ->SetAsDecimal(fp::dec(QueryPreco, "precovlvendafuturo"));
    });
}

// Applies the assignment in the database to every row of the kept selection, then reselects. The
// reselection drops the unsaved grid changes that the confirmation question warns about.
void TFormPreco::atualizaSelecao(const QString &atribuicao, const QVariantList &valores)
{
    kv::AtualizaPrecosSelecao(atribuicao, valores, m_selecao.clausula);
    DefinirModoConsulta(true);
    bbSelClick(this);
}

void TFormPreco::AtribuirPrecoFuturoInstantaneo()
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"), 16) != mrYes
        || ConfirmaComSenha(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual para todos "
                                           "os produtos e livros selecionados?"))
               != mrYes)
        return;
    atualizaSelecao(QStringLiteral("precovlvendaatual = precovlvendafuturo "), {});
}

// Returns the selected DBGrid2 column only when its field is one of ColunasDePreco. It returns
// null for any other column and for an index outside the grid.
TColumn *TFormPreco::colunaDePreco() const
{
    const int indice = DBGrid2->SelectedIndex();
    if (indice < 0 || indice >= DBGrid2->ColumnCount())
        return nullptr;
    TColumn *coluna = DBGrid2->Columns(indice);
    return fp::ColunasDePreco.contains(coluna->FieldName()) ? coluna : nullptr;
}

// Returns false when the question is cancelled. Text that does not read as a number throws
// kv::EConvertError, which aborts the command with that message.
bool TFormPreco::pedeNumero(const QString &titulo, const QString &pergunta, kv::Decimal &valor)
{
    QString texto;
    if (!kv::PerguntaTexto(titulo, pergunta, texto))
        return false;
    if (!kv::LeNumeroDigitado(texto.trimmed(), &valor))
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return true;
}

// Asks for one value and writes it into the selected price column of each of the current product's
// books.
void TFormPreco::AplicarMesmoValor()
{
    TColumn *coluna = colunaDePreco();
    if (!coluna)
        return;
    TField *campo = QueryPreco.FieldByName(coluna->FieldName());
    kv::Decimal valor;
    if (!pedeNumero(QStringLiteral("Informar Valor"),
                    QStringLiteral("Digite o valor a ser Informado para o campo ") + campo->DisplayLabel()
                        + QLatin1Char('.'),
                    valor))
        return;
    paraLinhasDoProduto([&] { QueryPreco.FieldByName(coluna->FieldName())->SetAsDecimal(valor); });
}

void TFormPreco::AplicarMesmoValorInstantaneo()
{
    TColumn *coluna = colunaDePreco();
    if (!coluna)
        return;
    kv::Decimal valor;
    if (!pedeNumero(QStringLiteral("Informar Valor"),
                    QStringLiteral("Digite o valor a ser Informado para o campo ")
                        + QueryPreco.FieldByName(coluna->FieldName())->DisplayLabel() + QLatin1Char('.'),
                    valor)
        || ConfirmaComSenha(
               QStringLiteral("Tem certeza que deseja aplicar mesmo valor para todos os produtos e livros selecionados?"))
               != mrYes)
        return;
    // The field name comes from the fixed list of stored columns.
    atualizaSelecao(coluna->FieldName() + QStringLiteral(" = :valor "), {QVariant::fromValue(valor)});
}

// Read-only columns are left alone; on linked books QueryPrecoAfterScroll makes the ideal margin
// and future price read-only. For example, 10 on 50.00 gives 50 + 50 × 10 / 100 = 55.00, and -10
// on 55.00 then gives 49.50, not 50.00.
void TFormPreco::AplicarPercentualNaGrade()
{
    TColumn *coluna = colunaDePreco();
    if (!coluna || coluna->ReadOnly())
        return;
    TField *campo = QueryPreco.FieldByName(coluna->FieldName());
    kv::Decimal p;
    if (!pedeNumero(QStringLiteral("Ajuste em percentual"),
                    QStringLiteral("Informe o valor do ajuste em percentual para o campo ") + campo->DisplayLabel()
                        + QLatin1Char('.'),
                    p))
        return;
    paraLinhasDoProduto([&] {
        TField *f = QueryPreco.FieldByName(coluna->FieldName());
        f->SetAsDecimal(f->AsDecimal() + f->AsDecimal() * p / kv::Decimal(100));
    });
}

void TFormPreco::AplicarPercentualInstantaneo()
{
    TColumn *coluna = colunaDePreco();
    if (!coluna || coluna->ReadOnly())
        return;
    const QString f = coluna->FieldName();
    kv::Decimal p;
    if (!pedeNumero(QStringLiteral("Ajuste em percentual"),
                    QStringLiteral("Informe o valor do ajuste em percentual para o campo ")
                        + QueryPreco.FieldByName(f)->DisplayLabel() + QLatin1Char('.'),
                    p)
        || ConfirmaComSenha(QStringLiteral("Tem certeza que deseja aplicar ") + p.format(u"#,##0.00")
                            + QStringLiteral(" à todos os produtos filtrados?"))
               != mrYes)
        return;
    // The same formula runs in the database over the whole selection, as "col = col + (col * :p /
    // 100)".
    atualizaSelecao(f + QStringLiteral(" =  ") + f + QStringLiteral(" + (") + f + QStringLiteral(" * :p / 100) "),
                    {QVariant::fromValue(p)});
}

// The panel is refreshed only when the toggle reports that it is now open.
void TFormPreco::bbSimClick(TObject *)
{
    if (kv::AlternaPainelSimulacao(gbSimulacao, bbSim))
        AtualizarSimulacao();
}

void TFormPreco::AtualizarSimulacao()
{
    kv::AtualizaPainelSimulacao(gbSimulacao, QuerySim, DBGridSim, QueryPreco, rgPrecoBase->ItemIndex());
}

void TFormPreco::AbrirSimulacaoPreco()
{
    kv::AbreSimulacaoDaLinha(this, QueryPreco);
}

// F2 takes the dialog type from the company's confformpreco setting through kv::TipoDialogoItem,
// and a type of 0 opens nothing. Ctrl+P always uses 'C'.
void TFormPreco::AbrirPrecificacaoItem(bool atual)
{
    if (!QueryPreco.Active() || QueryPreco.IsEmpty())
        return;
    const char tipo = atual ? 'C'
                            : kv::TipoDialogoItem(
                                  RetornaValor(QStringLiteral("select confformpreco from conf where confempparcod =:0"),
                                               CodigoEmpresa)
                                      .toInt());
    if (!tipo)
        return;
    kv::DialogoItem dialogo = CriaDialogoItem(tipo, this);
    // Outside edit mode the dialog works as a simulation; its values can still be accepted, but
    // they change the row only after the checks below.
    dialogo.janela->DefineSimulacao(!Editando());
    kv::PreencheDialogoItem(dialogo, QueryPro, QueryPreco);
    dialogo.janela->ShowModal();
    // Nothing returns to the row unless the dialog was confirmed and numbers were typed into it.
    if (!dialogo.janela->Confirmado() || !dialogo.janela->NumerosDigitados())
        return;
    if (fp::texto(QueryPreco, "tem_trib") == QStringLiteral("N")) {
        Mensagem(QStringLiteral("Não é possível aplicar alterações à esse livro pois esse produto não possui "
                                "tributação"),
                 4);
        return;
    }
    // The dialog's values go back through an edit and a post, so QueryPrecoBeforePost marks the
    // row when a stored value changed.
    QueryPreco.Edit();
    kv::DevolveDialogoItem(dialogo, QueryPreco);
    QueryPreco.Post();
}

TColor TFormPreco::CorCelula(TDBGrid *grade, TColumn *coluna, int registro) const
{
    // The colour depends on the row and field. The last argument tells the rule whether the cell
    // is in the value grid.
    return kv::CorCelulaPrecificacao(QueryPreco, registro, coluna->FieldName(), grade == DBGrid2);
}

int TFormPreco::IconeCelula(TDBGrid *grade, TColumn *coluna, int registro) const
{
    // In DBGrid1 only the book-code cell of a linked row (lplpcod above 0) gets an icon. The price
    // icons belong to the DBGrid2 columns.
    if (grade == DBGrid1)
        return coluna->FieldName() == QLatin1String("lpcod")
                       && QueryPreco.ValueAt(registro, QueryPreco.FieldByName(QStringLiteral("lplpcod"))).toLongLong() > 0
                   ? kv::IconeVinculado
                   : kv::IconeNenhum;
    return kv::IconePrecoPrecificacao(QueryPreco, registro, coluna->FieldName());
}

void TFormPreco::DBGrid2DrawColumnCell(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado)
{
    // registro is the 1-based record being painted; nothing is drawn for values below 1 or while
    // the list is closed.
    const int registro = grade->DrawingRecNo();
    if (!coluna || registro <= 0 || !QueryPreco.Active())
        return;
    kv::DesenhaCelulaPrecificacao(grade, rect, coluna->Index(), estado, CorCelula(grade, coluna, registro),
                                  IconeCelula(grade, coluna, registro), this);
}

// Outside edit mode, and on an empty list, a double-click does nothing.
void TFormPreco::DBGrid1DblClick(TObject *)
{
    if (Editando() && QueryPreco.Active() && !QueryPreco.IsEmpty())
        kv::AlternaMarcaPrecificacao(QueryPreco);
}

void TFormPreco::DBGrid1KeyPress(TObject *Sender, QChar &Key)
{
    // Space toggles the mark like a double-click and is swallowed, so the grid never receives the
    // character.
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        DBGrid1DblClick(Sender);
        return;
    }
    // A typed period becomes a comma, the decimal separator the grid expects.
    if (Key == QLatin1Char('.'))
        Key = QLatin1Char(',');
    EnterGrade(DBGrid1, Key);
}

void TFormPreco::DBGrid2KeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
}

void TFormPreco::DBGrid1KeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == fp::TeclaF5) {
        DBGrid6->SetFocus();
        return;
    }
    // Right on DBGrid1's last column passes the cursor to DBGrid2. Key is set to 0 so DBGrid1 does
    // not handle it as well.
    if (Key != VK_RIGHT || DBGrid1->SelectedIndex() != DBGrid1->ColumnCount() - 1)
        return;
    Key = 0;
    kv::PassaParaGradeValores(DBGrid2);
}

void TFormPreco::DBGrid2KeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == fp::TeclaF5) {
        DBGrid6->SetFocus();
        return;
    }
    if (Key != VK_LEFT)
        return;
    // The first data column shown: the last entry's first, or else the
    // accounting cost (the last entry's columns hide together).
    const int primeira = DBGrid2->Columns(fp::ColunaUltimaEntrada)->Visible() ? fp::ColunaUltimaEntrada
                                                                                : fp::ColunaFimUltimaEntrada + 1;
    // Columns 0 to 3 of DBGrid2 are always hidden. For example, with the last entry hidden the
    // first visible column is 15, custoContabil, and Left there goes back to DBGrid1.
    if (DBGrid2->SelectedIndex() != primeira)
        return;
    Key = 0;
    DBGrid1->SetFocus();
    DBGrid1->SetSelectedIndex(DBGrid1->ColumnCount() - 1);
}

void TFormPreco::DBGrid6KeyDown(TObject *, quint16 &Key, TShiftState)
{
    // F5 cycles the focus: DBGrid6 to DBGrid2, and either price grid back to DBGrid6.
    if (Key == fp::TeclaF5)
        DBGrid2->SetFocus();
}

void TFormPreco::DBGrid2TitleClick(TColumn *Column)
{
    // Clicking any other title searches in that column. Only the mark column toggles the marks,
    // and only in edit mode.
    if (Column->Index() != 0) {
        LocalizaNaColuna(Column);
        return;
    }
    if (!Editando())
        return;
    // The title shows the last mark applied. A blank title writes "X" to every book of the current
    // product; the next click writes a blank.
    const QString marca = Column->Title()->Caption() == QStringLiteral("X") ? QStringLiteral(" ") : QStringLiteral("X");
    Column->Title()->SetCaption(marca);
    paraLinhasDoProduto([&] { QueryPreco.FieldByName(QStringLiteral("chk"))->SetAsString(marca); });
}

void TFormPreco::Detalhado1Click()
{
    // Swaps the three detailed taxes (ICMS, PIS, COFINS at 19 to 21) with their sum (22). At the
    // start 19 to 21 are hidden and 22 is shown.
    const bool mostrar = !DBGrid2->Columns(fp::ColunaImpostos)->Visible();
    for (int i = fp::ColunaImpostos; i < fp::ColunaOutrosImpostos; ++i)
        DBGrid2->Columns(i)->SetVisible(mostrar);
    DBGrid2->Columns(fp::ColunaOutrosImpostos)->SetVisible(!mostrar);
    Detalhado1->setText(mostrar ? QStringLiteral("Ocultar Imposto Detalhado") : QStringLiteral("Exibir Imposto Detalhado"));
}

void TFormPreco::ExibirDadosdaUltimaEntrada1Click()
{
    // Shows or hides the eleven last-entry columns, 4 to 14, together. DBGrid2KeyDown checks only
    // column 4 to know which way they are.
    const bool mostrar = !DBGrid2->Columns(fp::ColunaUltimaEntrada)->Visible();
    for (int i = fp::ColunaUltimaEntrada; i <= fp::ColunaFimUltimaEntrada; ++i)
        DBGrid2->Columns(i)->SetVisible(mostrar);
    ExibirDadosdaUltimaEntrada1->setText(mostrar ? QStringLiteral("Ocultar dados da última Entrada")
                                                 : QStringLiteral("Exibir dados da última Entrada"));
}

void TFormPreco::bbCopiarLivroClick(TObject *)
{
    if (!QueryPro.Active() || QueryPro.IsEmpty())
        return;
    std::unique_ptr<TFormPrecoCopiaLivro> dialogo(new TFormPrecoCopiaLivro(this));
    dialogo->lbQtdeProd->SetCaption(QStringLiteral("Aplicar ao(s) ") + QString::number(QueryPro.RecordCount())
                                    + QStringLiteral(" selecionado(s)"));
    dialogo->ShowModal();
    // Only an accepted dialog (Aceito equal to 1) with a numeric base book goes on; anything else
    // returns without a message.
    if (dialogo->Aceito != 1)
        return;
    bool ok = false;
    const qlonglong base = dialogo->LivroBase.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    QString alvos = dialogo->LivrosAlvo;
    // The target books have their parentheses removed before kv::CodigosDoCampo splits them into
    // codes.
    alvos.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    try {
        // The copy covers the products of the kept selection. A kv::BaseException is shown to the
        // user and stops the reselection.
        kv::CopiaLivroPreco(this, base, kv::CodigosDoCampo(alvos, QString()), m_selecao.produtos);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Livro Copiado com Sucesso."), 8);
    bbSelClick(this);
}

void TFormPreco::ToolButton1Click(TObject *)
{
    if (!QueryPreco.Active() || QueryPreco.IsEmpty()) {
        Mensagem(QStringLiteral("Não há nada a ser exportado"), 4);
        return;
    }
    // Every product's rows, not only the current product's.
    m_emLaco = true;
    struct Fim {
        TFormPreco &f;
        ~Fim()
        {
            f.QueryPreco.SetFiltered(true);
            f.filtraProduto();
            f.m_emLaco = false;
        }
    } fim{*this};
    QueryPreco.SetFiltered(false);
    kv::ExportaLista(QueryPreco, QStringLiteral("Listagem de Produtos "));
}

void TFormPreco::tbImprimirClick(TObject *)
{
    // The report's book is filled only when MostraForm has just created the report screen. A
    // screen that was already open keeps what it holds.
    const bool aberta = FormRelLivroPreco != nullptr;
    MostraForm(FormRelLivroPreco);
    if (aberta || !FormRelLivroPreco)
        return;
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    // "VÁRIOS" in the filter's book code means several books, and the report receives the
    // description field along with it.
    if (f.EditLPCod->Text() == QStringLiteral("VÁRIOS"))
        FormRelLivroPreco->DefineLivros(QStringLiteral("VÁRIOS"), f.EditLPDes->Text());
    else
        FormRelLivroPreco->Livro.codigo->SetText(f.EditLPCod->Text());
}
