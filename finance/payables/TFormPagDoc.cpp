/*
 * Runs a payment in which a supplier's marked payables are settled against marked receivable
 * documents, with any gap between the two becoming a new difference document. The upper list works
 * on QDocPag and the lower one on QDocRec. Each list is filled through Filtros and its rows are
 * toggled by MarcaDocumento or MarcaTodaLista. Those keep the four totals (TotalPag, TotalPagar,
 * TotalRec, TotalReceber) in step and call CalculaDiferenca, which sets TipoDiferenca and
 * ParceiroDiferenca. The Conta lookup and tbGravarClick read that state. tbGravarClick then hands
 * the marked rows and the difference fields to TPagamentoDocumentos, and only a completed save
 * returns the form to EstadoInicial.
 */
#include "finance/payables/TFormPagDoc.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "finance/payables/PagamentoDocumentos.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TFormBuscaDoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/AjustesSessao.h"

TFormPagDoc *FormPagDoc = nullptr;

namespace formpagdoc {

// Grid column indexes that may be edited when a list has rows, counted in the order of the
// constructor's colunas table: 0 check, 6 doc_notafiscal, 7 docnum, 9 docdescb, 10 docjurosb, 11
// valor_pag, 12 docdpag, 14 docbancod, 16 docag, 17 doccc, 18 doc_conta_id and 20 doctccod.
const int kEditaveis[] = {0, 6, 7, 9, 10, 11, 12, 14, 16, 17, 18, 20};

QString Dinheiro(const kv::Decimal &v)
{
    // Used for the four total labels; CalculaDiferenca formats the difference with its own
    // pattern.
    return v.format(u"##,#00.00");
}

std::optional<int> CodigoOpcional(const TEdit *e)
{
    // A code that is no whole number is refused, never taken as none.
    const int v = TextoParaInteiro(e->Text());
    // Zero or a negative number yields no code, so an empty optional means "not informed" to the
    // payment.
    return v > 0 ? std::optional<int>(v) : std::nullopt;
}

// The marked rows of a list as the payment takes them.
kv::ListaPagamento Lista(TQuery &q, const TEdit *caixa, const TCheckBox *agrupa)
{
    kv::ListaPagamento l;
    // A register that is not informed is passed as 0, not as an empty optional.
    l.caixa = CodigoOpcional(caixa).value_or(0);
    l.agrupa = agrupa->Checked();
    // A list that was never filled still gives its register and grouping flag, with no documents.
    if (!q.Active())
        return l;
    // Walks the whole dataset and leaves the cursor at Eof; the rows themselves are not changed.
    for (q.First(); !q.Eof(); q.Next()) {
        auto f = [&q](const char *n) { return q.FieldByName(QString::fromLatin1(n)); };
        kv::DocumentoPagamento d;
        d.marcado = f("check")->AsString() == QLatin1String("X");
        // Only rows whose check field is "X" become documents; every other row is skipped.
        if (!d.marcado)
            continue;
        d.codigo = f("doccod")->AsInteger();
        d.tipo = f("doctipo")->AsString().trimmed();
        d.situacao = f("docsta")->AsString().trimmed();
        d.parceiro = f("pardes")->AsString();
        d.valor = f("docv")->AsDecimal();
        d.desconto = f("docdescb")->AsDecimal();
        d.juros = f("docjurosb")->AsDecimal();
        // Payment date, bank and account stay unset when their fields are null, so the payment can
        // tell "empty" apart from a zero value.
        if (!f("docdpag")->IsNull())
            d.pagamento = f("docdpag")->AsDateTime();
        d.numero = f("docnum")->AsString();
        if (!f("docbancod")->IsNull())
            d.banco = f("docbancod")->AsInteger();
        d.agencia = f("docag")->AsString();
        d.contaCorrente = f("doccc")->AsString();
        if (!f("doc_conta_id")->IsNull())
            d.conta = f("doc_conta_id")->AsInteger();
        d.cobranca = f("doctccod")->AsInteger();
        d.notaFiscal = f("doc_notafiscal")->AsString();
        l.documentos.push_back(d);
    }
    return l;
}

} // namespace formpagdoc

