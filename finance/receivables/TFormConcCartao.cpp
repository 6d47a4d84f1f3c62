/*
 * Reconciles card and factoring receivable documents across two tabs. The first tab lists open
 * documents of the current company: CRC or CRO, not written off, with status outside EX, RN, BA
 * and DD. Marking a row stamps today's payment and write-off dates on it. The user may also edit
 * rate, fee and net, which recompute one another on leaving the cell, and F5 sets both dates on
 * every marked row. Conciliar sends the marked rows with a bank cash box to kv::ConciliaDocumentos
 * and then reloads the list. The second tab lists documents already written off (status BA) with
 * their stored rate. Marks and edits live only in QueryDoc until reconciling, and the status bar
 * totals are recomputed after each change. While the window exists it replaces the application's
 * exception handler.
 */
#include "finance/receivables/TFormConcCartao.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/ValidaCaixa.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/LookupsTitulos.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/MascaraDatas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

using kv::Decimal;

TFormConcCartao *FormConcCartao = nullptr;

namespace {

// Mark value of a chosen row. The query starts every row blank and unmarking writes a space, so
// only this exact text counts as marked.
const QString kMarcaConc = QStringLiteral("X");

// Order choices of both tabs, parallel to kColunasOrdemConc: item i orders by column i, so
// Cliente, item 4, orders by pardes.
const QStringList kOrdensConc{QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Emissão"), QStringLiteral("Nota Fiscal"),
                          QStringLiteral("Nº Documento"), QStringLiteral("Cliente")};
const char *const kColunasOrdemConc[] = {"docdvenc", "docdemi", "doc_notafiscal", "docnum", "pardes"};

TComboBox *comboConc(QWidget *pai, const char *nome, const QStringList &itens, int indice, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetItems(itens);
    c->SetItemIndex(indice);
    c->SetBounds(x, y, largura, 22);
    return c;
}

// Returns the code edit and hands out its description edit through the reference; the lookup
// object itself is not kept.
TEdit *lookupConc(QWidget *pai, const char *nome, const char *rotulo, int x, int y, const char *porCodigo,
                const char *busca, TEdit *&descricao)
{
    const kv::CodigoBusca c =
        kv::CodigoComLookup(pai, nome, rotulo, x, y, ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
    descricao = c.descricao;
    return c.codigo;
}

using kv::kGrupoBusca;
using kv::kGrupoPorCodigo;
using kv::kParBusca;
using kv::kParPorCodigo;
using kv::kTCBusca;
using kv::kTCPorCodigo;

// The typed filters common to both tabs, each a bound value.
QString filtrosConc(TEdit *nf, TEdit *doc, TEdit *dev, TEdit *grupo, TEdit *tc, QVariantList &valores)
{
    // Document and invoice texts go to kv::CondicoesTextos in that order, with the three remaining
    // slots passed empty.
    QString sql = kv::CondicoesTextos({doc->Text(), nf->Text(), {}, {}, {}}, valores);
    // Client and group restrict the list only with a code above 0. The collection type restricts
    // it whenever a code is given, 0 included, since only the optional's presence is tested.
    if (const int c = kv::CodigoDoFiltro(dev->Text(), QStringLiteral("Cliente")).value_or(0); c > 0)
        sql += QStringLiteral(" and docdevparcod=") + kv::ParametroSQL(valores, c);
    if (const int c = kv::CodigoDoFiltro(grupo->Text(), QStringLiteral("Grupo de Cliente")).value_or(0); c > 0)
        sql += QStringLiteral(" and cg_codigo=") + kv::ParametroSQL(valores, c);
    if (const auto c = kv::CodigoDoFiltro(tc->Text(), QStringLiteral("Tipo de Cobrança")))
        sql += QStringLiteral(" and doctccod=") + kv::ParametroSQL(valores, *c);
    return sql;
}

Decimal decimalConc(const TField *f)
{
    // A null value gives a default-constructed Decimal instead of reading the field.
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

} // namespace

TFormConcCartao::TFormConcCartao(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConcCartao"));
    SetCaption(QStringLiteral("Conciliação de Documentos"));
    SetKeyPreview(true);
    resize(1150, 680);
    kv::PainelTituloEm(this, QStringLiteral("CONCILIAÇÃO DE DOCUMENTOS [v24.05.21.01]"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetAlign(alClient);
    TabConciliar = new TTabSheet(PageControl1, QStringLiteral("Documentos a Conciliar"));
    TabConciliados = new TTabSheet(PageControl1, QStringLiteral("Documentos Conciliados"));

    // First tab: the filter box and the reconciliation data.
    auto *filtro = new TGroupBox(TabConciliar, QStringLiteral("Filtro"));
    filtro->SetBounds(4, 4, 1130, 150);
    DTPVenc1 = kv::DataEm(filtro, "DTPVenc1", 8, 24);
    DTPVenc2 = kv::DataEm(filtro, "DTPVenc2", 126, 24);
    CheckQData = kv::CaixaEm(filtro, "CheckQData", "Qualquer Data", 246, 26, 120);
    // Tab one defaults to due date (item 1).
    ComboData = comboConc(filtro, "ComboData", {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento")}, 1, 8, 52,
                        150);
    EditDoc = kv::TextoFiltroEm(filtro, "EditDoc", "Documento", 370, 8, 100);
    EditNF = kv::TextoFiltroEm(filtro, "EditNF", "N.Fiscal", 478, 8, 100);
    EditDev = lookupConc(filtro, "EditDev", "Cliente", 586, 8, kParPorCodigo, kParBusca, EditDevDes);
    EditGrupo = lookupConc(filtro, "EditGrupo", "Grupo de Cliente", 370, 56, kGrupoPorCodigo, kGrupoBusca, EditGrupoDes);
    EditTCCod = lookupConc(filtro, "EditTCCod", "Tipo de Cobrança", 586, 56, kTCPorCodigo, kTCBusca, EditTCDes);
    cbOrdem = comboConc(filtro, "cbOrdem", kOrdensConc, 0, 8, 100, 150);
    // Item 0 lists card terminal documents and item 1 factoring ones; abreDocumentos picks the
    // condition.
    rgTipo = kv::EscolhaEm(filtro, "rgTipo", "Tipo", {QStringLiteral("Cartão"), QStringLiteral("Factory")}, 0, 170, 84,
                           180, 2);
    bbSelecionar1 = new TButton(filtro, QStringLiteral("&Selecionar"));
    bbSelecionar1->move(1000, 20);
    kv::RotuloEm(filtro, "(F5) para aplicar automaticamente a data de pagamento para todos os títulos selecionados.",
                 370, 110);
    auto *dados = new TGroupBox(TabConciliar, QStringLiteral("Dados de Conciliação"));
    dados->SetBounds(4, 156, 1130, 66);
    // Only cash boxes of type BANCO can be chosen for reconciling.
    EditCxCod = lookupConc(dados, "EditCxCod", "Caixa", 8, 20,
                         "select cxdes from cx where cxcod=:0 and cxtipo = 'BANCO'",
                         "select cxcod,cxdes from cx where cxdes like :0 and cxtipo = 'BANCO' order by cxdes",
                         EditCxDes);
    bbConciliar = new TButton(dados, QStringLiteral("Conciliar"));
    bbConciliar->move(400, 32);
    bbImprimir1 = new TButton(dados, QStringLiteral("&Imprimir"));
    bbImprimir1->move(520, 32);

    // Both queries are prepared as marking lists, but only the first grid shows a mark column.
    kv::PreparaListaMarcacao(QueryDoc, DsDoc, "QueryDoc");
    kv::PreparaListaMarcacao(QueryDocConc, DsDocConc, "QueryDocConc");
    DBGrid1 = kv::GradeEm(TabConciliar, "DBGrid1", &DsDoc, 4, 226, 1130, 320,
                          {{"check", " "},
                           {"docempparcod", "Filial"},
                           {"docdemi", "Dt.Emissão"},
                           {"doc_notafiscal", "Nota Fiscal"},
                           {"docdvenc", "Dt.Vencimento"},
                           {"docv", "Valor"},
                           {"doctaxacartao", "%Taxa.Oper"},
                           {"vltaxa", "Vl.Taxa.Oper"},
                           {"vlliq", "Vl.Líquido"},
                           {"docdpag", "Dt.Pagamento"},
                           {"docdbai", "Dt. Baixa"},
                           {"doctccod", "Cód.Cob"},
                           {"tcdes", "Cobrança"},
                           {"docnum", "Nº.Documento"},
                           {"docbancod", "Cód.Banco"},
                           {"docdevparcod", "Cód.Cli"},
                           {"pardes", "Cliente"},
                           {"doccod", "Cód.Doc"}});
    // Double-clicking a row and the mark-all action go to DBGrid1DblClick and MarcarTodos; the
    // third action does nothing.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { DBGrid1DblClick(nullptr); }, [this] { MarcarTodos(); }, [] {},
        {QStringLiteral("docdvenc"), QStringLiteral("docv"), QStringLiteral("doctaxacartao"), QStringLiteral("vltaxa"),
         QStringLiteral("vlliq"), QStringLiteral("docdpag"), QStringLiteral("docdbai"), QStringLiteral("doctccod"),
         QStringLiteral("docdevparcod")});
    // Not read-only, so cells can be typed into; OnCollExitdoGrid reacts to the rate, fee and net
    // columns.
    DBGrid1->SetReadOnly(false);
    // Leaving a cell recomputes the row's rate, fee and net when it was one of them, then the
    // totals.
    DBGrid1->OnColExit = [this](TObject *) {
        if (const TField *f = DBGrid1->SelectedField())
            OnCollExitdoGrid(f->FieldName());
        CalcularTotais();
    };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { EnterGrade(DBGrid1, k); };
    // Six panels holding three label and value pairs, which CalcularTotais fills.
    StatusLanc = kv::BarraEstadoEm(TabConciliar, {120, 100, 140, 140, 120, 140});

    // Second tab.
    auto *filtro2 = new TGroupBox(TabConciliados, QStringLiteral("Filtro"));
    filtro2->SetBounds(4, 4, 1130, 150);
    DTConc1 = kv::DataEm(filtro2, "DTConc1", 8, 24);
    DTConc2 = kv::DataEm(filtro2, "DTConc2", 126, 24);
    CheckQData2 = kv::CaixaEm(filtro2, "CheckQData2", "Qualquer Data", 246, 26, 120);
    // Tab two defaults to the reconciliation date, item 2, which filters on docdpag.
    ComboData2 = comboConc(filtro2, "ComboData2",
                         {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento"), QStringLiteral("Dt.Conciliação")},
                         2, 8, 52, 150);
    EditDocConc = kv::TextoFiltroEm(filtro2, "EditDocConc", "Documento", 370, 8, 100);
    EditNFConc = kv::TextoFiltroEm(filtro2, "EditNFConc", "N.Fiscal", 478, 8, 100);
    EditDevConc = lookupConc(filtro2, "EditDevConc", "Cliente", 586, 8, kParPorCodigo, kParBusca, EditDevConcDes);
    EditGrupoConc = lookupConc(filtro2, "EditGrupoConc", "Grupo de Cliente", 370, 56, kGrupoPorCodigo, kGrupoBusca,
                             EditGrupoConcDes);
    EditTCConc = lookupConc(filtro2, "EditTCConc", "Tipo de Cobrança", 586, 56, kTCPorCodigo, kTCBusca, EditTCConcDes);
    EditCxBaixa = lookupConc(filtro2, "EditCxBaixa", "Caixa da Baixa", 370, 104, "select cxdes from cx where cxcod=:0",
                           "select cxcod,cxdes from cx where cxdes like :0 order by cxdes", EditCxBaixaDes);
    EditFuncB = lookupConc(filtro2, "EditFuncB", "Funcionário da Baixa", 586, 104,
                         "select pardes as Nome from fun join par on funparcod =:0 and funparcod=parcod",
                         "select funparcod as Código, pardes as Descrição from fun join par on pardes like :0 and "
                         "funparcod=parcod order by Descrição",
                         EditFuncBDes);
    cbOrdemConc = comboConc(filtro2, "cbOrdemConc", kOrdensConc, 0, 8, 100, 150);
    bbSelecionar2 = new TButton(filtro2, QStringLiteral("&Selecionar"));
    bbSelecionar2->move(1000, 20);
    bbImprimir2 = new TButton(filtro2, QStringLiteral("&Imprimir"));
    bbImprimir2->move(1000, 56);
    DBGrid2 = kv::GradeEm(TabConciliados, "DBGrid2", &DsDocConc, 4, 160, 1130, 390,
                          {{"docempparcod", "Filial"},
                           {"docdemi", "Dt.Emissão"},
                           {"doc_notafiscal", "Nota Fiscal"},
                           {"docdvenc", "Dt.Vencimento"},
                           {"docv", "Valor"},
                           {"doctaxacartao", "%Taxa.Oper"},
                           {"vltaxa", "Vl.Taxa.Oper"},
                           {"vlpag", "Vl.Líquido"},
                           {"docdpag", "Dt.Pagamento"},
                           {"docdbai", "Dt.Baixa"},
                           {"doctccod", "Cód.Cob"},
                           {"tcdes", "Cobrança"},
                           {"docnum", "Nº.Documento"},
                           {"docbancod", "Cód.Banco"},
                           {"docdevparcod", "Cód.Cli"},
                           {"pardes", "Cliente"},
                           {"doccod", "Cód.Doc"}});
    // The reconciled list has no mark: every title searches its column.
    DBGrid2->OnTitleClick = [](TColumn *c) { kv::BuscaNaColunaDocumentos(c); };

    bbSelecionar1->OnClick = [this](TObject *s) { bbSelecionar1Click(s); };
    bbSelecionar2->OnClick = [this](TObject *s) { bbSelecionar2Click(s); };
    bbConciliar->OnClick = [this](TObject *s) { bbConciliarClick(s); };
    bbImprimir1->OnClick = [this](TObject *s) { bbImprimir1Click(s); };
    bbImprimir2->OnClick = [this](TObject *s) { bbImprimir2Click(s); };
    // Conciliar stays off until a selection has listed rows.
    bbConciliar->SetEnabled(false);
    OnShow = [this](TObject *s) { FormShow(s); };
    // F5 applies dates to the marked rows and is consumed. Any other key goes first to
    // kv::DesisteDaLista and, when that does not take it, to the form's usual key handling.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_F1 + 4) {
            k = 0;
            AplicarDatas();
            return;
        }
        if (!kv::DesisteDaLista(this, k, QueryDoc))
            TeclaForm(nullptr, k, nullptr, this);
    };
    // The previous handler is kept so the destructor can put it back.
    m_tratadorAnterior = Application().OnException;
    Application().OnException = [this](TObject *s, const std::exception &e) { MostraErro(s, e); };
}

TFormConcCartao::~TFormConcCartao()
{
    Application().OnException = m_tratadorAnterior;
    if (FormConcCartao == this)
        FormConcCartao = nullptr;
}

void TFormConcCartao::MostraErro(TObject *, const std::exception &E)
{
    // Aborts stay silent.
    if (dynamic_cast<const EAbort *>(&E))
        return;
    const auto *ex = dynamic_cast<const Exception *>(&E);
    const QString texto = ex ? ex->Message() : QString::fromUtf8(E.what());
    // Errors whose text contains "is not a valid date" become a short message with code 8;
    // anything else is shown as it is with code 4.
    if (texto.toLower().contains(QLatin1String("is not a valid date")))
        Mensagem(QStringLiteral("Data inválida."), 8);
    else
        Mensagem(texto, 4);
}

void TFormConcCartao::FormShow(TObject *Sender)
{
    // The base behaviour runs first. Then the first tab is shown and all four dates are set to the
    // server's day.
    TFormBase::FormShow(Sender);
    PageControl1->SetActivePage(TabConciliar);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTPVenc1, DTPVenc2, DTConc1, DTConc2})
        d->SetDate(hoje);
    CaixaFuncionario(EditCxCod, EditCxDes);
    CalcularTotais();
}

void TFormConcCartao::abreDocumentos()
{
    // The company is bound first, as :0, and every later filter appends its value after it.
    QVariantList valores{CodigoEmpresa};
    // check is a blank one-character column, so marks exist only in the dataset. vltaxa is docv
    // times the collection type's card rate over 100, rounded to 2 places, and vlliq is docv minus
    // it: docv 250.00 at rate 3.5 gives 8.75 and 241.25. With no rate, the fee is 0 and net equals
    // docv. Documents that have an instalment show their invoice as invoice-instalment.
    QString sql = QStringLiteral(
        "select cast('' as char(1)) as check, docempparcod, doccod, docsta, docdsta, docfunparcod, doctipo, "
        "DATE(docdemi) as docdemi, DATE(docdvenc) as docdvenc, case when doctipo in ('CRC','CRO') and "
        "trim(docparc)<>'' then cast(doc_notafiscal||'-'||docparc as varchar) else doc_notafiscal end as "
        "doc_notafiscal, docdevparcod, pardes, docv, case when tctaxacartao > 0 then f_arredonda(docv*tctaxacartao/100, 2) "
        "else 0.00 end as vltaxa, case when tctaxacartao > 0 then docv - f_arredonda(docv*tctaxacartao/100, 2) else "
        "docv end as vlliq, "
        "DATE(docdbai) as docdbai, DATE(docdpag) as docdpag, tctaxacartao as doctaxacartao, docnum, docnn, "
        "docbancod, docag, doccc, cast(docobs as varchar(254)) as docobs, doctccod, tcdes, doc_conta_id, doc_cc_id, "
        "docantecipusuparcod, docdonocxcod, docdonousuparcod, docdonodt, docparc from doc join tc on doctccod=tccod "
        "join par on docdevparcod=parcod left join cli on cliparcod = parcod left join cliente_grupo on "
        "cli_cg_codigo = cg_codigo where docempparcod = :0 and doctipo in ('CRC','CRO') and docdbai is null and "
        "docsta not in ('EX','RN','BA','DD')");
    sql += rgTipo->ItemIndex() == 1 ? QStringLiteral(" and tctipo in ('FACTORY')")
                                    : QStringLiteral(" and tctdoc in ('POSC','POSD','POST','TEFC','TEFD')");
    // The period applies to emission for item 0, otherwise to due date; ticking Qualquer Data
    // drops the period entirely.
    if (!CheckQData->Checked())
        sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdemi" : "docdvenc", DTPVenc1->Date(),
                                   DTPVenc2->Date(), valores);
    sql += filtrosConc(EditNF, EditDoc, EditDev, EditGrupo, EditTCCod, valores);
    // The order index is clamped to 0..4, so -1 orders by due date; doccod breaks ties.
    sql += QStringLiteral(" order by ") + QLatin1String(kColunasOrdemConc[qBound(0, cbOrdem->ItemIndex(), 4)])
           + QStringLiteral(", doccod");
    kv::AbreComValores(QueryDoc, sql, valores);
    // Display formats and date masks are applied after each opening, on the fields just opened.
    for (const char *c : {"docv", "vltaxa", "vlliq"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    kv::MascaraDasDatas(QueryDoc, QStringLiteral("!99/99/0000;1;_"));
}

void TFormConcCartao::bbSelecionar1Click(TObject *)
{
    // Whatever the opening gives, the list starts unmarked at its first row.
    kv::ComAviso([&] { abreDocumentos(); });
    // The list goes to its first row only when the opening worked.
    if (QueryDoc.Active())
        QueryDoc.First();
    // The mark column's title is set back to a blank.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    // Conciliar is enabled only when the new list has rows.
    bbConciliar->SetEnabled(QueryDoc.Active() && !QueryDoc.IsEmpty());
    CalcularTotais();
}

void TFormConcCartao::bbSelecionar2Click(TObject *)
{
    // Date columns of tab two by ComboData2 item. Item 2, Dt.Conciliação, filters on docdpag,
    // where AplicarDatas writes the reconciliation date.
    static const char *const datas[] = {"docdemi", "docdvenc", "docdpag"};
    kv::ComAviso([&] {
        QVariantList valores;
        // Only written-off (BA) card terminal documents are listed. Here the fee uses the stored
        // doctaxacartao rather than the collection type's rate, and vlpag is docv minus that fee.
        QString sql = QStringLiteral(
            "select docempparcod, doccod, docsta, docdsta, docfunparcod, doctipo, DATE(docdemi) as docdemi, "
            "DATE(docdvenc) as docdvenc, doc_notafiscal, docdevparcod, pardes, docv, doctaxacartao, "
            "f_arredonda(docv*doctaxacartao/100, 2) as vltaxa, docv-f_arredonda(docv*doctaxacartao/100, 2) as vlpag, "
            "docdbai, docdpag, docnum, "
            "docnn, docbancod, docag, doccc, cast(docobs as varchar(254)) as docobs, doctccod, tcdes, doc_conta_id, "
            "doc_cc_id, docdonocxcod, docdonousuparcod, docdonodt, docparc from doc join tc on doctccod = tccod join "
            "par on docdevparcod = parcod left join cli on cliparcod = parcod left join cliente_grupo on "
            "cli_cg_codigo = cg_codigo where doctipo in ('CRC','CRO') and docsta='BA' and tctdoc in "
            "('POSC','POSD','POST','TEFC','TEFD')");
        if (!CheckQData2->Checked())
            sql += kv::CondicaoPeriodo(datas[qBound(0, ComboData2->ItemIndex(), 2)], DTConc1->Date(), DTConc2->Date(),
                                       valores);
        sql += filtrosConc(EditNFConc, EditDocConc, EditDevConc, EditGrupoConc, EditTCConc, valores);
        // Write-off cash box and employee restrict the list only with codes above 0.
        if (const int c = kv::CodigoDoFiltro(EditCxBaixa->Text(), QStringLiteral("Caixa da Baixa")).value_or(0); c > 0)
            sql += QStringLiteral(" and docdonocxcod=") + kv::ParametroSQL(valores, c);
        if (const int c = kv::CodigoDoFiltro(EditFuncB->Text(), QStringLiteral("Funcionário da Baixa")).value_or(0);
            c > 0)
            sql += QStringLiteral(" and docdonousuparcod=") + kv::ParametroSQL(valores, c);
        sql += QStringLiteral(" order by ") + QLatin1String(kColunasOrdemConc[qBound(0, cbOrdemConc->ItemIndex(), 4)])
               + QStringLiteral(", doccod");
        kv::AbreComValores(QueryDocConc, sql, valores);
        for (const char *c : {"docv", "vltaxa", "vlpag"})
            QueryDocConc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
        kv::MascaraDasDatas(QueryDocConc, QStringLiteral("!99/99/0000;1;_"));
    });
}

void TFormConcCartao::DBGrid1DblClick(TObject *)
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
    // A row counts as marked only when its mark is exactly X, and the double-click flips it.
    const bool marcar = marca->AsString() != kMarcaConc;
    const QDate hoje = DataHoraServidor().date();
    QueryDoc.Edit();
    marca->SetAsString(marcar ? kMarcaConc : QStringLiteral(" "));
    for (const char *c : {"docdpag", "docdbai"}) {
        TField *f = QueryDoc.FieldByName(QString::fromLatin1(c));
        // Marking stamps payment and write-off dates with the server's day at midnight. Unmarking
        // empties them, so an unmarked row carries no dates.
        if (marcar)
            f->SetAsDateTime(QDateTime(hoje, QTime(0, 0)));
        else
            f->Clear();
    }
    // Posted at once, so the totals below read the change.
    QueryDoc.Post();
    CalcularTotais();
}

void TFormConcCartao::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // Taken once, so every row in this pass gets the same date.
    const QDateTime hoje(DataHoraServidor().date(), QTime(0, 0));
    // A marked row is paid and written off today until F5 or the grid says
    // otherwise.
    kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0), {}, [&hoje](TDataSet &lista, bool marcada) {
        for (const char *c : {"docdpag", "docdbai"}) {
            TField *f = lista.FieldByName(QString::fromLatin1(c));
            if (marcada)
                f->SetAsDateTime(hoje);
            else
                f->Clear();
        }
    });
    CalcularTotais();
}

