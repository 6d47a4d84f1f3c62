/*
 * Builds the listing preview from a DadosListagem: the header lines go into a read-only rich edit,
 * and the rows go into a grid bound to the caller's query. Each grid column is also kept for the
 * printed report, with its width turned into characters. Printing draws the report on a CanvasRave
 * through RvSysListagemPrint, walking the query from first row to last with page breaks set by a
 * line count, then shows the pages in a modal preview. Exporting hands the query to ExportaDados.
 */
#include "printing/TFormImpr.h"

#include "core/CabecalhoEmpresa.h"
#include "core/ExportaDados.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"

#include <QDir>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Rows end a page when the line count reaches this (66 rows after the four
// header lines).
constexpr int kLinhasPagina = 70;
// No column starts past this, in centimetres.
constexpr double kLimiteColunas = 15;

// The printed width of a text in the canvas' current font, in centimetres.
double larguraCm(kv::CanvasRave &canvas, const QString &texto)
{
    // When the canvas font has no name or size, the width is measured in DejaVu Sans at 10. The
    // result is taken as points, at 72 per inch and 2.54 cm per inch, so a 36-point text gives
    // 1.27 cm.
    kv::ElementoRel e;
    e.fonte = canvas.Font()->Name().isEmpty() ? QStringLiteral("DejaVu Sans") : canvas.Font()->Name();
    e.tamanho = canvas.Font()->Size() > 0 ? canvas.Font()->Size() : 10;
    e.negrito = canvas.Font()->Style() & fsBold;
    return kv::LarguraTexto(e, texto) * 2.54 / 72.0;
}

} // namespace

TFormImpr::TFormImpr(const kv::DadosListagem &dados, QWidget *parent)
    : TForm(parent)
    , ToolBar1(new TToolBar(this))
    , tbImprimir(new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                                 QStringLiteral("Imprime o documento em destaque")))
    , tbExportar(new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                                 QStringLiteral("Salva o documento em destaque no formato txt")))
    , ToolButton3(nullptr)
    , Panel2(new TPanel(this))
    , Panel3(new TPanel(this))
    , ScrollBox1(new QScrollArea(this))
    , RichEdit1(new TRichEdit(this))
    , DBGrid1(new TDBGrid(this))
    , DataSource1(std::make_unique<TDataSource>())
    , Query1(dados.consulta)
    , StatusBar1(new TStatusBar(this))
    , TituloRelatorio(dados.tituloImpressao)
{
    setObjectName(QStringLiteral("FormImpr"));
    SetCaption(QStringLiteral("Visualizar Impressão"));
    ToolBar1->AddSeparator();
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QString(), QStringLiteral("Retorna"));

    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(27);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(27);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setEnabled(false);
    RichEdit1->setFont(QFont(QStringLiteral("Arial")));
    RichEdit1->setFixedHeight(60);
    for (const QString &linha : dados.cabecalho)
        RichEdit1->append(linha);

    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataSource1->SetDataSet(Query1);
    DBGrid1->SetDataSource(DataSource1.get());
    // Each column goes into the grid in pixels and into m_colunas in characters, at one character
    // per 7 pixels plus 2, so a 70-pixel column prints 12 characters wide.
    for (const kv::ColunaListagem &c : dados.colunas) {
        TColumn *coluna = DBGrid1->AddColumn(c.campo);
        coluna->Title()->SetCaption(c.titulo);
        coluna->SetWidth(c.largura);
        // The report counts characters where the grid counts pixels.
        m_colunas.push_back({c.campo, c.titulo, c.largura / 7 + 2});
    }

    auto *conteudo = new QWidget;
    auto *vertical = new QVBoxLayout(conteudo);
    vertical->addWidget(RichEdit1);
    vertical->addWidget(DBGrid1, 1);
    ScrollBox1->setWidget(conteudo);
    ScrollBox1->setWidgetResizable(true);
    auto *meio = new QHBoxLayout;
    meio->addWidget(Panel2);
    meio->addWidget(ScrollBox1, 1);
    meio->addWidget(Panel3);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(ToolBar1);
    principal->addLayout(meio, 1);
    principal->addWidget(StatusBar1);
    setWindowState(Qt::WindowMaximized);

    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
}

TFormImpr::~TFormImpr()
{
    // The data source is a member, so it is destroyed before the base form deletes its child
    // widgets; detaching it here keeps the grid from holding a pointer to a destroyed source.
    DBGrid1->SetDataSource(nullptr);
}

