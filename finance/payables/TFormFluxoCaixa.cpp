/*
 * Shows the cash flow in two tabs, daily and monthly, each showing one query through two grids
 * side by side: a fixed-width description grid and a values grid with one column per period, named
 * vl_01, vl_02 and onward. The constructor sets both statements and the layout. FormCreate
 * captions the tabs from the server date and opens both queries through bbSelClick, then builds
 * the columns, after opening so that FindField can see the fields it formats. Cells are coloured
 * by each row's tipo field, with today's column marked, and export writes the active tab's query.
 */
#include "finance/payables/TFormFluxoCaixa.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/payables/FluxoCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QHBoxLayout>

#include <algorithm>

TFormFluxoCaixa *FormFluxoCaixa = nullptr;

namespace {

// kFixa is turned into a QColor and becomes the header background of every grid that grade builds.
constexpr TColor kFixa = 12615680;
const char kDica[] = "Clique com o Botão Esquerdo para  mais informaçãoes";

// Both grids of a tab are bound to the same data source, so they show the same rows.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    // The fixed rows in the screen's blue.
    g->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; }").arg(kv::toQColor(kFixa).name()));
    g->SetHint(QString::fromUtf8(kDica));
    return g;
}

} // namespace

TFormFluxoCaixa::TFormFluxoCaixa(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormFluxoCaixa"));
    SetCaption(QStringLiteral("Fluxo de Caixa"));
    SetKeyPreview(true);
    resize(1200, 640);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("FLUXO DE CAIXA [v14.09.10.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 70, 36);
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("&Exportar"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    bbSel = new TButton(this, QStringLiteral("&Selecionar"));
    bbSel->SetName(QStringLiteral("bbSel"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabDiario = new TTabSheet(PageControl1);
    TabDiario->SetName(QStringLiteral("TabDiario"));
    TabMensal = new TTabSheet(PageControl1);
    TabMensal->SetName(QStringLiteral("TabMensal"));

    QDiaria.SetName(QStringLiteral("QDiaria"));
    QDiaria.SetDatabase(vuzov);
    QDiaria.SQL.SetText(kv::SqlFluxoCaixa(kv::PeriodoFluxo::Diario));
    DsDiaria.SetDataSet(&QDiaria);
    QMensal.SetName(QStringLiteral("QMensal"));
    QMensal.SetDatabase(vuzov);
    QMensal.SQL.SetText(kv::SqlFluxoCaixa(kv::PeriodoFluxo::Mensal));
    DsMensal.SetDataSet(&QMensal);

    DBGridDescricaoDias = grade(TabDiario, "DBGridDescricaoDias", &DsDiaria);
    DBGridDias = grade(TabDiario, "DBGridDias", &DsDiaria);
    DBGridDescricaoMeses = grade(TabMensal, "DBGridDescricaoMeses", &DsMensal);
    DBGridMeses = grade(TabMensal, "DBGridMeses", &DsMensal);
    // The description grid gets stretch 0 and the values grid stretch 1, so any extra width goes
    // to the values.
    for (QWidget *aba : {static_cast<QWidget *>(TabDiario), static_cast<QWidget *>(TabMensal)}) {
        auto *linha = new QHBoxLayout(aba);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(0);
        const bool diario = aba == TabDiario;
        linha->addWidget(diario ? DBGridDescricaoDias : DBGridDescricaoMeses, 0);
        linha->addWidget(diario ? DBGridDias : DBGridMeses, 1);
    }

    OnCreate = [this](TObject *s) { FormCreate(s); };
    bbSel->OnClick = [this](TObject *s) { bbSelClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormFluxoCaixa::~TFormFluxoCaixa()
{
    if (FormFluxoCaixa == this)
        FormFluxoCaixa = nullptr;
}

void TFormFluxoCaixa::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    PageControl1->SetActivePageIndex(0);
    // Hoje is kept for the captions, the column titles and the choice of today's column;
    // reselecting does not recompute it.
    Hoje = DataHoraServidor().date();
    TabDiario->SetCaption(kv::TituloAbaFluxo(kv::PeriodoFluxo::Diario, Hoje));
    TabMensal->SetCaption(kv::TituloAbaFluxo(kv::PeriodoFluxo::Mensal, Hoje));
    bbSelClick(Sender);

    // coluna is the day of the month for the daily tab and the month number for the monthly one:
    // on day 7 the daily today column is vl_07.
    const struct {
        kv::PeriodoFluxo periodo;
        TQuery *q;
        TDBGrid *descricao, *valores;
        int coluna;
    } abas[] = {{kv::PeriodoFluxo::Diario, &QDiaria, DBGridDescricaoDias, DBGridDias, Hoje.day()},
                {kv::PeriodoFluxo::Mensal, &QMensal, DBGridDescricaoMeses, DBGridMeses, Hoje.month()}};
    for (const auto &a : abas) {
        a.descricao->AddColumn(QStringLiteral("descricao"))->Title()->SetCaption(QStringLiteral("Descrição"));
        a.descricao->Columns(0)->SetWidth(260);
        a.descricao->setFixedWidth(290);
        const QStringList titulos = kv::TitulosColunasFluxo(a.periodo, Hoje);
        // The column count follows the titles, not the query: k=3 gives vl_03. A field the query
        // lacks still gets its column, just without the number format.
        for (int k = 1; k <= titulos.size(); ++k) {
            const QString campo = QStringLiteral("vl_%1").arg(k, 2, 10, QLatin1Char('0'));
            if (TField *f = a.q->FindField(campo))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
            a.valores->AddColumn(campo)->Title()->SetCaption(titulos[k - 1]);
        }
        // From the description the Right arrow goes on into the values, one
        // column further; the Left arrow has nowhere to go.
        TDBGrid *descricao = a.descricao, *valoresGrade = a.valores;
        // The grid pointers are captured by value. The index is capped at the last column, so with
        // 31 columns a Right arrow at index 30 stays at 30. Key is set to 0 so the description
        // grid does not handle the key itself.
        descricao->OnKeyDown = [valoresGrade](TObject *, quint16 &Key, TShiftState) {
            if (Key == VK_RIGHT) {
                valoresGrade->SetFocus();
                valoresGrade->SetSelectedIndex(
                    std::min(valoresGrade->SelectedIndex() + 1, valoresGrade->ColumnCount() - 1));
                Key = 0;
            } else if (Key == VK_LEFT) {
                Key = 0;
            }
        };
        for (TDBGrid *g : {a.descricao, a.valores}) {
            TQuery *q = a.q;
            const kv::PeriodoFluxo periodo = a.periodo;
            const bool valores = g == a.valores;
            const QString campoHoje = QStringLiteral("vl_%1").arg(a.coluna, 2, 10, QLatin1Char('0'));
            g->OnDrawColumnCell = [g, q, periodo, valores, campoHoje, descricao, valoresGrade](
                                      TObject *, const QRect &rect, int dado, TColumn *coluna,
                                      TGridDrawState estado) {
                // The field is looked up on every draw; without a tipo field the row style gets an
                // empty type.
                const TField *tipo = q->FindField(QStringLiteral("tipo"));
                // DrawingRecNo is the row being painted, which need not be the current row.
                const QString t = tipo ? q->ValueAt(g->DrawingRecNo(), tipo).toString() : QString();
                // Only cells of the values grid in today's column count as today; the description
                // grid never does.
                const bool hoje = valores && coluna && coluna->FieldName() == campoHoje;
                const kv::EstiloFluxo e = kv::EstiloLinhaFluxo(periodo, t, hoje);
                TCanvas *c = g->Canvas();
                // The selection shows while either grid of the tab has the focus.
                if ((estado & gdSelected) && (descricao->hasFocus() || valoresGrade->hasFocus())) {
                    c->Brush()->SetColor(clHighlight);
                    c->Font()->SetColor(clWhite);
                } else {
                    c->Brush()->SetColor(e.fundo);
                    c->Font()->SetColor(e.fonte);
                }
                // The style is set on every cell, bold or plain, so bold from a previous cell does
                // not carry over.
                c->Font()->SetStyle(e.negrito ? fsBold : 0);
                // The default drawing uses the brush and font set just above.
                g->DefaultDrawColumnCell(rect, dado, coluna, estado);
            };
        }
    }
}

// Both queries are rerun with their fixed statements; the captions and titles built in FormCreate
// are not rebuilt.
void TFormFluxoCaixa::bbSelClick(TObject *)
{
    QDiaria.Close();
    QDiaria.Open();
    QMensal.Close();
    QMensal.Open();
}

void TFormFluxoCaixa::tbExportarClick(TObject *)
{
    // Page 0 is the daily tab; any other page exports the monthly query.
    const bool diario = PageControl1->ActivePageIndex() == 0;
    ExportaDados(diario ? &QDiaria : &QMensal,
                 kv::ArquivoExportacaoFluxo(diario ? kv::PeriodoFluxo::Diario : kv::PeriodoFluxo::Mensal,
                                            DataHoraServidor()));
}
