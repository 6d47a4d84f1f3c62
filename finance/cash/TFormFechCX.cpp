/*
 * Closes a cash register up to a chosen day and lists past closings. The Fechar tab's register
 * panel and date feed tbGerarClick, which checks the last closed day, asks for confirmation at
 * unusual times and refuses while kv::PendenciasConciliacao reports anything, before calling
 * kv::GerarFechamento. On the Relação tab, bbSelAbClick builds a query that puts one row for every
 * calendar day of the range beside the closings made on it, and the grid paints in red the days
 * with no closing. QueryFech is shared by the grid, printing and export, which all use whatever
 * bbSelAbClick last opened.
 */
#include "finance/cash/TFormFechCX.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/cash/PainelCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>
#include <QDir>

TFormFechCX *FormFechCX = nullptr;

namespace {

// The exact text, spaces included, that bbSelAbClick's SQL writes into funcionario for days
// without a closing. CorLinha compares against it, so the two must stay identical.
const QString &caixaAberto()
{
    static const QString texto = QStringLiteral(" CAIXA ABERTO ");
    return texto;
}

} // namespace

TFormFechCX::TFormFechCX(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormFechCX"));
    SetCaption(QStringLiteral("Fechamento de Caixa"));
    SetKeyPreview(true);
    resize(760, 520);

    ToolBar1 = kv::BarraPadrao(this, {}, 60, 36);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Fechar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFechar = new TTabSheet(PageControl1, QStringLiteral("Fechar"));
    TabFechar->SetName(QStringLiteral("TabFechar"));
    TabRelacao = new TTabSheet(PageControl1, QStringLiteral("Relação de Fechamentos"));
    TabRelacao->SetName(QStringLiteral("TabRelacao"));

    // The panel's controls are copied into members so the handlers can reach them by name.
    const kv::PainelCaixa caixa = kv::CriaPainelCaixa(TabFechar, 8, 8);
    DTFech = caixa.DTFech;
    EditCaixa = caixa.EditCaixa;
    EditCaixaDes = caixa.EditCaixaDes;
    EditBanco = caixa.EditBanco;
    EditAgencia = caixa.EditAgencia;
    EditConta = caixa.EditConta;
    EditSigla = caixa.EditSigla;
    bbCaixa = caixa.bbCaixa;

    // Only the description is filled on this tab.
    kv::CodigoBusca lista = kv::CodigoComBusca(TabRelacao, "EditCxCodFech", "Caixa", 8, 4);
    EditCxCodFech = lista.codigo;
    EditCxDesFech = lista.descricao;
    EditCxDesFech->SetName(QStringLiteral("EditCxDesFech"));
    bbCxFech = lista.botao;
    bbCxFech->SetName(QStringLiteral("bbCxFech"));
    bbCxFech->SetHint(QStringLiteral("Listagem de Caixas"));
    // The lookup object is not stored. It ties the code, description field and button to
    // kv::ProvedorCaixaEmpresa.
    new TCriadorLookup(EditCxCodFech, {EditCxDesFech}, bbCxFech, kv::ProvedorCaixaEmpresa());
    kv::RotuloEm(TabRelacao, "Fechamento", 340, 4);
    DTIFech = kv::DataEm(TabRelacao, "DTIFech", 340, 20);
    DTFFech = kv::DataEm(TabRelacao, "DTFFech", 456, 20);
    CheckCrescente = kv::CaixaEm(TabRelacao, "CheckCrescente", "Crescente", 574, 21, 90);
    bbSelAb = new TButton(TabRelacao, QStringLiteral("&Selecionar"));
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->setGeometry(664, 18, 84, 26);

    QueryFech.SetName(QStringLiteral("QueryFech"));
    QueryFech.SetDatabase(vuzov);
    DsFech.SetDataSet(&QueryFech);
    DBGridFech = kv::GradeEm(TabRelacao, "DBGridFech", &DsFech, 8, 52, 736, 330,
                             {{"cxfcxcod", "Caixa"},
                              {"cxfdlanc", "Dt. Lanc"},
                              {"cxfdfech", "Dt. Fech"},
                              {"cxfsaldo", "Saldo"},
                              {"dia", "Dia"},
                              {"funcionario", "Funcionário"}});
    // Each row's colour comes from the funcionario value of the row being drawn, so days without a
    // closing are red in every column. Without that field, every row is black.
    DBGridFech->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TField *f = QueryFech.FindField(QStringLiteral("funcionario"));
        const QString funcionario = f ? QueryFech.ValueAt(DBGridFech->DrawingRecNo(), f).toString() : QString();
        DesenhaCelula(DBGridFech, CorLinha(funcionario), rect, this, estado, coluna);
    };
    bbImprimir = new TButton(TabRelacao, QStringLiteral("Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->setGeometry(8, 390, 100, 28);
    bbExportar = new TButton(TabRelacao, QStringLiteral("Exportar"));
    bbExportar->SetName(QStringLiteral("bbExportar"));
    bbExportar->setGeometry(116, 390, 100, 28);

    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    bbExportar->OnClick = [this](TObject *s) { bbExportarClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, PageControl1, this); };
}

