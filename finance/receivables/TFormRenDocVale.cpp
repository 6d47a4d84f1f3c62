/*
 * Renegotiates open vouchers. Selecionar lists the current company's unsettled CRV documents whose
 * collection type has document kind 'VL' in QueryDoc, and the user marks the ones to replace. The
 * replacing instalments are typed into QueryDocRen, which opens empty and keeps its rows as cached
 * updates. Totais recounts both lists after each mark, post or delete and keeps m_diferenca, the
 * marked total minus the instalments' total, which NovaParcela uses as the next instalment's
 * value. Gravar posts any pending instalment, checks the cashier date, packs the marked vouchers
 * and every instalment for kv::RenegociaVales, and on success drops both lists' cached changes and
 * selects again.
 */
#include "finance/receivables/TFormRenDocVale.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidaCaixa.h"
#include "core/ValidacaoCodigo.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ChecagemPedido.h"

#include <QStringList>

using kv::Decimal;

// The destructor clears this pointer only when it still points at the form being destroyed.
TFormRenDocVale *FormRenDocVale = nullptr;

namespace {

// The value of the "check" column on a marked voucher. Totais, Gravar, NovaParcela and the list's
// filter all compare against it, and a fresh selection starts every row with an empty mark.
const QString kMarcaVale = QStringLiteral("X");

// Reads a field of a record by its number without moving the cursor; the callers count records
// from 1. A null value gives a default Decimal, the same value Totais starts its sums from.
Decimal decimalVale(const TDataSet &ds, int registro, const char *campo)
{
    const QVariant v = ds.ValueAt(registro, ds.FieldByName(QString::fromLatin1(campo)));
    return v.isNull() ? Decimal() : Decimal::fromString(v.toString());
}

// The current record's value, with null read as a default Decimal; Gravar uses it for each
// instalment as it walks QueryDocRen.
Decimal atualVale(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

// A null date gives an invalid QDate, so NovaParcela copies an emission date only when the voucher
// has one.
QDate dataVale(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

// The instalment grid's lookups: by code (kind 1) and search (kind 2).
QString sqlColunaParcela(const QString &campo, int tipo)
{
    // The search casts the numeric code to text so that a typed pattern can match it with Like.
    if (campo == QLatin1String("doctccod"))
        return tipo == 1 ? QStringLiteral("Select tcdes from tc where tccod = :0")
                         : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where cast(tccod as "
                                          "varchar(254)) Like :0 order by tccod");
    if (campo == QLatin1String("docbancod"))
        return tipo == 1 ? QStringLiteral("Select bandes from ban where bancod = :0")
                         : QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as "
                                          "varchar(254)) Like :0 order by bancod");
    // Callers take an empty statement to mean the column has no lookup: a space typed there goes
    // on to EnterGrade and leaving the column runs no code check.
    return QString();
}

// Names the read-only description field filled beside each code column. Every caller reaches it
// only for doctccod or docbancod, so the null result is never used as a field name.
const char *descricaoParcela(const QString &campo)
{
    return campo == QLatin1String("doctccod") ? "cobranca" : campo == QLatin1String("docbancod") ? "banco" : nullptr;
}

// The doc columns opened for the instalment list; NovaParcela, antesDePostarParcela and Gravar
// read these fields by name.
const char *const kColunasParcela =
    "docempparcod,doccod,doctipo,docsta,docdvenc,docv,docdesc,docjuros,doctccod,docnum,docbancod,docag,doccc,docdlan,"
    "docdevparcod,docdpag,docdbai,docdsta,docdvenco,docfunparcod,docrcaparcod,docnn,docdescb,docjurosb,"
    "doc_cart_codigo,doc_d_competencia,doc_notafiscal,doc_conta_id,doc_arq_remessa,docobsbol,doccxmvcod,"
    "doclanccredcli,docbaicredcli, doc_cc_id,docdonocxcod,docdonousuparcod,docdonodt,doccarcod,docdemi";

} // namespace

TFormRenDocVale::TFormRenDocVale(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRenDocVale"));
    SetCaption(QStringLiteral("Renegociação de Títulos"));
    SetKeyPreview(true);
    resize(1100, 720);
    kv::PainelTituloEm(this, QStringLiteral("RENEGOCIAÇÃO DE VALES [v14.08.22.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    // Stays disabled until Selecionar finds vouchers. The Insert key on the voucher list checks
    // the same state, so no instalment is created from an empty or unselected list.
    tbGravar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(110);
    ComboData = new TComboBox(filtro);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    // Index 0 filters the period by the launch date (docdlan), index 1 by the due date (docdvenc).
    ComboData->SetItemIndex(0);
    ComboData->SetBounds(8, 24, 120, 22);
    DTPVenc1 = kv::DataEm(filtro, "DTPVenc1", 134, 24);
    DTPVenc2 = kv::DataEm(filtro, "DTPVenc2", 252, 24);
    CheckQData = kv::CaixaEm(filtro, "CheckQData", "Qualquer Data", 372, 26, 120);
    // The partner's lookup fills its name and its trade name.
    kv::CodigoBusca dev = kv::CodigoComBusca(filtro, "EditDev", "Parceiro", 500, 8);
    EditDev = dev.codigo;
    EditDevDes = dev.descricao;
    EditDevFan = kv::CaixaDescricao(filtro, "EditDevFan", 860, 24, 160);
    dev.lookup = new TCriadorLookup(
        EditDev, {EditDevDes, EditDevFan}, dev.botao,
        ProvedorSQL(QStringLiteral("select pardes as Descrição,parfan as Fantasia from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Descrição,parfan as Fantasia from par where "
                                   "pardes like :0 order by Descrição;")));
    const kv::CodigoBusca tc = kv::CodigoComLookup(
        filtro, "EditTCCod", "Tipo de Cobrança", 8, 56,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")));
    EditTCCod = tc.codigo;
    EditTCDes = tc.descricao;
    EditValorAb = kv::TextoFiltroEm(filtro, "EditValorAb", "Valor", 290, 56, 90);
    const kv::CodigoBusca cx = kv::CodigoComLookup(
        filtro, "EditCxCod", "Caixa", 390, 56,
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    EditCxCod = cx.codigo;
    EditCxDes = cx.descricao;
    CBOrdem = new TComboBox(filtro);
    CBOrdem->SetName(QStringLiteral("CBOrdem"));
    // The items' order must match the ordens array in Selecionar, which picks the sort column by
    // this index.
    CBOrdem->SetItems({QStringLiteral("D.Vencimento"), QStringLiteral("Parceiro"), QStringLiteral("Valor"),
                       QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque")});
    CBOrdem->SetItemIndex(0);
    CBOrdem->SetBounds(680, 72, 120, 22);
    CBCresc = kv::CaixaEm(filtro, "CBCresc", "Crescente", 810, 74, 100);
    CBCresc->SetChecked(true);
    EditObs = kv::TextoFiltroEm(filtro, "EditObs", "Obs.", 920, 56, 140);

    kv::PreparaListaMarcacao(QueryDoc, DsDoc, "QueryDoc");
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 0, 0, 0, 220,
                          {{"check", " "},          {"docdvenc", "D.Venc"},        {"pardes", "Parceiro"},
                           {"doctccod", "Cod.Cob"}, {"tcdes", "Cobrança"},         {"docsta", "Sta"},
                           {"docv", "Valor"},       {"docdesc", "Desc"},           {"docjuros", "Juros"},
                           {"doc_notafiscal", "N.Fiscal"}, {"docnum", "Doc/Cheque"}, {"docbancod", "Cod.Banco"},
                           {"docag", "Agência"},    {"doccc", "C.Corr"},           {"doc_d_competencia", "D.Compet"},
                           {"doc_conta_id", "Cod.Conta"}, {"conta_descricao", "Des.Conta"}, {"docnn", "N.Número"},
                           {"doc_arq_remessa", "Arq.Remessa"}, {"doccod", "Cod.Lanc"}, {"docdescb", "Desc.B"},
                           {"docjurosb", "Juros.B"}, {"doc_cart_codigo", "Carteira"}, {"docobs", "Observação"},
                           {"docobsbol", "Obs. Boleto"}});
    DBGrid1->SetAlign(alTop);
    // The voucher list can't be edited; marks change only through MarcarLinha and MarcarTodos.
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = [this](TObject *) { MarcarLinha(); };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) {
        // Space toggles the mark only in the mark column. Clearing the key stops the grid from
        // also handling it.
        if (k == QLatin1Char(' ') && DBGrid1->SelectedIndex() == 0) {
            k = QChar();
            MarcarLinha();
        }
    };
    DBGrid1->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Insert on the voucher list builds an instalment from the voucher under the cursor,
        // copying its company, type, collection, nosso número and document number. If the voucher
        // is unmarked or the post is refused by the checks, any row still being inserted is
        // cancelled, so no half-filled instalment stays behind.
        if (k == VK_INSERT && tbGravar->Enabled()) {
            k = 0;
            if (NovaParcela(true) && kv::ComAviso([this] { QueryDocRen.Post(); }))
                DBGrid2->SetFocus();
            else if (QueryDocRen.State() == dsInsert)
                QueryDocRen.Cancel();
        }
    };
    DBGrid1->OnTitleClick = [this](TColumn *c) {
        // A click on the mark column's title marks or unmarks the whole list; any other title
        // starts a search on that column.
        if (!c || !QueryDoc.Active() || QueryDoc.IsEmpty())
            return;
        if (c == DBGrid1->Columns(0))
            MarcarTodos();
        else
            kv::BuscaNaColunaDocumentos(c);
    };
    StatusSelect = kv::BarraEstadoEm(this, {180, 80, 240, 120});

    QueryDocRen.SetName(QStringLiteral("QueryDocRen"));
    QueryDocRen.SetDatabase(vuzov);
    // Posts and deletes stay in the dataset. Gravar reads them from there and drops them with
    // CancelUpdates once the renegotiation succeeds.
    QueryDocRen.SetCachedUpdates(true);
    // Abort here stops the grid's own append, so a typed instalment only exists while the voucher
    // under the cursor is marked.
    QueryDocRen.OnNewRecord = [this](TDataSet *) {
        // A row typed in the grid takes its defaults as one made by Insert.
        if (!NovaParcela())
            Abort();
    };
    // antesDePostarParcela aborts the post at its first failed check.
    QueryDocRen.BeforePost = [this](TDataSet *) { antesDePostarParcela(); };
    // Recounting after each post and delete keeps m_diferenca current, so the next instalment
    // starts from what is still open.
    QueryDocRen.AfterPost = [this](TDataSet *) { Totais(); };
    // A row reached starts in the cell the grid already shows.
    QueryDocRen.AfterScroll = [this](TDataSet *) {
        const TField *f = DBGrid2->SelectedField();
        m_valorEntrada = f ? f->Value() : QVariant();
    };
    QueryDocRen.AfterDelete = [this](TDataSet *) { Totais(); };
    DsDocRen.SetDataSet(&QueryDocRen);
    DBGrid2 = kv::GradeEm(this, "DBGrid2", &DsDocRen, 0, 0, 0, 0,
                          {{"docdvenc", "D.Venc"},       {"doctccod", "Cod.Cob"},     {"cobranca", "Cobrança"},
                           {"docv", "Valor"},            {"docdesc", "Desc"},         {"docjuros", "Juros"},
                           {"doc_notafiscal", "N.Fiscal"}, {"docnum", "Doc/Cheque"},  {"docbancod", "Cod.Banco"},
                           {"banco", "Banco"},           {"docag", "Agência"},        {"doccc", "C.Corr"},
                           {"docobsbol", "Obs.Boleto"},  {"docnn", "N.Número"},       {"doc_d_competencia", "D.Compet"},
                           {"doc_arq_remessa", "Arq.Remessa"}, {"doc_conta_id", "Cod.Conta"},
                           {"doc_cart_codigo", "Carteira"}, {"docdemi", "Dt. Emi"}});
    DBGrid2->SetAlign(alClient);
    DBGrid2->SetReadOnly(false);
    // The description columns are filled only by the code lookups, never typed.
    for (int i = 0; i < DBGrid2->ColumnCount(); ++i)
        if (DBGrid2->Columns(i)->FieldName() == QLatin1String("cobranca")
            || DBGrid2->Columns(i)->FieldName() == QLatin1String("banco"))
            DBGrid2->Columns(i)->SetReadOnly(true);
    // saiColunaParcela compares the cell with this value, so leaving an unchanged cell runs no
    // check.
    DBGrid2->OnColEnter = [this](TObject *) {
        const TField *f = DBGrid2->SelectedField();
        m_valorEntrada = f && QueryDocRen.Active() ? f->Value() : QVariant();
    };
    DBGrid2->OnColExit = [this](TObject *) { saiColunaParcela(); };
    DBGrid2->OnKeyPress = [this](TObject *, QChar &k) {
        // Space on a code column opens that column's search, which fills the code and its
        // description. Every other key, and space elsewhere, goes to EnterGrade.
        if (k == QLatin1Char(' ')) {
            TField *f = DBGrid2->SelectedField();
            const QString busca = f ? sqlColunaParcela(f->FieldName(), 2) : QString();
            if (!busca.isEmpty()) {
                k = QChar();
                const char *d = descricaoParcela(f->FieldName());
                LocalizaGrade(DBGrid2, {QueryDocRen.FieldByName(QString::fromLatin1(d))}, busca, false, true);
                return;
            }
        }
        EnterGrade(DBGrid2, k);
    };
    DBGrid2->OnKeyDown = [this](TObject *, quint16 &k, TShiftState s) {
        // Ctrl+Delete removes the current instalment from the cached list; AfterDelete then
        // recounts the totals.
        if (k == Qt::Key_Delete && (s & ssCtrl) && QueryDocRen.Active() && !QueryDocRen.IsEmpty()) {
            k = 0;
            QueryDocRen.Delete();
        }
    };
    // While the instalments are typed only the marked vouchers show.
    QueryDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == kMarcaVale;
    };
    // The filter holds only while the instalment grid has the focus. The voucher under the cursor,
    // which NovaParcela copies, is then always a marked one, and with none marked the filtered
    // list is empty and NovaParcela refuses.
    DBGrid2->OnEnter = [this](TObject *) {
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(true);
    };
    // Turning the filter off on leaving shows the whole list again, so marks can be changed.
    DBGrid2->OnExit = [this](TObject *) {
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(false);
    };
    StatusLanc = kv::BarraEstadoEm(this, {180, 80, 240, 120});
    StatusBar4 = kv::BarraEstadoEm(this, {150, 80, 150, 120});

    // Errors from the selection are shown by ComAviso; Gravar runs the selection the same way
    // after saving.
    tbSelecionar->OnClick = [this](TObject *) { kv::ComAviso([this] { Selecionar(); }); };
    tbGravar->OnClick = [this](TObject *) { Gravar(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(61); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    // Closing asks about a list being edited; Cancel keeps the form.
    OnCloseQuery = [this](TObject *, bool &pode) {
        try {
            FechaForm(this, &QueryDoc);
            FechaForm(this, &QueryDocRen);
        } catch (const EAbort &) {
            pode = false;
        }
    };
}

TFormRenDocVale::~TFormRenDocVale()
{
    // Clears the global only if it still points at this form.
    if (FormRenDocVale == this)
        FormRenDocVale = nullptr;
}

// Both period ends start at the server's current date and the cashier comes from CaixaFuncionario.
// Totais runs before any list is open, so every count and total shows zero.
void TFormRenDocVale::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    CaixaFuncionario(EditCxCod, EditCxDes);
    Totais();
}

// Builds the statement with each filter value collected in valores, not written into the text,
// then opens both lists, so any instalments typed before are replaced by an empty list.
void TFormRenDocVale::Selecionar()
{
    QVariantList valores;
    // The empty cast column is the mark, so each selection starts with nothing marked. The join on
    // tc with tctdoc 'VL' keeps vouchers only. Rows already settled by date (docdbai), with status
    // RN or EX, or judged settled by f_doc_baixado are left out.
    QString sql = QStringLiteral(
        "select distinct(doccod),cast('' as char(1)) as check, docempparcod,doctipo,docsta, docdvenc,doctccod,tcdes, "
        "docv,docdesc,docjuros, docnum,docbancod,docag,doccc,docdevparcod,docdlan,docdsta,docfunparcod, "
        "docrcaparcod,docnn,docdescb,docjurosb,doc_cart_codigo,doc_d_competencia, "
        "doc_notafiscal,doc_conta_id,doc_arq_remessa,pardes,conta_descricao, cast(docobs as varchar(254)) as docobs, "
        "docobsbol,doccxmvcod, doc_cc_id,docdonocxcod,docdonousuparcod,docdonodt,doccarcod,docdemi from doc join tc "
        "on doctccod=tccod and tctdoc = 'VL' join par on docdevparcod=parcod left join conta on doc_conta_id=conta_id "
        "where doctipo in ('CRV') and docdbai is null and docsta not in ('RN','EX') and not f_doc_baixado(docsta)");
    // The renegotiation writes its history, documents and movement in the
    // current company: it lists that company's vouchers only.
    sql += QStringLiteral(" and docempparcod=") + kv::ParametroSQL(valores, CodigoEmpresa);
    // The period applies only while "Qualquer Data" is unchecked; ComboData picks which date it
    // filters.
    if (!CheckQData->Checked())
        sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DTPVenc1->Date(),
                                   DTPVenc2->Date(), valores);
    // A box that yields no code adds no filter.
    if (const auto c = kv::CodigoDoFiltro(EditDev->Text(), QStringLiteral("Parceiro")))
        sql += QStringLiteral(" and docdevparcod=") + kv::ParametroSQL(valores, *c);
    if (const auto c = kv::CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de Cobrança")))
        sql += QStringLiteral(" and doctccod=") + kv::ParametroSQL(valores, *c);
    sql += kv::CondicaoValorTexto(EditValorAb->Text(), valores);
    sql += kv::CondicoesTextos({{}, {}, {}, EditObs->Text(), {}}, valores);
    // The sort column follows CBOrdem's items, with the index clamped to 0..4, and doccod breaks
    // ties. Example: index 2 with Crescente unchecked gives " order by docv desc, doccod".
    static const char *const ordens[] = {"cast(docdvenc as date)", "pardes", "docv", "doc_notafiscal", "docnum"};
    sql += QStringLiteral(" order by ") + QLatin1String(ordens[qBound(0, CBOrdem->ItemIndex(), 4)])
           + (CBCresc->Checked() ? QString() : QStringLiteral(" desc")) + QStringLiteral(", doccod");
    kv::AbreComValores(QueryDoc, sql, valores);
    for (const char *c : {"docv", "docdesc", "docjuros"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The where clause on doccod 0 opens the instalment columns with no rows, plus two null text
    // columns, cobranca and banco, for the lookups' descriptions.
    kv::AbreComValores(QueryDocRen,
                       QStringLiteral("select ") + QLatin1String(kColunasParcela)
                           + QStringLiteral(", cast(null as varchar(254)) as cobranca, cast(null as varchar(254)) as "
                                            "banco from doc where doccod = 0"),
                       {});
    // These two fields are marked required, so a post with either empty is refused by the field
    // check, besides the checks in antesDePostarParcela.
    for (const char *c : {"doc_d_competencia", "doc_cart_codigo"})
        QueryDocRen.FieldByName(QString::fromLatin1(c))->SetRequired(true);
    QueryDocRen.FieldByName(QStringLiteral("docdvenc"))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    for (const char *c : {"docv", "docdesc", "docjuros"})
        QueryDocRen.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    // A fresh list starts with the mark column's title blank, since every row starts unmarked.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    // Saving and inserting from the list are possible only when the selection found vouchers.
    tbGravar->SetEnabled(!QueryDoc.IsEmpty());
    Totais();
}

// Toggles the mark of the current voucher only; unlike MarcarTodos it leaves the instalment being
// edited as it is.
void TFormRenDocVale::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    kv::AlternaMarca(QueryDoc);
    Totais();
}

// marcar tells whether the list ended up marked. With no instalments yet, marking appends one, and
// through OnNewRecord NovaParcela gives it m_diferenca, which Totais has just made the full marked
// total. Example: vouchers of 100, 50 and 25 give a new instalment of 175. Otherwise the current
// instalment is put in edit and gets the marked total, or zero when the list was unmarked.
void TFormRenDocVale::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    const bool marcar = kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0));
    Totais();
    // The instalment being edited follows: the marked total, or nothing.
    if (!QueryDocRen.Active())
        return;
    if (QueryDocRen.IsEmpty() && QueryDocRen.State() != dsInsert) {
        if (marcar)
            QueryDocRen.Append();
        return;
    }
    if (QueryDocRen.State() != dsInsert && QueryDocRen.State() != dsEdit)
        QueryDocRen.Edit();
    QueryDocRen.FieldByName(QStringLiteral("docv"))->SetAsDecimal(marcar ? m_totalMarcado : Decimal());
}

// Fails with a message unless the voucher under the cursor is marked. pelaListaVales, used by the
// Insert key on the voucher list, copies that voucher's company, type, collection, nosso número
// and document number. Otherwise the row gets the session's company and type CRV, and the
// collection code is left empty.
bool TFormRenDocVale::NovaParcela(bool pelaListaVales)
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty()
        || QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != kMarcaVale) {
        Mensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o cursor no registro "
                                "desejado no Grid Documentos a Renegociar."),
                 8);
        return false;
    }
    // The server's time is both the status date and the launch date of the new row.
    const QDateTime agora = DataHoraServidor();
    // When called from OnNewRecord the row is already being inserted, so no second Append happens.
    // From elsewhere, OnNewRecord is detached around Append so this method doesn't run twice on
    // the same row.
    if (QueryDocRen.State() != dsInsert) {
        // OnNewRecord runs inside Append; this call comes from elsewhere.
        const auto guarda = QueryDocRen.OnNewRecord;
        QueryDocRen.OnNewRecord = nullptr;
        QueryDocRen.Append();
        QueryDocRen.OnNewRecord = guarda;
    }
    const auto campo = [this](const char *c) { return QueryDocRen.FieldByName(QString::fromLatin1(c)); };
    const auto copia = [&](const char *c) { campo(c)->SetValue(QueryDoc.FieldByName(QString::fromLatin1(c))->Value()); };
    campo("doccod")->SetAsInteger(0);
    campo("docsta")->SetAsString(QStringLiteral("LA"));
    campo("docdsta")->SetAsDateTime(agora);
    campo("docdlan")->SetAsDateTime(agora);
    const QDate emissao = dataVale(QueryDoc, "docdemi");
    if (emissao.isValid())
        campo("docdemi")->SetAsDateTime(QDateTime(emissao, QTime(0, 0)));
    // Discounts and interest start at a default Decimal; only the value is carried over.
    for (const char *c : {"docdesc", "docjuros", "docdescb", "docjurosb"})
        campo(c)->SetAsDecimal(Decimal());
    campo("docfunparcod")->SetAsInteger(CodigoUsuario);
    for (const char *c : {"docdevparcod", "docrcaparcod", "doc_conta_id", "doc_cc_id", "doc_cart_codigo",
                          "doc_notafiscal", "doc_arq_remessa", "docdvenc", "doc_d_competencia", "docdonocxcod",
                          "docdonousuparcod", "docdonodt"})
        copia(c);
    if (pelaListaVales) {
        for (const char *c : {"docempparcod", "doctipo", "doctccod", "docnn", "docnum"})
            copia(c);
    } else {
        campo("docempparcod")->SetAsInteger(CodigoEmpresa);
        campo("doctipo")->SetAsString(QStringLiteral("CRV"));
    }
    // Each description is looked up with the column's by-code statement; an empty code leaves its
    // description null.
    for (const char *c : {"doctccod", "docbancod"}) {
        const TField *codigo = campo(c);
        campo(descricaoParcela(QString::fromLatin1(c)))
            ->SetValue(codigo->IsNull() ? QVariant()
                                        : RetornaValor(sqlColunaParcela(QString::fromLatin1(c), 1), codigo->Value()));
    }
    // The new row takes what is still open. Example: 300 marked and 100 already typed give 200;
    // when the instalments already exceed the marked total this value is negative.
    campo("docv")->SetAsDecimal(m_diferenca);
    // Taking the cell's value here means leaving the first cell untouched runs no check.
    if (const TField *f = DBGrid2->SelectedField())
        m_valorEntrada = f->Value();
    return true;
}

