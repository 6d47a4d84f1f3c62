/*
 * Settles a cash register: once a register and an end date are chosen, New opens a summary of the
 * register's open documents by collection type, plus its end-of-day cash balance, and a second
 * grid lists the documents behind the summary row under the cursor. The user marks summary rows
 * and, on the cash row only, types how much stays in the drawer, while the total panel follows the
 * marks. Settle posts any pending edit, gathers the marked rows into a kv::Acerto, lets
 * kv::RecusaAcerto refuse it and then runs kv::AcertaCaixa. The form switches between choosing
 * (escolhendo) and settling (m_acertando true), and the origin and dates stay locked while
 * settling.
 */
#include "finance/cash/TFormAcertoCX.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "finance/cash/PainelCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>

// Points at the open instance; the destructor clears it only while it still points at that form.
TFormAcertoCX *FormAcertoCX = nullptr;

namespace {

// The summary: one row per collection type of the open documents the
// register holds up to the day, and one for its cash balance at the end of
// the day.
const char *const kResumo = R"(select docdonocxcod,tipo,cast('X' as char(1)) as check, tcbaidoc,tclancx,tccod,tcdes,tctdoc,docv,qtdoc,vlGaveta from (
 select docdonocxcod,'DOC' as tipo, tcbaidoc, tclancx,tccod,tcdes,tctdoc, f_arredonda(sum(coalesce(docv,0)),2) as docv,
        count(distinct doccod) as qtdoc ,0.0000 as vlGaveta
   from doc join tc on doctccod=tccod
  where docsta in ('LA') and cast(docdlan as date) <= cast(:0 as date)
  group by docdonocxcod,tccod,tcdes,tctdoc, tcbaidoc,tclancx
 UNION
 select cxcod,'CX' as tipo,'S' as tcbaidoc,'S' as tclancx, 0 as tccod,'DINHEIRO (SALDO EM CAIXA)' as tcdes,'CX' as tctdoc,
        f_arredonda(coalesce(fretsaldovlsaldo,0),2) as docv,1 as qtdoc, 0.0000 as vlGaveta
   from cx join f_retornar_saldo_anterior(cast(:1 as date)) on cxcod = fretsaldocxcod
  where fretsaldovlsaldo <> 0 ) as doc
 where docdonocxcod=:2 order by tipo,tcdes)";

// Its parameters are :0 register and :1 day, the reverse of the summary's order, and tbNovoClick
// binds them that way. Collection type is not filtered here: QueryDoc's OnFilterRecord narrows the
// list to the summary row under the cursor.
const char *const kDocumentos = R"(select docdlan,doccod,dev.parcod as parcod,dev.pardes as pardes,dev.parfan as parfan,
       tccod,tcdes,tctdoc,docdemi,docdvenc,doc_notafiscal,docv,docbancod,docag,doccc,docnn,doctipo,docnum,
       dono.parcod as dono_parcod,dono.pardes as dono_pardes,emp.parcod as emp_parcod,emp.pardes as emp_pardes
  from doc
  join tc on doctccod=tccod
  left join par dev on docdevparcod=dev.parcod
  left join par dono on docdonousuparcod=dono.parcod
  left join par emp on emp.parcod = docempparcod
 where docsta in ('LA') and docdonocxcod = :0 and cast(docdlan as date) <= cast(:1 as date)
 order by docdlan)";

// Lookup source shared by the origin and destination code fields: it searches table cx by cxcod
// and shows description, bank, branch, account and abbreviation.
TProvedorSQL provedorCaixa()
{
    return TCriadorSQL(QStringLiteral("cx"), QStringLiteral("cxcod"),
                       QStringLiteral("cxdes as Descricao, cxbancod as Banco,  cxag as Agencia,    cxcc as Conta,      "
                                      "cxsigla as Sigla    "))
        .Provedor();
}

} // namespace