TFormPagDoc::TFormPagDoc(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormPagDoc"));
    SetCaption(QStringLiteral("Pagamento com Cheque"));
    SetKeyPreview(true);
    resize(1000, 700);
    PainelTituloEm(this, QStringLiteral("PAGAMENTO COM CHEQUE DE TERCEIROS"));
    ToolBar1 = BarraPadrao(this, {}, 72, 36);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("Novo"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbGravar->SetHint(QStringLiteral("Grava as alterações"));
    tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = BotaoPadrao(ToolBar1, "tbSair");

    // Builds a fresh register lookup provider on each call, because three separate fields use it:
    // the payables register, the receivables register and the difference register.
    const auto caixa = [] {
        return ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                           QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes"));
    };
    const char *const colunas[][2] = {{"check", " "}, {"doctipo", "Tipo"}, {"docdlan", "Dt.Emissão"},
                                      {"docdvenc", "Dt.Venc"}, {"pardes", "Fornecedor"}, {"cob", "Cob"},
                                      {"doc_notafiscal", "Nota Fiscal"}, {"docnum", "Doc/cheque"}, {"docv", "Valor"},
                                      {"docdescb", "Desc.B"}, {"docjurosb", "Juros.B"}, {"valor_pag", "Valor.Pag"},
                                      {"docdpag", "Dt.Pag"}, {"dias_atraso", "Dias_atraso"},
                                      {"docbancod", "Cod.Banco"}, {"banco", "Banco"}, {"docag", "Agência"},
                                      {"doccc", "C.Corr"}, {"doc_conta_id", "ID.Conta"}, {"conta", "Conta"},
                                      {"doctccod", "ID.Cobrança"}, {"cobranca", "Cobrança"}, {"doccod", "ID.Doc"}};
    // Builds one list group. The pagar flag chooses the query, data source, control names and
    // captions, and the last branch stores the created controls in the matching members. Called
    // once for payables at y 60 and once for receivables at y 292.
    const auto lista = [&](bool pagar, int y) {
        auto *grupo = new TGroupBox(this, pagar ? QStringLiteral("Documentos a Pagar")
                                                : QStringLiteral("Documentos a Receber"));
        grupo->SetBounds(0, y, 1000, 230);
        const CodigoBusca cx = CodigoComLookup(grupo, pagar ? "EditPagCxCod" : "EditRecCxCod", "Caixa", 8, 16, caixa());
        auto *agrupa = CaixaEm(grupo, pagar ? "CheckPagAgrupLanc" : "CheckRecAgrupLanc", "Agrupa Lançamento", 420, 32,
                               160);
        TQuery &q = pagar ? QDocPag : QDocRec;
        TDataSource &ds = pagar ? DsDocPag : DsDocRec;
        q.SetName(pagar ? QStringLiteral("QDocPag") : QStringLiteral("QDocRec"));
        q.SetDatabase(vuzov);
        // Cached updates keep marks and edits in memory until the payment is saved.
        q.SetCachedUpdates(true);
        // When filtering is active, only marked rows pass.
        q.OnFilterRecord = [](TDataSet *d, bool &aceita) {
            aceita = d->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
        };
        // New rows cannot be added in the grid; rows come only from the document search.
        q.BeforeInsert = [](TDataSet *) { Abort(); };
        ds.SetDataSet(&q);
        auto *grade = GradeEm(grupo, pagar ? "DBGrid1" : "DBGrid2", &ds, 8, 62, 980, 130, {});
        for (const auto &c : colunas)
            grade->AddColumn(QString::fromLatin1(c[0]))
                ->Title()
                ->SetCaption(!pagar && QLatin1String(c[0]) == QLatin1String("pardes") ? QStringLiteral("Cliente")
                                                                                       : QString::fromUtf8(c[1]));
        grade->OnDblClick = [this, &q](TObject *) { MarcaDocumento(q); };
        grade->OnTitleClick = [this, &q, grade](TColumn *c) {
            // Only a click on the title of the mark column (column 0) toggles the whole list.
            if (c == grade->Columns(0))
                MarcaTodaLista(q, grade);
        };
        auto *total = RotuloEm(grupo, "0,00", 120, 200);
        auto *totalPago = RotuloEm(grupo, "0,00", 400, 200);
        // Wide enough for the largest totals.
        total->SetWidth(110);
        totalPago->SetWidth(110);
        RotuloEm(grupo, "Valor Total: ", 8, 200);
        RotuloEm(grupo, "Valor Total a ser Pago: ", 240, 200);
        auto *filtros = new TBitBtn(grupo);
        filtros->SetName(pagar ? QStringLiteral("bbSelPag") : QStringLiteral("bbSelRec"));
        filtros->SetCaption(QStringLiteral("Filtros"));
        filtros->SetBounds(880, 196, 100, 26);
        filtros->OnClick = [this, pagar](TObject *) { Filtros(pagar); };
        if (pagar) {
            // Comma expressions assign every control of the pagar group to its members in one
            // statement.
            EditPagCxCod = cx.codigo, EditPagCxDes = cx.descricao, bbPagCx = cx.botao;
            CheckPagAgrupLanc = agrupa, DBGrid1 = grade, LabelDocPagDocV = total,
            LabelDocPagDocValorPago = totalPago, bbSelPag = filtros;
        } else {
            EditRecCxCod = cx.codigo, EditRecCxDes = cx.descricao, bbRecCx = cx.botao;
            CheckRecAgrupLanc = agrupa, DBGrid2 = grade, LabelDocRecDocV = total,
            LabelDocRecDocValorPago = totalPago, bbSelRec = filtros;
        }
    };
    lista(true, 60);
    lista(false, 292);

    GBDiferenca = new TGroupBox(this, QStringLiteral("Diferença"));
    GBDiferenca->SetName(QStringLiteral("GBDiferenca"));
    GBDiferenca->SetBounds(0, 524, 1000, 150);
    Editvalor = TextoFiltroEm(GBDiferenca, "Editvalor", "Valor", 8, 16, 100);
    Editvalor->SetReadOnly(true);
    const CodigoBusca tc = CodigoComLookup(
        GBDiferenca, "EditTCCod", "Tipo de cobrança", 120, 16,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as "
                                   "char(20)) else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then "
                                   "cast('LANC NO CAIXA' as char(20)) else cast('-' as char(20)) end) as tclancx from "
                                   "tc where tcdes like :0 order by tcdes")));
    // The returned code, description and button are kept in the members that EstadoInicial and
    // tbNovoClick enable, disable and clear.
    EditTCCod = tc.codigo, EditTCDes = tc.descricao, bbTC = tc.botao;
    EditTCCod->SetMaxLength(3);
    RotuloEm(GBDiferenca, "Dt.Vencimento", 540, 16);
    MEditVenc = new TMaskEdit(GBDiferenca);
    MEditVenc->SetName(QStringLiteral("MEditVenc"));
    MEditVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    MEditVenc->SetBounds(540, 32, 90, 22);
    EditDocCheque = TextoFiltroEm(GBDiferenca, "EditDocCheque", "Doc/Cheque", 640, 16, 100);
    EditBanco = TextoFiltroEm(GBDiferenca, "EditBanco", "Banco", 750, 16, 50);
    EditAgencia = TextoFiltroEm(GBDiferenca, "EditAgencia", "Agência", 810, 16, 70);
    EditContaCorrente = TextoFiltroEm(GBDiferenca, "EditContaCorrente", "C.Corr.", 890, 16, 90);
    const CodigoBusca conta = CodigoComLookup(
        GBDiferenca, "EditConta", "Conta", 8, 64,
        [this](QObject *s, quint8 tipo, QString &sql) {
            // The account filter is chosen each time the lookup runs, so it follows the current
            // TipoDiferenca. With a receivable difference ("CRO") the types are E and R; otherwise
            // (payable or none) they are D, I, C and S.
            const QString filtro = TipoDiferenca == QLatin1String("CRO")
                                       ? QStringLiteral(" and conta_tipo in ('E','R') ")
                                       : QStringLiteral(" and conta_tipo in ('D','I','C','S') ");
            // The two queries share the same filter. The first resolves a typed code to its
            // description and the second lists the matches, leaving out accounts with status I.
            ProvedorSQL(QStringLiteral("Select distinct conta_descricao from conta where conta_id = :0 and "
                                       "conta_status<>'I' ")
                            + filtro,
                        QStringLiteral("Select distinct conta_id as Código,conta_descricao as Descrição, gc_descricao "
                                       "as grupo from conta join grupo_conta on conta_gc_id = gc_id where cast(conta_id "
                                       "as varchar(10)) Like :0 and conta_status<>'I' ")
                            + filtro + QStringLiteral(" order by conta_id"))(s, tipo, sql);
        });
    EditConta = conta.codigo, EditContaDes = conta.descricao, bbConta = conta.botao;
    EditConta->SetMaxLength(3);
    const CodigoBusca cc = CodigoComLookup(
        GBDiferenca, "EditCC_id", "Centro de Custo", 340, 64, [](QObject *s, quint8 tipo, QString &sql) {
            // The maximum cost-centre level is read on every lookup, and only cost centres at that
            // level are offered.
            const QString nivel = QString::number(NivelMaximoCentroCusto);
            ProvedorSQL(QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0 and cc_nivel = ") + nivel,
                        QStringLiteral("Select cc_id as Código,cc_descricao as Descrição from centro_custo where "
                                       "cast(cc_id as varchar(254)) Like :0 and cc_nivel = ")
                            + nivel + QStringLiteral(" order by cc_descricao"))(s, tipo, sql);
        });
    EditCC_id = cc.codigo, EditCCDes = cc.descricao, bbCC = cc.botao;
    EditCC_id->SetMaxLength(3);
    const CodigoBusca dif = CodigoComLookup(GBDiferenca, "EditDifCxCod", "Caixa", 670, 64, caixa());
    EditDifCxCod = dif.codigo, EditDifCxDes = dif.descricao, bbDifCx = dif.botao;

    // The company setting is read once, at construction. "S" makes MarcaDocumento take a payable's
    // due date as its payment date instead of the server date.
    m_sugereVencimento = RetornaValor(QStringLiteral("select conf_sug_dtpag_venc from conf where confempparcod=:0"),
                                      CodigoEmpresa)
                             .toString()
                             .trimmed()
                         == QLatin1String("S");
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(61); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Escape while a payment is open (Novo disabled) asks for confirmation and then discards
        // everything through EstadoInicial. Setting k to 0 keeps the key from reaching TeclaForm.
        if (k == VK_ESCAPE && !tbNovo->Enabled()) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 1) == 6)
                EstadoInicial();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
    // The form opens idle: lists closed and entry controls disabled.
    EstadoInicial();
}

