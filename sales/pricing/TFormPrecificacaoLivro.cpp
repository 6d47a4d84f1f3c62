/*
 * Prices a retail price book product by product. The filter tab feeds bbSelClick, which builds and
 * opens QueryPreco; DBGrid1 (product and mark) and DBGrid2 (costs, rates, prices) show the same
 * rows. QueryPrecoCalcFields derives credits, break-even, suggested price and margins for each row
 * from the accounting cost and retail pricing policies. Alterar turns on edit mode, where function
 * keys run bulk changes through paraTodas and the composition dialog edits one row; BeforePost
 * marks changed rows and tbGravarClick writes the marked ones. m_editando, m_emMassa and
 * m_marcaAlteracao are the state these steps share.
 */
#include "sales/pricing/TFormPrecificacaoLivro.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/PerguntaTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/TPoliticaCustoContabil.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Decimal.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/GradePrecificacao.h"
#include "sales/pricing/GravacaoPrecificacao.h"
#include "sales/pricing/SelecaoPrecificacao.h"
#include "sales/pricing/SimulacaoPreco.h"
#include "sales/pricing/TFormPrecoItemLivro.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "sales/pricing/TPoliticaPrecoVarejo.h"
#include "shell/MostraForm.h"

#include <QProgressBar>

TFormPrecificacaoLivro *FormPrecificacaoLivro = nullptr;

