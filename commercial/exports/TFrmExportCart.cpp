/*
 * Builds the portfolio export screen: a toolbar and one sales-area code field with a lookup.
 * Export runs SqlExportacao through AbreConsulta and writes the rows to the desktop file
 * "Carteira". Print fills the member query QAVCli through SqlRelatorio and runs the Carteira.RAV
 * report over it. Both statements share their column list and the optional area condition from
 * condicaoArea, which supplies their only parameter. Closing the form frees it, and the destructor
 * clears FrmExportCart.
 */
#include "commercial/exports/TFrmExportCart.h"

#include "core/CabecalhoEmpresa.h"
#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QCoreApplication>
#include <QDir>

// The global instance. It is cleared by the destructor only while it still points at the form
// being destroyed.
TFrmExportCart *FrmExportCart = nullptr;

namespace {

// Both statements take their single value as :0. The first reads the description of an exact code,
// and the second lists matches for the lookup by description.
const char *const kAreaPorCodigo = "select av_descricao from area_venda where av_codigo =:0";
const char *const kBuscaArea =
    "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by av_descricao";
// The help topic number opened by the help button.
const int kAjudaExportCart = 54;

// The customer columns the export and the report both list.
const char *const kColunasCarteira =
    "select parcod as codigo,pardes as nome,parfone as telefone,parcel as celular,mundes as cidade,munufsigla as UF,"
    "cli_cabecas_gado as cabecas_gado,cli_av_codigo as area_venda, ";
// The customer's latest sales invoice.
const char *const kUltimaVenda = "from nf join opnf on opnftopnfcod='VE' and opnfnat='S' and opnfcod=nfopnfcod and "
                                 "nfsta<>'EX' and nfparcod = cliparcod order by nfdemi desc limit 1";

} // namespace

TFrmExportCart::TFrmExportCart(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmExportCart"));
    SetCaption(QStringLiteral("Exportar a Carteira"));
    SetKeyPreview(true);
    resize(520, 200);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *grupo = new TGroupBox(this, QString());
    grupo->SetAlign(alClient);
    // Creates the code edit, its read-only description and the search button at (12,16), and keeps
    // them in the members that the handlers below use.
    const kv::CodigoBusca area = kv::CodigoComBusca(grupo, "EditAV2", "Área de Venda", 12, 16);
    EditAV2 = area.codigo;
    EditAVDes2 = area.descricao;
    EditAVDes2->SetName(QStringLiteral("EditAVDes2"));
    bbAv2 = area.botao;
    bbAv2->SetName(QStringLiteral("bbAv2"));

    QAVCli.SetName(QStringLiteral("QAVCli"));
    QAVCli.SetDatabase(vuzov);

    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaExportCart); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    EditAV2->OnEnter = [this](TObject *) { SaiCampoCodigo(EditAV2, {EditAVDes2}); };
    EditAV2->OnChange = [this](TObject *) { VerificaCodigoAlterado(EditAV2, {EditAVDes2}); };
    // EspacoBusca receives the key before SoNumero does, and both work on the same QChar
    // reference.
    EditAV2->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(EditAV2, k, nullptr, bbAv2);
        SoNumero(k);
    };
    EditAV2->OnExit = [this](TObject *s) { EditAV2Exit(s); };
    bbAv2->OnClick = [this](TObject *s) { bbAv2Click(s); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    // caFree frees the form on close; the destructor then clears FrmExportCart.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        a = caFree;
    };
}

TFrmExportCart::~TFrmExportCart()
{
    if (FrmExportCart == this)
        FrmExportCart = nullptr;
}

// When the code, stripped of leading zeros, equals CodigoLembrado ("007" against "7"), the stored
// description is restored and LembrarCodigo is set without a database check. Otherwise the code is
// validated against the area table.
void TFrmExportCart::EditAV2Exit(TObject *)
{
    SaiCampo(EditAV2);
    if (TiraZerosEsquerda(EditAV2->Text()) == CodigoLembrado) {
        GuardaTextos(kv::Edits({EditAVDes2}), QStringLiteral("p"));
        LembrarCodigo = true;
        return;
    }
    ValidaCodigo(nullptr, EditAV2, {EditAVDes2}, QString::fromLatin1(kAreaPorCodigo),
                 QString::fromUtf8(kBuscaArea), bbAv2, true, true);
}

void TFrmExportCart::bbAv2Click(TObject *)
{
    Localiza(nullptr, {EditAV2}, {EditAVDes2}, QString::fromUtf8(kBuscaArea), true, true, true);
}

