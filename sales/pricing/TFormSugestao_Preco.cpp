/*
 * Lists the entry invoices of a period with their items and the prices the chosen book would give
 * each item, and prints the invoices the user marks. The constructor builds the filters and two
 * read-only grids bound to DM's invoice and item data sources, then wires the events.
 * tbSelecionarClick validates the filters, copies them into a kv::FiltroSugestao and into DM's
 * book and highlight percentage, and opens the invoices. Printing is enabled only after a
 * selection returned rows, and it runs with DM's marked-only filter switched on. The printer-type
 * dialog then routes it to the text listing or to the page report. DM is shared state read by both
 * grids, the draw handler and both print paths.
 */
#include "sales/pricing/TFormSugestao_Preco.h"

#include "core/ComponentesDiversos.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QStringList>
#include <QVariantList>

// The destructor resets this only while it still points to the instance being destroyed.
TFormSugestao_Preco *FormSugestao_Preco = nullptr;

namespace {

const int kAjudaSugestao = 47;

// Date pickers of this form show day/month/year and are 110 wide by 22 high at the given position.
TDateTimePicker *dataSugestao(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->SetBounds(x, y, 110, 22);
    return d;
}

} // namespace

TFormSugestao_Preco::TFormSugestao_Preco(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormSugestao_Preco"));
    SetCaption(QStringLiteral("Sugestão de Preço"));
    SetKeyPreview(true);
    resize(1000, 680);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("SUGESTÃO DE PREÇO [V14.09.09.01]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Se&lecionar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    // Printing starts disabled, and habilitaImprimir turns it on once a selection leaves
    // DM.QueryNF open with rows.
    tbImprimir->SetEnabled(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabSugestao = new TTabSheet(PageControl1, QStringLiteral("Sugestão de Preço"));

    GroupFiltros = new TGroupBox(TabSugestao, QStringLiteral("Filtros"));
    GroupFiltros->SetBounds(4, 4, 540, 110);
    kv::RotuloEm(GroupFiltros, QStringLiteral("Período"), 8, 24, 100);
    Dinicio = dataSugestao(GroupFiltros, "Dinicio", 120, 20);
    Dfim = dataSugestao(GroupFiltros, "Dfim", 240, 20);
    // The code lookup reads the name from par by code, while the name search lists only par rows
    // that are joined to forn.
    Fornecedor = kv::CriaFiltroCodigo(
        GroupFiltros, QStringLiteral("For"), QStringLiteral("Fornecedor"), 50,
        kv::ProvedorFixo(QStringLiteral("select pardes as Descrição from par where parcod=:0"),
                         QStringLiteral("select forparcod,pardes as Descrição from forn join par on pardes like :0 "
                                        "and forparcod=parcod order by pardes")),
        false);
    Fornecedor.codigo->SetName(QStringLiteral("EditForCod"));
    CheckSomente = new TCheckBox(GroupFiltros, QStringLiteral("Selecionar somente Entradas não atualizadas"));
    CheckSomente->SetName(QStringLiteral("CheckSomente"));
    CheckSomente->SetBounds(8, 80, 400, 20);
    CheckSomente->SetChecked(true);

    GroupDados = new TGroupBox(TabSugestao, QStringLiteral("Dados da Sugestão"));
    GroupDados->SetBounds(550, 4, 440, 110);
    Livro = kv::CriaFiltroCodigo(
        GroupDados, QStringLiteral("LP"), QStringLiteral("Livro"), 20,
        kv::ProvedorFixo(QStringLiteral("select lpdes as Descrição from lp where lpcod=:0"),
                         QStringLiteral("select lpcod as Código,lpdes as Descrição from lp where lpdes like :0 order "
                                        "by lpdes")),
        false);
    Livro.codigo->SetName(QStringLiteral("EditLPCod"));
    // Book codes are at most three characters.
    Livro.codigo->setMaxLength(3);
    Livro.descricao->SetWidth(200);
    kv::RotuloEm(GroupDados, QStringLiteral("Destacar diferença de custo maior que (%)"), 8, 60, 260);
    EditPerc = new TEdit(GroupDados);
    EditPerc->SetName(QStringLiteral("EditPerc"));
    EditPerc->SetBounds(270, 56, 60, 22);
    // The highlight starts at 10, which is also what DM.PercDestaque gets on the first selection
    // if the field is left alone.
    EditPerc->SetText(QStringLiteral("10"));

    kv::RotuloEm(TabSugestao, QStringLiteral("Notas Fiscais"), 4, 120);
    DBGridNF = new TDBGrid(TabSugestao);
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetReadOnly(true);
    DBGridNF->SetDataSource(&DM.DsNF);
    DBGridNF->SetBounds(4, 138, 986, 200);
    // The first column is bound to "check" and becomes the marking column just below.
    kv::AdicionaColunas(DBGridNF, {{"check", " ", 20},
                                   {"nfnum", "N.Fiscal", 70},
                                   {"nfserie", "Série", 40},
                                   {"nfcadhorario", "Dt.Lanc", 120},
                                   {"nfparcod", "Cód.Forn", 70},
                                   {"fornecedor", "Fornecedor", 220},
                                   {"opnftopnfcod", "Opnf", 40},
                                   {"opnfcod", "Cód.Op", 50},
                                   {"opnfdes", "Operação", 160},
                                   {"nfvl", "Valor", 80},
                                   {"nfvlfrete", "Frete", 70},
                                   {"nfvlseguro", "Seguro", 70},
                                   {"nfvloutrasdesp", "Outras Desp.", 80},
                                   {"nfvlisento", "Isento", 70},
                                   {"nfvloutros", "Outros", 70}});
    // m_marcas is owned by the form and makes the invoice grid's first column the one the user
    // marks rows in.
    m_marcas = std::make_unique<TGridCustomizado>(DBGridNF);
    m_marcas->DefinirColunaMarcacao(DBGridNF->Columns(0));

    kv::RotuloEm(TabSugestao, QStringLiteral("Itens"), 4, 344);
    DBGridItens = new TDBGrid(TabSugestao);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetReadOnly(true);
    DBGridItens->SetDataSource(&DM.DsItens);
    DBGridItens->SetBounds(4, 362, 986, 230);
    kv::AdicionaColunas(DBGridItens, {{"nfiprocod", "Cód.Produto", 70},
                                      {"proref", "Ref", 60},
                                      {"prodes", "Produto", 220},
                                      {"nfiuvedes", "Embalagem", 100},
                                      {"proembmaster", "Emb.Master", 70},
                                      {"nfiuvemult", "Mult", 50},
                                      {"nfiqtde", "Qtde", 60},
                                      {"nfivl", "Valor", 80},
                                      {"nfivlunit", "Vl Unit.", 70},
                                      {"estcustoreal", "Custo Atual", 80},
                                      {"nficustoreal", "Custo.Ent", 80},
                                      {"lppercfrete", "%Frete", 60},
                                      {"precoperccom", "%Com", 60},
                                      {"gtaliqefet", "% ICMS", 60},
                                      {"estaliqipi", "% IPI", 60},
                                      {"cstpiscofins_aliq_pis", "% Pis", 60},
                                      {"cstpiscofins_aliq_cofins", "% Cofins", 60},
                                      {"percfederal", "% Outros Impostos", 100},
                                      {"emppercdespfixa", "% Custo", 60},
                                      {"pmz", "%PMZ", 70},
                                      {"precomargideal", "% Marg. Ideal", 80},
                                      {"vlvendaideal", "Preço Ideal", 80},
                                      {"precovlvendafuturo", "Preço Futuro", 80},
                                      {"margfuturo", "% Marg. Futuro", 90},
                                      {"precovlvendaatual", "Preço Atual", 80}});
    // Money fields of both queries are added as floats shown with two decimals and thousands
    // separators, so 1234.5 shows as 1,234.50.
    for (const char *campo : {"nfvl", "nfvlfrete", "nfvlseguro", "nfvloutrasdesp", "nfvlisento", "nfvloutros"})
        DM.QueryNF.AddField(QString::fromLatin1(campo), ftFloat)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *campo :
         {"nfivl", "nfivlunit", "estcustoreal", "nficustoreal", "lppercfrete", "precoperccom", "gtaliqefet",
          "estaliqipi", "cstpiscofins_aliq_pis", "cstpiscofins_aliq_cofins", "emppercdespfixa", "precomargideal",
          "precovlvendafuturo", "precovlvendaatual"})
        DM.QueryItens.AddField(QString::fromLatin1(campo), ftFloat)->SetDisplayFormat(QStringLiteral("#,##0.00"));

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    // The Ajuda button and F1 open the same help context, kAjudaSugestao.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaSugestao); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    EditPerc->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, EditPerc->Text(), false, false); };
    // Followed as it is typed; a text that is no number (yet) changes nothing.
    EditPerc->OnChange = [this](TObject *) {
        if (kv::TextoNumerico(EditPerc->Text()))
            DM.PercDestaque = kv::PercentualDestaque(EditPerc->Text());
    };
    // An item row is painted red when its "destacar" value at the record being drawn is "S". It is
    // painted black otherwise, which includes the case where the query has no such field;
    // DesenhaCelula paints every column.
    DBGridItens->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState e) {
        TField *destacar = DM.QueryItens.FindField(QStringLiteral("destacar"));
        const bool vermelho = destacar && DM.QueryItens.ValueAt(DBGridItens->DrawingRecNo(), destacar).toString() ==
                                              QStringLiteral("S");
        DesenhaCelula(DBGridItens, vermelho ? clRed : clBlack, r, this, e, c);
    };
}