namespace precificacaolivro {

// Function keys as offsets from VK_F1, since the key codes for F1 to F12 run consecutively: F1 + 2
// is F3.
constexpr quint16 TeclaF3 = VK_F1 + 2, TeclaF4 = VK_F1 + 3, TeclaF6 = VK_F1 + 5, TeclaF7 = VK_F1 + 6, TeclaF8 = VK_F1 + 7,
                  TeclaF9 = VK_F1 + 8, TeclaF11 = VK_F1 + 10;

// The columns F9 and F11 change.
const QStringList EmMassa{"precoperccom",       "precomargideal",    "precomarkupideal", "precovlvendafuturo",
                          "precovlvendaatual", "precodesc",         "precoaum",         "precopercncontr"};

// Columns of the editable grid, in the order its rules count them.
const char *const ColunasGrade2[] = {
    "chk", "lpcod", "lpdes", "lpuf", "estdtultentr", "estvlnfultentr", "estvlfreteultentr", "estvlipiultentr", "estvlstultentr", "estvloutrosultentr",
    "estvloutrosdespfornultentr", "estvldescultentr", "estcustocompra", "CredICMS", "estvlcredpiscofinsultentr", "custoContabil", "precoperccom",
    "lppercfrete", "precopercoutrasdespvenda", "gtaliqefet", "cstpiscofins_aliq_pis", "cstpiscofins_aliq_cofins",
    "percfederal", "emppercirpj", "empperccsll", "emppercdespfixa", "pmz", "precomargideal", "precomarkupideal",
    "vlvendaideal", "precovlvendafuturo", "margfuturo", "precovlvendaatual", "margatual", "markupatual",
    "precodesc", "precoaum", "precopercncontr"};

// Indices into ColunasGrade2: 27 is precomargideal, 30 precovlvendafuturo, 25 emppercdespfixa, 4
// estdtultentr and 15 custoContabil; a change to that array's order must move these.
constexpr int ColunaMargemIdeal = 27, ColunaPrecoFuturo = 30, ColunaDespesaFixa = 25;
// DBGrid2's first data column, and the one that stands for it while hidden.
constexpr int PrimeiraColunaDados = 4, PrimeiraColunaVisivel = 15;

// Fields whose change, seen in BeforePost, sets the row's atualizado to 'N' so the save picks it
// up; chk is among them, so marking or unmarking a row counts as a change.
const char *const MarcamAlteracao[] = {
    "chk", "precomargideal", "precovlvendafuturo", "precodesc", "precovlvendaatual", "precoaum", "precoperccom",
    "precoperccomercial", "precopercoutrasdespvenda", "precopercncontr", "precomarkupideal", "estvlnfultentr",
    "estvlfreteultentr", "estaprovcredicms", "estvlipiultentr", "estvlstultentr", "estvloutrosultentr",
    "estvloutrosdespfornultentr", "estvldescultentr", "estcustocompra", "estvlcredicmsultentr",
    "estperccredicmsultentr", "estvlcredpiscofinsultentr", "estperccredpiscofinsultentr", "precopercdespfixa",
    "estcustoreal"};

// Added to QueryPreco in criaCampos as calculated float fields and filled for each row by
// QueryPrecoCalcFields.
const char *const Calculados[] = {"CredICMS", "custoContabil", "percfederal", "pmz", "vlvendaideal",
                                  "margfuturo", "margatual", "markupatual", "precofinalcomibs"};

// Reads and writes a field by its Latin-1 name as a decimal; the calculation and the composition
// dialog use these for their numeric fields.
kv::Decimal dec(TDataSet *d, const char *campo)
{
    return d->FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

void poe(TDataSet *d, const char *campo, const kv::Decimal &v)
{
    d->FieldByName(QString::fromLatin1(campo))->SetAsDecimal(v);
}

} // namespace precificacaolivro

namespace pl = precificacaolivro;

TFormPrecificacaoLivro::TFormPrecificacaoLivro(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPrecificacaoLivro"));
    SetCaption(QStringLiteral("Precificação Livro"));
    // Key preview lets FormKeyDown take the function keys before the focused grid does.
    SetKeyPreview(true);
    resize(1100, 700);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("PRECIFICAÇÃO VAREJO [v26.08.19.01]"), PanelTitulo);
    bbSel = new TToolButton(ToolBar1, QStringLiteral("bbSel"), QStringLiteral("&Selecionar"));
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    bbLimpar = new TToolButton(ToolBar1, QStringLiteral("bbLimpar"), QStringLiteral("&Limpar Filtros"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Impr.Livro"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    const kv::AbasPrecificacao abas = kv::CriaAbasPrecificacao(this);
    PageControl1 = abas.paginas;
    tsFiltros = abas.filtros;
    tsPrecificacao = abas.precificacao;
    FrameFormPrecoFiltros1 = abas.frame;
    cbPrecodisp = abas.marcados;

    // The calculated fields are added before the grids are built, since DBGrid2's columns name
    // several of them.
    kv::PreparaListaPrecificacao(QueryPreco, DsPreco, QStringLiteral("QueryPreco"));
    criaCampos();
    criaGrades();

    bbSim = new TBitBtn(tsPrecificacao);
    bbSim->SetName(QStringLiteral("bbSim"));
    bbSim->SetCaption(QStringLiteral("Abrir Simulação (F1)"));
    bbSim->SetBounds(8, 520, 160, 26);
    // The key help under the page, as long as the form is wide.
    lbTeclas = new TLabel(this, QStringLiteral("[F1 -> Simulação][F2 -> Preficação][F3->Marcar][F4->Desmarcar]"
                                               "[F5->Mudar de Grid][F7->Pr.Sugerido = Pr.Futuro]"));
    lbTeclas->SetName(QStringLiteral("lbTeclas"));
    lbTeclas->SetAlign(alBottom);
    bbImprimirAlteracaoPreco = new TBitBtn(tsPrecificacao);
    bbImprimirAlteracaoPreco->SetName(QStringLiteral("bbImprimirAlteracaoPreco"));
    bbImprimirAlteracaoPreco->SetCaption(QStringLiteral("&Impr.Alteração"));
    bbImprimirAlteracaoPreco->SetBounds(650, 520, 110, 26);
    bbImprLista = new TBitBtn(tsPrecificacao);
    bbImprLista->SetName(QStringLiteral("bbImprLista"));
    bbImprLista->SetCaption(QStringLiteral("&Impr.Lista"));
    bbImprLista->SetBounds(764, 520, 100, 26);
    rgFormato = new TRadioGroup(tsPrecificacao);
    rgFormato->SetName(QStringLiteral("rgFormato"));
    rgFormato->SetItems({QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    rgFormato->SetColumns(3);
    rgFormato->SetItemIndex(0);
    rgFormato->SetBounds(870, 512, 216, 40);

    // tbGravarClick shows it only while rows are pending, and it is hidden again when the save
    // ends.
    PanelProgresso = new TPanel(this);
    PanelProgresso->SetName(QStringLiteral("PanelProgresso"));
    PanelProgresso->SetBounds(300, 300, 500, 60);
    lbProgresso = new TLabel(PanelProgresso);
    lbProgresso->SetName(QStringLiteral("lbProgresso"));
    lbProgresso->SetBounds(8, 6, 484, 16);
    ProgressBar1 = new QProgressBar(PanelProgresso);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 28, 484, 20);
    PanelProgresso->setVisible(false);
    StatusBar1->Panels(0)->SetText(
        QStringLiteral(" [F8->Pr.Futuro = Pr.V.Atual] [F9->Mesmo Valor] [F11->Ajuste em Percentual]"));

    PanelSim = new TPanel(tsPrecificacao);
    PanelSim->SetName(QStringLiteral("PanelSim"));
    PanelSim->SetCaption(QStringLiteral("Simulação"));
    PanelSim->SetBounds(0, 290, 1090, 220);
    PanelSim->setVisible(false);
    rgPrecoBase = new TRadioGroup(PanelSim, QStringLiteral("Preço Base"));
    rgPrecoBase->SetName(QStringLiteral("rgPrecoBase"));
    rgPrecoBase->SetItems({QStringLiteral("Preço Atual"), QStringLiteral("Preço Futuro"), QStringLiteral("Preço Ideal")});
    rgPrecoBase->SetItemIndex(0);
    rgPrecoBase->SetBounds(0, 0, 130, 220);
    DBGridSim = kv::CriaGradeSimulacao(PanelSim, QStringLiteral("DBGridSim"), QuerySim, DsSim, true);
    DBGridSim->SetBounds(134, 0, 956, 220);

    // The rows come only from the selection.
    QueryPreco.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryPreco.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryPreco.OnCalcFields = [this](TDataSet *d) { QueryPrecoCalcFields(d); };
    QueryPreco.BeforePost = [this](TDataSet *d) { QueryPrecoBeforePost(d); };
    QueryPreco.AfterScroll = [this](TDataSet *d) { QueryPrecoAfterScroll(d); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    bbSel->OnClick = [this](TObject *s) { bbSelClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    bbLimpar->OnClick = [this](TObject *s) { bbLimparClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSim->OnClick = [this](TObject *s) { bbSimClick(s); };
    rgPrecoBase->OnClick = [this](TObject *) { AtualizaSimulacao(); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // Both grids share one drawing routine; each lambda passes its own grid, so the colour can
    // differ for DBGrid2.
    for (TDBGrid *grade : {DBGrid1, DBGrid2})
        grade->OnDrawColumnCell = [this, grade](TObject *, const QRect &r, int, TColumn *c, TGridDrawState e) {
            DBGridDrawColumnCell(grade, r, c, e);
        };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { DBGrid1KeyPress(DBGrid1, k); };
    DBGrid2->OnKeyPress = [this](TObject *, QChar &k) { DBGrid2KeyPress(DBGrid2, k); };
    DBGrid1->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGrid1KeyDown(s, k, shift); };
    DBGrid2->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGrid2KeyDown(s, k, shift); };
    OnKeyUp = [](TObject *, quint16 &k, TShiftState) { SoltaControle(k); };
    bbImprimirAlteracaoPreco->OnClick = [this](TObject *s) { bbImprimirAlteracaoPrecoClick(s); };
    bbImprLista->OnClick = [this](TObject *s) { bbImprListaClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    // A double click toggles the current row's mark, in edit mode only.
    DBGrid1->OnDblClick = [this](TObject *) { InverteMarca(); };

    // Decimal places the company uses for prices; formataColunas gives at least one.
    m_casasPreco = RetornaValor(QStringLiteral("select confnumcasadecpreco from conf where confempparcod =:0"),
                                CodigoEmpresa)
                       .toInt();

    // The first book comes chosen.
    const QVariant livro = RetornaValor(QStringLiteral("select lpcod from lp order by lpcod limit 1 "));
    // With no book in lp the filter stays empty, and bbSelClick then asks for one.
    if (livro.isValid() && !livro.isNull()) {
        FrameFormPrecoFiltros1->EditLPCod->SetText(livro.toString());
        FrameFormPrecoFiltros1->EditLPDes->SetText(
            RetornaValor(QStringLiteral("select lpdes from lp where lpcod = :0"), livro).toString());
    }
    // The screen opens in selection mode with nothing listed, so Alterar stays disabled.
    ModoSelecao();
}

TFormPrecificacaoLivro::~TFormPrecificacaoLivro()
{
    // Cleared only while the global still points at this screen.
    if (FormPrecificacaoLivro == this)
        FormPrecificacaoLivro = nullptr;
}

void TFormPrecificacaoLivro::criaCampos()
{
    for (const char *campo : pl::Calculados)
        QueryPreco.AddField(QString::fromLatin1(campo), ftFloat, fkCalculated);
}

void TFormPrecificacaoLivro::criaGrades()
{
    auto *painel = new TPanel(tsPrecificacao);
    painel->SetBounds(0, 0, 1090, 510);
    DBGrid1 = new TDBGrid(painel);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(0, 0, 420, 510);
    DBGrid1->SetDataSource(&DsPreco);
    // Column 0 is the mark; its title shows ' ' or 'X' for the last bulk mark, which F3, F4 and a
    // click on it set.
    for (const char *campo : {"chk", "proref", "uvecodbar", "procod", "prodes", "famdes", "estqtde"})
        DBGrid1->AddColumn(QString::fromLatin1(campo));
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    DBGrid2 = new TDBGrid(painel);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(424, 0, 666, 510);
    DBGrid2->SetDataSource(&DsPreco);
    const QStringList visiveis{"chk",          "lpcod",        "lpdes",        "estcustocompra",
                               "custoContabil", "precoperccom", "precomarkupideal", "vlvendaideal",
                               "precovlvendafuturo", "precovlvendaatual", "margatual", "markupatual",
                               "precodesc"};
    // Every ColunasGrade2 name gets a column in array order, hidden or not, so grid indices match
    // the constants above; only the thirteen names in the list are visible.
    for (const char *campo : pl::ColunasGrade2) {
        TColumn *c = DBGrid2->AddColumn(QString::fromLatin1(campo));
        c->SetVisible(visiveis.contains(QString::fromLatin1(campo)));
    }
    kv::TitulaGradePrecificacao(DBGrid1);
    kv::TitulaGradePrecificacao(DBGrid2);
}

void TFormPrecificacaoLivro::FormShow(TObject *Sender)
{
    // The base show runs first; then the filter tab comes up and the caption gets the login in
    // upper case between brackets.
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePage(tsFiltros);
    SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QLatin1Char(']'));
}

void TFormPrecificacaoLivro::bbSelClick(TObject *)
{
    TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    // A list chosen in the lookup counts as filled when it names a book.
    const QList<qlonglong> livros = kv::CodigosDoCampo(f.EditLPCod->Text(), f.EditLPDes->Text());
    // A missing or non-positive first code stops before the query is touched.
    if (livros.isEmpty() || livros.first() <= 0) {
        PageControl1->SetActivePage(tsFiltros);
        f.EditLPCod->SetFocus();
        Mensagem(QStringLiteral("Selecione o livro de preço base"), 4);
        return;
    }
    // The filters are disabled while the query opens; Reabilita's destructor turns them back on at
    // every exit, an exception from the open included.
    f.HabilitaFiltros(false);
    struct Reabilita {
        TFrameFormPrecoFiltros &f;
        ~Reabilita() { f.HabilitaFiltros(true); }
    } reabilita{f};
    QueryPreco.Close();
    kv::MontaSelecaoPrecificacao(QueryPreco, f, cbPrecodisp->Checked());
    QueryPreco.Open();
    // ModoSelecao then enables Alterar only when the selection brought rows.
    formataColunas();
    ModoSelecao();
    PageControl1->SetActivePage(tsPrecificacao);
}

void TFormPrecificacaoLivro::formataColunas()
{
    // Every float or currency field gets two decimals, then the three sales prices get the
    // company's decimal count, at least one: 3 gives '#,##0.000', 0 gives '#,##0.0'. The prices
    // come second so they override the general pass.
    const QString precos = QStringLiteral("#,##0.") + QString(qMax(m_casasPreco, 1), QLatin1Char('0'));
    for (int i = 0; i < QueryPreco.FieldCount(); ++i) {
        TField *f = QueryPreco.Fields()[i];
        if (f->DataType() == ftFloat || f->DataType() == ftCurrency)
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    for (const char *campo : {"precovlvendafuturo", "precovlvendaatual", "vlvendaideal"})
        QueryPreco.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(precos);
}

void TFormPrecificacaoLivro::bbLimparClick(TObject *)
{
    FrameFormPrecoFiltros1->LimpaFiltros();
}

void TFormPrecificacaoLivro::tbAlterarClick(TObject *)
{
    ModoEdicao();
}

void TFormPrecificacaoLivro::ModoSelecao()
{
    m_editando = false;
    bbSel->SetEnabled(true);
    bbLimpar->SetEnabled(true);
    tbSair->SetEnabled(true);
    FrameFormPrecoFiltros1->setEnabled(true);
    tbAlterar->SetEnabled(QueryPreco.Active() && !QueryPreco.IsEmpty());
    tbGravar->SetEnabled(false);
    // Without AutoEdit, typing in a grid cannot put the query into edit.
    DsPreco.AutoEdit = false;
    DBGrid1->SetReadOnly(true);
    DBGrid2->SetReadOnly(true);
}

void TFormPrecificacaoLivro::ModoEdicao()
{
    m_editando = true;
    bbSel->SetEnabled(false);
    bbLimpar->SetEnabled(false);
    tbSair->SetEnabled(false);
    FrameFormPrecoFiltros1->setEnabled(false);
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(true);
    DsPreco.AutoEdit = true;
    DBGrid1->SetReadOnly(false);
    // DBGrid2's read-only state is left to QueryPrecoAfterScroll, which decides it for the current
    // row.
    QueryPrecoAfterScroll(&QueryPreco);
}

void TFormPrecificacaoLivro::QueryPrecoAfterScroll(TDataSet *)
{
    if (!QueryPreco.Active())
        return;
    // Bulk loops set m_emMassa, so visiting every row does not rebuild the simulation each time.
    if (!m_emMassa)
        AtualizaSimulacao();
    // A positive lplpcod means the row's book has a base book.
    const bool derivado = QueryPreco.FieldByName(QStringLiteral("lplpcod"))->AsInteger() > 0;
    const bool semTributo = QueryPreco.FieldByName(QStringLiteral("tem_trib"))->AsString() == QStringLiteral("N");
    // The ideal margin and the future price of a derived book follow its base book.
    DBGrid2->Columns(pl::ColunaMargemIdeal)->SetReadOnly(!m_editando || derivado);
    DBGrid2->Columns(pl::ColunaPrecoFuturo)->SetReadOnly(!m_editando || derivado);
    // A row whose tem_trib is 'N' makes all of DBGrid2 read-only; each scroll sets the grid again
    // for the new row.
    DBGrid2->SetReadOnly(!m_editando || semTributo);
}

void TFormPrecificacaoLivro::QueryPrecoCalcFields(TDataSet *d)
{
    using pl::dec;
    using pl::poe;
    // The accounting cost comes first, since the retail policy takes it as an input.
    TPoliticaCustoContabil contabil;
    contabil.CustoCompra = dec(d, "estcustocompra");
    contabil.VlCredICMS = dec(d, "estvlcredicmsultentr");
    // The effective ICMS is the benefit percentage of the invoice value: 12 and 500.00 give 60.00.
    contabil.VlICMSEfetivo = dec(d, "gtperccredicmsbenef") / kv::Decimal(100) * dec(d, "estvlnfultentr");
    contabil.VlCredPisCofins = dec(d, "estvlcredpiscofinsultentr");
    contabil.AproveitaCredICMS = d->FieldByName(QStringLiteral("estaprovcredicms"))->AsString() == QStringLiteral("S");
    poe(d, "CredICMS", contabil.CreditoICMS());
    const kv::Decimal custoContabil = contabil.CustoContabil(kv::Decimal(1));
    poe(d, "custoContabil", custoContabil);

    TPoliticaPrecoVarejo p;
    p.CustoCompra = dec(d, "estcustocompra");
    p.CustoContabil = custoContabil;
    p.DespesasVenda.PercComissao = dec(d, "precoperccom");
    p.DespesasVenda.PercFreteSaida = dec(d, "lppercfrete");
    p.DespesasVenda.PercComercial = dec(d, "precoperccomercial");
    p.DespesasVenda.PercOutrasDespVenda = dec(d, "precopercoutrasdespvenda");
    p.Impostos.PercICMS = dec(d, "gtaliqefet");
    p.Impostos.PercPis = dec(d, "cstpiscofins_aliq_pis");
    p.Impostos.PercCofins = dec(d, "cstpiscofins_aliq_cofins");
    p.Impostos.PercIBSMun = dec(d, "gtibsaliqmun");
    p.Impostos.PercCredIBSMun = dec(d, "gtibspercredmun");
    p.Impostos.PercIBSUF = dec(d, "gtibsaliquf");
    p.Impostos.PercCredIBSUF = dec(d, "gtibspercreduf");
    p.Impostos.PercCBS = dec(d, "gtcbsaliq");
    p.Impostos.PercCredCBS = dec(d, "gtcbspercred");
    p.Previsao.PercIRPJ = dec(d, "emppercirpj");
    p.Previsao.PercCSLL = dec(d, "empperccsll");
    p.Previsao.PercDespFixa = dec(d, "precopercdespfixa");
    p.DefinirMarkupIdeal(dec(d, "precomarkupideal"));
    p.PrecoFuturo = dec(d, "precovlvendafuturo");
    p.PrecoAtual = dec(d, "precovlvendaatual");

    poe(d, "percfederal", p.Impostos.PercentualPisCofins());
    // Deductions of 100 % or more leave no price to show, not an error per row.
    try {
        poe(d, "pmz", p.PrecoMargemZero());
        poe(d, "vlvendaideal", p.PrecoSugerido());
        poe(d, "precofinalcomibs", p.PrecoFinalSugerido());
    } catch (const std::exception &) {
        for (const char *campo : {"pmz", "vlvendaideal", "precofinalcomibs"})
            d->FieldByName(QString::fromLatin1(campo))->Clear();
    }
    // These sit outside the try, so a failure in the suggested prices clears only the three fields
    // above.
    poe(d, "margfuturo", p.MargemPrecoFuturo());
    poe(d, "margatual", p.MargemPrecoAtual());
    poe(d, "markupatual", p.MarkupPrecoAtual());
}

void TFormPrecificacaoLivro::QueryPrecoBeforePost(TDataSet *d)
{
    // With m_marcaAlteracao off, posts leave atualizado as it is; tbGravarClick turns it back on
    // when it ends.
    if (!m_marcaAlteracao)
        return;
    // A row is saved only when a value the save writes changed.
    for (const char *campo : pl::MarcamAlteracao) {
        TField *f = d->FieldByName(QString::fromLatin1(campo));
        // The first field whose value differs from the one before the edit marks the row and ends
        // the check; with none changed, atualizado is left alone, so a row posted unchanged is not
        // resaved.
        if (f->Value() != f->OldValue()) {
            d->FieldByName(QStringLiteral("atualizado"))->SetAsString(QStringLiteral("N"));
            return;
        }
    }
}

void TFormPrecificacaoLivro::tbGravarClick(TObject *)
{
    // Any answer other than 6 leaves without saving and still in edit.
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar essa precificação?"), 16) != 6)
        return;
    // Row by row: the rows written stay written when a later one fails, and
    // that one and the rest keep their mark for the next save, the screen
    // still in edit to save them.
    m_emMassa = true;
    FrameFormPrecoFiltros1->setEnabled(false);
    // concluida becomes true only after every pending row is written; Fim holds it by reference,
    // so its destructor sees that final value.
    bool concluida = false;
    struct Fim {
        TFormPrecificacaoLivro &f;
        const bool &concluida;
        // Runs on every exit, a thrown error included. It clears bulk mode, restores
        // m_marcaAlteracao, hides the progress and shows the pricing tab; only a completed save
        // returns to selection mode.
        ~Fim()
        {
            f.m_emMassa = false;
            f.m_marcaAlteracao = true;
            f.PanelProgresso->setVisible(false);
            f.PageControl1->SetActivePage(f.tsPrecificacao);
            if (concluida)
                f.ModoSelecao();
        }
    } fim{*this, concluida};
    // The count sizes the progress; with nothing pending the panel stays hidden and no row is
    // written.
    const int pendentes = kv::ContaLinhasPendentes(QueryPreco);
    PanelProgresso->setVisible(pendentes > 0);
    // GravaLinhaPrecificacao writes each pending row, sharing m_entradasGravadas across the rows
    // of the save.
    kv::GravaLinhasPendentes(QueryPreco, pendentes, ProgressBar1, lbProgresso,
                             [this](TDataSet &linha) { kv::GravaLinhaPrecificacao(linha, m_entradasGravadas); },
                             m_marcaAlteracao);
    concluida = true;
}

void TFormPrecificacaoLivro::FormCloseQuery(TObject *, bool &CanClose)
{
    // A save that fails (or is not confirmed) keeps the screen open in edit,
    // with the rows not written still marked.
    CanClose = kv::ConfirmaFechamento(
        m_editando,
        [this] {
            // The save runs under kv::guarded, and the screen may close only when edit mode has
            // ended, which only the ModoSelecao at the end of a completed save does.
            kv::guarded(this, [this] { tbGravarClick(this); });
            return !m_editando;
        },
        [] {});
}

void TFormPrecificacaoLivro::paraTodas(const std::function<void()> &acao)
{
    // Bulk actions need edit mode and an open list; an empty list runs the loop zero times.
    if (!m_editando || !QueryPreco.Active())
        return;
    // The current row is bookmarked and both grids disabled while the loop moves through every
    // row.
    const TBookmark marca = QueryPreco.GetBookmark();
    m_emMassa = true;
    DBGrid1->setEnabled(false);
    DBGrid2->setEnabled(false);
    struct Volta {
        TFormPrecificacaoLivro &f;
        TBookmark marca;
        // Volta undoes this at every exit, an exception included, and goes back to the bookmarked
        // row if it is still valid.
        ~Volta()
        {
            f.m_emMassa = false;
            f.DBGrid1->setEnabled(true);
            f.DBGrid2->setEnabled(true);
            if (f.QueryPreco.BookmarkValid(marca))
                f.QueryPreco.GotoBookmark(marca);
        }
    } volta{*this, marca};
    // Each row goes through Edit, the action and Post, so BeforePost sees the change and marks the
    // row.
    for (QueryPreco.First(); !QueryPreco.Eof(); QueryPreco.Next()) {
        QueryPreco.Edit();
        acao();
        QueryPreco.Post();
    }
}

void TFormPrecificacaoLivro::MarcaTodos(bool marcar)
{
    if (!m_editando)
        return;
    // The mark column's title mirrors the bulk state: F3 writes 'X' on every row, F4 a blank.
    const QString marca = marcar ? QStringLiteral("X") : QStringLiteral(" ");
    DBGrid1->Columns(0)->Title()->SetCaption(marca);
    paraTodas([&] { QueryPreco.FieldByName(QStringLiteral("chk"))->SetAsString(marca); });
}

void TFormPrecificacaoLivro::PrecoIdealParaFuturo()
{
    if (!m_editando
        || Mensagem(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"), 16) != 6)
        return;
    // The suggested price, a calculated field, becomes each row's future price.
    paraTodas([&] {
        QueryPreco.FieldByName(QStringLiteral("precovlvendafuturo"))
            ->SetAsDecimal(QueryPreco.FieldByName(QStringLiteral("vlvendaideal"))->AsDecimal());
    });
}

void TFormPrecificacaoLivro::PrecoFuturoParaAtual()
{
    if (!m_editando || Mensagem(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"), 16) != 6)
        return;
    // Each row's future price becomes its current price.
    paraTodas([&] {
        QueryPreco.FieldByName(QStringLiteral("precovlvendaatual"))
            ->SetAsDecimal(QueryPreco.FieldByName(QStringLiteral("precovlvendafuturo"))->AsDecimal());
    });
}

void TFormPrecificacaoLivro::ValorNaColuna(bool percentual)
{
    if (!m_editando || !QueryPreco.Active())
        return;
    const int indice = DBGrid2->SelectedIndex();
    // No selected column, or one outside the grid, does nothing.
    if (indice < 0 || indice >= DBGrid2->ColumnCount())
        return;
    TColumn *coluna = DBGrid2->Columns(indice);
    const QString campo = coluna->FieldName();
    // Only the EmMassa columns take a bulk value.
    if (!pl::EmMassa.contains(campo))
        return;
    // F9 writes whatever the current row allows; F11 follows the row.
    if (percentual && (DBGrid2->ReadOnly() || coluna->ReadOnly()))
        return;
    const QString rotulo = coluna->Title()->Caption();
    QString texto;
    const bool ok =
        percentual ? kv::PerguntaTexto(QStringLiteral("Ajuste em percentual"),
                                       QStringLiteral("Informe o valor do ajuste em percentual para o campo ") + rotulo
                                           + QLatin1Char('.'),
                                       texto)
                   : kv::PerguntaTexto(QStringLiteral("Informar Valor"),
                                       QStringLiteral("Digite o valor a ser Informado para o campo ") + rotulo
                                           + QLatin1Char('.'),
                                       texto);
    if (!ok)
        return;
    kv::Decimal valor;
    // Text that does not read as a number raises EConvertError before any row changes.
    if (!kv::LeNumeroDigitado(texto.trimmed(), &valor))
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    paraTodas([&] {
        TField *f = QueryPreco.FieldByName(campo);
        // F11 adds the percentage of each row's own value: 10.00 with 5 gives 10.50, with -10
        // gives 9.00. F9 writes the typed value on every row.
        f->SetAsDecimal(percentual ? f->AsDecimal() * valor / kv::Decimal(100) + f->AsDecimal() : valor);
    });
}

void TFormPrecificacaoLivro::DBGrid1TitleClick(TColumn *Column)
{
    // Titles other than the mark column search in that column, in either mode.
    if (Column->Index() != 0) {
        LocalizaNaColuna(Column);
        return;
    }
    if (!m_editando)
        return;
    // The mark title flips between 'X' and ' ', and the new title is written to chk on every row;
    // outside edit mode nothing happens.
    const QString marca = Column->Title()->Caption() == QStringLiteral("X") ? QStringLiteral(" ") : QStringLiteral("X");
    Column->Title()->SetCaption(marca);
    paraTodas([&] { QueryPreco.FieldByName(Column->FieldName())->SetAsString(marca); });
}

void TFormPrecificacaoLivro::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    switch (Key) {
    case VK_ESCAPE:
        // Escape is consumed either way. Outside edit mode it closes; in edit mode, with no row in
        // edit and an answer of 6, it returns to selection mode without saving; while a row is in
        // edit it does nothing.
        Key = 0;
        if (!m_editando) {
            Close();
        } else if (QueryPreco.State() != dsEdit
                   && Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
            ModoSelecao();
        }
        return;
    case VK_F1:
        Key = 0;
        AbreTelaSimulacao();
        return;
    // F2, like Ctrl+P below, opens the composition dialog for the current row.
    case VK_F1 + 1:
        Key = 0;
        AbreComposicao();
        return;
    // F3, F4 and F7 to F11 do not consume the key after their action.
    case pl::TeclaF3:
        MarcaTodos(true);
        return;
    case pl::TeclaF6:
        Key = 0;
        FocaDespesaFixa();
        return;
    case pl::TeclaF4:
        MarcaTodos(false);
        return;
    case pl::TeclaF7:
        PrecoIdealParaFuturo();
        return;
    case pl::TeclaF8:
        PrecoFuturoParaAtual();
        return;
    case pl::TeclaF9:
        ValorNaColuna(false);
        return;
    case pl::TeclaF11:
        ValorNaColuna(true);
        return;
    default:
        if (Key == 'P' && (Shift & ssCtrl)) {
            Key = 0;
            AbreComposicao();
            return;
        }
        // Other keys, F5 among them, go to TFormBase.
        TFormBase::FormKeyDown(Sender, Key, Shift);
    }
}

void TFormPrecificacaoLivro::bbSimClick(TObject *)
{
    // The panel is refreshed only when the toggle returns true.
    if (kv::AlternaPainelSimulacao(PanelSim, bbSim))
        AtualizaSimulacao();
}

void TFormPrecificacaoLivro::AtualizaSimulacao()
{
    kv::AtualizaPainelSimulacao(PanelSim, QuerySim, DBGridSim, QueryPreco, rgPrecoBase->ItemIndex());
}

void TFormPrecificacaoLivro::AbreTelaSimulacao()
{
    kv::AbreSimulacaoDaLinha(this, QueryPreco);
}

TColor TFormPrecificacaoLivro::CorCelula(TDBGrid *grade, TColumn *coluna, int registro) const
{
    // The colour depends on the record, the field and whether the cell is in DBGrid2.
    return kv::CorCelulaPrecificacao(QueryPreco, registro, coluna->FieldName(), grade == DBGrid2);
}

int TFormPrecificacaoLivro::IconePreco(TColumn *coluna, int registro) const
{
    return kv::IconePrecoPrecificacao(QueryPreco, registro, coluna->FieldName());
}

void TFormPrecificacaoLivro::DBGridDrawColumnCell(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado)
{
    const int registro = grade->DrawingRecNo();
    // Nothing is drawn here for a non-positive record number or a closed query.
    if (!coluna || registro <= 0 || !QueryPreco.Active())
        return;
    kv::DesenhaCelulaPrecificacao(grade, rect, coluna->Index(), estado, CorCelula(grade, coluna, registro),
                                  IconePreco(coluna, registro), this);
}

void TFormPrecificacaoLivro::InverteMarca()
{
    if (m_editando && QueryPreco.Active() && !QueryPreco.IsEmpty())
        kv::AlternaMarcaPrecificacao(QueryPreco);
}

void TFormPrecificacaoLivro::DBGrid1KeyPress(TObject *Sender, QChar &Key)
{
    // In DBGrid1 a space toggles the current row's mark in edit mode; every other key takes
    // DBGrid2's path.
    if (Key == QLatin1Char(' ') && m_editando) {
        Key = QChar();
        InverteMarca();
        return;
    }
    DBGrid2KeyPress(Sender, Key);
}

void TFormPrecificacaoLivro::DBGrid2KeyPress(TObject *Sender, QChar &Key)
{
    // A typed point becomes a comma, so '1.5' is entered as '1,5'; only a grid sender reaches
    // EnterGrade.
    if (Key == QLatin1Char('.'))
        Key = QLatin1Char(',');
    if (auto *grade = dynamic_cast<TDBGrid *>(Sender))
        EnterGrade(grade, Key);
}

namespace precificacaolivro {

// The five supplier costs: the row's "stored as a percentage" flag and the
// dialog's button that shows it.
struct ModoCusto {
    const char *campo;
    TButton *TFormPrecoItemLivro::*botao;
};
// A flag of 'S' shows '%' on the button and anything else '$'; on return, '$' stores 'N' and any
// other caption 'S'.
const ModoCusto ModosCusto[] = {
    {"chkGravaPercFrete", &TFormPrecoItemLivro::bbValorFPEFrete},
    {"chkGravaPercIPI", &TFormPrecoItemLivro::bbValorFPEIPI},
    {"chkGravaPercST", &TFormPrecoItemLivro::bbValorFPEST},
    {"chkGravaPercOutrasDesp", &TFormPrecoItemLivro::bbValorFPEOutrasDesp},
    {"chkGravaPercOutrasDespForn", &TFormPrecoItemLivro::bbValorFPEOutrasDespCompra},
};

// Row field and dialog edit, both ways; `valor` for the four-decimal amounts,
// else a percentage. Only the pairs marked `volta` are taken back.
struct Ligacao {
    const char *campo;
    TEdit *kv::DialogoPreco::*edit;
    bool valor, volta;
};
// The order is the fill order in AbreComposicao. EditVlNFDesc is followed by the check box and
// buttons. EditPercBenefICMS comes after the purchase value and both ICMS credit fields it reads.
// Margin and markup come late. The tax, company and book rates and the suggested price are shown
// but never written back.
const Ligacao Ligacoes[] = {
    {"estvlnfultentr", &kv::DialogoPreco::EditVlCompra, true, true},
    {"estvlfreteultentr", &kv::DialogoPreco::EditVlFreteNFEntrada, true, true},
    {"estvlipiultentr", &kv::DialogoPreco::EditVlIPIEntrada, true, true},
    {"estvlstultentr", &kv::DialogoPreco::EditVlST, true, true},
    {"estvloutrosultentr", &kv::DialogoPreco::EditVlOutrasDespEntrada, true, true},
    {"estvloutrosdespfornultentr", &kv::DialogoPreco::EditVlOutrasDespCompra, true, true},
    {"estvldescultentr", &kv::DialogoPreco::EditVlNFDesc, true, true},
    {"estcustocompra", &kv::DialogoPreco::EditCustoCompra, true, true},
    {"estvlcredicmsultentr", &kv::DialogoPreco::EditVlCredICMS, true, true},
    {"estperccredicmsultentr", &kv::DialogoPreco::EditPercCredICMS, false, true},
    {"gtperccredicmsbenef", &kv::DialogoPreco::EditPercBenefICMS, false, false},
    {"estvlcredpiscofinsultentr", &kv::DialogoPreco::EditVlCredPisCofins, true, true},
    {"estperccredpiscofinsultentr", &kv::DialogoPreco::EditPercCredPisCofins, false, true},
    {"estcustoreal", &kv::DialogoPreco::EditCustoContabil, true, true},
    {"precoperccom", &kv::DialogoPreco::EditPercComissao, false, true},
    {"lppercfrete", &kv::DialogoPreco::EditPercFreteSaida, false, false},
    {"precoperccomercial", &kv::DialogoPreco::EditPercComercial, false, true},
    {"precopercoutrasdespvenda", &kv::DialogoPreco::EditPercOutrasDespVenda, false, true},
    {"gtaliqefet", &kv::DialogoPreco::EditPercICMS, false, false},
    {"cstpiscofins_aliq_pis", &kv::DialogoPreco::EditPercPis, false, false},
    {"cstpiscofins_aliq_cofins", &kv::DialogoPreco::EditPercCofins, false, false},
    {"emppercirpj", &kv::DialogoPreco::EditPercIRPJ, false, false},
    {"empperccsll", &kv::DialogoPreco::EditPercCSLL, false, false},
    {"precopercdespfixa", &kv::DialogoPreco::EditPercDespFixa, false, true},
    {"precomargideal", &kv::DialogoPreco::EditPercMargemIdeal, true, true},
    {"precomarkupideal", &kv::DialogoPreco::EditPercMarkupIdeal, true, true},
    {"vlvendaideal", &kv::DialogoPreco::EditVlPrecoIdealMG, true, false},
    {"precovlvendafuturo", &kv::DialogoPreco::EditVlPrecoFuturo, true, true},
    {"precovlvendaatual", &kv::DialogoPreco::EditVlPrecoAtual, true, true},
    {"precodesc", &kv::DialogoPreco::EditPercDesc, false, true},
    {"precoaum", &kv::DialogoPreco::EditPercAum, false, true},
};

} // namespace precificacaolivro

void TFormPrecificacaoLivro::mostraCreditoFinal(kv::DialogoPreco &dlg)
{
    // The benefit amount is worked out from the benefit percentage and the purchase value and
    // shown in its own edit.
    const kv::Decimal compra = kv::ValorEdit(dlg.EditVlCompra);
    const kv::Decimal beneficio = kv::PercentualDe(kv::ValorEdit(dlg.EditPercBenefICMS), compra);
    kv::MostraEdit(dlg.EditVlBenefICMS, beneficio);
    // A benefit replaces the invoice's credit.
    const bool comBeneficio = beneficio.sign() > 0;
    // A zero or negative benefit shows the invoice's credit pair instead.
    dlg.EditFinalPercCredICMS->SetText((comBeneficio ? dlg.EditPercBenefICMS : dlg.EditPercCredICMS)->Text());
    dlg.EditFinalVlCredICMS->SetText((comBeneficio ? dlg.EditVlBenefICMS : dlg.EditVlCredICMS)->Text());
}

void TFormPrecificacaoLivro::AbreComposicao()
{
    // Nothing opens on a closed or empty list.
    if (!QueryPreco.Active() || QueryPreco.IsEmpty())
        return;
    TQuery &q = QueryPreco;
    auto texto = [&](const char *campo) { return q.FieldByName(QString::fromLatin1(campo))->AsString(); };
    // The dialog is owned here and destroyed at every return.
    std::unique_ptr<TFormPrecoItemLivro> dlg(new TFormPrecoItemLivro(this));
    // Outside edit mode the dialog opens as a simulation.
    dlg->DefineSimulacao(!m_editando);
    dlg->EditProcod->SetText(texto("procod"));
    dlg->EditProDes->SetText(texto("prodes"));
    dlg->EditEmb->SetText(texto("uveun"));
    dlg->EditUveDes->SetText(texto("uvedes"));
    dlg->EditLPCod->SetText(texto("lpcod"));
    dlg->EditLPDes->SetText(texto("lpdes"));
    dlg->EditLPUF->SetText(texto("lpuf"));
    dlg->CarregaUltimaEntrada();
    // In this order: the check box and the buttons recompute the dialog from
    // what it holds, so they come before the margin and markup; set after
    // them, the stored ideal margin would replace the row's ideal markup.
    for (const auto &l : pl::Ligacoes) {
        (dlg.get()->*l.edit)->SetText(pl::dec(&q, l.campo).format(l.valor ? u"#,##0.0000" : u"#,##0.00"));
        if (l.edit == &kv::DialogoPreco::EditVlNFDesc) {
            dlg->cbAproveitaCred->SetChecked(texto("estaprovcredicms") == QStringLiteral("S"));
            for (const auto &m : pl::ModosCusto)
                (dlg.get()->*m.botao)
                    ->SetCaption(texto(m.campo) == QStringLiteral("S") ? QStringLiteral("%") : QStringLiteral("$"));
        } else if (l.edit == &kv::DialogoPreco::EditPercBenefICMS) {
            mostraCreditoFinal(*dlg);
        }
    }
    // Once every field is loaded, the dialog's outputs and figures are recomputed with PeloMarkup.
    dlg->DisparaSaidas(TFormPrecoItemLivro::PeloMarkup);
    dlg->Recalcula(TFormPrecoItemLivro::PeloMarkup);
    dlg->ShowModal();
    // A result other than 1, or numbers that do not read, discard the dialog's values.
    if (dlg->Resultado != 1 || !dlg->NumerosDigitados())
        return;
    // A row without taxation is refused only after the dialog closes, so its figures can still be
    // viewed.
    if (texto("tem_trib") == QStringLiteral("N")) {
        Mensagem(QStringLiteral("Não é possível aplicar alterações à esse livro pois esse produto não possui tributação"), 4);
        return;
    }
    q.Edit();
    // Only the volta fields go back, read with TextoParaValor; the Post runs BeforePost, which
    // marks the row when a field it checks changed.
    for (const auto &l : pl::Ligacoes)
        if (l.volta)
            q.FieldByName(QString::fromLatin1(l.campo))->SetAsDecimal(TextoParaValor((dlg.get()->*l.edit)->Text()));
    q.FieldByName(QStringLiteral("estaprovcredicms"))
        ->SetAsString(dlg->cbAproveitaCred->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    for (const auto &m : pl::ModosCusto)
        q.FieldByName(QString::fromLatin1(m.campo))
            ->SetAsString((dlg.get()->*m.botao)->Caption() == QStringLiteral("$") ? QStringLiteral("N") : QStringLiteral("S"));
    q.Post();
}

void TFormPrecificacaoLivro::DBGrid1KeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Right arrow on DBGrid1's last column passes to DBGrid2; any other key or column stays in
    // DBGrid1.
    if (Key != VK_RIGHT || DBGrid1->SelectedIndex() != DBGrid1->ColumnCount() - 1)
        return;
    Key = 0;
    kv::PassaParaGradeValores(DBGrid2);
}

void TFormPrecificacaoLivro::DBGrid2KeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key != VK_LEFT)
        return;
    // DBGrid2's left edge is column 4 while it is shown, else 15; Left there returns to DBGrid1's
    // last column.
    const int primeira = DBGrid2->Columns(pl::PrimeiraColunaDados)->Visible() ? pl::PrimeiraColunaDados
                                                                                 : pl::PrimeiraColunaVisivel;
    if (DBGrid2->SelectedIndex() != primeira)
        return;
    Key = 0;
    DBGrid1->SetFocus();
    DBGrid1->SetSelectedIndex(DBGrid1->ColumnCount() - 1);
}

void TFormPrecificacaoLivro::FocaDespesaFixa()
{
    // F6 lands on column 25, the fixed expense rate in ColunasGrade2.
    DBGrid2->SetFocus();
    DBGrid2->SetSelectedIndex(pl::ColunaDespesaFixa);
}

void TFormPrecificacaoLivro::tbImprimirClick(TObject *)
{
    MostraForm(FormRelLivroPreco);
}

void TFormPrecificacaoLivro::bbImprimirAlteracaoPrecoClick(TObject *)
{
    // The change report prints first; then the station clock is stored under
    // DataHoraUltimaExportacaoPrecificacao.
    imprimeAlteracoes(true);
    TRegistroWindows registro;
    registro.GravarData(QStringLiteral("DataHoraUltimaExportacaoPrecificacao"), RelogioEstacao());
    registro.Fechar();
}

void TFormPrecificacaoLivro::bbImprListaClick(TObject *)
{
    // The list report needs an open list with rows.
    if (!QueryPreco.Active() || QueryPreco.IsEmpty()) {
        Mensagem(QStringLiteral("Não há nada a ser exportado"), 4);
        return;
    }
    imprimeAlteracoes(false);
}

void TFormPrecificacaoLivro::imprimeAlteracoes(bool alteracao)
{
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    // Check boxes go to the report as 'S' or 'N'.
    const auto sn = [](bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); };
    // The viewer gets its parameters split at blanks: a blank typed into a
    // code must not make a parameter of its own.
    const auto codigo = [](const TEdit *e) { return e->Text().simplified().remove(QLatin1Char(' ')); };
    TRelatorioVisualizador relatorio(QStringLiteral("th_atualizacao_preco_produto"));
    relatorio.AdicionaParametro(QStringLiteral("P_DTQD"), sn(f.CBQ->Checked()));
    relatorio.AdicionaParametroData(QStringLiteral("P_DTDE"), f.DTI_Prod->DateTime());
    relatorio.AdicionaParametroData(QStringLiteral("P_DTATE"), f.DTF_Prod->DateTime());
    const std::pair<const char *, const TEdit *> codigos[] = {
        {"P_FORN", f.EditForn},         {"P_LPCOD", f.EditLPCod},     {"P_FAMCOD", f.EditFamCod},
        {"P_DEPPCOD", f.EditDepCod},    {"P_SECPCOD", f.EditSecpCod}, {"P_CATCOD", f.EditCatCod},
        {"P_SCATCOD", f.EditScatCod},   {"P_MARCASCOD", f.EditMarcaCod}, {"P_UF", f.EditUFSigla},
        {"P_EMPCOD", f.EditEmpCod}};
    // Each filter code goes in with every blank removed: ' 12 34 ' becomes '1234'.
    for (const auto &[nome, edit] : codigos)
        relatorio.AdicionaParametro(QString::fromLatin1(nome), codigo(edit));
    relatorio.AdicionaParametroData(QStringLiteral("P_UDTDE"), f.DTI_Preco->DateTime());
    relatorio.AdicionaParametroData(QStringLiteral("P_UDTATE"), f.DTF_Preco->DateTime());
    relatorio.AdicionaParametro(QStringLiteral("P_UDTQD"), sn(f.checkUltAltPreco->Checked()));
    // P_ALT is 'S' from the change button and 'N' from the list button.
    relatorio.AdicionaParametro(QStringLiteral("P_ALT"), sn(alteracao));
    // The format index is clamped to the three choices, so no selection (-1) gives 0, the preview.
    relatorio.Executa(qBound(0, rgFormato->ItemIndex(), 2));
}