TFormAcertoCX::TFormAcertoCX(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAcertoCX"));
    SetCaption(QStringLiteral("Acerto de Caixa"));
    SetKeyPreview(true);
    resize(900, 620);

    ToolBar1 = kv::BarraPadrao(this, {{&tbNovo, "tbNovo"}, {&tbGravar, "tbGravar"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               60, 36);
    tbGravar->SetCaption(QStringLiteral("&Acertar"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabAcerto = new TTabSheet(PageControl1, QStringLiteral("Acerto"));
    TabAcerto->SetName(QStringLiteral("TabAcerto"));

    // A group box with a register's code, its search and its description.
    auto grupoCaixa = [this](TGroupBox **grupo, const char *nomeGrupo, const QString &titulo, int x, int largura,
                             const char *nomeCodigo, TEdit **codigo, TEdit **descricao, TBitBtn **botao,
                             const char *nomeBotao) {
        *grupo = new TGroupBox(TabAcerto, titulo);
        (*grupo)->SetName(QString::fromLatin1(nomeGrupo));
        (*grupo)->setGeometry(x, 4, largura, 64);
        // Each group gets its own code, description and search button, and TCriadorLookup ties the
        // three to provedorCaixa, so origin and destination search the same registers.
        const kv::CodigoBusca c = kv::CodigoComBusca(*grupo, nomeCodigo, "Caixa", 8, 16);
        *codigo = c.codigo;
        *descricao = c.descricao;
        *botao = c.botao;
        (*botao)->SetName(QString::fromLatin1(nomeBotao));
        new TCriadorLookup(*codigo, {*descricao}, *botao, provedorCaixa());
    };
    grupoCaixa(&GroupBoxCaixa, "GroupBoxCaixa", QStringLiteral("Dados do Caixa a ser acertado"), 8, 600, "EditCXOrig",
               &EditCXOrig, &EditCXOrigDes, &bbCXOrig, "bbCXOrig");
    kv::RotuloEm(GroupBoxCaixa, "Data de Conciliação", 336, 16);
    DtConc = kv::DataEm(GroupBoxCaixa, "DtConc", 336, 32);
    DtConc->SetHint(QStringLiteral("Data que o movimento será lançado no caixa"));
    kv::RotuloEm(GroupBoxCaixa, "Data do Acerto", 470, 16);
    // Only DtFech feeds the queries in tbNovoClick; DtConc travels in the kv::Acerto as
    // conciliacao.
    DtFech = kv::DataEm(GroupBoxCaixa, "DtFech", 470, 32);
    DtFech->SetHint(QStringLiteral("Data para buscar a movimentação"));

    grupoCaixa(&GroupBoxDestino, "GroupBoxDestino", QStringLiteral("Transferir para:"), 616, 340, "EditCXDest",
               &EditCXDest, &EditCXDestDes, &bbCXDest, "bbCXDest");

    QueryCob.SetName(QStringLiteral("QueryCob"));
    QueryCob.SetDatabase(vuzov);
    QueryCob.SQL.SetText(QString::fromUtf8(kResumo));
    // The marks and the drawer amounts live only on the screen.
    QueryCob.SetCachedUpdates(true);
    // vlliq is recalculated as docv minus vlgaveta: a cash row of 500.00 with 120.00 left in the
    // drawer shows 380.00. QueryCobBeforePost forces vlgaveta to 0 on other rows, so their vlliq
    // equals docv once posted.
    QueryCob.AddField(QStringLiteral("vlliq"), ftCurrency, fkCalculated);
    QueryCob.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("vlliq"))
            ->SetAsDecimal(ds->FieldByName(QStringLiteral("docv"))->AsDecimal()
                           - ds->FieldByName(QStringLiteral("vlgaveta"))->AsDecimal());
    };
    // The summary holds only what the query returned: aborting cancels any insert or delete the
    // grid tries.
    QueryCob.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryCob.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryCob.BeforePost = [this](TDataSet *ds) { QueryCobBeforePost(ds); };
    QueryCob.AfterScroll = [this](TDataSet *ds) { QueryCobAfterScroll(ds); };
    DsCob.SetDataSet(&QueryCob);
    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    QueryDoc.SQL.SetText(QString::fromUtf8(kDocumentos));
    // Compares each document with m_cobrancaMostrada, which QueryCobAfterScroll keeps in step with
    // the summary cursor and which also turns filtering on.
    QueryDoc.OnFilterRecord = [this](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("tccod"))->AsInteger() == m_cobrancaMostrada;
    };
    DsDoc.SetDataSet(&QueryDoc);

    GroupBoxResumo = new TGroupBox(TabAcerto, QStringLiteral("Resumo pendente"));
    GroupBoxResumo->SetName(QStringLiteral("GroupBoxResumo"));
    GroupBoxResumo->setGeometry(8, 72, 948, 220);
    DBGridDoc = kv::GradeEm(GroupBoxResumo, "DBGridDoc", &DsCob, 8, 18, 932, 164,
                            {{"check", "X"},
                             {"tccod", "Cód.Cob"},
                             {"tcdes", "Cobrança"},
                             {"tctdoc", "Cob"},
                             {"qtdoc", "Qt.Doc"},
                             {"docv", "Valor"},
                             {"vlgaveta", "Fundo Reserva"},
                             {"vlliq", "Vl. Liq"}});
    DBGridDoc->SetReadOnly(false);
    // Columns 1 to 7 become read-only except index 6, vlgaveta (Fundo Reserva). Column 0, the X
    // mark, is left alone here, and tbNovoClick hands it to TGridCustomizado as the marking
    // column.
    for (int i = 1; i < DBGridDoc->ColumnCount(); ++i)
        DBGridDoc->Columns(i)->SetReadOnly(i != 6);
    m_marcas = std::make_unique<TGridCustomizado>(DBGridDoc);
    // Mark changes reach the total panel through OnTotais.
    m_marcas->OnTotais = [this](const TCatalogoCampo &) { mostraTotal(); };
    PanelTotal = new TPanel(GroupBoxResumo);
    PanelTotal->SetName(QStringLiteral("PanelTotal"));
    PanelTotal->setGeometry(700, 186, 240, 26);

    GroupBoxDocumentos = new TGroupBox(TabAcerto, QStringLiteral("Documentos"));
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    GroupBoxDocumentos->setGeometry(8, 296, 948, 240);
    DBGridDocumentos = kv::GradeEm(GroupBoxDocumentos, "DBGridDocumentos", &DsDoc, 8, 18, 932, 214,
                                   {{"docdlan", "Lançamento"},
                                    {"doccod", "Documento"},
                                    {"pardes", "Devedor"},
                                    {"tcdes", "Cobrança"},
                                    {"docdvenc", "Vencimento"},
                                    {"docnum", "Número"},
                                    {"docv", "Valor"},
                                    {"dono_pardes", "Responsável"}});
    resize(980, 620);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Keys other than Escape go to TeclaForm. Escape closes the form only while choosing; while
    // settling it asks for confirmation and, if given, drops the summary and returns to choosing
    // instead.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return TeclaForm(nullptr, k, nullptr, this);
        if (!m_acertando)
            Close();
        else if (kv::confirmaDesistencia())
            escolhendo();
    };
}