// Each failed check shows its message, moves the grid to the offending column when one is named,
// and aborts the post, so only the first failure is reported. The order is due date, collection,
// document number, account, then the cheque fields.
void TFormRenDocVale::antesDePostarParcela()
{
    const auto campo = [this](const char *c) { return QueryDocRen.FieldByName(QString::fromLatin1(c)); };
    const auto recusa = [&](const char *texto, int tipo, const char *coluna) {
        Mensagem(QString::fromUtf8(texto), tipo);
        if (coluna)
            for (int i = 0; i < DBGrid2->ColumnCount(); ++i)
                if (DBGrid2->Columns(i)->FieldName() == QLatin1String(coluna))
                    DBGrid2->SetSelectedIndex(i);
        Abort();
    };
    if (campo("docdvenc")->IsNull())
        recusa("Informe a data de vencimento.", 8, "docdvenc");
    // A code of zero or below counts as missing.
    const int cobranca = campo("doctccod")->AsInteger();
    if (cobranca <= 0)
        recusa("Informe o Tipo de Cobrança.", 4, "doctccod");
    // The collection's document kind decides which of the following fields are required.
    const QString tdoc =
        RetornaValor(QStringLiteral("select tctdoc from tc where tccod = :0"), cobranca).toString().trimmed();
    // The two customer-credit fields are cleared before a refusal for a missing document number or
    // cheque field.
    const auto limpaCredito = [&] {
        campo("doclanccredcli")->Clear();
        campo("docbaicredcli")->Clear();
    };
    // Kinds CH, DP, NP and BO require a document number.
    if (QStringList{QStringLiteral("CH"), QStringLiteral("DP"), QStringLiteral("NP"), QStringLiteral("BO")}.contains(tdoc)
        && campo("docnum")->AsString().trimmed().isEmpty()) {
        limpaCredito();
        recusa("Informe o Documento.", 4, "docnum");
    }
    // With no column named, the grid stays on its current column.
    if (campo("doc_conta_id")->AsInteger() <= 0)
        recusa("Informe a Conta.", 4, nullptr);
    if (tdoc == QLatin1String("CH")) {
        const std::pair<const char *, const char *> cheque[] = {
            {"docbancod", "Informe o Banco."}, {"docag", "Informe a Agência."}, {"doccc", "Informe a Conta Corrente."}};
        // For cheques, a bank, agency or account that is empty or exactly "0" counts as missing;
        // an agency of "0" is refused like a blank one.
        for (const auto &[coluna, texto] : cheque)
            if (campo(coluna)->AsString().trimmed().isEmpty() || campo(coluna)->AsString().trimmed() == QLatin1String("0")) {
                limpaCredito();
                recusa(texto, 4, coluna);
            }
    }
    // The original due date defaults to the due date when the row has none.
    if (campo("docdvenco")->IsNull())
        campo("docdvenco")->SetValue(campo("docdvenc")->Value());
}

