/*
 * Renegotiates payables: the upper grid lists the company's open CPF and CPO documents, filtered
 * by tbSelecionarClick, and double clicks mark the ones to replace. The lower grid holds the new
 * instalments, which are typed in directly or proposed with Insert from the current old document.
 * Each posted instalment is checked by TRenegociacaoPagar against the old list. Renegociacao
 * rebuilds that object from both grids whenever totals are shown or the user saves, and it
 * restores both cursors afterwards. Baixar hands the current document over to TFormBaiRC. The
 * status bars show the marked old documents, the new instalments and the difference between the
 * two.
 */
#include "finance/payables/TFormRenDocCPag.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/ValidaCaixa.h"
#include "finance/payables/RenegociacaoPagar.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/receivables/TFrameTituloReceber.h"
#include "platform/db/NumeroDigitado.h"
#include "sales/orders/ChecagemPedido.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"

TFormRenDocCPag *FormRenDocCPag = nullptr;

namespace rendoccpag {

std::optional<int> InteiroOpcional(const TField *f)
{
    // A null field gives an empty optional; zero is kept as a value.
    return f->IsNull() ? std::nullopt : std::optional<int>(f->AsInteger());
}

// Opens the instalment dataset with the doc columns the lower grid edits, filtered on doccod 0,
// which is also the code NovaParcela gives new rows.
const char *const kInstalments =
    "select docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdesc, docjuros, doctccod, docnum, docbancod, "
    "docag, doccc, docdevparcod, docrcaparcod, docnn, doclanccredcli, docbaicredcli, doc_cart_codigo, "
    "doc_d_competencia, doc_notafiscal, doc_conta_id, doc_cc_id, doc_arq_remessa, cast(docobs as varchar(254)) as "
    "docobs, docobsbol, docdemi, docparc, docfunparcod from doc where doccod = 0";

} // namespace rendoccpag

