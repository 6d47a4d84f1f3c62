/*
 * Fills four chained grids with the history of one document. FormShow loads the titles (cde rows)
 * that contain the document. Each title's after-scroll reloads the stages, the distinct docs
 * timestamps of that title's documents. Each stage's after-scroll reloads the before and after
 * grids from kEtapaHist; the two differ only in the status column and the row filter. FormShow and
 * each handler call the next handler directly, so the whole chain refreshes from the top, and
 * placeholder :n always takes the n-th value passed.
 */
#include "finance/receivables/TFormHistDoc.h"

#include "core/EstadoBotoes.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

TFormHistDoc *FormHistDoc = nullptr;

namespace {

// The documents of every title the opened document (:1, company :0) belongs
// to that have a history row at the stage (:2), with the status each one got
// there ('LA' loses to any other status written at the same instant), the
// status of its newest row before it, whether the stage renegotiated it and
// how many documents the stage wrote.
const char *const kEtapaHist =
    "with titulos as (select distinct cdecprpgcprcod as t from cde where cdecprpgcprempparcod = :0 and cdedoccod = "
    ":1), documentos as (select distinct cdedoccod as d from cde where cdecprpgcprempparcod = :0 and cdecprpgcprcod "
    "in (select t from titulos)), etapa as (select docsdoccod as d, coalesce(max(docsdocsta) filter (where "
    "trim(docsdocsta) <> 'LA'), max(docsdocsta)) as sta_em, bool_or(trim(docsdocsta) = 'RN') as renegociado from "
    "docs where docsdocempparcod = :0 and docsd = cast(:2 as timestamp) and docsdoccod in (select d from documentos) "
    "group by docsdoccod), marcada as (select e.*, (select h.docsdocsta from docs h where h.docsdocempparcod = :0 "
    "and h.docsdoccod = e.d and h.docsd < cast(:2 as timestamp) order by h.docsd desc limit 1) as sta_antes, "
    "count(*) over () as n from etapa e) select doccod, docv, docdvenc, %1 as status, doctccod, tcdes, "
    "docdevparcod, pardes from marcada m join doc on docempparcod = :0 and doccod = m.d left join tc on tccod = "
    "doctccod left join par on parcod = docdevparcod where %2 order by doccod";

// Each ":n" of the statement, however often it appears, gets value n.
void abreComValores(TQuery &q, const QVariantList &valores)
{
    q.Close();
    // A parameter's name is read as its index into valores. With valores {company, document,
    // stage}, parameters named 0, 1, 0, 2 get company, document, company, stage. An index past the
    // end yields a null QVariant.
    for (int i = 0; i < q.Params.Count(); ++i)
        q.Params[i].SetValue(valores.value(q.Params[i].Name().toInt()));
    AbreTabela(&q);
}

void abreEtapa(TQuery &q, const QString &status, const QString &condicao, const QVariantList &parametros)
{
    q.Close();
    // The two-argument arg fills %1 with the status expression and %2 with the condition in one
    // pass, so a percent sign inside either text is not replaced again.
    q.SQL.SetText(QString::fromLatin1(kEtapaHist).arg(status, condicao));
    abreComValores(q, parametros);
}

// Each query is named and tied to vuzov. Its data source has AutoEdit off, so typing in a grid
// does not put the query into edit mode.
void preparaConsulta(TQuery &q, TDataSource &ds, const char *nome)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    ds.SetDataSet(&q);
    ds.AutoEdit = false;
}

} // namespace