void TFormImpr::RvSysListagemPrint(kv::CanvasRave &canvas)
{
    int pagina = 0;
    int registros = 0;
    int linhas = 0;
    double y = 0;
    const QString data = kv::DataComCidade(DataHoraServidor(), false);
    // Titles are upper-cased without accents and fitted to the column's character count with
    // Alinha, the same way the cells are, so a title and its rows take the same width.
    const auto tituloColuna = [this](std::size_t i) {
        return Alinha(RemoveAcentos(m_colunas[i].titulo).toUpper(), m_colunas[i].caracteres, QStringLiteral("e"), true);
    };
    // Where each printed column starts: the columns after one that ends
    // past the limit are left out, on the titles and on every row.
    canvas.Font()->SetSize(10);
    canvas.Font()->SetStyle(fsBold);
    std::vector<double> inicio;
    // Widths are measured in the bold 10-point font the titles use. Each start is the previous
    // start plus that title's width, beginning at 0.3 cm. The loop stops once every column has a
    // start or the next start passes 15 cm.
    for (double x = 0.3; inicio.size() < m_colunas.size() && x <= kLimiteColunas;) {
        inicio.push_back(x);
        x += larguraCm(canvas, tituloColuna(inicio.size() - 1));
    }
    // Each page starts with the title and server date on one line, then the page number, a rule
    // and the column titles, and leaves the font at 8 points for the rows; linhas ends at 4.
    const auto cabecalho = [&] {
        ++pagina;
        y = 0.5;
        linhas = 0;
        canvas.Font()->SetSize(10);
        canvas.Font()->SetStyle(fsBold);
        canvas.PrintLeft(0.3, 0.5, Alinha(TituloRelatorio, 80, QStringLiteral("e"), true));
        canvas.Font()->SetStyle(0);
        canvas.PrintRight(20, y, data);
        y += canvas.LineHeight();
        // The page number is zero-padded to four digits, so page 3 reads Pagina: 0003.
        const QString numero = QStringLiteral("Pagina: ") + QStringLiteral("%1").arg(pagina, 4, 10, QLatin1Char('0'));
        // The position counts the text's characters as centimetres.
        canvas.PrintLeft(30 - numero.size(), y, numero);
        ++linhas;
        y += canvas.LineHeight();
        canvas.LarguraCaneta = 2;
        canvas.MoveTo(0.3, y);
        canvas.LineTo(20, y);
        y += canvas.LineHeight();
        ++linhas;
        canvas.Font()->SetStyle(fsBold);
        for (std::size_t i = 0; i < inicio.size(); ++i)
            canvas.PrintLeft(inicio[i], y, tituloColuna(i));
        canvas.Font()->SetStyle(0);
        y += 2 * canvas.LineHeight();
        linhas += 2;
        canvas.Font()->SetSize(8);
    };
    cabecalho();
    // Rows print only the columns that got a start, the same ones that got titles.
    const std::size_t impressas = inicio.size();
    for (Query1->First(); !Query1->Eof(); Query1->Next()) {
        // The break is checked before each row, so no empty page follows the last row, and a rule
        // closes the full page before the new one.
        if (linhas >= kLinhasPagina) {
            canvas.MoveTo(0.3, y);
            canvas.LineTo(20, y);
            canvas.NewPage();
            cabecalho();
        }
        for (std::size_t i = 0; i < impressas; ++i) {
            // A column whose field is not in the query prints blanks of its width.
            TField *campo = Query1->FindField(m_colunas[i].campo);
            canvas.PrintLeft(inicio[i], y,
                             Alinha(campo ? campo->AsString() : QString(), m_colunas[i].caracteres, QStringLiteral("e"), true));
        }
        y += canvas.LineHeight();
        ++linhas;
        ++registros;
    }
    // The last page ends with a rule, the count of rows printed, and another rule.
    canvas.MoveTo(0.3, y);
    canvas.LineTo(20, y);
    y += canvas.LineHeight();
    canvas.Font()->SetStyle(fsBold);
    canvas.PrintLeft(0.3, y, QStringLiteral("Total de registros: ") + QString::number(registros));
    canvas.Font()->SetStyle(0);
    y += canvas.LineHeight();
    canvas.MoveTo(0.3, y);
    canvas.LineTo(20, y);
}

std::vector<kv::PaginaRel> TFormImpr::PaginasListagem()
{
    kv::CanvasRave canvas(2.54);
    // The grid is not moved along while the report walks the rows.
    DataSource1->SetEnabled(false);
    try {
        RvSysListagemPrint(canvas);
    } catch (...) {
        DataSource1->SetEnabled(true);
        throw;
    }
    DataSource1->SetEnabled(true);
    // The report leaves the cursor at Eof; rewinding puts the grid back on the first row.
    Query1->First();
    return canvas.Paginas();
}

void TFormImpr::tbImprimirClick(TObject *)
{
    kv::InfoDocumento info;
    info.titulo = QStringLiteral("Listagem");
    kv::PreviaRelatorio previa(PaginasListagem(), info, this);
    previa.setWindowTitle(QStringLiteral("Listagem"));
    previa.setWindowState(Qt::WindowMaximized);
    kv::execModal(previa);
}

void TFormImpr::tbExportarClick(TObject *)
{
    // The file goes to the desktop folder, named Carteira followed by the server time as
    // day-month-year and hour-minute-second, so exports made at different seconds get different
    // names.
    ExportaDados(Query1, QDir(PastaDesktop()).filePath(QStringLiteral("Carteira ")
                                                         + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"))));
}

void TFormImpr::ToolButton3Click(TObject *)
{
    Close();
}

void TFormImpr::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

namespace kv {

void MostraTFormImpr(DadosListagem &dados)
{
    // The form lives on the stack for the modal run and keeps the listing's query pointer, so that
    // query must stay open for the whole call.
    TFormImpr form(dados);
    form.ShowModal();
}

} // namespace kv