TFormSugestao_Preco::~TFormSugestao_Preco()
{
    // Destroying an instance that is not the one stored in the global leaves the global untouched.
    if (FormSugestao_Preco == this)
        FormSugestao_Preco = nullptr;
}

void TFormSugestao_Preco::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both dates start at the server's current date, not the workstation clock, so an untouched
    // selection covers a single day.
    const QDate hoje = DataHoraServidor().date();
    Dinicio->SetDate(hoje);
    Dfim->SetDate(hoje);
    Dinicio->SetFocus();
}

void TFormSugestao_Preco::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // F1 is handled here and not passed on; every other key goes to the base handler.
    if (Key == VK_F1)
        Application().HelpContext(kAjudaSugestao);
    else
        TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormSugestao_Preco::FormClose(TObject *Sender, TCloseAction &Action)
{
    // DM is closed before the base close handling runs.
    DM.Fecha();
    TFormBase::FormClose(Sender, Action);
}

bool TFormSugestao_Preco::ValidaFiltros()
{
    // Equal dates pass, and only a start after the end is refused; for example, a start on the
    // 10th with an end on the 9th is refused, and focus goes back to the start date.
    if (Dinicio->Date() > Dfim->Date()) {
        Mensagem(QStringLiteral("A data de início deve ser igual ou anterior a data final."), 8);
        Dinicio->SetFocus();
        return false;
    }
    // The book and the supplier are one code each: a text that is no code
    // or a list is refused, its field focused, before anything is listed.
    if (!kv::FiltrosLegiveis({&Livro, &Fornecedor}, true))
        return false;
    // A book code of 0 from CodigoDoFiltro is taken as no book, and the selection stops with the
    // book field focused.
    if (kv::CodigoDoFiltro(Livro) == 0) {
        Mensagem(QStringLiteral("Informe o livro para cálculo da sugestão de preço."), 8);
        Livro.codigo->SetFocus();
        return false;
    }
    return true;
}

