/*
 * Lists promissory-note rows of customer receivables, lets the user mark them, and prints or
 * exports them. SqlPromissorias turns a FiltroPromissorias into one SQL text plus a list of values
 * whose positions match its ':n' placeholders. Selecionar fills the filter from the controls,
 * binds those values into QDoc by index and opens it. Marks live in the 'chk' column of the open
 * result. tbImprimirClick narrows QDoc to the marked rows for the length of the print and sends
 * them either to the inkjet report or to the text printout, while tbExportarClick writes out the
 * whole result.
 */
#include "finance/receivables/ContratoCobranca.h"
#include "finance/receivables/TFormImprPromissoria.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFormAguarde.h"
#include "core/TRelatorioJasper.h"
#include "finance/receivables/ImpressaoBoletos.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QDir>
#include <QScopeGuard>

// Global instance pointer; the destructor resets it only while it still points at the form being
// destroyed.
TFormImprPromissoria *FormImprPromissoria = nullptr;

namespace kv {

namespace {

// The invoice label of a title or document row.
QString Rotulo(const char *nota, const char *tipo, const char *parcela)
{
    // Builds a SQL CASE from three column expressions that are pasted in as text, so only column
    // names or expressions may be passed. CRC/CRO rows with a non-blank instalment give
    // nota-parcela, CPF/CPO rows give nota, two spaces, parcela, and anything else gives the bare
    // nota. For example, nota 1234, tipo CRC and parcela 2 give '1234-2', and the same row with a
    // blank parcela gives '1234'.
    return QStringLiteral("case when %2 in ('CRC','CRO') and trim(coalesce(%3,'')) <> '' then %1 || '-' || %3 "
                          "when %2 in ('CPF','CPO') and trim(coalesce(%3,'')) <> '' then %1 || '  ' || %3 "
                          "else %1 end")
        .arg(QLatin1String(nota), QLatin1String(tipo), QLatin1String(parcela));
}

} // namespace

// The statement is a two-branch union wrapped in an outer select, so the where and order by
// clauses appended below can use the derived names (dtvenc, sta, clicod, carcod, nfnum, documento)
// of either branch.
QString SqlPromissorias(const FiltroPromissorias &f, QVariantList &p)
{
    // Clearing first makes the first bound value ':0', which is what Selecionar assumes when it
    // binds Params[i] from p[i].
    p.clear();
    // Appends a value and returns its placeholder, numbered by its index in p. With a customer and
    // a loading filled in, the customer gets ':0' and the loading ':1', so the order of the calls
    // below fixes the numbering.
    auto param = [&p](const QVariant &v) {
        p << v;
        return QStringLiteral(":") + QString::number(p.size() - 1);
    };
    // Trailing columns shared by both union branches. One string keeps their count and order
    // identical, which UNION ALL needs because it matches columns by position; the trailing space
    // separates the list from the following 'from'.
    const QString comuns = QStringLiteral(
        "tccod,tctdoc,tcdes,tcban,c.parcod as clicod,c.parrua as clirua,c.pardes as clides,c.parfan as clifan,"
        "c.parcnpjcpf as clicnpj,c.parierg as clirg,cliruacob,clibaicob,clifonecob,clicepcob,mundes as climundes,"
        "munufsigla as cliuf,locdes,r.parcod as rcacod,r.parfan as rcafan ");
    // The first branch yields one row per open instalment ('A') of a CRC/CRO title. The second
    // yields one row per CRC/CRO document outside the RN, EX and BA states ('E'), supplying its
    // launch date as dtemi, doccod as codigo and a constant 1 as parcela, column for column. In
    // the instalment branch carcod comes from the left-joined invoice, so it is null for titles
    // without one, and such rows never pass a loading filter.
    QString sql = QStringLiteral("select * from (select cast(' ' as char(1)) as chk,cast('A' as char(1)) as sta,"
                                 "cprempparcod as empcod,cprdemi as dtemi,cast(cprdocnum as varchar) as documento,")
                  + Rotulo("cpr_notafiscal", "cprtipo", "cprpgparc")
                  + QStringLiteral(" as nfnum,cprpgcprcod as codigo,cprpgcod as parcela,cprpgdvenc as dtvenc,cprpgv as "
                                   "valor,nfpvcarcod as carcod,")
                  + comuns
                  + QStringLiteral(
                      "from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod and cprpgsta in "
                      "('A') and cprtipo in ('CRC','CRO') join tc on tccod = cprpgtccod join par c on c.parcod = "
                      "cprdevparcod join cli on cliparcod = cprdevparcod join loc on loccod = cliloccod join mun on "
                      "muncod = climuncodcob join par r on r.parcod = cprrcaparcod left join nf on nfcod = cprnfcod "
                      "union all select cast(' ' as char(1)),cast('E' as char(1)),docempparcod,docdlan,"
                      "cast(doc_notafiscal as varchar),")
                  + Rotulo("doc_notafiscal", "doctipo", "docparc")
                  + QStringLiteral(",doccod,1,docdvenc,docv,doccarcod,") + comuns
                  + QStringLiteral(
                      "from doc join tc on tccod = doctccod and doctipo in ('CRC','CRO') and docsta not in "
                      "('RN','EX','BA') join par c on c.parcod = docdevparcod join cli on cliparcod = docdevparcod "
                      "join loc on loccod = cliloccod join mun on muncod = climuncodcob join par r on r.parcod = "
                      "docrcaparcod) as c where 1=1 ");
    // The dates are written into the statement as ISO text rather than bound, and the range covers
    // whole days at both ends. By due date compares dtvenc; otherwise dtemi is compared, which is
    // the emission date on instalment rows and the launch date on document rows.
    if (!f.qualquerData)
        sql += QStringLiteral(" and (Cast(%1 as date) between '%2 00:00:00' and '%3 23:59:59') ")
                   .arg(f.porVencimento ? QStringLiteral("dtvenc") : QStringLiteral("dtemi"),
                        f.de.toString(Qt::ISODate), f.ate.toString(Qt::ISODate));
    // Always applied, so one selection shows rows of only one branch: efetivados keeps the
    // document rows, otherwise the open instalments.
    sql += f.efetivados ? QStringLiteral(" and sta='E'") : QStringLiteral(" and sta='A'");
    // Blank or all-space filter fields add no condition; code fields are turned into whole numbers
    // by InteiroDoFiltro, which is given the field's caption.
    if (!f.cliente.trimmed().isEmpty())
        sql += QStringLiteral(" and clicod = ") + param(InteiroDoFiltro(f.cliente, "Cliente"));
    if (!f.carregamento.trimmed().isEmpty())
        sql += QStringLiteral(" and carcod = ") + param(InteiroDoFiltro(f.carregamento, "Carregamento"));
    // Substring match on the invoice label: the trimmed text goes through EscapaLike and is
    // wrapped in '%', so '12' matches a label such as '1234-2'.
    if (!f.numero.trimmed().isEmpty())
        sql += QStringLiteral(" and cast(nfnum as varchar) like ") + param(u'%' + EscapaLike(f.numero.trimmed()) + u'%');
    if (!f.cobranca.trimmed().isEmpty())
        sql += QStringLiteral(" and tccod = ") + param(InteiroDoFiltro(f.cobranca, "Tipo de Cobrança"));
    // A label that is not a whole number sorts after the numbers instead of
    // failing the statement.
    const QString numero = QStringLiteral("case when documento ~ '^[0-9]{1,18}$' then cast(documento as bigint) end "
                                          "nulls last, documento");
    // Templates for the three RGOrdenar items, in the same order, with %1 standing for the
    // document-number key. The index is clamped, so -1 from an empty selection falls back to
    // invoice order.
    static const char *const ordens[] = {"%1,dtvenc,clifan", "dtvenc,clifan,%1", "clifan,%1,dtvenc"};
    // The key casts documento only when it has 1 to 18 digits, few enough that the bigint cast
    // cannot overflow, so '9' sorts before '15', which plain text order would reverse. Ordem 1,
    // for example, gives 'order by dtvenc,clifan,case ... nulls last, documento'.
    sql += QStringLiteral(" order by ") + QString::fromLatin1(ordens[qBound(0, f.ordem, 2)]).arg(numero);
    return sql;
}

} // namespace kv