void TFormConcCartao::AplicarDatas()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // Asks until a valid dd/MM/yyyy date is given or the dialog is cancelled, starting from the
    // workstation clock's day. Each bad entry is reported with code 8 and the prompt repeats.
    const auto pergunta = [this](const QString &texto, QDate &data) {
        QString valor = RelogioEstacao().date().toString(QStringLiteral("dd/MM/yyyy"));
        for (;;) {
            if (!kv::PerguntaTexto(QStringLiteral("Aplicação"), texto, valor))
                return false;
            data = QDate::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (data.isValid())
                return true;
            Mensagem(QStringLiteral("Data no formato inválido."), 8);
        }
    };
    QDate conciliacao, baixa;
    // Cancelling either question leaves every row as it was.
    if (!pergunta(QStringLiteral("Informe a data de concilição (dd/mm/yyyy)."), conciliacao)
        || !pergunta(QStringLiteral("Informe a data da baixa (dd/mm/yyyy)."), baixa))
        return;
    // The reconciliation date goes to docdpag and the write-off date to docdbai of each marked
    // row; unmarked rows are skipped.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != kMarcaConc)
            continue;
        QueryDoc.Edit();
        QueryDoc.FieldByName(QStringLiteral("docdpag"))->SetAsDateTime(QDateTime(conciliacao, QTime(0, 0)));
        QueryDoc.FieldByName(QStringLiteral("docdbai"))->SetAsDateTime(QDateTime(baixa, QTime(0, 0)));
        QueryDoc.Post();
    }
    // The cursor is left on the first row after the pass.
    QueryDoc.First();
}