void TFormSugestao_Preco::tbSelecionarClick(TObject *)
{
    if (!ValidaFiltros())
        return;
    // The filter carries the company, period, supplier and the not-updated-only flag. The book and
    // the highlight percentage go into DM instead, where the grid colours and the page report read
    // them.
    kv::FiltroSugestao filtro;
    filtro.empresa = CodigoEmpresa;
    filtro.inicio = Dinicio->Date();
    filtro.fim = Dfim->Date();
    filtro.fornecedor = kv::CodigoDoFiltro(Fornecedor);
    filtro.somenteNaoAtualizadas = CheckSomente->Checked();
    DM.Livro = kv::CodigoDoFiltro(Livro);
    // This is read without the numeric check used while typing, so the conversion is left to
    // PercentualDestaque.
    DM.PercDestaque = kv::PercentualDestaque(EditPerc->Text());
    Aguarde(2);
    // If AbreNotas throws, the wait window is closed and the print button recomputed before
    // rethrowing, the same two steps the normal path ends with.
    try {
        DM.AbreNotas(filtro);
    } catch (...) {
        FechaAguarde();
        habilitaImprimir();
        throw;
    }
    FechaAguarde();
    habilitaImprimir();
}

void TFormSugestao_Preco::habilitaImprimir()
{
    // The button is enabled only when the invoice query is open and has at least one row, so a
    // selection that finds no invoices leaves printing off.
    tbImprimir->SetEnabled(DM.QueryNF.Active() && !DM.QueryNF.IsEmpty());
}

