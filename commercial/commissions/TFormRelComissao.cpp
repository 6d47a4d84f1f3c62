/*
 * Builds the commission-by-representative window: a filter tab with period, company and
 * supervisor, and a result tab with a summary grid over QRCA, a detail grid over QNF and two print
 * buttons. Selecting builds the summary query from the filters, opens it and goes to its first
 * row. Every scroll of QRCA then reopens QNF with the invoices of the representative on the
 * current row, so the detail follows the summary. Both queries format their money columns after
 * each open. The two print buttons hand the same filters to two report paths, one as a text query
 * string and one as typed parameters.
 */
#include "commercial/commissions/TFormRelComissao.h"

#include "commercial/commissions/RelatorioComissao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormRelComissao *FormRelComissao = nullptr;

namespace {

// A filter's code: empty means all (0).
int codigoFiltro(const kv::CodigoBusca &c)
{
    // Whitespace is trimmed first; "" gives 0 (all) and " 12 " gives 12.
    const QString texto = c.codigo->Text().trimmed();
    return texto.isEmpty() ? 0 : StrToInt(texto);
}

// Each named field gets the "#,##0.00" mask, so 1234.5 is shown with thousands grouping and two
// decimals; it is called from AfterOpen, when the fields exist.
void formatos(TDataSet *ds, std::initializer_list<const char *> campos)
{
    for (const char *f : campos)
        ds->FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

} // namespace

TFormRelComissao::TFormRelComissao(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelComissao"));
    SetCaption(QStringLiteral("Relatório de Comissão por RCA"));
    SetKeyPreview(true);
    resize(1000, 640);
    kv::PainelTituloEm(this, QStringLiteral("RELATÓRIO COMISSÃO POR RCA [v24.06.26.1]"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    tsFiltros->SetName(QStringLiteral("tsFiltros"));
    tsComissao = new TTabSheet(PageControl1, QStringLiteral("Comissão"));
    tsComissao->SetName(QStringLiteral("tsComissao"));

    kv::RotuloEm(tsFiltros, "De", 8, 8);
    Dti = kv::DataEm(tsFiltros, "Dti", 8, 24);
    kv::RotuloEm(tsFiltros, "Até", 140, 8);
    Dtf = kv::DataEm(tsFiltros, "Dtf", 140, 24);
    // Both dates start at the server's date and time.
    for (TDateTimePicker *d : {Dti, Dtf})
        d->SetDateTime(DataHoraServidor());
    // Each filter is a code edit with a lookup button and a description, placed on the filter tab
    // at x 8 and the given y. The first query takes the typed code as :0 and returns its
    // description. The second takes the search text as a like pattern.
    const auto filtro = [this](const char *nome, const char *rotulo, int y, const char *botao, const char *descricao,
                               const char *porCodigo, const char *busca) {
        kv::CodigoBusca c = kv::CodigoComLookup(tsFiltros, nome, rotulo, 8, y,
                                                ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
        c.botao->SetName(QString::fromLatin1(botao));
        c.descricao->SetName(QString::fromLatin1(descricao));
        return c;
    };
    Empresa = filtro("EditEmp", "Empresa", 56, "bbEmp", "EditEmpDes",
                     "select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ",
                     "select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod where "
                     "cast(pardes as varchar(254)) like :0 order by pardes");
    Supervisor = filtro("EditSup", "Supervisor", 100, "bbSup", "EditSupDes",
                        "select pardes as Descrição from supervisor join par on parcod = supparcod where parcod =:0 ",
                        "select parcod as Código, pardes as Descrição from supervisor join par on parcod = supparcod "
                        "where cast(pardes as varchar(254)) like :0 order by pardes");
    bbSelecionar = new TBitBtn(tsFiltros, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(8, 150, 110, 28);

    // Both queries run on the vuzov connection.
    for (TQuery *q : {&QRCA, &QNF})
        q->SetDatabase(vuzov);
    QRCA.SetName(QStringLiteral("QRCA"));
    QNF.SetName(QStringLiteral("QNF"));
    DsRCA.SetDataSet(&QRCA);
    DsNF.SetDataSet(&QNF);
    // Runs after every open, so the masks are set again each time Selecionar reopens the summary.
    QRCA.AfterOpen = [](TDataSet *ds) {
        formatos(ds, {"vl_fat", "perc_com_fat", "vl_com_fat", "vl_dc", "perc_com_dc", "vl_com_dc", "vl_vale",
                      "vl_com_pag"});
    };
    QNF.AfterOpen = [](TDataSet *ds) { formatos(ds, {"vl", "perc_com", "vl_com"}); };
    // The detail follows the representative chosen in the summary.
    QRCA.AfterScroll = [this](TDataSet *) { abreDetalhe(); };

    auto *grupoRCA = new TGroupBox(tsComissao, QStringLiteral("RCA"));
    grupoRCA->SetName(QStringLiteral("GroupBoxRCA"));
    grupoRCA->setGeometry(4, 4, 980, 260);
    DBGridRCA = kv::GradeEm(grupoRCA, "DBGridRCA", &DsRCA, 4, 18, 970, 236,
                            {{"fat_rca_fan", "RCA"},
                             {"vl_fat", "Vl.Faturado"},
                             {"perc_com_fat", "%Comissão"},
                             {"vl_com_fat", "Vl.Comissão"},
                             {"vl_dc", "Vl.Devolução"},
                             {"perc_com_dc", "%Comissão"},
                             {"vl_com_dc", "Vl.Comissão"},
                             {"fat_penalidade_dc", "%Penalidade"},
                             {"vl_vale", "Vale"},
                             {"vl_com_pag", "Vl.Com.Pag"}});
    auto *grupoNF = new TGroupBox(tsComissao, QStringLiteral("N.Fiscais"));
    grupoNF->SetName(QStringLiteral("GroupBoxNF"));
    grupoNF->setGeometry(4, 270, 980, 220);
    DBGridNF = kv::GradeEm(grupoNF, "DBGridNF", &DsNF, 4, 18, 970, 196,
                           {{"fat_nf_num", "N.Fiscal"},
                            {"fat_nf_dtemi", "Dt.Emissão"},
                            {"fat_par_cod", "Cód"},
                            {"fat_par_despadrao", "Cliente"},
                            {"qt_itens", "Qt.Itens"},
                            {"natureza", "Natureza"},
                            {"vl", "Valor"},
                            {"perc_com", "%Comissão"},
                            {"fat_penalidade_dc", "%Penalidade"},
                            {"vl_com", "Vl.Comissão"}});
    RGFormato = kv::EscolhaEm(tsComissao, "RGFormato", "Formato",
                              {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, 0,
                              4, 496, 400, 3);
    bbImprimir = new TBitBtn(tsComissao, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(420, 506, 110, 28);
    bbImprimirDet = new TBitBtn(tsComissao, QStringLiteral("&Imprimir Det."));
    bbImprimirDet->SetName(QStringLiteral("bbImprimirDet"));
    bbImprimirDet->SetBounds(540, 506, 110, 28);

    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    bbImprimirDet->OnClick = [this](TObject *s) { bbImprimirDetClick(s); };
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        PageControl1->SetActivePage(tsFiltros);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormRelComissao::~TFormRelComissao()
{
    // Cleared before the members are destroyed, so no scroll event raised while the queries are
    // torn down can reach abreDetalhe, which reads the pickers and reopens QNF.
    QRCA.AfterScroll = nullptr;
    if (FormRelComissao == this)
        FormRelComissao = nullptr;
}

int TFormRelComissao::empresa() const
{
    return codigoFiltro(Empresa);
}

int TFormRelComissao::supervisor() const
{
    return codigoFiltro(Supervisor);
}

void TFormRelComissao::bbSelecionarClick(TObject *)
{
    // The query text and its values come back separately and are opened as parameters. An empty
    // company or supervisor filter reaches here as 0.
    const kv::ConsultaComissao c = kv::SqlResumoComissao(Dti->Date(), Dtf->Date(), empresa(), supervisor());
    kv::AbreComValores(QRCA, c.sql, c.valores);
    // abreDetalhe is also called directly, so QNF matches the first row even if moving there
    // raises no scroll.
    QRCA.First();
    abreDetalhe();
    PageControl1->SetActivePage(tsComissao);
}

void TFormRelComissao::abreDetalhe()
{
    // A closed or empty summary closes the detail, rather than leaving the previous
    // representative's invoices on screen.
    if (!QRCA.Active() || QRCA.IsEmpty()) {
        QNF.Close();
        return;
    }
    // The detail takes the period and company but not the supervisor; the representative is the
    // code on QRCA's current row.
    const kv::ConsultaComissao c = kv::SqlDetalheComissao(Dti->Date(), Dtf->Date(), empresa(),
                                                          QRCA.FieldByName(QStringLiteral("fat_rca_cod"))->AsInteger());
    kv::AbreComValores(QNF, c.sql, c.valores);
}

void TFormRelComissao::bbImprimirClick(TObject *)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The parameters travel as one text query string, for example
    // P_DTDE=dd/MM/yyyy&P_DTATE=…&P_EMP=0&P_SUP=0&P_USU=n. Every value is digits or slashes, so
    // nothing here needs escaping. A user value that is not a number is sent as 0.
    const QString parametros = QStringLiteral("P_DTDE=") + Dti->Date().toString(formato) + QStringLiteral("&P_DTATE=")
                               + Dtf->Date().toString(formato) + QStringLiteral("&P_EMP=") + QString::number(empresa())
                               + QStringLiteral("&P_SUP=") + QString::number(supervisor()) + QStringLiteral("&P_USU=")
                               + QString::number(FuncionarioUsuario().toInt());
    // An error raised by the print manager is handled by ComAviso instead of leaving this handler.
    kv::ComAviso([&] { GerenciadorImpressao(QStringLiteral("RELATORIO_COMISSAO_VENDEDOR"), parametros); });
}

void TFormRelComissao::bbImprimirDetClick(TObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("th_comissao_vendedor_doc"));
    relatorio.AdicionaParametroData(QStringLiteral("P_DTDE"), Dti->DateTime());
    relatorio.AdicionaParametroData(QStringLiteral("P_DTATE"), Dtf->DateTime());
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_EMP"), empresa());
    // The detailed report covers only the representative on the summary's current row. Before any
    // selection, or when the summary is empty, 0 is sent.
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_RCA"), QRCA.Active() && !QRCA.IsEmpty()
                                                                    ? QRCA.FieldByName(QStringLiteral("fat_rca_cod"))->AsInteger()
                                                                    : 0);
    // The format's position is passed on: 0 Visualização, 1 PDF, 2 Excel(XLS).
    relatorio.Executa(RGFormato->ItemIndex());
}
