/*
 * Builds the payables summary frame in code and runs its two actions. The constructor lays out the
 * filter (period, partner, collection type, grouping) above a read-only grid on TDMCPRRel's
 * summary data source, a chart view and a totals label. The select button turns the filter into a
 * payables FiltroResumo, reopens the shared QRes, redraws the chart through QResGrafico and writes
 * the totals line. Export writes that same QRes to a desktop file. The report data module is
 * created here only when none exists yet; otherwise the existing one and its QRes are reused.
 */
#include "finance/payables/TFrameFormCPRPagResumo.h"

#include "core/ExportaDados.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/PaginaResumo.h"
#include "finance/receivables/TDMCPRRel.h"
#include "finance/receivables/TFrameTituloReceber.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QChart>
#include <QChartView>

TFrameFormCPRPagResumo::TFrameFormCPRPagResumo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrameFormCPRPagResumo"));
    // The grid below and both actions go through DMCPRRel, so it has to be in place before any of
    // them runs.
    if (!DMCPRRel)
        new TDMCPRRel(this);
    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetBounds(0, 0, 980, 110);
    kv::RotuloEm(filtro, "Data", 8, 16);
    DtiResI = kv::DataEm(filtro, "DtiResI", 8, 32);
    DtiResF = kv::DataEm(filtro, "DtiResF", 128, 32);
    // Both ends of the period start on the server's date rather than the workstation's, so the
    // first selection covers one day.
    const QDate hoje = DataHoraServidor().date();
    DtiResI->SetDate(hoje);
    DtiResF->SetDate(hoje);
    const kv::CodigoBusca par = kv::CodigoComLookup(
        filtro, "EditResParCod", "Parceiro", 260, 16,
        ProvedorSQL(QStringLiteral("select pardes from par where parcod=:0 "),
                        QStringLiteral("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF from "
                                       "par where pardes like :0 order by pardes")));
    EditResParCod = par.codigo;
    EditResParDes = par.descricao;
    bbResPar = par.botao;
    EditResParDesFan = new TEdit(filtro);
    EditResParDesFan->SetName(QStringLiteral("EditResParDesFan"));
    EditResParDesFan->SetReadOnly(true);
    EditResParDesFan->SetBounds(680, 32, 160, 22);
    // Leaving the partner code fills the fantasy name with a separate query. An unknown code
    // yields an empty value and clears the field.
    EditResParCod->OnExit = [this](TObject *) {
        EditResParDesFan->SetText(
            RetornaValor(QStringLiteral("select parfan from par where parcod=:0"), kv::NumeroDigitado(EditResParCod->Text()))
                .toString());
    };
    const kv::CodigoBusca tc = kv::CodigoComLookup(filtro, "EditResCobCod", "Tipo de Cobrança", 260, 60,
                                                   kv::ProvedorCobrancaReceber());
    EditResCobCod = tc.codigo;
    EditResCobDes = tc.descricao;
    bbResCob = tc.botao;
    // Collection type codes are limited to three typed characters.
    EditResCobCod->SetMaxLength(3);
    kv::RotuloEm(filtro, "Agrupar", 8, 60);
    ComboResAgrupar = new TComboBox(filtro);
    ComboResAgrupar->SetName(QStringLiteral("ComboResAgrupar"));
    ComboResAgrupar->SetItems({QStringLiteral("Tipo de Cobrança"), QStringLiteral("Dia a Dia"),
                               QStringLiteral("Mês a Mês"), QStringLiteral("Ano a Ano")});
    ComboResAgrupar->SetItemIndex(0);
    ComboResAgrupar->SetBounds(8, 76, 200, 22);
    bbResSel = new TBitBtn(filtro);
    bbResSel->SetName(QStringLiteral("bbResSel"));
    bbResSel->SetCaption(QStringLiteral("&Selecionar"));
    bbResSel->SetBounds(860, 30, 100, 26);
    bbResSel->OnClick = [this](TObject *) { bbResSelClick(); };
    BitBtn5 = new TBitBtn(filtro);
    BitBtn5->SetName(QStringLiteral("BitBtn5"));
    BitBtn5->SetCaption(QStringLiteral("Exportar"));
    BitBtn5->SetBounds(860, 64, 100, 26);
    BitBtn5->OnClick = [this](TObject *) { BitBtn5Click(); };

    // The grid is bound to the shared summary data source at once, so rows already open in QRes
    // appear before any selection here.
    DBGrid2 = kv::GradeEm(this, "DBGrid2", &DMCPRRel->DsRes, 0, 112, 980, 250, {});
    DBGrid2->SetReadOnly(true);
    QResGrafico.SetName(QStringLiteral("QResGrafico"));
    QResGrafico.SetDatabase(vuzov);
    m_dsGrafico.SetDataSet(&QResGrafico);
    DBChart1 = new QChartView(this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->chart()->setTitle(QStringLiteral("Total do Resumo"));
    DBChart1->setGeometry(0, 366, 980, 220);
    Label30 = kv::RotuloEm(this, "", 8, 590);
    Label30->SetName(QStringLiteral("Label30"));
}

void TFrameFormCPRPagResumo::bbResSelClick()
{
    try {
        kv::FiltroResumo f;
        f.Pagar = true;
        f.Parceiro = kv::NumeroDigitado(EditResParCod->Text());
        f.Cobranca = kv::NumeroDigitado(EditResCobCod->Text());
        f.De = DtiResI->Date();
        f.Ate = DtiResF->Date();
        // ItemIndex is -1 when nothing is selected. Clamping it to 0 falls back to the first
        // entry, "Tipo de Cobrança", so the cast always yields one of the four groupings in combo
        // order.
        f.Agrupar = static_cast<kv::AgrupamentoResumo>(std::max(0, ComboResAgrupar->ItemIndex()));
        kv::AbreResumoTitulos(f, DMCPRRel->QRes);
        // The grid is rebound after reopening, so it shows the query's new rows and columns.
        DBGrid2->SetDataSource(&DMCPRRel->DsRes);
        // The chart is drawn first, because its result feeds the totals line together with the
        // number of summary rows.
        Label30->SetCaption(kv::LinhaTotaisResumo(DMCPRRel->QRes.RecordCount(),
                                                  kv::DesenhaGraficoResumo(f, QResGrafico, DBChart1)));
    } catch (const Exception &e) {
        // Any database or filter error ends here as a message with code 4, leaving the grid and
        // chart as they were before the failed step.
        Mensagem(e.Message(), 4);
    }
}

void TFrameFormCPRPagResumo::BitBtn5Click()
{
    try {
        // The export takes whatever QRes currently holds, including rows opened elsewhere or
        // nothing at all if no selection was made.
        ExportaDados(&DMCPRRel->QRes, PastaDesktop() + QStringLiteral("/Resumo de títulos"));
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}
