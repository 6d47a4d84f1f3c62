/*
 * Shows the management balance: eight tabs, each with a summary grid over a TDMBG data source, a
 * total panel and a chart. Tabs load their queries when they become active, in PageControl1Change,
 * which also sums a column of the open rows into the panel and redraws the chart from the same
 * rows. Most access to the data module goes through modulo. On the cash tab, QueryCaixa's
 * AfterScroll reopens the statement of the register under the cursor, so the destructor unhooks it
 * before the form goes.
 */
#include "finance/payables/TFormBalanco_Gerencial.h"

#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/RotinasCompartilhadas.h"
#include "core/SqlHelpers.h"
#include "finance/payables/TDMBG.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QPieSeries>
#include <QValueAxis>

TFormBalanco_Gerencial *FormBalanco_Gerencial = nullptr;

namespace {

// Uses of the data module outside the destructor come through here, so a missing module is
// reported by kv::RecusaRotinaIndisponivel.
TDMBG &modulo()
{
    if (!DMBG)
        kv::RecusaRotinaIndisponivel("TDMBG");
    return *DMBG;
}

// The field argument is unused; the result depends on the variant alone.
kv::Decimal decimal(const TField *, const QVariant &v)
{
    kv::Decimal d;
    kv::Decimal::fromVariant(v, &d);
    return d;
}

// The sum of a column over the open rows.
kv::Decimal soma(TQuery &q, const char *coluna)
{
    kv::Decimal total;
    const TField *f = q.FindField(QString::fromLatin1(coluna));
    // A missing column or a closed query gives the default total.
    if (!f || !q.Active())
        return total;
    // Record numbers run from 1 to RecordCount and are read through ValueAt instead of moving the
    // cursor.
    for (int linha = 1; linha <= q.RecordCount(); ++linha)
        total = total + decimal(f, q.ValueAt(linha, f));
    return total;
}

QString textoTotal(const kv::Decimal &total)
{
    // toBr(2) gives two decimal places.
    return QStringLiteral("Total: ") + total.toBr(2);
}

// A pie of `valor` by `rotulo`, one slice per row.
void pizza(QChartView *vista, TQuery &q, const char *rotulo, const char *valor)
{
    QChart *grafico = vista->chart();
    // Old series go first, so reopening a tab replaces the pie; with a missing column or a closed
    // query the pie is left empty.
    grafico->removeAllSeries();
    auto *serie = new QPieSeries(grafico);
    const TField *r = q.FindField(QString::fromLatin1(rotulo));
    const TField *v = q.FindField(QString::fromLatin1(valor));
    if (r && v && q.Active())
        for (int linha = 1; linha <= q.RecordCount(); ++linha)
            serie->append(q.ValueAt(linha, r).toString(), decimal(v, q.ValueAt(linha, v)).toDouble());
    serie->setLabelsVisible(true);
    grafico->addSeries(serie);
}

// Horizontal bars of `valor` by `rotulo`, one category per row.
void barras(QChartView *vista, TQuery &q, const char *rotulo, const char *valor)
{
    QChart *grafico = vista->chart();
    grafico->removeAllSeries();
    // Axes are removed too: each call adds two new ones, which would otherwise pile up on every
    // visit to the tab.
    for (QAbstractAxis *eixo : grafico->axes())
        grafico->removeAxis(eixo);
    auto *serie = new QHorizontalBarSeries(grafico);
    // The single bar set is named after the value column; the legend that would show that name is
    // hidden by graficoEm.
    auto *barra = new QBarSet(QString::fromLatin1(valor), serie);
    QStringList categorias;
    const TField *r = q.FindField(QString::fromLatin1(rotulo));
    const TField *v = q.FindField(QString::fromLatin1(valor));
    if (r && v && q.Active())
        for (int linha = 1; linha <= q.RecordCount(); ++linha) {
            categorias << q.ValueAt(linha, r).toString();
            barra->append(decimal(v, q.ValueAt(linha, v)).toDouble());
        }
    serie->append(barra);
    grafico->addSeries(serie);
    // Categories go on the left, as the bars are horizontal; values run along the bottom with two
    // decimals.
    auto *eixoRotulos = new QBarCategoryAxis(grafico);
    eixoRotulos->append(categorias);
    grafico->addAxis(eixoRotulos, Qt::AlignLeft);
    serie->attachAxis(eixoRotulos);
    auto *eixoValores = new QValueAxis(grafico);
    eixoValores->setLabelFormat(QStringLiteral("%.2f"));
    grafico->addAxis(eixoValores, Qt::AlignBottom);
    serie->attachAxis(eixoValores);
}

QChartView *graficoEm(QWidget *pai, const QRect &onde)
{
    auto *vista = new QChartView(pai);
    vista->setGeometry(onde);
    // The legend is hidden; pie labels are turned on in pizza instead.
    vista->chart()->legend()->setVisible(false);
    return vista;
}

TPanel *painelEm(QWidget *pai, const char *nome, const QRect &onde)
{
    auto *p = new TPanel(pai);
    p->SetName(QString::fromLatin1(nome));
    p->setGeometry(onde);
    // Panels start with the default total before any tab is loaded.
    p->SetCaption(textoTotal(kv::Decimal()));
    return p;
}

// Rows drawn in the colour the rule gives to the row's value.
void pinta(TDBGrid *grade, TQuery *q, const char *coluna, TColor (*cor)(const kv::Decimal &), TForm *form)
{
    // The lambda holds grade, q, coluna, cor and form by value, looks the column up at each draw
    // and colours the text by the row being drawn; a missing column draws in black.
    grade->OnDrawColumnCell = [=](TObject *, const QRect &rect, int, TColumn *c, TGridDrawState estado) {
        const TField *f = q->FindField(QString::fromLatin1(coluna));
        const TColor texto = f ? cor(decimal(f, q->ValueAt(grade->DrawingRecNo(), f))) : clBlack;
        DesenhaCelula(grade, texto, rect, form, estado, c);
    };
}

} // namespace