TFormAcertoCX::~TFormAcertoCX()
{
    if (FormAcertoCX == this)
        FormAcertoCX = nullptr;
}

void TFormAcertoCX::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // Both dates start from the server clock, not the workstation's.
    const QDateTime agora = DataHoraServidor();
    DtConc->SetDateTime(agora);
    DtFech->SetDateTime(agora);
    escolhendo();
}

// Both queries close here, so AcertoMarcado yields no groups and mostraTotal would show zero. The
// register fields are cleared and unlocked, and only New is enabled.
void TFormAcertoCX::escolhendo()
{
    m_acertando = false;
    QueryCob.Close();
    QueryDoc.Close();
    for (TEdit *e : {EditCXOrig, EditCXOrigDes, EditCXDest, EditCXDestDes})
        e->Clear();
    for (QWidget *w : std::initializer_list<QWidget *>{EditCXOrig, bbCXOrig, DtConc, DtFech})
        w->setEnabled(true);
    tbNovo->SetEnabled(true);
    tbGravar->SetEnabled(false);
    PanelTotal->SetCaption(QStringLiteral("TOTAL: 0,00"));
    EditCXOrig->SetFocus();
}

void TFormAcertoCX::mostraTotal()
{
    // Sums docv, not vlliq, over every row marked X. Rows are read by index through ValueAt, so
    // neither the cursor nor the document filter moves. Marks on rows of 120.00 and 30.50 show
    // 150.50; a closed query shows zero.
    kv::Decimal total;
    if (QueryCob.Active()) {
        const TField *marca = QueryCob.FieldByName(QStringLiteral("check"));
        const TField *valor = QueryCob.FieldByName(QStringLiteral("docv"));
        for (int r = 1; r <= QueryCob.RecordCount(); ++r)
            if (QueryCob.ValueAt(r, marca).toString() == QLatin1String("X")) {
                kv::Decimal v;
                kv::Decimal::fromVariant(QueryCob.ValueAt(r, valor), &v);
                total += v;
            }
    }
    PanelTotal->SetCaption(QStringLiteral("Total: ") + total.format(u"#,##0.00"));
}