void TFormSugestao_Preco::tbImprimirClick(TObject *)
{
    // The marked-only filter stays on for the whole print, and the print and exit buttons are off
    // meanwhile.
    DM.FiltraMarcadas(true);
    tbImprimir->SetEnabled(false);
    tbSair->SetEnabled(false);
    // restaura undoes those three steps on both the normal return and an exception, so the filter
    // is never left on and exit is never left disabled.
    auto restaura = [this] {
        DM.FiltraMarcadas(false);
        tbSair->SetEnabled(true);
        habilitaImprimir();
    };
    try {
        // This emptiness test is taken while FiltraMarcadas(true) is in effect; when it finds no
        // rows, the user is asked to mark invoices and nothing prints.
        if (DM.QueryNF.IsEmpty())
            Mensagem(QStringLiteral("Marque as notas que serão impressas."), 8);
        else
            imprime();
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

void TFormSugestao_Preco::imprime()
{
    const QString tipo = EscolheTipoImpressora();
    // Closing the dialog chooses nothing: nothing is printed.
    if (tipo.isEmpty())
        return;
    // The answer is kept in TipoImpressora. Only "MATRICIAL" picks the text listing; any other
    // non-empty answer picks the page report.
    TipoImpressora = tipo;
    if (TipoImpressora == QStringLiteral("MATRICIAL"))
        imprimeTexto();
    else
        imprimePagina();
}

void TFormSugestao_Preco::imprimeTexto()
{
    // A null choice means the printer dialog gave nothing, and nothing is printed.
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    // Entry 0 of the choice is passed to ImprimeTexto as its destination, and entry 3 gives the
    // number of copies.
    const QVariantList lista = escolha.toList();
    // The header is built once, before the wait window, with the issue time read from the server.
    kv::CabecalhoSugestao cabecalho;
    cabecalho.empresa = NomeEmpresa();
    cabecalho.livro = Livro.descricao->Text();
    cabecalho.usuario = LoginUsuario;
    cabecalho.inicio = Dinicio->Date();
    cabecalho.fim = Dfim->Date();
    cabecalho.emissao = DataHoraServidor();
    Aguarde(1);
    try {
        // The listing is produced once per copy with the same header, so 2 copies call
        // ImprimeTexto twice. A count of 0, or one that is not a number (toInt gives 0), prints
        // nothing.
        for (int copia = 0; copia < lista.value(3).toInt(); ++copia)
            DM.ImprimeTexto(lista.value(0).toString(), cabecalho);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

void TFormSugestao_Preco::imprimePagina()
{
    QStringList notas;
    TField *codigo = DM.QueryNF.FieldByName(QStringLiteral("nfcod"));
    // This walks QueryNF from the first row to Eof and leaves it at the end. The codes are joined
    // with commas, so invoices 15 and 22 give "15,22".
    for (DM.QueryNF.First(); !DM.QueryNF.Eof(); DM.QueryNF.Next())
        notas << codigo->AsString();
    // The six parameter names pair with the six values by position, and the dates go as
    // dd/MM/yyyy. The four queries are handed to the report under the names listed with them.
    ExecutaRave(QStringLiteral("SugestaoPreco.RAV"),
                {QStringLiteral("Livro"), QStringLiteral("LivroDes"), QStringLiteral("DataInicial"),
                 QStringLiteral("DataFinal"), QStringLiteral("Notas"), QStringLiteral("PercDestaque")},
                {QString::number(DM.Livro), Livro.descricao->Text(),
                 Dinicio->Date().toString(QStringLiteral("dd/MM/yyyy")),
                 Dfim->Date().toString(QStringLiteral("dd/MM/yyyy")), notas.join(QLatin1Char(',')),
                 kv::PercentualDestaque(EditPerc->Text()).toString()},
                {{QStringLiteral("QueryNF"), &DM.QueryNF},
                 {QStringLiteral("QueryCPR"), &DM.QueryCPR},
                 {QStringLiteral("QueryNFOD"), &DM.QueryNFOD},
                 {QStringLiteral("QueryItens"), &DM.QueryItens}});
}