// Runs only while a row is being edited or inserted and the cell differs from its value on entry.
// Code columns are checked against the by-code statement and fill their description. The due date
// goes to ConfirmaVencimentoAnterior, and the document number is checked with the row's
// collection, bank, agency and account.
void TFormRenDocVale::saiColunaParcela()
{
    TField *f = DBGrid2->SelectedField();
    if (!f || !QueryDocRen.Active() || (QueryDocRen.State() != dsEdit && QueryDocRen.State() != dsInsert)
        || f->Value() == m_valorEntrada)
        return;
    const QString nome = f->FieldName();
    if (const QString busca = sqlColunaParcela(nome, 2); !busca.isEmpty()) {
        ValidaCodigoGrade(DBGrid2, {QueryDocRen.FieldByName(QString::fromLatin1(descricaoParcela(nome)))},
                          sqlColunaParcela(nome, 1), busca, true);
    } else if (nome == QLatin1String("docdvenc")) {
        kv::ConfirmaVencimentoAnterior(dataVale(QueryDocRen, "docdvenc"));
    } else if (nome == QLatin1String("docnum")) {
        ValidaNumeroCheque(f, QueryDocRen.FieldByName(QStringLiteral("doctccod"))->AsInteger(),
                           QueryDocRen.FieldByName(QStringLiteral("docbancod")),
                           QueryDocRen.FieldByName(QStringLiteral("docag")),
                           QueryDocRen.FieldByName(QStringLiteral("doccc")), f->AsString());
    }
}

