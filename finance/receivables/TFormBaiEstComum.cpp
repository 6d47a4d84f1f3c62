/*
 * Builds and runs the reversal screen that both sides share. The constructor lays out the filter
 * panel, a grid over a cached query and the toolbar, and stores the side's document kinds.
 * "Selecionar" reopens the query with the company, the kinds and the filter's conditions, then
 * turns "Estornar" on only when rows come back. "Estornar" filters the list to the marked rows and
 * collects each one's document and company. It leaves the question and the reversal to the
 * subclass's AceitaEstorno and Estorna, then lists again after a success.
 */
#include "finance/receivables/TFormBaiEstComum.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormBaiEstComum::TFormBaiEstComum(QWidget *parent, const QString &nome, const QString &titulo,
                                   const QString &painel, const QString &tiposDoc, const QString &tituloGrade)
    : TFormBase(parent), m_tiposDoc(tiposDoc)
{
    SetName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(1000, 600);
    PanelTitulo = kv::PainelTituloEm(this, painel);
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbEstornar = new TToolButton(ToolBar1, QStringLiteral("tbEstornar"), QStringLiteral("&Estornar"));
    tbEstornar->SetHint(QStringLiteral("Baixa Parcelas Efetivadas"));
    // Stays off until a selection lists at least one row.
    tbEstornar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    const kv::PainelBaixados filtro = kv::CriaPainelBaixados(
        this, "Documento", "Tipo de cobrança",
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")),
        ProvedorSQL(QStringLiteral("select pardes as Descrição from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Razão, parfan as Fantasia, parcnpjcpf as CNPJCPF "
                                   "from par where pardes like :0 order by Razão;")));
    // The panel is kept so each selection can read Filtro(); its controls are also exposed one by
    // one as members.
    m_filtro = std::make_unique<kv::PainelBaixados>(filtro);
    GroupBoxFiltro = filtro.grupo;
    RGData = filtro.RGData;
    DTP1 = filtro.DTP1;
    DTP2 = filtro.DTP2;
    CheckQualquerData = filtro.CheckQualquerData;
    EditDocumento = filtro.EditDocumento;
    EditNotaFiscal = filtro.EditNotaFiscal;
    EditValor = filtro.EditValor;
    EditTCCod = filtro.EditTCCod;
    EditTCDes = filtro.EditTCDes;
    bbTC = filtro.bbTC;
    EditDevCod = filtro.EditDevCod;
    EditDevDes = filtro.EditDevDes;
    bbDev = filtro.bbDev;

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // The marks live only on the screen: nothing is written back.
    QueryDoc.SetCachedUpdates(true);
    // When filtering is on, only marked rows show; tbEstornarClick turns it on while the side asks
    // and reverses.
    QueryDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    };
    // Inserting is aborted, so the grid can never add a row to the list.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    DsDoc.SetDataSet(&QueryDoc);
    // Without a title there is no box, and the grid sits straight on the form.
    if (!tituloGrade.isEmpty()) {
        GroupBoxGrade = new TGroupBox(this, tituloGrade);
        GroupBoxGrade->SetName(QStringLiteral("GroupBoxGrade"));
        GroupBoxGrade->SetAlign(alClient);
    }
    DBGrid1 = kv::GradeEm(
        GroupBoxGrade ? static_cast<QWidget *>(GroupBoxGrade) : this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
        {{"check", " "},         {"doctipo", "Tipo"},        {"docdlan", "Dt.Emissão"},   {"docdvenc", "Dt.Venc"},
         {"pardes", "Devedor"},  {"cob", "Cob"},             {"doc_notafiscal", "Nota Fiscal"}, {"docv", "Valor"},
         {"docdescb", "Desc.B"}, {"docjurosb", "Juros.B"},   {"valor_pag", "Valor.Pag"},  {"docdpag", "D.Pag"},
         {"dias_atraso", "Dias.Atraso"}, {"docnum", "Documento"}, {"docbancod", "Cód.Banco"}, {"banco", "Banco"},
         {"docag", "Agência"},   {"doccc", "C.Corr"},        {"doc_conta_id", "ID.Conta"}, {"conta", "Conta"},
         {"doctccod", "ID.Cobrança"}, {"cobranca", "Cobrança"}, {"docsta", "Status"},     {"docdesc", "Desc"},
         {"docjuros", "Juros"},  {"docdbai", "Data da Baixa"}, {"docdevparcod", "ID.Devedor"},
         {"docdsta", "Data do Status"}, {"docfunparcod", "Funcionário"}, {"doccod", "ID.Doc"},
         {"docdonocxcod", "ID.Caixa"}, {"cxdes", "Caixa"}});
    DBGrid1->SetAlign(alClient);
    // Column 0, the mark, stays editable; every other column is read-only.
    for (int i = 1; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i)->SetReadOnly(true);
    m_marcas = std::make_unique<TGridCustomizado>(DBGrid1);
    // Title clicks go to CliqueTituloBaixados with the mark handler; the handler's totals event
    // refreshes panel 1.
    DBGrid1->OnTitleClick = [this](TColumn *c) { kv::CliqueTituloBaixados(m_marcas.get(), c); };
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200});
    m_marcas->OnTotais = [this](const TCatalogoCampo &) { MostraTotal(); };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbEstornar->OnClick = [this](TObject *s) { tbEstornarClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormBaiEstComum::~TFormBaiEstComum() = default;

void TFormBaiEstComum::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // Both pickers take the server's date, not RelogioEstacao.
    const QDate hoje = DataHoraServidor().date();
    DTP1->SetDate(hoje);
    DTP2->SetDate(hoje);
}