TFormFechCX::~TFormFechCX()
{
    if (FormFechCX == this)
        FormFechCX = nullptr;
}

void TFormFechCX::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // All three pickers start at the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTFech, DTIFech, DTFFech})
        d->SetDate(hoje);
    PageControl1->SetActivePageIndex(0);
}

TColor TFormFechCX::CorLinha(const QString &funcionario)
{
    return funcionario == caixaAberto() ? clRed : clBlack;
}

void TFormFechCX::tbGerarClick(TObject *)
{
    // Confirmation is asked before the register is read, so an empty register is reported only
    // after the user accepts.
    if (Mensagem(QStringLiteral("Deseja realmente realizar o fechamento deste caixa?"), 16) != mrYes)
        return;
    const int caixa = kv::CaixaDigitado(EditCaixa);
    if (caixa == 0) {
        Mensagem(QStringLiteral("Informe o número do Caixa!"), 4);
        return;
    }
    kv::ComAviso([&] {
        const QDateTime agora = DataHoraServidor();
        const QDate alvo = DTFech->Date();
        QDate ultimo = kv::UltimoDiaFechado(caixa);
        // A register with neither closings nor movements closes only the
        // day asked.
        if (!ultimo.isValid())
            ultimo = alvo.addDays(-1);
        // Example: if the last closed day is D, a target of D is refused, while D+2 proceeds and
        // the pending check covers D to D+2.
        if (alvo <= ultimo)
            throw Exception(QStringLiteral("Os movimentos desta data já foram fechados neste caixa!"));
        // The two prompts exclude each other: the 18:00 one applies only to today's date, the
        // other only to any other date. Declining either ends quietly.
        if (alvo == agora.date() && agora.time() < QTime(18, 0)
            && Mensagem(QStringLiteral("Tem certeza que deseja fechar este caixa antes das 18:00 horas?"), 16) != mrYes)
            return;
        if (alvo != agora.date()
            && Mensagem(QStringLiteral("Deseja realmente fechar este caixa com data de fechamento diferente de hoje?"),
                        16)
                   != mrYes)
            return;
        // Any text from the pending check is raised as the error, and nothing is closed.
        const QString pendencias = kv::PendenciasConciliacao(caixa, ultimo, alvo);
        if (!pendencias.isEmpty())
            throw Exception(pendencias);
        kv::GerarFechamento(this, caixa, alvo);
        Mensagem(QStringLiteral("Fechamento Concluído!"), 8);
    });
}