// The marked vouchers are counted by scanning every record by number, so the cursor and the
// current mark don't move.
void TFormRenDocVale::Totais()
{
    m_marcados = 0;
    m_totalMarcado = Decimal();
    if (QueryDoc.Active()) {
        const TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
        for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
            if (QueryDoc.ValueAt(r, marca).toString() == kMarcaVale) {
                ++m_marcados;
                m_totalMarcado += decimalVale(QueryDoc, r, "docv");
            }
    }
    int parcelas = 0;
    Decimal total;
    // Only the rows kv::LinhasVisiveis reports are counted.
    if (QueryDocRen.Active())
        for (int r = 1; r <= kv::LinhasVisiveis(&QueryDocRen); ++r) {
            ++parcelas;
            total += decimalVale(QueryDocRen, r, "docv");
        }
    // Example: vouchers of 500 marked and instalments of 200 and 150 give a difference of 150. The
    // quantity panel is the number of marked vouchers minus the number of instalments, and neither
    // difference is required to be zero here.
    m_diferenca = m_totalMarcado - total;
    StatusSelect->Panels(0)->SetText(QStringLiteral("Qt Documentos selecionados"));
    StatusSelect->Panels(1)->SetText(QString::number(m_marcados));
    StatusSelect->Panels(2)->SetText(QStringLiteral("Valor Total Documentos selecionados"));
    StatusSelect->Panels(3)->SetText(m_totalMarcado.format(u"##,#00.00"));
    StatusLanc->Panels(0)->SetText(QStringLiteral("Qt Documentos lançados"));
    StatusLanc->Panels(1)->SetText(QString::number(parcelas));
    StatusLanc->Panels(2)->SetText(QStringLiteral("Valor Total Documentos lançados"));
    StatusLanc->Panels(3)->SetText(total.format(u"##,#00.00"));
    StatusBar4->Panels(0)->SetText(QStringLiteral("Diferença de Qtdes.:"));
    StatusBar4->Panels(1)->SetText(QString::number(m_marcados - parcelas));
    StatusBar4->Panels(2)->SetText(QStringLiteral("Diferença dos Totais:"));
    StatusBar4->Panels(3)->SetText(m_diferenca.format(u"##,#0.00"));
}