TFormBalanco_Gerencial::TFormBalanco_Gerencial(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBalanco_Gerencial"));
    SetCaption(QStringLiteral("Balanço Gerencial"));
    SetKeyPreview(true);
    resize(1200, 700);
    // Asking for the module up front refuses the form when DMBG is missing.
    TDMBG &m = modulo();
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("BALANÇO GERENCIAL"));
    ToolBar1 = kv::BarraPadrao(this, {}, 60, 36);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    Panel12 = new TPanel(this);
    Panel12->SetName(QStringLiteral("Panel12"));
    Panel12->setGeometry(900, 40, 290, 24);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    static const char *const titulos[] = {"Vendas Acumuladas", "Caixas/Bancos", "C.Receber", "C.Receber - Outras",
                                          "Inadimplência", "Estoque", "C.Pagar - Fornecedor", "C.Pagar - Outras"};
    // The eight tabs are named TabSheet1 to TabSheet8 in the order of titulos, which is the index
    // PageControl1Change switches on.
    for (int i = 0; i < 8; ++i) {
        Abas[i].aba = new TTabSheet(PageControl1, QString::fromUtf8(titulos[i]));
        Abas[i].aba->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }
    const QRect resumo(4, 4, 560, 250), total(4, 258, 560, 24), grafico(570, 4, 600, 280),
        detalhe(4, 290, 1166, 290);

    // Sales of the day by representative.
    Aba &ven = Abas[0];
    // The sales tab has no detail grid, so its chart runs the full height.
    ven.resumo = kv::GradeEm(ven.aba, "DBGridVen", &m.DSVen, 4, 4, 560, 250,
                             {{"rca", "RCA"},
                              {"atendido", "Atendido"},
                              {"faturado", "Faturado"},
                              {"custo", "Custo"},
                              {"bonificado", "Bonificado"},
                              {"cancelado", "Cancelado"},
                              {"devolvido", "Devolvido"},
                              {"corte", "Corte"}});
    Panel13 = ven.total = painelEm(ven.aba, "Panel13", total);
    ven.grafico = graficoEm(ven.aba, QRect(570, 4, 600, 560));

    // Cash registers and the statement of the chosen one.
    Aba &cx = Abas[1];
    cx.resumo = kv::GradeEm(cx.aba, "DBGridCaixa", &m.DSCaixa, 4, 4, 560, 250,
                            {{"cxcod", "ID"}, {"cxdes", "Caixa"}, {"saldo", "Saldo"}});
    Panel1 = cx.total = painelEm(cx.aba, "Panel1", total);
    cx.grafico = graficoEm(cx.aba, grafico);
    GroupExtrato = new TGroupBox(cx.aba, QStringLiteral("Extrato de Caixa/Bancos"));
    GroupExtrato->SetName(QStringLiteral("GroupExtrato"));
    GroupExtrato->setGeometry(detalhe);
    cx.detalhe = kv::GradeEm(GroupExtrato, "DBGridExtrato", &m.DSExtrato, 6, 18, 1150, 264,
                             {{"cxmvcod", "Mov."},
                              {"documento", "Documento"},
                              {"doc_notafiscal", "Nota Fiscal"},
                              {"conta_descricao", "Conta"},
                              {"pardes", "Parceiro"},
                              {"cxmvv", "Valor"},
                              {"acumulado", "Acumulado"}});
    // Cash summary rows are coloured by saldo and statement rows by cxmvv, both with
    // TDMBG::CorSaldo.
    pinta(cx.resumo, &m.QueryCaixa, "saldo", &TDMBG::CorSaldo, this);
    pinta(cx.detalhe, &m.QueryExtrato, "cxmvv", &TDMBG::CorSaldo, this);

    // Receivables and payables of the day, and the overdue receivables.
    const struct {
        int aba;
        TDataSource *resumo, *detalhe;
        const char *nome;
    } titulosDia[] = {{2, &m.DSCR, &m.DSCR_Det, "CR"},
                      {3, &m.DSCR, &m.DSCR_Det, "CRO"},
                      {4, &m.DSInad, &m.DSInad_Det, "Inad"},
                      {6, &m.DSCP, &m.DSCP_Det, "CPF"},
                      {7, &m.DSCP, &m.DSCP_Det, "CPO"}};
    for (const auto &t : titulosDia) {
        Aba &a = Abas[t.aba];
        // The name suffix keeps component names apart: "CR" gives DBGridResCR, PanelTotalCR and
        // DBGridDetCR.
        const QByteArray n(t.nome);
        a.resumo = kv::GradeEm(a.aba, QByteArray("DBGridRes" + n).constData(), t.resumo, 4, 4, 560, 250,
                               {{"tccod", "Cód."}, {"tcdes", "Tipo de Cobrança"}, {"tctdoc", "Doc."},
                                {"valor", "Valor"}, {"part", "%"}});
        a.total = painelEm(a.aba, QByteArray("PanelTotal" + n).constData(), total);
        a.grafico = graficoEm(a.aba, grafico);
        a.detalhe = kv::GradeEm(a.aba, QByteArray("DBGridDet" + n).constData(), t.detalhe, 4, 290, 1166, 290,
                                {{"doccod", "Documento"}, {"parcod", "Parceiro"}, {"pardes", "Nome"},
                                 {"tctdoc", "Doc."}, {"docsta", "Status"}, {"docdlan", "Lançamento"},
                                 {"atraso", "Atraso"}, {"docnum", "Número"}, {"docv", "Valor"},
                                 {"juros", "Juros"}});
    }
    // Overdue detail rows are coloured by their atraso with TDMBG::CorAtraso.
    pinta(Abas[4].detalhe, &m.QueryInad_Det, "atraso", &TDMBG::CorAtraso, this);

    // Stock for sale by department and by supplier.
    Aba &est = Abas[5];
    est.resumo = kv::GradeEm(est.aba, "DBGridEstDep", &m.DSEst_Dep, 4, 4, 560, 250,
                             {{"deppcod", "Cód."}, {"deppdes", "Departamento"}, {"custo", "Custo"}, {"part", "%"}});
    Panel7 = est.total = painelEm(est.aba, "Panel7", total);
    est.grafico = graficoEm(est.aba, grafico);
    // The supplier grid below has its own total in Panel8.
    DBGridEstForn = kv::GradeEm(est.aba, "DBGridEstForn", &m.DSEst_Forn, 4, 290, 1166, 240,
                                {{"parcod", "Cód."}, {"pardes", "Fornecedor"}, {"custo", "Custo"}, {"part", "%"}});
    Panel8 = painelEm(est.aba, "Panel8", QRect(4, 534, 1166, 24));

    // Moving in the cash grid reopens the statement of the register under the cursor.
    m.QueryCaixa.AfterScroll = [this](TDataSet *) { mostraExtrato(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormBalanco_Gerencial::~TFormBalanco_Gerencial()
{
    // DMBG may outlive the form, and its hook captures this, so it is cleared here.
    if (DMBG)
        DMBG->QueryCaixa.AfterScroll = nullptr;
    if (FormBalanco_Gerencial == this)
        FormBalanco_Gerencial = nullptr;
}

void TFormBalanco_Gerencial::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    Panel12->SetCaption(QStringLiteral("  Data: ") + DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy")));
    // The screen opens on the last tab, C.Pagar - Outras, and calls the change handler itself so
    // that tab is loaded on show.
    PageControl1->SetActivePageIndex(7);
    PageControl1Change(Sender);
}

void TFormBalanco_Gerencial::carregaTitulos(int aba, const QString &tipo, bool receber)
{
    // Receivable tabs use QueryCR and QueryCR_Det, payable ones QueryCP and QueryCP_Det, both
    // reopened with the tab's type; tab 6, for example, reopens QueryCP with "CPF" and sums its
    // valor column into the panel.
    TDMBG &m = modulo();
    TQuery &resumo = receber ? m.QueryCR : m.QueryCP;
    TDMBG::Reabre(resumo, tipo);
    TDMBG::Reabre(receber ? m.QueryCR_Det : m.QueryCP_Det, tipo);
    Abas[aba].total->SetCaption(textoTotal(soma(resumo, "valor")));
    pizza(Abas[aba].grafico, resumo, "tctdoc", "valor");
}

void TFormBalanco_Gerencial::mostraExtrato()
{
    TDMBG &m = modulo();
    TQuery &cx = m.QueryCaixa;
    // With no register selected the statement is closed and the group box keeps its plain caption.
    if (!cx.Active() || cx.IsEmpty()) {
        m.QueryExtrato.Close();
        GroupExtrato->SetCaption(QStringLiteral("Extrato de Caixa/Bancos"));
        return;
    }
    // A register never closed has no closing to name.
    QString titulo = QStringLiteral("Extrato do Caixa ") + cx.FieldByName(QStringLiteral("cxdes"))->AsString();
    const TField *fechamento = cx.FieldByName(QStringLiteral("mxf_dfech"));
    if (!fechamento->IsNull()) {
        const TField *saldo = cx.FieldByName(QStringLiteral("saldo_anterior"));
        titulo += QStringLiteral(" Saldo em ") + fechamento->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral(": ") + decimal(saldo, saldo->Value()).toBr(2);
    }
    GroupExtrato->SetCaption(titulo);
    TDMBG::Reabre(m.QueryExtrato, cx.FieldByName(QStringLiteral("cxcod"))->Value());
}

void TFormBalanco_Gerencial::PageControl1Change(TObject *)
{
    TDMBG &m = modulo();
    // Each tab reloads its queries on every visit, so the figures are current at each change.
    switch (PageControl1->ActivePageIndex()) {
    case 0:
        TDMBG::Reabre(m.QueryVen, CodigoEmpresa);
        Panel13->SetCaption(textoTotal(soma(m.QueryVen, "atendido")));
        barras(Abas[0].grafico, m.QueryVen, "rca", "atendido");
        break;
    case 1: {
        TDMBG::Reabre(m.QueryCaixa);
        // mostraExtrato is also called directly, so the statement follows the reopened register
        // list whether or not a scroll event fired.
        mostraExtrato();
        const kv::Decimal total = soma(m.QueryCaixa, "saldo");
        Panel1->SetCaption(textoTotal(total));
        // The total's font takes the same colour rule as the grid rows.
        Panel1->Font()->SetColor(TDMBG::CorSaldo(total));
        pizza(Abas[1].grafico, m.QueryCaixa, "cxdes", "saldo");
        break;
    }
    case 2:
        carregaTitulos(2, QStringLiteral("CRC"), true);
        break;
    case 3:
        carregaTitulos(3, QStringLiteral("CRO"), true);
        break;
    case 4:
        TDMBG::Reabre(m.QueryInad);
        TDMBG::Reabre(m.QueryInad_Det);
        // The overdue pie is drawn from its own query, labelled by atraso, while the panel sums
        // the summary's valor.
        TDMBG::Reabre(m.QueryInad_Grafico);
        Abas[4].total->SetCaption(textoTotal(soma(m.QueryInad, "valor")));
        pizza(Abas[4].grafico, m.QueryInad_Grafico, "atraso", "valor");
        break;
    case 5:
        TDMBG::Reabre(m.QueryEst_Dep);
        TDMBG::Reabre(m.QueryEst_Forn);
        // Department and supplier totals both sum custo, while the pie is sized by part.
        Panel7->SetCaption(textoTotal(soma(m.QueryEst_Dep, "custo")));
        Panel8->SetCaption(textoTotal(soma(m.QueryEst_Forn, "custo")));
        pizza(Abas[5].grafico, m.QueryEst_Dep, "deppdes", "part");
        break;
    case 6:
        carregaTitulos(6, QStringLiteral("CPF"), false);
        break;
    case 7:
        carregaTitulos(7, QStringLiteral("CPO"), false);
        break;
    default:
        break;
    }
}