void TFormFechCX::bbSelAbClick(TObject *)
{
    const QDate inicio = DTIFech->Date();
    const QDate fim = DTFFech->Date();
    // :0 and :1 are the start and end dates that filter closings inside the join with cx.
    QVariantList valores{inicio, fim};
    QStringList linhas{
        QStringLiteral("select cxfcxempparcod,cxfcxcod,cxfdlanc,cxfdfech "),
        QStringLiteral("       ,cast(cxfdfech as date) as diacxfdfech,cxfsaldo,parcod,pardes,dia "),
        QStringLiteral("       ,cast(case when cxfdfech is null then ' CAIXA ABERTO ' else pardes end as "
                       "varchar(254)) as funcionario "),
        QStringLiteral("from cxf "),
        // A closing whose user has no partner row still closed its day.
        QStringLiteral("     left join par on parcod = cxffunparcod "),
        QStringLiteral("     join cx on cxcod=cxfcxcod "),
        QStringLiteral("                and (Cast(cxfdfech as date) between cast(:0 as date) and cast(:1 as date)) ")};
    // A register typed that is no whole number is refused, its field
    // focused, never taken as "any register": the list stays as it was.
    std::optional<int> caixa;
    try {
        caixa = kv::InteiroDoControle(EditCxCodFech, QStringLiteral("Caixa"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // This condition is appended before the right join, so it extends the cx join's condition.
    // When InteiroDoControle gives no value, every register is listed.
    if (caixa)
        linhas << QStringLiteral(" and cxcod = ") + kv::ParametroSQL(valores, *caixa);
    // The start date is bound twice, once as the base of each day and once to count the days.
    // These placeholders are numbered after the optional register, so their numbers shift with it.
    const QString primeiroDia = kv::ParametroSQL(valores, inicio);
    const QString ultimoDia = kv::ParametroSQL(valores, fim);
    const QString desde = kv::ParametroSQL(valores, inicio);
    // The right join against generate_series keeps one row per day even without a closing; such
    // rows have null cxf columns and so get the open-register text. A three-day range gives
    // data_dif 0, 1, 2, an end before the start gives no rows, and a day with several closings
    // gives several rows.
    linhas << QStringLiteral("     right join ( ")
           << QStringLiteral("                  select (cast(") + primeiroDia + QStringLiteral(" as date) + data_dif) as dia ")
           << QStringLiteral("                  from generate_series(0,cast(") + ultimoDia + QStringLiteral(" as date) - cast(")
                  + desde + QStringLiteral(" as date)) as data_dif ")
           << QStringLiteral("     ) as d on d.dia = cast(cxfdfech as date) ")
           << QStringLiteral("order by dia") + (CheckCrescente->Checked() ? QString() : QStringLiteral(" desc"));
    kv::ComAviso([&] {
        kv::AbreComValores(QueryFech, linhas.join(QLatin1Char('\n')), valores);
        QueryFech.FieldByName(QStringLiteral("cxfsaldo"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *campo : {"cxfdfech", "dia"})
            QueryFech.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        QueryFech.FieldByName(QStringLiteral("cxfdlanc"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    });
}

void TFormFechCX::bbImprimirClick(TObject *)
{
    if (!QueryFech.Active() || QueryFech.IsEmpty()) {
        Mensagem(QStringLiteral("Não há nada a ser impresso!"), 4);
        return;
    }
    kv::ComAviso([this] {
        // The report's register parameters come from the Fechar tab's fields, not from the list's
        // filter.
        ExecutaRave(QStringLiteral("RelFechamentos.RAV"), {QStringLiteral("CaixaCod"), QStringLiteral("CaixaDes")},
                    {EditCaixa->Text(), EditCaixaDes->Text()}, {{QStringLiteral("RvQFechamentos"), &QueryFech}});
    });
}

void TFormFechCX::bbExportarClick(TObject *)
{
    // Only an open query is required, so an empty list still exports. The file is named "Relação
    // de fechamentos" in the desktop folder.
    if (!QueryFech.Active()) {
        Mensagem(QStringLiteral("Não há o que ser Exportado!"), 4);
        return;
    }
    kv::ComAviso([this] {
        ExportaDados(&QueryFech, QDir(PastaDesktop()).filePath(QStringLiteral("Relação de fechamentos")));
    });
}