// An instalment still being typed is posted first; if its checks refuse it, nothing is saved. The
// cashier's date is then checked against the server time.
void TFormRenDocVale::Gravar()
{
    if (QueryDocRen.Active() && (QueryDocRen.State() == dsInsert || QueryDocRen.State() == dsEdit)
        && !kv::ComAviso([this] { QueryDocRen.Post(); }))
        return;
    if (!ValidaDataCaixa(EditCxCod, DataHoraServidor()))
        return;
    kv::RenegociacaoVales r;
    r.Caixa = EditCxCod->Text().trimmed().toInt();
    if (QueryDoc.Active()) {
        const auto v = [this](int linha, const char *c) {
            return QueryDoc.ValueAt(linha, QueryDoc.FieldByName(QString::fromLatin1(c)));
        };
        // Only marked vouchers are sent, each with its code, trimmed status, value, discount and
        // interest.
        for (int i = 1; i <= QueryDoc.RecordCount(); ++i)
            if (v(i, "check").toString() == kMarcaVale)
                r.Vales.push_back({v(i, "doccod").toInt(), v(i, "docsta").toString().trimmed(),
                                   decimalVale(QueryDoc, i, "docv"), decimalVale(QueryDoc, i, "docdesc"),
                                   decimalVale(QueryDoc, i, "docjuros")});
    }
    if (QueryDocRen.Active())
        for (QueryDocRen.First(); !QueryDocRen.Eof(); QueryDocRen.Next()) {
            const auto inteiro = [this](const char *c) { return QueryDocRen.FieldByName(QString::fromLatin1(c))->AsInteger(); };
            const auto texto = [this](const char *c) { return QueryDocRen.FieldByName(QString::fromLatin1(c))->AsString(); };
            const auto momento = [this](const char *c) {
                const TField *f = QueryDocRen.FieldByName(QString::fromLatin1(c));
                return f->IsNull() ? QDateTime() : f->AsDateTime();
            };
            kv::ParcelaVale p;
            p.Empresa = inteiro("docempparcod");
            // An instalment without a type is sent as CRV.
            p.Tipo = texto("doctipo").trimmed().isEmpty() ? QStringLiteral("CRV") : texto("doctipo").trimmed();
            p.Vencimento = dataVale(QueryDocRen, "docdvenc");
            p.Emissao = dataVale(QueryDocRen, "docdemi");
            p.Competencia = dataVale(QueryDocRen, "doc_d_competencia");
            p.Lancamento = momento("docdlan");
            p.Cobranca = inteiro("doctccod");
            p.Valor = atualVale(QueryDocRen, "docv");
            p.Desconto = atualVale(QueryDocRen, "docdesc");
            p.Juros = atualVale(QueryDocRen, "docjuros");
            p.LancaCredito = atualVale(QueryDocRen, "doclanccredcli");
            p.BaixaCredito = atualVale(QueryDocRen, "docbaicredcli");
            p.NotaFiscal = texto("doc_notafiscal");
            p.Numero = texto("docnum");
            p.NossoNumero = texto("docnn");
            p.ObservacaoBoleto = texto("docobsbol");
            p.Agencia = texto("docag");
            p.ContaCorrente = texto("doccc");
            p.ArquivoRemessa = texto("doc_arq_remessa");
            p.Banco = inteiro("docbancod");
            p.Conta = inteiro("doc_conta_id");
            p.CentroCusto = inteiro("doc_cc_id");
            p.Carteira = inteiro("doc_cart_codigo");
            p.Devedor = inteiro("docdevparcod");
            p.Representante = inteiro("docrcaparcod");
            p.Carregamento = inteiro("doccarcod");
            p.CaixaDono = inteiro("docdonocxcod");
            p.UsuarioDono = inteiro("docdonousuparcod");
            p.DonoDt = momento("docdonodt");
            r.Parcelas.push_back(p);
        }
    try {
        // An empty list of new documents returns without reloading, so the marks and instalments
        // stay on screen.
        const QList<int> novos = kv::RenegociaVales(
            r, [](const QString &pergunta) { return Mensagem(pergunta, 16) == 6; }, RelogioEstacao);
        if (novos.isEmpty())
            return;
    } catch (const Exception &e) {
        // The lists keep their rows, marks and instalments for another try.
        Mensagem(e.Message(), 8);
        return;
    }
    // After a successful save both lists' cached changes are dropped before selecting again, and
    // the focus returns to the partner filter for the next renegotiation.
    QueryDoc.CancelUpdates();
    QueryDocRen.CancelUpdates();
    kv::ComAviso([this] { Selecionar(); });
    EditDev->SetFocus();
    EditDev->selectAll();
}