// A blank field adds neither condition nor value, so every customer is listed. A typed " 12"
// appends 12 and returns "cli_av_codigo= :0 and ", which the callers insert inside the "join par
// on" clause before cliparcod=parcod.
QString TFrmExportCart::condicaoArea(QVariantList &parametros) const
{
    const QString area = EditAV2->Text().trimmed();
    if (area.isEmpty())
        return QString();
    parametros << StrToInt(area);
    return QStringLiteral("cli_av_codigo= :%1 and ").arg(parametros.size() - 1);
}

// Both last-purchase subqueries repeat kUltimaVenda's ordering by nfdemi desc limit 1, so the date
// and the value come from the same invoice. The amount is written with a comma decimal separator.
// The last visit is the realized visit with the highest visitas_cod, not the latest date, and the
// left joins keep customers who have none.
QString TFrmExportCart::SqlExportacao(QVariantList &parametros) const
{
    // The last purchase and visit as the export writes dates and amounts,
    // and empty for a customer who has none.
    return QLatin1String(kColunasCarteira)
        + QStringLiteral("(select av_descricao from area_venda where av_codigo=cli_av_codigo) as Descricao,"
                          "(select to_char(nfdemi, 'MM/DD/YYYY') ")
        + QLatin1String(kUltimaVenda)
        + QStringLiteral(") as Dt_Ultima_Compra,(select replace(to_char(nfvc, 'FM999999999999990.00'), '.', ',') ")
        + QLatin1String(kUltimaVenda)
        + QStringLiteral(") as Valor_Ultima_Compra,to_char(visitas_data_realizacao, 'MM/DD/YYYY') as DTUltimaVisita "
                         "from cli join par on ")
        + condicaoArea(parametros)
        + QStringLiteral("cliparcod=parcod join mun on parmuncod=muncod left join (select visitas_cliparcod,"
                         "max(visitas_cod) as mvisit from visitas where visitas_data_realizacao is not null group by "
                         "visitas_cliparcod) as v on visitas_cliparcod=cliparcod left join visitas on "
                         "visitas_cod=mvisit order by nome");
}

// The report adds the name of the customer's representative (clircaparcod) as vendedor instead of
// the last purchase and visit.
QString TFrmExportCart::SqlRelatorio(QVariantList &parametros) const
{
    return QLatin1String(kColunasCarteira)
        + QStringLiteral("Cast((select pardes from par where parcod = clircaparcod) as varchar(254)) as vendedor "
                          "from cli join par on ")
        + condicaoArea(parametros)
        + QStringLiteral("cliparcod=parcod join mun on parmuncod=muncod order by nome");
}

// The query lives only for this call. processEvents lets the screen repaint before the export
// writes the file under the desktop folder.
void TFrmExportCart::tbExportarClick(TObject *)
{
    QVariantList parametros;
    const QString sql = SqlExportacao(parametros);
    const std::unique_ptr<TQuery> q = AbreConsulta(sql, parametros);
    QCoreApplication::processEvents();
    ExportaDados(q.get(), QDir(PastaDesktop()).filePath(QStringLiteral("Carteira")));
    Mensagem(QStringLiteral("Exportação concluída. Arquivo Carteira.txt gerado no Desktop"), 8);
}

// QAVCli is closed before its text changes, and values are bound by index in the order
// condicaoArea appended them.
void TFrmExportCart::ToolButton1Click(TObject *)
{
    QVariantList parametros;
    QAVCli.Close();
    QAVCli.SQL.SetText(SqlRelatorio(parametros));
    for (int i = 0; i < parametros.size(); ++i)
        QAVCli.Params[i].SetValue(parametros[i]);
    QAVCli.Open();
    QAVCli.Last();
    QCoreApplication::processEvents();
    // The same count serves as the empty check and as the QtdeClientes value handed to the report.
    if (QAVCli.RecordCount() == 0) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    // The report gets the server date with the city and the customer count as named values, plus
    // QAVCli under its own name as the data source.
    ExecutaRave(QStringLiteral("Carteira.RAV"), {QStringLiteral("Data"), QStringLiteral("QtdeClientes")},
                {kv::DataComCidade(DataHoraServidor(), false), QString::number(QAVCli.RecordCount())},
                {{QStringLiteral("QAVCli"), &QAVCli}});
    // Returns the cursor to the first record after the report.
    QAVCli.First();
}