void TFormConcCartao::OnCollExitdoGrid(const QString &campo)
{
    // Maps each editable column to the kind of value the user typed; any other column leaves the
    // row alone.
    static const std::pair<const char *, kv::ColunaTaxa> colunas[] = {
        {"doctaxacartao", kv::ColunaTaxa::Percentual},
        {"vltaxa", kv::ColunaTaxa::Valor},
        {"vlliq", kv::ColunaTaxa::Liquido}};
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    for (const auto &[nome, coluna] : colunas) {
        if (campo != QLatin1String(nome))
            continue;
        TField *percentual = QueryDoc.FieldByName(QStringLiteral("doctaxacartao"));
        TField *valor = QueryDoc.FieldByName(QStringLiteral("vltaxa"));
        TField *liquido = QueryDoc.FieldByName(QStringLiteral("vlliq"));
        // kv::RecalculaTaxa gets the edited column, docv and the three current values, and returns
        // the three values made consistent.
        const kv::TaxaConciliacao t =
            kv::RecalculaTaxa(coluna, decimalConc(QueryDoc.FieldByName(QStringLiteral("docv"))),
                              {decimalConc(percentual), decimalConc(valor), decimalConc(liquido)});
        // The row enters edit only when it is not already in it. It is not posted here;
        // bbConciliarClick posts a pending edit.
        if (QueryDoc.State() != dsEdit && QueryDoc.State() != dsInsert)
            QueryDoc.Edit();
        percentual->SetAsDecimal(t.Percentual);
        valor->SetAsDecimal(t.Valor);
        liquido->SetAsDecimal(t.Liquido);
        return;
    }
}

