/*
 * Builds a period screen whose print button reads the sales totals for the chosen dates and
 * company, then draws them through RvSystem1. The click stores the totals in m_totais first, and
 * the print callback draws from that member, so the drawing shows what was read at click time.
 */
#include "reports/TFormRelTotalVenCPF.h"

#include "core/CabecalhoEmpresa.h"
#include "core/EstadoBotoes.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/DesenhoRelatorio.h"

TFormRelTotalVenCPF *FormRelTotalVenCPF = nullptr;

TFormRelTotalVenCPF::TFormRelTotalVenCPF(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormRelTotalVenCPF"));
    SetCaption(QStringLiteral("Reltório Total de Vendas para CPF"));
    resize(420, 180);

    // The button name given here is what the findChild below looks up, so the two must match.
    ToolBar1 = kv::BarraTelaRelatorio(this, QStringLiteral("TOTAL DE VENDAS PARA CPF"), {{"ToolButton1", "&Imprimir"}},
                                      tbAjuda, tbSair);
    Panel5 = findChild<TPanel *>(QStringLiteral("Panel5"));
    ToolButton1 = ToolBar1->findChild<TToolButton *>(QStringLiteral("ToolButton1"));

    GroupBox1 = new TGroupBox(this, QStringLiteral("Período"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetAlign(alClient);
    // Both pickers start on the server's date, so the default period is a single day.
    const QDate hoje = DataHoraServidor().date();
    DtmI = new TDateTimePicker(GroupBox1);
    DtmI->SetName(QStringLiteral("DtmI"));
    DtmI->SetBounds(8, 24, 100, 21);
    DtmI->SetDate(hoje);
    DtmF = new TDateTimePicker(GroupBox1);
    DtmF->SetName(QStringLiteral("DtmF"));
    DtmF->SetBounds(126, 24, 100, 21);
    DtmF->SetDate(hoje);
    for (TDateTimePicker *d : {DtmI, DtmF}) {
        d->OnEnter = [](TObject *s) { EntraCampo(s); };
        d->OnExit = [](TObject *s) { SaiCampo(s); };
    }

    RvSystem1.Name = QStringLiteral("RvSystem1");
    RvSystem1.OnPrint = [this](kv::CanvasRave &c) { RvSystem1Print(c); };

    kv::ComportamentoTelaRelatorio(this, true);
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
}

TFormRelTotalVenCPF::~TFormRelTotalVenCPF()
{
    // Clears the global only if it still points at this form, so a newer instance is not cleared.
    if (FormRelTotalVenCPF == this)
        FormRelTotalVenCPF = nullptr;
}

void TFormRelTotalVenCPF::PreparaRelatorio()
{
    m_totais = kv::LeTotaisVendaCPF(DtmI->Date(), DtmF->Date(), CodigoEmpresa);
    // Centimetres, no margins, landscape A4.
    RvSystem1.UnitsFactor = 2.54;
}

void TFormRelTotalVenCPF::ToolButton1Click(TObject *)
{
    // Must run before ExecutaDesenho, whose print callback draws m_totais.
    PreparaRelatorio();
    kv::ExecutaDesenho(RvSystem1, true, this);
}

void TFormRelTotalVenCPF::RvSystem1Print(kv::CanvasRave &canvas)
{
    kv::DesenhaTotalVendaCPF(canvas, m_totais, DtmI->Date(), DtmF->Date(),
                             kv::DataComCidade(DataHoraServidor(), false));
}