TFormRenDocCPag::TFormRenDocCPag(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormRenDocCPag"));
    SetCaption(QStringLiteral("Renegocição de Títulos a Pagar"));
    SetKeyPreview(true);
    resize(1000, 700);
    PainelTituloEm(this, QStringLiteral("RENEGOCIAÇÃO DE TÍTULOS [v21.08.12.01]"));
    ToolBar1 = BarraPadrao(this, {}, 72, 36);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbGravar->SetHint(QStringLiteral("Grava as alterações"));
    tbGravar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    ToolButton4 = new TToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("&Baixar"));
    tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = BotaoPadrao(ToolBar1, "tbSair");

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetBounds(0, 60, 1000, 120);
    RotuloEm(filtro, "Data", 8, 16);
    ComboData = new TComboBox(filtro);
    ComboData->SetName(QStringLiteral("ComboData"));
    // Index 0 filters on the entry date (docdlan) and index 1 on the due date (docdvenc); see
    // tbSelecionarClick.
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    ComboData->SetItemIndex(0);
    ComboData->SetBounds(8, 32, 120, 22);
    DTPVenc1 = DataEm(filtro, "DTPVenc1", 136, 32);
    DTPVenc2 = DataEm(filtro, "DTPVenc2", 256, 32);
    // When checked, no period filter is added.
    CheckQData = CaixaEm(filtro, "CheckQData", "Qualquer Data", 376, 34, 120);
    const CodigoBusca cx = CodigoComLookup(
        filtro, "EditCxCod", "Caixa", 500, 16,
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    EditCxCod = cx.codigo, EditCxDes = cx.descricao, bbCx = cx.botao;
    bbCx->SetHint(QStringLiteral("Listagem de Caixas"));
    const CodigoBusca tc = CodigoComLookup(
        filtro, "EditTCCod", "Tipo de Cobrança", 8, 60,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")));
    EditTCCod = tc.codigo, EditTCDes = tc.descricao, bbTC = tc.botao;
    const CodigoBusca dev = CodigoComLookup(
        filtro, "EditDev", "Parceiro", 420, 60,
        ProvedorSQL(QStringLiteral("select pardes as Descrição,parfan as Fantasia from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Descrição,parfan as Fantasia from par where "
                                   "pardes like :0 order by Descrição;")));
    EditDev = dev.codigo, EditDevDes = dev.descricao, bbDev = dev.botao;
    EditNF = TextoFiltroEm(filtro, "EditNF", "N.Fiscal", 840, 16, 70);
    EditDoc = TextoFiltroEm(filtro, "EditDoc", "Doc/Cheque", 920, 16, 70);
    Editnn = TextoFiltroEm(filtro, "Editnn", "N.Número", 840, 60, 70);
    EditValorAb = TextoFiltroEm(filtro, "EditValorAb", "Valor", 920, 60, 70);
    EditObs = TextoFiltroEm(filtro, "EditObs", "Obs.", 760, 60, 70);
    EditObsBoleto = TextoFiltroEm(filtro, "EditObsBoleto", "Obs. Boleto", 760, 16, 70);
    CBOrdem = new TComboBox(filtro);
    CBOrdem->SetName(QStringLiteral("CBOrdem"));
    // The item order matches the ordens table in tbSelecionarClick.
    CBOrdem->SetItems({QStringLiteral("D.Vencimento"), QStringLiteral("Parceiro"), QStringLiteral("Valor"),
                       QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque")});
    CBOrdem->SetItemIndex(0);
    CBOrdem->SetBounds(8, 94, 120, 22);
    CBCresc = CaixaEm(filtro, "CBCresc", "Crescente", 136, 96, 100);
    CBCresc->SetChecked(true);

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    QueryDoc.SetCachedUpdates(true);
    // The old list cannot gain rows from the grid.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    DsDoc.SetDataSet(&QueryDoc);
    DBGrid1 = GradeEm(this, "DBGrid1", &DsDoc, 0, 184, 1000, 200,
                      {{"check", " "}, {"docdvenc", "D.Venc"}, {"docparc", "Parcela"}, {"pardes", "Parceiro"},
                       {"doctccod", "Cod.Cob"}, {"tcdes", "Cobrança"}, {"docsta", "Sta"}, {"docv", "Valor"},
                       {"docdesc", "Desc"}, {"docjuros", "Juros"}, {"doc_notafiscal", "N.Fiscal"},
                       {"docnum", "Doc/Cheque"}, {"doccod", "Cod.Lanc"}});
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = [this](TObject *) { MarcaDocumento(); };
    // Eight panels: MostraTotais writes panels 0 to 7 here and in StatusBar4, and panels 0 to 3 of
    // StatusLanc.
    StatusSelect = BarraEstadoEm(this, {140, 80, 180, 100, 100, 100, 100, 100});
    QueryDocRen.SetName(QStringLiteral("QueryDocRen"));
    QueryDocRen.SetDatabase(vuzov);
    QueryDocRen.SetCachedUpdates(true);
    // A posted instalment passes the row checks, against the old document
    // the old list stands on.
    QueryDocRen.BeforePost = [this](TDataSet *) {
        // The check uses a fresh renegotiation that holds only the old documents, without the
        // other instalments. LeAntigos runs first because it moves QueryDoc and restores it, so
        // RecNo is read afterwards. A failed check aborts the post and the row stays in edit.
        kv::TRenegociacaoPagar r;
        LeAntigos(r);
        auto p = ParcelaDaLinha();
        // The index of the current old document matches its position in r.antigos (RecNo minus 1),
        // kept at 0 or more.
        if (!r.ValidaParcela(p, size_t(std::max(0, QueryDoc.RecNo() - 1))))
            Abort();
    };
    QueryDocRen.AfterOpen = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("docdvenc"))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    };
    // Posting or deleting an instalment refreshes all the totals.
    QueryDocRen.AfterPost = [this](TDataSet *) { MostraTotais(); };
    QueryDocRen.AfterDelete = [this](TDataSet *) { MostraTotais(); };
    DsDocRen.SetDataSet(&QueryDocRen);
    DBGrid2 = GradeEm(this, "DBGrid2", &DsDocRen, 0, 400, 1000, 200,
                      {{"docdvenc", "D.Venc"}, {"doctccod", "Cod.Cob"}, {"docv", "Valor"},
                       {"doclanccredcli", "Lanc. Crédito"}, {"docbaicredcli", "Bai. Crédito"}, {"docdesc", "Desc"},
                       {"docjuros", "Juros"}, {"doc_notafiscal", "N.Fiscal"}, {"docbancod", "Cod.Banco"},
                       {"docag", "Agência"}, {"doccc", "C.Corr"}, {"docnum", "Doc/Cheque"}, {"docnn", "N.Número"},
                       {"docobs", "Obs.:"}, {"doc_d_competencia", "Dt.Compet"}, {"doc_conta_id", "Cod.Conta"},
                       {"doc_cc_id", "Centro de Custo"}, {"doc_cart_codigo", "Carteira"}, {"docparc", "Parcela"}});
    // The instalments are typed in the grid.
    DBGrid2->SetReadOnly(false);
    DBGrid2->OnColEnter = [this](TObject *) {
        // The value on entering a column is kept so that leaving the column can tell whether it
        // changed.
        if (TField *f = DBGrid2->SelectedField())
            m_valorEntrada = f->Value();
    };
    DBGrid2->OnColExit = [this](TObject *) {
        try {
            SaiColunaParcela();
        } catch (const EAbort &) {
            // A refusal while leaving a column discards the row's unposted changes.
            QueryDocRen.Cancel();
        }
    };
    StatusLanc = BarraEstadoEm(this, {140, 80, 180, 100, 100, 100});
    StatusBar4 = BarraEstadoEm(this, {140, 80, 140, 100, 100, 100, 100, 100});

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(61); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Insert proposes a new instalment only while the old-document grid has focus; other keys
        // go to TeclaForm.
        if (k == VK_INSERT && DBGrid1->hasFocus()) {
            k = 0;
            NovaParcela();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
}

TFormRenDocCPag::~TFormRenDocCPag()
{
    if (FormRenDocCPag == this)
        FormRenDocCPag = nullptr;
}

void TFormRenDocCPag::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The period filter starts at today's server date on both ends.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    CaixaFuncionario(EditCxCod, EditCxDes);
    // The register is the user's own unless the user may choose another.
    const bool escolhe =
        ModeloPrivAcaoUsuario::TemPrivilegio(QStringLiteral("PERMITIR_SELECIONAR_CAIXA_RENEGOCIACAO"));
    // Without the privilege the register code is read-only and its lookup button is disabled.
    EditCxCod->SetReadOnly(!escolhe);
    bbCx->SetEnabled(escolhe);
    // The instalment grid starts empty of typed rows, shaped by kInstalments.
    kv::AbreComValores(QueryDocRen, QString::fromLatin1(rendoccpag::kInstalments), {});
    MostraTotais();
}

void TFormRenDocCPag::tbSelecionarClick(TObject *)
{
    // Company code is parameter :0. Each call to valor appends a parameter and returns its
    // placeholder, so the first filter added gets :1, the next :2, and so on.
    QVariantList v{CodigoEmpresa};
    const auto valor = [&v](const QVariant &x) {
        v << x;
        return QStringLiteral(":") + QString::number(v.size() - 1);
    };
    // Text filters match anywhere in the field, for example "12" becomes "%12%".
    const auto contem = [](const QString &t) { return QStringLiteral("%") + t + QStringLiteral("%"); };
    QString sql = QStringLiteral(
        "select distinct(doccod),cast('' as char(1)) as check,docempparcod,doctipo,docsta,docdvenc,doctccod,tcdes,docv,"
        "docdesc,docjuros,docnum,docbancod,docag,doccc,docdevparcod,docdlan,docdsta,docfunparcod,docrcaparcod,docnn,"
        "docdescb,docjurosb,doc_cart_codigo,doc_d_competencia,doc_notafiscal,doc_conta_id,doc_cc_id,cc_descricao,"
        "doc_arq_remessa,pardes,conta_descricao,cast(docobs as varchar(254)) as docobs,docobsbol,doccxmvcod,docdemi,"
        "docparc,docdonocxcod,docdonousuparcod,docdonodt,doccarcod from doc join tc on doctccod=tccod join par on "
        "docdevparcod=parcod left join centro_custo on doc_cc_id=cc_id left join conta on doc_conta_id=conta_id "
        "where doctipo in ('CPF','CPO') and docdbai is null and docsta not in ('RN','EX') and not f_doc_baixado(docsta) "
        "and docempparcod = :0");
    // The period applies to the entry or due date picked in ComboData, and the same parameter list
    // is handed over.
    if (!CheckQData->Checked())
        sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DTPVenc1->Date(),
                                   DTPVenc2->Date(), v);
    // The partner and cobrança filters apply whenever their field has text, using the number read
    // from it.
    if (const int p = kv::NumeroDigitado(EditDev->Text()); !EditDev->Text().trimmed().isEmpty())
        sql += QStringLiteral(" and docdevparcod = ") + valor(p);
    if (const int t = kv::NumeroDigitado(EditTCCod->Text()); !EditTCCod->Text().trimmed().isEmpty())
        sql += QStringLiteral(" and doctccod = ") + valor(t);
    if (const QString t = EditDoc->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (docnum like ") + valor(contem(t)) + QStringLiteral(")");
    if (const QString t = EditNF->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (doc_notafiscal like ") + valor(contem(t)) + QStringLiteral(")");
    if (const QString t = Editnn->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and (docnn like ") + valor(contem(t)) + QStringLiteral(")");
    if (const QString t = EditValorAb->Text().trimmed(); !t.isEmpty()) {
        kv::Decimal v;
        // A value that cannot be read raises an Exception before any query is opened, so the lists
        // stay as they were.
        if (!kv::LeNumeroDigitado(t, &v))
            throw Exception(ValorInvalidoCampo(QStringLiteral("Valor")));
        // Documents are compared by docv rounded to two decimals.
        sql += QStringLiteral(" and round(docv,2) = ") + valor(v.toVariant());
    }
    if (const QString t = EditObs->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and upper(docobs) like ") + valor(contem(t.toUpper()));
    if (const QString t = EditObsBoleto->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and upper(docobsbol) like ") + valor(contem(t.toUpper()));
    static const char *const ordens[] = {"cast(docdvenc as date)", "pardes", "docv", "doc_notafiscal", "docnum"};
    // The index is clamped to 0 to 4, so an index outside the list (such as -1) sorts by due date.
    sql += QStringLiteral(" order by ") + QString::fromLatin1(ordens[qBound(0, CBOrdem->ItemIndex(), 4)])
           + (CBCresc->Checked() ? QString() : QStringLiteral(" desc"));
    try {
        kv::AbreComValores(QueryDoc, sql, v);
        // Reopening the instalments discards any typed rows, since they were built on the previous
        // old list.
        kv::AbreComValores(QueryDocRen, QString::fromLatin1(rendoccpag::kInstalments), {});
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        // On a failed open the Gravar state and totals are left as they were.
        return;
    }
    // Gravar, and with it Insert in NovaParcela, is available only when the selection returned
    // documents.
    tbGravar->SetEnabled(!QueryDoc.IsEmpty());
    MostraTotais();
}

kv::ParcelaRenegociacao TFormRenDocCPag::ParcelaDaLinha()
{
    using rendoccpag::InteiroOpcional;
    // Reads the current instalment row; nullable integer columns become optionals through
    // InteiroOpcional, and every other field is taken as it is.
    auto f = [this](const char *n) { return QueryDocRen.FieldByName(QString::fromLatin1(n)); };
    kv::ParcelaRenegociacao p;
    p.empresa = f("docempparcod")->AsInteger();
    p.tipo = f("doctipo")->AsString().trimmed();
    p.vencimento = f("docdvenc")->AsDate();
    p.valor = f("docv")->AsDecimal();
    p.desconto = f("docdesc")->AsDecimal();
    p.juros = f("docjuros")->AsDecimal();
    p.lancamentoCredito = f("doclanccredcli")->AsDecimal();
    p.baixaCredito = f("docbaicredcli")->AsDecimal();
    p.cobranca = InteiroOpcional(f("doctccod"));
    p.numero = f("docnum")->AsString();
    p.banco = InteiroOpcional(f("docbancod"));
    p.agencia = f("docag")->AsString();
    p.contaCorrente = f("doccc")->AsString();
    p.parceiro = f("docdevparcod")->AsInteger();
    p.representante = InteiroOpcional(f("docrcaparcod"));
    p.conta = InteiroOpcional(f("doc_conta_id"));
    p.centroCusto = InteiroOpcional(f("doc_cc_id"));
    p.carteira = InteiroOpcional(f("doc_cart_codigo"));
    p.notaFiscal = f("doc_notafiscal")->AsString();
    p.competencia = f("doc_d_competencia")->AsDate();
    p.emissao = f("docdemi")->AsDate();
    p.funcionario = InteiroOpcional(f("docfunparcod"));
    p.parcela = f("docparc")->AsString();
    p.nossoNumero = f("docnn")->AsString();
    p.remessa = f("doc_arq_remessa")->AsString();
    p.observacao = f("docobs")->AsString();
    return p;
}

void TFormRenDocCPag::LeAntigos(kv::TRenegociacaoPagar &r)
{
    // The old list is walked by record number and the cursor is put back afterwards, so callers
    // such as BeforePost can still read the current row.
    const int atual = QueryDoc.Active() ? QueryDoc.RecNo() : 0;
    if (QueryDoc.Active())
        for (int linha = 1; linha <= QueryDoc.RecordCount(); ++linha) {
            QueryDoc.SetRecNo(linha);
            // Each listed document is loaded by its code, and every row goes in, marked or not.
            // This keeps r.antigos indexed like RecNo minus 1.
            auto d = kv::DocumentoRenegociar::Le(QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger());
            // The status as listed: a change since then refuses the save.
            d.situacao = QueryDoc.FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
            // The mark comes from the grid's check field: "X" counts as marked.
            d.marcado = QueryDoc.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
            r.antigos.push_back(d);
        }
    if (atual > 0)
        QueryDoc.SetRecNo(atual);
}

kv::TRenegociacaoPagar TFormRenDocCPag::Renegociacao()
{
    // The register goes as the typed text.
    kv::TRenegociacaoPagar r;
    r.caixa = EditCxCod->Text();
    LeAntigos(r);
    const int atualNova = QueryDocRen.Active() ? QueryDocRen.RecNo() : 0;
    // Every instalment row goes into parcelas in grid order, and the cursor is restored
    // afterwards. This matters because MostraTotais calls this from AfterPost.
    if (QueryDocRen.Active())
        for (QueryDocRen.First(); !QueryDocRen.Eof(); QueryDocRen.Next()) {
            r.parcelas.push_back(ParcelaDaLinha());
        }
    if (atualNova > 0)
        QueryDocRen.SetRecNo(atualNova);
    return r;
}

void TFormRenDocCPag::MarcaDocumento()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
    QueryDoc.Edit();
    // Toggles the mark between "X" and a space, and posts it to the cached data right away.
    marca->SetAsString(marca->AsString() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
    QueryDoc.Post();
    MostraTotais();
}

void TFormRenDocCPag::NovaParcela()
{
    // No proposal is made while Gravar is disabled, which means no selection with rows.
    if (!tbGravar->Enabled())
        return;
    auto r = Renegociacao();
    // The proposal is built from the current old document (RecNo minus 1). An empty result adds
    // nothing.
    const auto p = r.PropoeParcela(size_t(QueryDoc.RecNo() - 1), false);
    if (!p)
        return;
    // An empty optional becomes a null field value instead of zero.
    auto v = [](const std::optional<int> &o) { return o ? QVariant(*o) : QVariant(); };
    QueryDocRen.Append();
    auto f = [this](const char *n) { return QueryDocRen.FieldByName(QString::fromLatin1(n)); };
    f("docempparcod")->SetValue(p->empresa);
    // A new instalment has code 0 and the launched status; its credit amounts start at zero.
    f("doccod")->SetValue(0);
    f("doctipo")->SetValue(p->tipo);
    f("docsta")->SetValue(kv::StatusDoc::Lancado);
    f("docdvenc")->SetValue(p->vencimento);
    f("docv")->SetAsDecimal(p->valor);
    f("docdesc")->SetAsDecimal(p->desconto);
    f("docjuros")->SetAsDecimal(p->juros);
    f("doclanccredcli")->SetAsDecimal(kv::Decimal());
    f("docbaicredcli")->SetAsDecimal(kv::Decimal());
    f("doctccod")->SetValue(v(p->cobranca));
    f("docnum")->SetValue(p->numero);
    f("docdevparcod")->SetValue(p->parceiro);
    f("docrcaparcod")->SetValue(v(p->representante));
    f("docnn")->SetValue(p->nossoNumero);
    f("doc_cart_codigo")->SetValue(v(p->carteira));
    f("doc_d_competencia")->SetValue(p->competencia);
    f("doc_notafiscal")->SetValue(p->notaFiscal);
    f("doc_conta_id")->SetValue(v(p->conta));
    f("doc_cc_id")->SetValue(v(p->centroCusto));
    f("doc_arq_remessa")->SetValue(p->remessa);
    f("docdemi")->SetValue(p->emissao);
    f("docparc")->SetValue(p->parcela);
    f("docfunparcod")->SetValue(v(p->funcionario));
    try {
        // Posting runs BeforePost's check. A refusal cancels the append, so the proposed row is
        // dropped.
        QueryDocRen.Post();
    } catch (const EAbort &) {
        QueryDocRen.Cancel();
        return;
    }
    DBGrid2->setFocus();
}

void TFormRenDocCPag::MostraTotais()
{
    // Every figure comes from a rebuilt renegotiation, so the bars always match both grids as they
    // stand.
    const auto r = Renegociacao();
    int marcados = 0;
    kv::Decimal desconto, juros, descontoNovo, jurosNovo;
    // Discount and interest of old documents are summed only over marked rows; the new side sums
    // every instalment.
    for (const auto &d : r.antigos)
        if (d.marcado) {
            ++marcados;
            desconto = desconto + d.desconto;
            juros = juros + d.juros;
        }
    for (const auto &p : r.parcelas) {
        descontoNovo = descontoNovo + p.desconto;
        jurosNovo = jurosNovo + p.juros;
    }
    const auto painel = [](TStatusBar *b, int i, const QString &t) { b->Panels(i)->SetText(t); };
    painel(StatusSelect, 0, QStringLiteral("Qt Doc. selecionados"));
    painel(StatusSelect, 1, kv::Decimal(marcados).format(u"##,#00"));
    painel(StatusSelect, 2, QStringLiteral("Valor Tot. Doc selecionados:"));
    painel(StatusSelect, 3, r.BrutoAntigo().format(u"##,#00.00"));
    painel(StatusSelect, 4, QStringLiteral("Desconto Total:"));
    painel(StatusSelect, 5, desconto.format(u"##,#00.00"));
    painel(StatusSelect, 6, QStringLiteral("Juros Total:"));
    painel(StatusSelect, 7, juros.format(u"##,#00.00"));
    painel(StatusLanc, 0, QStringLiteral("Qt Documentos lançados"));
    painel(StatusLanc, 1, kv::Decimal(int(r.parcelas.size())).format(u"##,#00"));
    painel(StatusLanc, 2, QStringLiteral("Valor Tot. Doc lançados"));
    painel(StatusLanc, 3, r.BrutoNovo().format(u"##,#00.00"));
    painel(StatusBar4, 0, QStringLiteral("Diferença de Qtdes.:"));
    // Quantity difference is the marked old documents minus the instalments; for example, 3 marked
    // against 2 instalments shows 1.
    painel(StatusBar4, 1, kv::Decimal(marcados - int(r.parcelas.size())).format(u"##,#00"));
    painel(StatusBar4, 2, QStringLiteral("Diferença dos Totais:"));
    kv::Decimal novo;
    // The totals difference sets the sum of the instalments' docv against BrutoAntigo. For
    // example, 1.000,00 old against instalments of 600,00 and 300,00 shows 100,00.
    for (const auto &p : r.parcelas)
        novo = novo + p.valor;
    painel(StatusBar4, 3, (r.BrutoAntigo() - novo).format(u"##,#0.00"));
    painel(StatusBar4, 4, QStringLiteral("Dif. Desc"));
    painel(StatusBar4, 5, (desconto - descontoNovo).format(u"##,#0.00"));
    painel(StatusBar4, 6, QStringLiteral("Dif. Juros"));
    painel(StatusBar4, 7, (juros - jurosNovo).format(u"##,#0.00"));
}

void TFormRenDocCPag::SaiColunaParcela()
{
    TField *f = DBGrid2->SelectedField();
    // Nothing is checked unless the instalment row is being edited or inserted and the field's
    // value differs from the one kept on entering the column.
    if (!f || !QueryDocRen.Active() || (QueryDocRen.State() != dsEdit && QueryDocRen.State() != dsInsert)
        || f->Value() == m_valorEntrada)
        return;
    const QString nome = f->FieldName().toLower();
    if (nome == QLatin1String("docdvenc")) {
        const QDate hoje = DataHoraServidor().date();
        const QDate vencimento = f->AsDate();
        // A due date before today asks for confirmation. Anything other than a yes aborts, and
        // OnColExit then discards the row's changes.
        if (vencimento.isValid() && vencimento < hoje
            && Mensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (")
                            + hoje.toString(QStringLiteral("dd/MM/yyyy"))
                            + QStringLiteral("). Continuar mesmo assim?"),
                        16)
                   != 6)
            Abort();
    } else if (nome == QLatin1String("docnum")) {
        // The document number is checked together with the row's cobrança code and bank fields.
        ValidaNumeroCheque(f, QueryDocRen.FieldByName(QStringLiteral("doctccod"))->AsInteger(),
                           QueryDocRen.FieldByName(QStringLiteral("docbancod")),
                           QueryDocRen.FieldByName(QStringLiteral("docag")),
                           QueryDocRen.FieldByName(QStringLiteral("doccc")), f->AsString());
    } else if (nome == QLatin1String("docv")) {
        // A changed value refreshes the totals before the row is posted.
        MostraTotais();
    }
}

void TFormRenDocCPag::tbGravarClick(TObject *)
{
    try {
        // The renegotiation and the server time are read inside the try, so an error while reading
        // the grids is reported like a save error.
        auto r = Renegociacao();
        const QDateTime momento = DataHoraServidor();
        if (!r.ValidaGravacao(momento))
            return;
        r.Grava(momento);
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        // The lists stay as they were: the user corrects and saves again.
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    // After a save both lists are selected again, which also empties the instalments. Focus goes
    // to the partner filter with its text selected, ready for the next search.
    tbSelecionarClick(nullptr);
    EditDev->setFocus();
    EditDev->selectAll();
}

void TFormRenDocCPag::ToolButton4Click(TObject *)
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty()) {
        Mensagem(QStringLiteral("Selecione um documento para ser baixado."), 8);
        return;
    }
    // The document is identified by its code together with its company.
    const QVariantList chave{QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger(),
                             QueryDoc.FieldByName(QStringLiteral("docempparcod"))->AsInteger()};
    const QString sql = QStringLiteral("select cdecprpgcprcod from cde join doc on cdedoccod = :0 and "
                                       "cdecprpgcprempparcod = :1 and doccod = cdedoccod and docempparcod = "
                                       "cdecprpgcprempparcod and docsta in ");
    // A document linked through cde and still in status LA or AN can be settled: after
    // confirmation the payables settlement screen opens for it.
    if (ExisteRegistro(sql + QStringLiteral("('LA','AN')"), chave)) {
        if (Mensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Pagar para realizar a operação?"), 16) != 6)
            return;
        if (FormBaiRC)
            FormBaiRC->Close();
        kv::MostraTela(QStringLiteral("TFormBaiRC"), kv::LadoPagar);
        // If the screen did not come up there is nothing to fill.
        if (!FormBaiRC)
            return;
        const QDate lancamento = QueryDoc.FieldByName(QStringLiteral("docdlan"))->AsDateTime().date();
        FormBaiRC->ComboData->SetItemIndex(0);
        FormBaiRC->EditDev->SetText(QueryDoc.FieldByName(QStringLiteral("docdevparcod"))->AsString());
        FormBaiRC->EditNF->SetText(QueryDoc.FieldByName(QStringLiteral("docnum"))->AsString());
        FormBaiRC->DTPVenc1->SetDate(lancamento);
        FormBaiRC->DTPVenc2->SetDate(lancamento);
        // The settlement screen is filtered on the partner, on docnum placed in its N.Fiscal
        // field, and on the document's entry day at both ends of the period. Its search is then
        // triggered.
        FormBaiRC->ToolButton3->Click();
    } else if (ExisteRegistro(sql + QStringLiteral("('BA')"), chave)) {
        // A linked document in status BA is reported as already settled; any other document
        // produces no message.
        Mensagem(QStringLiteral("Documento já baixado!"), 4);
    }
}