TFormImprPromissoria::TFormImprPromissoria(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormImprPromissoria"));
    SetCaption(QStringLiteral("Imprimir Promissórias"));
    SetKeyPreview(true);
    resize(1000, 620);
    ToolBar1 = kv::BarraTela(this);
    tbSelecionar = kv::BotaoBarra(ToolBar1, "tbSelecionar", QStringLiteral("&Selecionar"));
    tbImprimir = kv::BotaoBarra(ToolBar1, "tbImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Impressão de Boletas"));
    tbExportar = kv::BotaoBarra(ToolBar1, "tbExportar", QStringLiteral("Exportar"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    tbImprimir->SetEnabled(false);
    auto *f = new TPanel(this);
    f->SetName(QStringLiteral("PanelFiltros"));
    f->SetAlign(alTop);
    f->SetHeight(170);
    kv::RotuloEm(f, QStringLiteral("Layout"), 8, 11, 50);
    // tbImprimirClick tests for index 1 exactly, so item 1 runs the inkjet report and any other
    // index, none included, takes the text printout.
    cbLayout = kv::ComboLista(f, "cbLayout",
                              {QStringLiteral("Layout Formulario Contínuo 240x140 mm"), QStringLiteral("Layout Jato-Tinta")},
                              60, 8, 260);
    kv::RotuloEm(f, QStringLiteral("Número NF"), 340, 11, 70);
    EditNumero = new TEdit(f);
    EditNumero->SetName(QStringLiteral("EditNumero"));
    EditNumero->SetBounds(412, 8, 90, 22);
    kv::CampoCodigo(f, "Cli", QStringLiteral("Cliente"), 8, 38, EditCli, bbCli, EditCliDes);
    kv::CampoCodigo(f, "TC", QStringLiteral("Tipo de Cobrança"), 400, 38, EditTC, bbTC, EditTCDes);
    (new TCompCtrl(EditCli))->AceitarDigitos();
    (new TCompCtrl(EditTC))->AceitarDigitos();
    TEdit *carDes = nullptr;
    // CampoCodigo fills carDes with the description edit it creates; it is hidden because the
    // loading field shows no description.
    kv::CampoCodigo(f, "Car", QStringLiteral("Carregamento"), 8, 68, EditCar, bbCar, carDes);
    carDes->setVisible(false);
    (new TCompCtrl(EditCar))->AceitarDigitos();
    RGSituacao = kv::CriaOpcoes(f, "RGSituacao", QStringLiteral("Situação"),
                                {QStringLiteral("Efetivados"), QStringLiteral("Não Efetivados")}, 400, 62, 240, 40);
    RGSituacao->SetColumns(2);
    RGSituacao->SetItemIndex(0);
    DtIni = new TDateTimePicker(f);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->SetBounds(8, 110, 100, 22);
    DtFim = new TDateTimePicker(f);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->SetBounds(114, 110, 100, 22);
    CheckQualquerData = new TCheckBox(f, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(220, 111, 110, 20);
    RGTipoData = kv::CriaOpcoes(f, "RGTipoData", QStringLiteral("Data"),
                                {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento")}, 340, 104, 240, 40);
    RGTipoData->SetColumns(2);
    RGTipoData->SetItemIndex(0);
    RGOrdenar = kv::CriaOpcoes(f, "RGOrdenar", QStringLiteral("Ordenar por"),
                               {QStringLiteral("Nota Fiscal"), QStringLiteral("Dt. Venc."), QStringLiteral("Cliente")},
                               600, 104, 300, 40);
    RGOrdenar->SetColumns(3);
    RGOrdenar->SetItemIndex(0);
    // The code lookup and the description search both accept only customers whose partner record
    // is not 'I'; the charge-type lookup below likewise accepts only 'NP' types.
    new TCriadorLookup(EditCli, {EditCliDes}, bbCli,
                       kv::ProvedorFixo(QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                                       "parsit<>'I' and cliparcod=parcod"),
                                        QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CPF from par "
                                                       "join cli on cliparcod = parcod where pardes like :0 and "
                                                       "parsit<>'I' order by pardes")));
    new TCriadorLookup(EditTC, {EditTCDes}, bbTC,
                       kv::ProvedorFixo(QStringLiteral("select tcdes as descricao from tc where tccod=:0 and "
                                                       "tctdoc='NP'"),
                                        QStringLiteral("select tccod as codigo,tcdes as descricao from tc where tcdes "
                                                       "like :0 and tctdoc='NP' order by tcdes")));
    // Searches loadings of the session company's invoices, leaving out loadings in the listed
    // states. The group by gives one line per loading even when it has several invoices, the
    // having clause drops invoices without a loading, and the newest codes come first. The company
    // code is pasted into the text, while the typed pattern is bound as ':0'.
    bbCar->OnClick = [this](TObject *) {
        Localiza(nullptr, {EditCar}, {},
                 QStringLiteral("select nfcarcod as Carregamento, pardes as Motorista from nf join car on carcod = "
                                "nfcarcod and carempparcod = nfempparcod and carsta not in ('EX','AT','ET','AE','EF') "
                                "left join par on parcod = carmotparcod where nfempparcod = ")
                     + QString::number(CodigoEmpresa)
                     + QStringLiteral(" and cast(nfcarcod as varchar(254)) like :0 group by nfcarcod,pardes having "
                                      "nfcarcod>0 order by nfcarcod desc"),
                 false, true, true);
    };
    kv::PreparaLista(QDoc, DsDoc, "QDoc");
    // Set before any selection; with cached updates, edits such as the marks written to 'chk' are
    // held in the dataset.
    QDoc.SetCachedUpdates(true);
    DBGrid1 = kv::GradeLista(this, "DBGrid1", DsDoc, alClient, 0);
    // 'chk' must stay the first column, because Selecionar resets the title of Columns(0) as the
    // mark column's title.
    kv::AdicionaColunas(DBGrid1, {{"chk", "X", 20},
                                  {"sta", "STA", 30},
                                  {"empcod", "Filial", 50},
                                  {"dtemi", "Dt.Emissão", 80},
                                  {"nfnum", "Nota Fiscal", 90},
                                  {"codigo", "Cód.Doc", 60},
                                  {"dtvenc", "Dt.Venc", 80},
                                  {"valor", "Valor", 80},
                                  {"carcod", "Cód.Carreg", 70},
                                  {"tcdes", "Cobrança", 100},
                                  {"clicod", "Cód.Cli", 60},
                                  {"clifan", "Cliente", 160},
                                  {"rcafan", "Vendedor", 120}});
    tbSelecionar->OnClick = [this](TObject *) { Selecionar(); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](QObject *, quint16 &key, int) {
        if (key == Qt::Key_Escape && Mensagem(QStringLiteral("Deseja realmente cancelar essa operação?"), 16) == 6)
            Close();
        else if (key == Qt::Key_F1)
            Application().HelpContext(9);
    };
}

// Clears the global only if it still refers to this form, so destroying another instance leaves a
// live form's pointer intact.
TFormImprPromissoria::~TFormImprPromissoria()
{
    if (FormImprPromissoria == this)
        FormImprPromissoria = nullptr;
}

void TFormImprPromissoria::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The company's configured layout picks the combo item. A value of 0 or 1 selects that item, a
    // larger value leaves none selected, and printing with no item follows the text route with
    // layout -1.
    const int layout =
        RetornaValor(QStringLiteral("select conflayduplicata from conf where confempparcod = :0"), CodigoEmpresa).toInt();
    cbLayout->SetItemIndex(layout <= 1 ? layout : -1);
    kv::DatasDoServidor(DtIni, DtFim);
}

// Each call rebuilds the SQL from the current controls and reopens QDoc, dropping every mark made
// on the previous result.
void TFormImprPromissoria::Selecionar()
{
    kv::FiltroPromissorias f;
    f.efetivados = RGSituacao->ItemIndex() == 0;
    f.numero = EditNumero->Text();
    f.cliente = EditCli->Text();
    f.cobranca = EditTC->Text();
    f.carregamento = EditCar->Text();
    f.qualquerData = CheckQualquerData->Checked();
    f.porVencimento = RGTipoData->ItemIndex() == 1;
    f.de = DtIni->Date();
    f.ate = DtFim->Date();
    f.ordem = RGOrdenar->ItemIndex();
    QVariantList p;
    const QString sql = kv::SqlPromissorias(f, p);
    QDoc.Close();
    QDoc.SQL.SetText(sql);
    // Parameter i gets p[i], matching the ':i' placeholders that SqlPromissorias numbered by
    // position.
    for (int i = 0; i < p.size(); ++i)
        QDoc.Params[i].SetValue(p[i]);
    AbreTabela(&QDoc);
    QDoc.First();
    // Every row comes unmarked: the first click on the mark title marks all.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    tbImprimir->SetEnabled(!QDoc.IsEmpty());
}

void TFormImprPromissoria::DBGrid1DblClick(TObject *)
{
    kv::AlternaMarcaImpressao(&QDoc);
}

void TFormImprPromissoria::DBGrid1TitleClick(TColumn *Column)
{
    kv::CliqueTituloLista(&QDoc, Column, QStringLiteral("chk"));
}

void TFormImprPromissoria::tbImprimirClick(TObject *)
{
    if (!QDoc.Active())
        return;
    // While the filter is on, only rows whose 'chk' reads 'X' are visible, so IsEmpty below means
    // nothing is marked, and both print paths walk the marked rows only.
    QDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("chk"))->AsString() == QLatin1String("X");
    };
    QDoc.SetFiltered(true);
    // Runs on every way out of this method, including the early returns and an exception, so QDoc
    // never stays filtered or keeps the hook. Because it fires only on return, the filter is still
    // on while the printing callbacks run.
    const auto tiraFiltro = qScopeGuard([this] {
        QDoc.SetFiltered(false);
        QDoc.OnFilterRecord = nullptr;
    });
    if (QDoc.IsEmpty()) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 4);
        return;
    }
    if (cbLayout->ItemIndex() == 1) {
        // Starting the list with '0' keeps it non-empty and puts a comma before every code, so
        // marked codes 15 and 22 give '0,15,22'. codigo is the title code on instalment rows and
        // the document code on document rows.
        QString codigos = QStringLiteral("0");
        for (QDoc.First(); !QDoc.Eof(); QDoc.Next())
            codigos += u',' + QDoc.FieldByName(QStringLiteral("codigo"))->AsString();
        TRelatorioVisualizador rel(QStringLiteral("th_promissoria"));
        rel.AdicionaParametro(QStringLiteral("P_CODIGO"), codigos);
        rel.Executa(0);
        return;
    }
    // The layout index is read inside the callback and handed, with the port and the mark column,
    // to ImprimeNotasPromissoriasMarcadas; the text goes out under the name Promissoria.txt.
    kv::ImprimeComEscolha({EditCar, bbCar}, [&](const QString &porta) {
        const int layout = cbLayout->ItemIndex();
        kv::ImprimeTextoMesa(porta, QStringLiteral("Promissoria.txt"), [&](kv::SaidaImpressao &saida) {
            ImprimeNotasPromissoriasMarcadas(saida, porta, &QDoc, QStringLiteral("chk"), layout);
        });
    });
}

void TFormImprPromissoria::tbExportarClick(TObject *)
{
    // Exports every row of the result, marked or not, since the print filter is off outside
    // tbImprimirClick. The target is named 'Notas promissorias' under the desktop folder.
    if (!QDoc.Active() || QDoc.IsEmpty()) {
        Mensagem(QStringLiteral("Não há nada a ser exportado"), 8);
        return;
    }
    ExportaDados(&QDoc, QDir(PastaDesktop()).filePath(QStringLiteral("Notas promissorias")));
}