void TFormConcCartao::CalcularTotais()
{
    int marcados = 0;
    Decimal total, liquido;
    if (QueryDoc.Active()) {
        const TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
        marcados = 0;
        // Counts marks in rows 1 to kv::LinhasVisiveis by comparing each row's value with the
        // mark.
        for (int r = 1; r <= kv::LinhasVisiveis(&QueryDoc); ++r)
            marcados += QueryDoc.ValueAt(r, marca).toString() == kMarcaConc ? 1 : 0;
        // Both sums cover only the marked rows; the net total follows the edited vlliq.
        total = kv::SomaMarcados(QueryDoc, "docv");
        liquido = kv::SomaMarcados(QueryDoc, "vlliq");
    }
    // With no list open, the count is 0 and both totals are default Decimals.
    StatusLanc->Panels(0)->SetText(QStringLiteral("Qt Doc"));
    StatusLanc->Panels(1)->SetText(QString::number(marcados));
    StatusLanc->Panels(2)->SetText(QStringLiteral("Valor Total Doc"));
    StatusLanc->Panels(3)->SetText(total.format(u"#,#0.00"));
    StatusLanc->Panels(4)->SetText(QStringLiteral("Valor Liquido"));
    StatusLanc->Panels(5)->SetText(liquido.format(u"#,#0.00"));
}