TFormPagDoc::~TFormPagDoc()
{
    // The global pointer is cleared only when it refers to this instance, so destroying another
    // instance leaves it untouched.
    if (FormPagDoc == this)
        FormPagDoc = nullptr;
}

void TFormPagDoc::EstadoInicial()
{
    // Closing both queries drops their rows and any cached, unsaved marks or edits.
    QDocPag.Close();
    QDocRec.Close();
    for (TEdit *e : {EditPagCxCod, EditPagCxDes, EditRecCxCod, EditRecCxDes, Editvalor, EditTCCod, EditTCDes,
                     EditDocCheque, EditBanco, EditAgencia, EditContaCorrente, EditConta, EditContaDes, EditCC_id,
                     EditCCDes, EditDifCxCod, EditDifCxDes})
        e->SetText(QString());
    MEditVenc->SetText(QString());
    // Resetting all four totals and the difference kind together keeps the labels, Editvalor and
    // the Conta filter consistent with empty lists.
    TotalPag = TotalPagar = TotalRec = TotalReceber = kv::Decimal();
    TipoDiferenca.clear();
    MostraTotais();
    tbNovo->SetEnabled(true);
    // The entry fields of the difference (due date, document, bank data) are not in this list;
    // they become unusable because GBDiferenca, which holds them, is disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{tbGravar, DBGrid1, DBGrid2, EditPagCxCod, EditRecCxCod,
                                                       EditDifCxCod, EditTCCod, EditConta, EditCC_id, bbPagCx, bbRecCx,
                                                       bbDifCx, bbTC, bbConta, bbCC, bbSelPag, bbSelRec,
                                                       CheckPagAgrupLanc, CheckRecAgrupLanc, GBDiferenca})
        w->setEnabled(false);
}