void TFormAcertoCX::tbNovoClick(TObject *)
{
    const int origem = kv::CaixaDigitado(EditCXOrig);
    // A result of 0 or less means no usable register was typed.
    if (origem <= 0) {
        Mensagem(QStringLiteral("Selecione o caixa a ser acertado."), 4);
        EditCXOrig->SetFocus();
        return;
    }
    const QDate dia = DtFech->Date();
    const bool aberto = kv::ComAviso([&] {
        // The summary binds the day to the documents (:0), the next day to
        // f_retornar_saldo_anterior (:1), so the balance is the one at the end of the chosen day,
        // and the register to :2. If either open fails, kv::ComAviso reports it and returns false,
        // and the form stays in choosing.
        kv::AbreComValores(QueryCob, QString::fromUtf8(kResumo), QVariantList{dia, dia.addDays(1), origem});
        kv::AbreComValores(QueryDoc, QString::fromUtf8(kDocumentos), QVariantList{origem, dia});
    });
    if (!aberto)
        return;
    for (const char *campo : {"docv", "vlgaveta", "vlliq"})
        QueryCob.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    m_marcas->DefinirColunaMarcacao(DBGridDoc->Columns(0));
    // Calling the scroll handler directly makes sure the documents grid is filtered to the first
    // summary row before settling starts.
    QueryCob.First();
    QueryCobAfterScroll(&QueryCob);
    mostraTotal();
    // From here the origin and both dates are locked, so the summary cannot drift from the
    // register and day it was read for.
    m_acertando = true;
    for (QWidget *w : std::initializer_list<QWidget *>{EditCXOrig, bbCXOrig, DtConc, DtFech})
        w->setEnabled(false);
    tbNovo->SetEnabled(false);
    tbGravar->SetEnabled(true);
    DBGridDoc->SetFocus();
}

void TFormAcertoCX::QueryCobBeforePost(TDataSet *DataSet)
{
    // Runs when an edited summary row is posted. On non-cash rows any typed amount is reset to 0.
    // On the cash row it must lie between 0 and the balance docv: with docv 350.00, 350.00 passes,
    // while 350.01 or -0.01 raises TExcecaoDataSet and stops the post.
    TField *gaveta = DataSet->FieldByName(QStringLiteral("vlgaveta"));
    // Only cash can be left in the drawer.
    if (DataSet->FieldByName(QStringLiteral("tipo"))->AsString() != QLatin1String("CX")) {
        gaveta->SetAsInteger(0);
        return;
    }
    if (gaveta->AsDecimal().sign() < 0)
        throw TExcecaoDataSet(QStringLiteral("O valor deixado na gaveta deve ser maior ou igual a zero."), gaveta,
                              true);
    if (gaveta->AsDecimal() > DataSet->FieldByName(QStringLiteral("docv"))->AsDecimal())
        throw TExcecaoDataSet(QStringLiteral("O valor deixado na gaveta deve ser menor ou igual que o valor que está "
                                             "na gaveta."),
                              gaveta, true);
}