TFormHistDoc::TFormHistDoc(QWidget *parent, int documento) : TFormBase(parent), Documento(documento)
{
    SetName(QStringLiteral("FormHistDoc"));
    SetCaption(QStringLiteral("Histórico do Documento"));
    SetKeyPreview(true);
    resize(820, 560);
    ToolBar1 = kv::BarraPadrao(this, {}, 60, 36);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    preparaConsulta(QueryTitulos, DsTitulos, "QueryTitulos");
    preparaConsulta(QueryEtapas, DsEtapas, "QueryEtapas");
    preparaConsulta(QueryAntes, DsAntes, "QueryAntes");
    preparaConsulta(QueryDepois, DsDepois, "QueryDepois");
    // Here :0 is the document and :1 the company, the reverse of the other queries. FormShow fills
    // them by position in that order.
    QueryTitulos.SQL.SetText(QStringLiteral(
        "select distinct cdecprpgcprcod, cprdocnum, cprdocserie, cprdevparcod, pardes from cde join cprpg on "
        "cprpgcprempparcod = cdecprpgcprempparcod and cprpgcprcod = cdecprpgcprcod and cprpgcod = cdecprpgcod join "
        "cpr on cprempparcod = cprpgcprempparcod and cprcod = cprpgcprcod left join par on parcod = cprdevparcod "
        "where cdedoccod = :0 and cdecprpgcprempparcod = :1 order by cdecprpgcprcod"));
    // distinct on (docsd) keeps one row per timestamp, the one with the smallest docfunparcod.
    // etapa carries the same timestamp as text, and kEtapaHist casts it back to compare with
    // docsd. Both :0 take the company.
    QueryEtapas.SQL.SetText(QStringLiteral(
        "select distinct on (docsd) docsd, cast(docsd as text) as etapa, docfunparcod, pardes from docs join doc on "
        "doccod = docsdoccod and docempparcod = docsdocempparcod left join par on parcod = docfunparcod where "
        "docsdocempparcod = :0 and docsdoccod in (select cdedoccod from cde where cdecprpgcprempparcod = :0 and "
        "cdecprpgcprcod = :1) order by docsd, docfunparcod"));

    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    GridTitulos = kv::GradeEm(corpo, "GridTitulos", &DsTitulos, 8, 8, 800, 110,
                              {{"cdecprpgcprcod", "Perspectiva (Notas)"},
                               {"cprdocnum", "Número"},
                               {"cprdocserie", "Série"},
                               {"cprdevparcod", "Parceiro"},
                               {"pardes", "Nome"}});
    GridEtapas = kv::GradeEm(corpo, "GridEtapas", &DsEtapas, 8, 126, 800, 110,
                             {{"docsd", "Dt. Lanc."}, {"docfunparcod", "Func."}, {"pardes", "Nome"}});
    const std::initializer_list<std::pair<const char *, const char *>> colunas = {
        {"doccod", "Documento"}, {"docv", "Valor"},       {"docdvenc", "Venc"},   {"status", "Status"},
        {"doctccod", "Cob"},     {"tcdes", "Cobrança"},   {"docdevparcod", "Parceiro"}, {"pardes", "Nome"}};
    GridAntes = kv::GradeEm(corpo, "GridAntes", &DsAntes, 8, 244, 396, 280, colunas);
    GridDepois = kv::GradeEm(corpo, "GridDepois", &DsDepois, 412, 244, 396, 280, colunas);

    QueryTitulos.AfterScroll = [this](TDataSet *d) { QueryTitulosAfterScroll(d); };
    QueryEtapas.AfterScroll = [this](TDataSet *d) { QueryEtapasAfterScroll(d); };
    QueryAntes.AfterOpen = QueryDepois.AfterOpen = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormHistDoc::~TFormHistDoc()
{
    if (FormHistDoc == this)
        FormHistDoc = nullptr;
}

void TFormHistDoc::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Without a positive document code nothing is opened, and every grid stays empty.
    if (Documento <= 0)
        return;
    QueryTitulos.Close();
    QueryTitulos.Params[0].SetAsInteger(Documento);
    QueryTitulos.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryTitulos);
    // Called directly so that the stage grid and the document grids follow the first title.
    QueryTitulosAfterScroll(&QueryTitulos);
}

void TFormHistDoc::QueryTitulosAfterScroll(TDataSet *DataSet)
{
    // :0 is the company and :1 the title code of the current title row.
    abreComValores(QueryEtapas,
                   {CodigoEmpresa, DataSet->FieldByName(QStringLiteral("cdecprpgcprcod"))->AsInteger()});
    QueryEtapasAfterScroll(&QueryEtapas);
}

void TFormHistDoc::QueryEtapasAfterScroll(TDataSet *DataSet)
{
    // With no stage row the stage value is a null QVariant. cast(null as timestamp) equals no
    // docsd, so the etapa CTE is empty and both document grids come out empty.
    const QVariantList parametros{CodigoEmpresa, Documento,
                                  DataSet->IsEmpty() ? QVariant() : DataSet->FieldByName(QStringLiteral("etapa"))->Value()};
    // One document: its status before and at the stage. Several: a
    // renegotiation, the renegotiated ones before and the new ones after.
    abreEtapa(QueryAntes, QStringLiteral("m.sta_antes"),
              QStringLiteral("(m.n < 2 and m.sta_antes is not null) or (m.n >= 2 and m.renegociado)"), parametros);
    // Take a stage that wrote one document (n = 1). Before shows the status from its newest
    // earlier row and hides the document when there is none; after shows its status at the stage.
    // Take a stage that wrote three documents, two marked RN and one new. Before lists the two
    // renegotiated documents, and after lists the new one.
    abreEtapa(QueryDepois, QStringLiteral("m.sta_em"), QStringLiteral("m.n < 2 or not m.renegociado"), parametros);
}

namespace kv {

void MostraFormHistDoc(int documento)
{
    // The form lives on the stack, and FormHistDoc points at it only while ShowModal runs. The
    // destructor clears the global when the function returns.
    TFormHistDoc form(nullptr, documento);
    FormHistDoc = &form;
    form.ShowModal();
}

} // namespace kv