void TFormConcCartao::bbConciliarClick(TObject *)
{
    if (!QueryDoc.Active())
        return;
    // Any text that is not a positive number, empty included, gives 0 or less and is refused.
    const int caixa = EditCxCod->Text().trimmed().toInt();
    if (caixa <= 0) {
        Mensagem(QStringLiteral("Informe o Caixa."), 4);
        EditCxCod->SetFocus();
        return;
    }
    // A cell still in edit is posted so that its values are read below.
    if (QueryDoc.State() == dsEdit)
        QueryDoc.Post();
    std::vector<kv::DocumentoConciliacao> documentos;
    const auto campo = [this](const char *c) { return QueryDoc.FieldByName(QString::fromLatin1(c)); };
    const auto data = [&campo](const char *c) {
        const TField *f = campo(c);
        return f->IsNull() ? QDate() : f->AsDateTime().date();
    };
    // Each marked row becomes one kv::DocumentoConciliacao carrying rate, fee and net as the list
    // shows them, plus the payment date; null dates become invalid QDates.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (campo("check")->AsString() != kMarcaConc)
            continue;
        kv::DocumentoConciliacao d;
        d.Documento = campo("doccod")->AsInteger();
        d.Empresa = campo("docempparcod")->AsInteger();
        d.Status = campo("docsta")->AsString().trimmed();
        d.Valor = decimalConc(campo("docv"));
        d.Taxa = {decimalConc(campo("doctaxacartao")), decimalConc(campo("vltaxa")), decimalConc(campo("vlliq"))};
        d.Vencimento = data("docdvenc");
        d.Pagamento = data("docdpag");
        d.Cobranca = campo("doctccod")->AsInteger();
        d.Devedor = campo("docdevparcod")->AsInteger();
        d.Conta = campo("doc_conta_id")->AsInteger();
        d.CentroCusto = campo("doc_cc_id")->AsInteger();
        d.Numero = campo("docnum")->AsString();
        documentos.push_back(d);
    }
    // The cursor returns to the first row before any message is shown.
    QueryDoc.First();
    if (documentos.empty()) {
        Mensagem(QStringLiteral("Selecione ao menos um Título."), 8);
        return;
    }
    // Any answer other than 6 reloads the list, discarding marks and edits.
    if (Mensagem(QStringLiteral("Deseja Conciliar os documentos selecionados?"), 16) != 6) {
        bbSelecionar1Click(nullptr);
        return;
    }
    QString erro;
    try {
        // The workstation clock function is handed to the reconciliation along with the documents
        // and cash box.
        kv::ConciliaDocumentos(documentos, caixa, RelogioEstacao);
    } catch (const Exception &e) {
        erro = e.Message();
    }
    // Reconciled or not, the list is read again, so that it shows what is
    // stored now; an error is shown after it.
    bbSelecionar1Click(nullptr);
    if (!erro.isEmpty())
        Mensagem(erro, 4);
}