void TFormBaiEstComum::tbSelecionarClick(TObject *)
{
    // The company is placeholder :0; CondicoesBaixados appends the filter's values after it and
    // numbers their placeholders in the same order.
    QVariantList valores{CodigoEmpresa};
    // Days overdue for unpaid rows run from the due date to today and never go below 0; paid rows
    // use payment minus due, which is negative when paid early. The paid value is face minus
    // discount plus interest, with nulls as 0: 100 − 5 + 2 gives 97.
    QStringList linhas{QStringLiteral(
        "select cast('' as char(1)) as check, doc.*, pardes, cxdes, tctdoc as cob, tcdes as cobranca, docv - "
        "coalesce(docdescb, 0) + coalesce(docjurosb, 0) as valor_pag, bandes as banco, conta_descricao as conta, "
        "case when docdpag is null then greatest(current_date - docdvenc, 0) else cast(docdpag as date) - docdvenc "
        "end as dias_atraso from doc left join par on docdevparcod = parcod left join cx on docdonocxcod = cxcod "
        "left join tc on tccod = doctccod left join ban on bancod = docbancod left join conta on conta_id = "
        "doc_conta_id where doctipo in ") + m_tiposDoc +
                       QStringLiteral(" and docdbai is not null and docsta = 'BA' and docempparcod = :0")};
    linhas << kv::CondicoesBaixados(m_filtro->Filtro(), valores);
    linhas << QStringLiteral(" order by docdvenc, docnum");
    kv::AbreComValores(QueryDoc, linhas.join(QString()), valores);
    for (const char *c : {"docv", "docdescb", "docjurosb", "valor_pag"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The mark column is set after each open, and panel 1 is then refreshed for the new, unmarked
    // list.
    m_marcas->DefinirColunaMarcacao(DBGrid1->Columns(0));
    MostraTotal();
    // An empty result leaves the grid read-only, paints the mark column in the hint colour and
    // keeps Estornar off.
    const bool linhasListadas = !QueryDoc.IsEmpty();
    DBGrid1->SetReadOnly(!linhasListadas);
    DBGrid1->Columns(0)->SetColor(linhasListadas ? clWhite : clInfoBk);
    tbEstornar->SetEnabled(linhasListadas);
}

// Reads rows 1 to RecordCount by position through ValueAt, without moving the cursor; an inactive
// query gives an empty list.
QList<QPair<int, int>> TFormBaiEstComum::Marcados()
{
    QList<QPair<int, int>> marcados;
    if (!QueryDoc.Active())
        return marcados;
    const TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
    const TField *codigo = QueryDoc.FieldByName(QStringLiteral("doccod"));
    const TField *empresa = QueryDoc.FieldByName(QStringLiteral("docempparcod"));
    for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
        if (QueryDoc.ValueAt(r, marca).toString() == QLatin1String("X"))
            marcados << qMakePair(QueryDoc.ValueAt(r, codigo).toInt(), QueryDoc.ValueAt(r, empresa).toInt());
    return marcados;
}

void TFormBaiEstComum::MostraTotal()
{
    // Sums docv of the marked rows only, not their paid value.
    StatusBar1->Panels(0)->SetText(kv::SomaMarcados(QueryDoc, "docv").format(u"##,#00.00"));
}

bool TFormBaiEstComum::PerguntaEstorno()
{
    // True only when the answer is 6; any other answer stops the reversal.
    return Mensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos marcados?"), 16) == 6;
}

// Asks nothing; it only reports an empty selection, with the icon the caller chooses.
bool TFormBaiEstComum::TemMarcados(const QList<QPair<int, int>> &marcados, int icone)
{
    if (!marcados.isEmpty())
        return true;
    Mensagem(QStringLiteral("Selecione ao menos um documento."), icone);
    return false;
}

void TFormBaiEstComum::tbEstornarClick(TObject *)
{
    // Nothing happens before a selection has opened the query.
    if (!QueryDoc.Active())
        return;
    // While the side asks and reverses, the grid shows only the marked rows.
    QueryDoc.SetFiltered(true);
    // Unfilters only if the query is still open, since the reversal or a reselection may have
    // changed it.
    const auto solta = [this] {
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(false);
    };
    const QList<QPair<int, int>> marcados = Marcados();
    // A refusal restores the full list and changes nothing.
    if (!AceitaEstorno(marcados)) {
        solta();
        return;
    }
    try {
        Estorna(marcados);
    } catch (const Exception &e) {
        // The documents before it stay reversed; the list waits for the
        // next selection.
        solta();
        Mensagem(e.Message(), 4);
        return;
    }
    // After a success the list is selected again, so the reversed rows drop out, and only then is
    // the filter turned off.
    tbSelecionarClick(nullptr);
    solta();
}
