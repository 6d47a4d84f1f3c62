/*
 * A screen for the consolidated production-order report: the user filters orders by date range (or
 * any date) and company, marks orders in the grid by double-click, and prints. Seleciona builds
 * the SQL through kv::SqlOrdensConsolidado and opens QueryOP with it. The grid shows a check
 * column, the order code and the order date. Marcadas collects the codes whose check column holds
 * "X", and bbImprimirClick passes them, with the company, to a TRelatorioVisualizador run in the
 * format chosen in rgFormato.
 */
#include "stock/TFormRelOrdProdCBConsolidado.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/ConsultaOrdemProducao.h"

TFormRelOrdProdCBConsolidado *FormRelOrdProdCBConsolidado = nullptr;

TFormRelOrdProdCBConsolidado::TFormRelOrdProdCBConsolidado(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelOrdProdCBConsolidado"));
    SetCaption(QStringLiteral("Relatório Ordem de Produção - Consolidado"));
    SetKeyPreview(true);
    resize(640, 560);
    PanelTitulo = kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloRelOrdProdConsolidado));

    auto *filtros = new TPanel(this);
    filtros->SetName(QStringLiteral("PanelFiltros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(112);
    kv::RotuloEm(filtros, "De", 8, 4);
    Dti = kv::DataEm(filtros, "Dti", 8, 20);
    kv::RotuloEm(filtros, "Até", 126, 4);
    Dtf = kv::DataEm(filtros, "Dtf", 126, 20);
    // When this is checked, Seleciona tells kv::SqlOrdensConsolidado to disregard the two dates.
    cbQualquerData = kv::CaixaEm(filtros, "cbQualquerData", "Qualquer Data", 248, 22, 130);
    const kv::CodigoBusca emp = kv::CodigoComLookup(filtros, "EditEmp", "Empresa", 8, 48, kv::ProvedorEmpresaOP());
    EditEmp = emp.codigo;
    EditEmpDes = emp.descricao;
    EditEmpDes->SetName(QStringLiteral("EditEmpDes"));
    bbEmp = emp.botao;
    bbEmp->SetName(QStringLiteral("bbEmp"));
    bbSelecionar = new TBitBtn(filtros, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(520, 62, 100, 28);

    auto *rodape = new TPanel(this);
    rodape->SetName(QStringLiteral("PanelRodape"));
    rodape->SetAlign(alBottom);
    rodape->SetHeight(56);
    rgFormato = kv::EscolhaEm(rodape, "rgFormato", "Formato",
                              {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, 0,
                              8, 4, 360, 3);
    bbImprimir = new TBitBtn(rodape, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(520, 14, 100, 28);

    kv::PreparaConsultaLeitura(QueryOP, DsOP, "QueryOP", QString());
    // Set on the query whose check column DbGridDblClick edits and posts, and whose marks Marcadas
    // reads back.
    QueryOP.SetCachedUpdates(true);
    DbGrid = kv::GradeEm(this, "DbGrid", &DsOP, 0, 0, 100, 100,
                         {{"check", ""}, {"opcod", "Cód.OP"}, {"opcadhorario", "Data da Ordem de Produção"}});
    DbGrid->SetAlign(alClient);
    // The grid itself is read-only; marks change only through the double-click handler.
    DbGrid->SetReadOnly(true);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    DbGrid->OnDblClick = [this](TObject *s) { DbGridDblClick(s); };
}

TFormRelOrdProdCBConsolidado::~TFormRelOrdProdCBConsolidado()
{
    if (FormRelOrdProdCBConsolidado == this)
        FormRelOrdProdCBConsolidado = nullptr;
}

void TFormRelOrdProdCBConsolidado::FormCreate(TObject *Sender)
{
    // Base creation runs first, then both dates start at the date part of DataHoraServidor().
    TFormBase::FormCreate(Sender);
    kv::ComAviso([this] {
        const QDate hoje = DataHoraServidor().date();
        Dti->SetDate(hoje);
        Dtf->SetDate(hoje);
    });
}

void TFormRelOrdProdCBConsolidado::Seleciona()
{
    const kv::ConsultaComValores c =
        kv::SqlOrdensConsolidado(cbQualquerData->Checked(), Dti->Date(), Dtf->Date(), EditEmp->Text());
    kv::AbreComValores(QueryOP, c.texto, c.valores);
}

void TFormRelOrdProdCBConsolidado::bbSelecionarClick(TObject *)
{
    kv::ComAviso([this] { Seleciona(); });
}

void TFormRelOrdProdCBConsolidado::DbGridDblClick(TObject *)
{
    // There is nothing to toggle when the query is not open or returned no rows.
    if (!QueryOP.Active() || QueryOP.IsEmpty())
        return;
    TField *marca = QueryOP.FieldByName(QStringLiteral("check"));
    QueryOP.Edit();
    // Toggles between "X" and a single space; only "X" counts as marked in Marcadas.
    marca->SetAsString(marca->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
    QueryOP.Post();
}

QList<int> TFormRelOrdProdCBConsolidado::Marcadas()
{
    QList<int> ordens;
    // Before any selection, the list of marked orders is empty.
    if (!QueryOP.Active())
        return ordens;
    // CheckBrowseMode first ends any edit still open on the current record, so that record's mark
    // is read as well.
    QueryOP.CheckBrowseMode();
    const TField *marca = QueryOP.FieldByName(QStringLiteral("check"));
    const TField *ordem = QueryOP.FieldByName(QStringLiteral("opcod"));
    // Walks records 1 through RecordCount by position through ValueAt.
    for (int i = 1; i <= QueryOP.RecordCount(); ++i)
        if (QueryOP.ValueAt(i, marca).toString() == QLatin1String("X"))
            ordens << QueryOP.ValueAt(i, ordem).toInt();
    return ordens;
}

void TFormRelOrdProdCBConsolidado::bbImprimirClick(TObject *)
{
    const QList<int> ordens = Marcadas();
    // Printing needs at least one marked order.
    if (ordens.isEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos uma Ordem de Produção."), 8);
        return;
    }
    kv::ComAviso([&] {
        TRelatorioVisualizador relatorio(QString::fromLatin1(kv::RelatorioOrdProdConsolidado));
        // The order codes go in as one P_OPCOD parameter built by kv::ListaOrdensConsolidado, and
        // the company field goes through kv::EmpresaRelatorioOP.
        relatorio.AdicionaParametro(QStringLiteral("P_OPCOD"), kv::ListaOrdensConsolidado(ordens));
        relatorio.AdicionaParametro(QStringLiteral("P_EMP"), kv::EmpresaRelatorioOP(EditEmp->Text()));
        // The chosen index is passed as is, in the order the items were added: 0 Visualização, 1
        // PDF, 2 Excel(XLS).
        relatorio.Executa(rgFormato->ItemIndex());
    });
}