void TFormConcCartao::bbImprimir1Click(TObject *)
{
    imprime(false);
}

void TFormConcCartao::bbImprimir2Click(TObject *)
{
    imprime(true);
}

void TFormConcCartao::imprime(bool conciliados)
{
    kv::ImpressaoConciliacao i;
    i.Conciliados = conciliados;
    // Each field comes from the tab being printed. The write-off employee and cash box always come
    // from tab two, whichever tab prints.
    i.QualquerData = (conciliados ? CheckQData2 : CheckQData)->Checked();
    i.TipoData = (conciliados ? ComboData2 : ComboData)->ItemIndex();
    i.De = (conciliados ? DTConc1 : DTPVenc1)->Date();
    i.Ate = (conciliados ? DTConc2 : DTPVenc2)->Date();
    i.Empresa = CodigoEmpresa;
    i.NotaFiscal = (conciliados ? EditNFConc : EditNF)->Text();
    i.Documento = (conciliados ? EditDocConc : EditDoc)->Text();
    i.Cobranca = (conciliados ? EditTCConc : EditTCCod)->Text();
    i.Cliente = (conciliados ? EditDevConc : EditDev)->Text();
    i.GrupoCliente = (conciliados ? EditGrupoConc : EditGrupo)->Text();
    i.FuncionarioBaixa = EditFuncB->Text();
    i.CaixaBaixa = EditCxBaixa->Text();
    i.Ordem = (conciliados ? cbOrdemConc : cbOrdem)->ItemIndex();
    kv::ComAviso([&] { kv::ImprimeConciliacao(i); });
}