void TFormAcertoCX::QueryCobAfterScroll(TDataSet *DataSet)
{
    // An empty summary gives -1, and the cash row carries tccod 0 from the summary query. QueryCob
    // is opened before QueryDoc in tbNovoClick, so it can scroll while QueryDoc is still closed,
    // and the filter is then skipped.
    m_cobrancaMostrada = DataSet->IsEmpty() ? -1 : DataSet->FieldByName(QStringLiteral("tccod"))->AsInteger();
    if (QueryDoc.Active()) {
        QueryDoc.SetFiltered(true);
        QueryDoc.ApplyFilter();
    }
}

kv::Acerto TFormAcertoCX::AcertoMarcado()
{
    // Origin, destination and dates are filled even with the summary closed, which yields no
    // groups. Groups come only from rows marked X, in row order, read by index so the cursor stays
    // put.
    kv::Acerto a;
    a.origem = kv::CaixaDigitado(EditCXOrig);
    a.destino = kv::CaixaDigitado(EditCXDest);
    a.data = DtFech->Date();
    a.conciliacao = DtConc->Date();
    if (!QueryCob.Active())
        return a;
    auto campo = [this](const char *nome) { return QueryCob.FieldByName(QString::fromLatin1(nome)); };
    auto decimal = [this](int r, const TField *f) {
        kv::Decimal d;
        kv::Decimal::fromVariant(QueryCob.ValueAt(r, f), &d);
        return d;
    };
    for (int r = 1; r <= QueryCob.RecordCount(); ++r) {
        if (QueryCob.ValueAt(r, campo("check")).toString() != QLatin1String("X"))
            continue;
        kv::GrupoAcerto g;
        g.tipo = QueryCob.ValueAt(r, campo("tipo")).toString();
        g.cobranca = QueryCob.ValueAt(r, campo("tccod")).toInt();
        // A type counts as posted to cash only when tclancx, trimmed, is exactly S; the cash row
        // always gets S from the summary query.
        g.lancaCaixa = QueryCob.ValueAt(r, campo("tclancx")).toString().trimmed() == QLatin1String("S");
        g.valor = decimal(r, campo("docv"));
        g.gaveta = decimal(r, campo("vlgaveta"));
        a.grupos << g;
    }
    return a;
}

void TFormAcertoCX::tbGravarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja acertar caixa?"), 16) == mrNo)
        return;
    const QDateTime agora = DataHoraServidor();
    // A settlement that does not go through leaves the marks as they were.
    kv::TelaDigitada digitada(this, {&QueryCob});
    // An edit still open on the summary is posted first, so its drawer amount passes
    // QueryCobBeforePost and is read by AcertoMarcado; if that post fails, nothing is settled.
    if (QueryCob.State() == dsEdit && !kv::ComAviso([this] { QueryCob.Post(); }))
        return;
    const kv::Acerto acerto = AcertoMarcado();
    // A non-empty text from kv::RecusaAcerto refuses the settlement; focus moves to the
    // destination only when no destination was given.
    const QString recusa = kv::RecusaAcerto(acerto);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        if (acerto.destino <= 0)
            EditCXDest->SetFocus();
        return;
    }
    const bool acertado = kv::ComAviso([&] {
        // Each marked DOC group of the shortage collection type gets a warning before the
        // settlement runs. A value of 0 or less means there is no shortage type, so no warning is
        // shown.
        const int falta = kv::TipoCobrancaFalta();
        for (const kv::GrupoAcerto &g : acerto.grupos)
            if (falta > 0 && g.tipo == QLatin1String("DOC") && g.cobranca == falta)
                Mensagem(kv::AvisoValeFalta(g.cobranca, acerto.origem, g.valor), 8);
        // Runs with the server time read just after confirmation. A failure is reported by
        // ComAviso and leaves the form settling.
        kv::AcertaCaixa(this, acerto, agora);
    });
    if (!acertado)
        return;
    // Only a settlement that went through marks the typed changes as saved, and then the form
    // returns to choosing.
    digitada.Gravada();
    escolhendo();
}