void TFormPagDoc::tbNovoClick()
{
    // Gravar and the difference group are left disabled here. ConfiguraGridDocumentos and
    // CalculaDiferenca enable them once the lists have rows.
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid1, DBGrid2, EditPagCxCod, EditRecCxCod, EditDifCxCod,
                                                       EditTCCod, EditConta, EditCC_id, bbPagCx, bbRecCx, bbDifCx,
                                                       bbTC, bbConta, bbCC, bbSelPag, bbSelRec, CheckPagAgrupLanc,
                                                       CheckRecAgrupLanc})
        w->setEnabled(true);
    // The difference document's due date starts as the server's current date.
    MEditVenc->SetText(DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy")));
    tbNovo->SetEnabled(false);
}

void TFormPagDoc::Filtros(bool pagar)
{
    // The search fills the chosen list. QDocRec is always passed as the second query, and the flag
    // is true for the receivables list.
    TFormBuscaDoc busca(this, pagar ? &QDocPag : &QDocRec, &QDocRec, !pagar,
                        pagar ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE"));
    busca.move(225, pagar ? 400 : 150);
    // Runs after the search selects documents. The refilled list's totals go back to zero before
    // its grid is reconfigured and the difference is recalculated.
    busca.AposSelecionar = [this, pagar] {
        if (pagar)
            TotalPag = TotalPagar = kv::Decimal();
        else
            TotalRec = TotalReceber = kv::Decimal();
        MostraTotais();
        ConfiguraGridDocumentos(pagar ? DBGrid1 : DBGrid2);
        CalculaDiferenca();
    };
    // Modal: control returns here only after the search closes.
    busca.ShowModal();
}

void TFormPagDoc::ConfiguraGridDocumentos(TDBGrid *grade)
{
    TDataSet *q = grade->DataSource()->DataSet();
    // A grid counts as having rows only when its dataset is open and not empty.
    const bool linhas = q->Active() && !q->IsEmpty();
    grade->SetReadOnly(!linhas);
    // Every column is locked first, so any column not in kEditaveis stays read-only.
    for (int i = 0; i < grade->ColumnCount(); ++i)
        grade->Columns(i)->SetReadOnly(true);
    for (int c : formpagdoc::kEditaveis)
        if (c < grade->ColumnCount()) {
            grade->Columns(c)->SetReadOnly(!linhas);
            // Editable columns are shown white, and shown in the info colour while they are
            // locked.
            grade->Columns(c)->SetColor(linhas ? clWhite : clInfoBk);
        }
    // Gravar follows whichever grid was configured last.
    tbGravar->SetEnabled(linhas);
}

void TFormPagDoc::MarcaDocumento(TQuery &lista)
{
    if (!lista.Active() || lista.IsEmpty())
        return;
    const bool pagar = &lista == &QDocPag;
    kv::Decimal &total = pagar ? TotalPag : TotalRec;
    kv::Decimal &totalPago = pagar ? TotalPagar : TotalReceber;
    // Face value and amount to pay are read before editing and used unchanged. For example, with a
    // total of 100 and a row of docv 50, marking gives 150 and unmarking brings it back to 100.
    const kv::Decimal face = lista.FieldByName(QStringLiteral("docv"))->AsDecimal();
    const kv::Decimal valorPag = lista.FieldByName(QStringLiteral("valor_pag"))->AsDecimal();
    lista.Edit();
    if (lista.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X")) {
        lista.FieldByName(QStringLiteral("check"))->SetAsString(QStringLiteral("X"));
        // A payable takes its due date when the company setting asks for it; every other case uses
        // the server date. Either way the time is midnight.
        const QDate dia = pagar && m_sugereVencimento ? lista.FieldByName(QStringLiteral("docdvenc"))->AsDate()
                                                      : DataHoraServidor().date();
        lista.FieldByName(QStringLiteral("docdpag"))->SetValue(QDateTime(dia, QTime(0, 0)));
        total = total + face;
        totalPago = totalPago + valorPag;
    } else {
        lista.FieldByName(QStringLiteral("check"))->SetAsString(QStringLiteral(" "));
        // Unmarking clears the payment date, so an unmarked row carries no date into the payment.
        lista.FieldByName(QStringLiteral("docdpag"))->Clear();
        total = total - face;
        totalPago = totalPago - valorPag;
    }
    // The row is posted before the totals are shown, so the mark is in the cached data that Lista
    // reads on save.
    lista.Post();
    MostraTotais();
    CalculaDiferenca();
}

void TFormPagDoc::MarcaTodaLista(TQuery &lista, TDBGrid *grade)
{
    if (!lista.Active() || lista.IsEmpty())
        return;
    const bool pagar = &lista == &QDocPag;
    // The mark column's title shows the state of the whole list: a title of "X" means the list is
    // fully marked, so this click unmarks.
    const bool marca = grade->Columns(0)->Title()->Caption() != QLatin1String("X");
    const QDateTime agora = DataHoraServidor();
    // The totals are summed from scratch rather than adjusted, so unmarking every row leaves both
    // at zero whatever they held before.
    kv::Decimal total, totalPago;
    for (lista.First(); !lista.Eof(); lista.Next()) {
        lista.Edit();
        lista.FieldByName(QStringLiteral("check"))->SetAsString(marca ? QStringLiteral("X") : QStringLiteral(" "));
        // The payment date is set to the full server timestamp on both marking and unmarking,
        // without the due-date suggestion used by MarcaDocumento.
        lista.FieldByName(QStringLiteral("docdpag"))->SetValue(agora);
        lista.Post();
        if (marca) {
            total = total + lista.FieldByName(QStringLiteral("docv"))->AsDecimal();
            totalPago = totalPago + lista.FieldByName(QStringLiteral("valor_pag"))->AsDecimal();
        }
    }
    grade->Columns(0)->Title()->SetCaption(marca ? QStringLiteral("X") : QStringLiteral(" "));
    (pagar ? TotalPag : TotalRec) = total;
    (pagar ? TotalPagar : TotalReceber) = totalPago;
    MostraTotais();
    CalculaDiferenca();
}

void TFormPagDoc::AtualizaValorPago(TQuery &lista, int coluna, const kv::Decimal &valorAnterior)
{
    const bool pagar = &lista == &QDocPag;
    // Only marked rows count toward the amount-to-pay total, so an unmarked row's edit changes its
    // fields but not the total.
    kv::Decimal &totalPago = pagar ? TotalPagar : TotalReceber;
    const bool marcado = lista.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    TField *face = lista.FieldByName(QStringLiteral("docv"));
    TField *desconto = lista.FieldByName(QStringLiteral("docdescb"));
    TField *juros = lista.FieldByName(QStringLiteral("docjurosb"));
    TField *valorPag = lista.FieldByName(QStringLiteral("valor_pag"));
    // Discount (column 9) or interest (column 10) changed: the amount to pay is recomputed. In
    // both branches valorAnterior is treated as the row's amount to pay before the edit. For
    // example, docv 100, discount 5 and interest 0 give 95; if the row was marked at 100, the
    // total drops by 5.
    if (coluna == 9 || coluna == 10) {
        if (marcado)
            totalPago = totalPago - valorAnterior;
        valorPag->SetAsDecimal(face->AsDecimal() - desconto->AsDecimal() + juros->AsDecimal());
        if (marcado)
            totalPago = totalPago + valorPag->AsDecimal();
    } else if (coluna == 11) {
        if (marcado)
            totalPago = totalPago + valorPag->AsDecimal() - valorAnterior;
        const kv::Decimal v = valorPag->AsDecimal();
        if (face->AsDecimal() > v) {
            desconto->SetAsDecimal(face->AsDecimal() - v);
            juros->SetAsDecimal(kv::Decimal());
        } else if (face->AsDecimal() < v) {
            juros->SetAsDecimal(v - face->AsDecimal());
            desconto->SetAsDecimal(kv::Decimal());
        }
    }
    MostraTotais();
    CalculaDiferenca();
}

void TFormPagDoc::CalculaDiferenca()
{
    kv::Decimal valor;
    // For example, 300 to pay against 250 to receive makes a new payable ("CPF") of 50,00 for the
    // supplier of the current payables row, or partner 0 when that list is empty.
    if (TotalPagar > TotalReceber) {
        GBDiferenca->setTitle(QStringLiteral("Diferença - Novo Documento a Pagar"));
        valor = TotalPagar - TotalReceber;
        ParceiroDiferenca = QDocPag.Active() && !QDocPag.IsEmpty()
                                ? QDocPag.FieldByName(QStringLiteral("docdevparcod"))->AsInteger()
                                : 0;
        TipoDiferenca = QStringLiteral("CPF");
    } else if (TotalPagar == TotalReceber) {
        // With equal totals there is no difference document, and the group title keeps whatever it
        // last showed.
        TipoDiferenca.clear();
    } else {
        GBDiferenca->setTitle(QStringLiteral("Diferença - Novo Documento a Receber"));
        valor = TotalReceber - TotalPagar;
        // A receivable difference ("CRO") is raised against the company itself.
        ParceiroDiferenca = CodigoEmpresa;
        TipoDiferenca = QStringLiteral("CRO");
    }
    const bool pag = QDocPag.Active() && !QDocPag.IsEmpty();
    const bool rec = QDocRec.Active() && !QDocRec.IsEmpty();
    // A value is shown only when a difference kind exists and both lists have rows.
    Editvalor->SetText(!TipoDiferenca.isEmpty() && pag && rec ? valor.format(u"#,##0.00") : QString());
    // The difference fields can be edited only while a value is shown.
    GBDiferenca->setEnabled(pag && rec && !Editvalor->Text().isEmpty());
    DBGrid1->setEnabled(pag);
    DBGrid2->setEnabled(rec);
}

void TFormPagDoc::MostraTotais()
{
    LabelDocPagDocV->SetCaption(formpagdoc::Dinheiro(TotalPag));
    LabelDocPagDocValorPago->SetCaption(formpagdoc::Dinheiro(TotalPagar));
    LabelDocRecDocV->SetCaption(formpagdoc::Dinheiro(TotalRec));
    LabelDocRecDocValorPago->SetCaption(formpagdoc::Dinheiro(TotalReceber));
}

void TFormPagDoc::tbGravarClick()
{
    const QDateTime momento = DataHoraServidor();
    // The server time is read once and used for both validation and saving. The partner comes from
    // the current payables row, and each list passes only its marked rows.
    kv::TPagamentoDocumentos pagamento(
        QDocPag.Active() && !QDocPag.IsEmpty() ? QDocPag.FieldByName(QStringLiteral("docdevparcod"))->AsInteger() : 0,
        formpagdoc::Lista(QDocPag, EditPagCxCod, CheckPagAgrupLanc),
        formpagdoc::Lista(QDocRec, EditRecCxCod, CheckRecAgrupLanc));
    auto &d = pagamento.Diferenca();
    // Cobrança, account and cost centre go as empty optionals when they are blank or not positive;
    // the difference register goes as 0 instead.
    d.cobranca = formpagdoc::CodigoOpcional(EditTCCod);
    d.conta = formpagdoc::CodigoOpcional(EditConta);
    d.centroCusto = formpagdoc::CodigoOpcional(EditCC_id);
    d.vencimento = MEditVenc->Text();
    d.numero = EditDocCheque->Text();
    d.banco = EditBanco->Text();
    d.agencia = EditAgencia->Text();
    d.contaCorrente = EditContaCorrente->Text();
    d.caixa = formpagdoc::CodigoOpcional(EditDifCxCod).value_or(0);
    try {
        // A failed validation leaves the form as it is, so the user can correct the data and save
        // again.
        if (!pagamento.ValidaPagamento(momento))
            return;
        pagamento.GravaPagamento(momento);
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        // The lists keep their marks and edits: the user corrects and saves
        // again.
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    // Only a completed save clears the lists and returns the form to idle.
    EstadoInicial();
}
