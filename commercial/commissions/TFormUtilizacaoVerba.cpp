/*
 * Shows the allowance contracts with their used value and balance, and records a use of one of
 * them. QVerbas fills the first tab; a double-click there remembers the supplier and moves to the
 * second tab. Choosing a kind in rgTipo takes the contract and its balance from the current
 * QVerbas row, and for money it loads that supplier's open payables into QDocs and refreshes the
 * totals. In the grid the mark is toggled and the discount typed. tbGravar sends the marked rows
 * to kv::GravaUtilizacaoVerba and reloads. Nothing is saved until a kind has been clicked, since
 * only rgTipoClick sets m_contrato.
 */
#include "commercial/commissions/TFormUtilizacaoVerba.h"

#include "commercial/commissions/UtilizacaoVerba.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <vector>

// Cleared by the destructor only while it still points to that form.
TFormUtilizacaoVerba *FormUtilizacaoVerba = nullptr;

namespace {

// The money columns of QDocs that get the "#,##0.00" display format each time it opens.
const char *const kColunasValor[] = {"docv", "docdesc", "docjuros", "docdescb", "docjurosb"};

} // namespace

TFormUtilizacaoVerba::TFormUtilizacaoVerba(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormUtilizacaoVerba"));
    SetCaption(QStringLiteral("Utilização de Verba"));
    SetKeyPreview(true);
    resize(1000, 620);
    // Errors of this screen are shown with their bare message.
    ::Application().OnException = [](TObject *s, const std::exception &e) { TFormBase::MostrarExcecao(s, e); };
    // VerificaPrivilegios fills the three flags through their references.
    bool incluir = false, alterar = false, excluir = false;
    VerificaPrivilegios(incluir, alterar, excluir);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               53, 36);
    kv::PainelTituloEm(this, QStringLiteral("UTILIZAÇÃO DE VERBA [v25.07.15.01]"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsVerbas = new TTabSheet(PageControl1, QStringLiteral("Verbas"));
    tsVerbas->SetName(QStringLiteral("tsVerbas"));
    tsUtilizacao = new TTabSheet(PageControl1, QStringLiteral("Utilização"));
    tsUtilizacao->SetName(QStringLiteral("tsUtilizacao"));

    QVerbas.SetName(QStringLiteral("QVerbas"));
    QVerbas.SetDatabase(vuzov);
    // The uses are joined with 'LA' inside the join condition, so a contract with no use in effect
    // still shows, with 0 used and its whole total as balance. For example, a total of 1000 with
    // 'LA' uses of 300 and 200 gives 500 used and 500 available. Rows come newest end date first.
    QVerbas.SQL.SetText(QStringLiteral(
        "select cv.contratoverbacod, cv.contratoverbaforparcod, p.pardes as fornecedor_nome, cv.contratoverbatipoverba, "
        "cv.contratoverbavalortotal, COALESCE(SUM(uv.utilizacaoverbavalorutilizado), 0) as valor_utilizado, "
        "cv.contratoverbavalortotal - COALESCE(SUM(uv.utilizacaoverbavalorutilizado), 0) as saldo_disponivel, "
        "cv.contratoverbadtinicio, cv.contratoverbadtfim, cv.contratoverbastatus, cv.contratoverbafinalidade "
        "from contratoverba cv left join par p on p.parcod = cv.contratoverbaforparcod "
        "left join utilizacaoverba uv on uv.utilizacaoverbacontrverbacod = cv.contratoverbacod "
        "and uv.utilizacaoverbasta = 'LA' "
        "group by cv.contratoverbacod, cv.contratoverbaforparcod, p.pardes, cv.contratoverbatipoverba, "
        "cv.contratoverbavalortotal, cv.contratoverbadtinicio, cv.contratoverbadtfim, cv.contratoverbastatus, "
        "cv.contratoverbafinalidade order by cv.contratoverbadtfim desc"));
    // Runs on every open, so a reopen by abreVerbas keeps the money format.
    QVerbas.AfterOpen = [](TDataSet *ds) {
        for (const char *f : {"contratoverbavalortotal", "valor_utilizado", "saldo_disponivel"})
            ds->FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsVerbas.SetDataSet(&QVerbas);
    DBGridVerbas = kv::GradeEm(tsVerbas, "DBGridVerbas", &DsVerbas, 4, 4, 980, 500,
                               {{"contratoverbacod", "Cód"},
                                {"contratoverbaforparcod", "Parceiro"},
                                {"fornecedor_nome", "."},
                                {"contratoverbatipoverba", "Tipo"},
                                {"contratoverbavalortotal", "R$ Valor"},
                                {"valor_utilizado", "R$ Valor Utilizado"},
                                {"saldo_disponivel", "R$ Valor Disponível"},
                                {"contratoverbadtinicio", "dt.Inicio"},
                                {"contratoverbadtfim", "dt.Fim"},
                                {"contratoverbastatus", "Status"},
                                {"contratoverbafinalidade", "Finalidade"}});
    // Whole rows are selected, so the current record is the contract acted on.
    DBGridVerbas->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridVerbas->OnDblClick = [this](TObject *s) { DBGridVerbasDblClick(s); };

    rgTipo = kv::EscolhaEm(tsUtilizacao, "rgTipo", "Tipo da utilização",
                           {QStringLiteral("Dinheiro - (Desconto em documentos)"), QStringLiteral("Produto"),
                            QStringLiteral("Bonificação")},
                           -1, 4, 4, 700, 3);
    rgTipo->OnClick = [this](TObject *s) { rgTipoClick(s); };
    gbDinheiro = new TGroupBox(tsUtilizacao, QStringLiteral("Verba em Dinheiro"));
    gbDinheiro->SetName(QStringLiteral("gbDinheiro"));
    gbDinheiro->setGeometry(4, 60, 980, 380);
    // Hidden until the money kind is chosen in rgTipoClick.
    gbDinheiro->SetVisible(false);
    gbProduto = new TGroupBox(tsUtilizacao, QStringLiteral("Produto"));
    gbProduto->SetName(QStringLiteral("gbProduto"));
    gbProduto->setGeometry(4, 446, 980, 40);

    QDocs.SetName(QStringLiteral("QDocs"));
    QDocs.SetDatabase(vuzov);
    QDocs.SetCachedUpdates(true);
    // The mark lives in the computed one-character "check" column. The filter keeps CPF/CPO
    // payables that are not settled and not in status RN, BA or EX, of company :0 and debtor :1.
    // GravaUtilizacaoVerba repeats this same test under lock before writing.
    QDocs.SQL.SetText(QStringLiteral(
        "select distinct(doccod),cast('' as char(1)) as check, docempparcod, doctipo, docsta, docdvenc, doctccod, "
        "tcdes, docv, docdesc, docjuros, docnum, docbancod, docag, doccc, docdevparcod, docdlan, docdsta, "
        "docfunparcod, docrcaparcod, docnn, docdescb, docjurosb, doc_cart_codigo, doc_d_competencia, doc_notafiscal, "
        "doc_conta_id, doc_cc_id, cc_descricao, doc_arq_remessa, pardes, conta_descricao, "
        "cast(substr(docobs, 1, 254) as varchar(254)) as docobs, docobsbol, doccxmvcod, docdemi, docparc, "
        "docdonocxcod, docdonousuparcod, docdonodt, doccarcod, clipz "
        "from doc join tc on tccod = doctccod join par on parcod = docdevparcod "
        "left join centro_custo on cc_id = doc_cc_id left join conta on conta_id = doc_conta_id "
        "left join cli on cliparcod = docdevparcod "
        "where doctipo in ('CPF','CPO') "
        "and docdbai is null and docsta not in ('RN','BA','EX') and docempparcod = :0 "
        "and docdevparcod = :1 "
        "order by cast(docdvenc as date) desc"));
    QDocs.AfterOpen = [](TDataSet *ds) {
        for (const char *f : kColunasValor)
            ds->FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsDocs.SetDataSet(&QDocs);
    DBGridDocs = kv::GradeEm(gbDinheiro, "DBGridDocs", &DsDocs, 4, 20, 970, 320,
                             {{"check", " "},          {"docdvenc", "D.Venc"},         {"docparc", "Parcela"},
                              {"pardes", "Parceiro"},  {"doctccod", "Cod.Cob"},        {"tcdes", "Cobrança"},
                              {"doctipo", "Tipo"},     {"docsta", "Sta"},              {"docv", "Valor"},
                              {"docdesc", "Desc"},     {"docjuros", "Juros"},          {"doc_notafiscal", "N.Fiscal"},
                              {"docnum", "Doc/Cheque"}, {"docbancod", "Cod.Banco"},    {"docag", "Agência"},
                              {"doccc", "C.Corr"},     {"doc_d_competencia", "D.Compet"}, {"doc_conta_id", "Cod.Conta"},
                              {"conta_descricao", "Des.Conta"}, {"doc_cc_id", "Centro de Custo"},
                              {"cc_descricao", "."},   {"docnn", "N.Número"},          {"docdemi", "Dt. Emi"},
                              {"doc_arq_remessa", "Arq.Remessa"}, {"doccod", "Cod.Lanc"}, {"docdescb", "Desc.B"},
                              {"docjurosb", "Juros.B"}, {"doc_cart_codigo", "Carteira"}, {"docobs", "Observação"},
                              {"docobsbol", "Obs. Boleto"}, {"doccxmvcod", "Cod. Mox Caixa"}});
    // Only the discount is typed; the mark is toggled by a double-click.
    DBGridDocs->SetReadOnly(false);
    // Leaves docdesc as the only editable column.
    for (int i = 0; i < DBGridDocs->ColumnCount(); ++i)
        DBGridDocs->Columns(i)->SetReadOnly(DBGridDocs->Columns(i)->FieldName() != QLatin1String("docdesc"));
    // Column 0 is "check", the first column given to the grid, so only a double-click on the mark
    // toggles it.
    DBGridDocs->OnDblClick = [this](TObject *) {
        if (DBGridDocs->SelectedIndex() == 0)
            MarcaDocumento();
    };
    DBGridDocs->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Enter posts a typed discount through AtualizaStatus and recomputes the panels.
        if (k == VK_RETURN)
            AtualizaStatus();
    };
    StatusBar1 = new TStatusBar(gbDinheiro);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetAlign(alBottom);
    // Panels 0, 1 and 2 take the balance, the used value and the remainder written by
    // AtualizaStatus.
    for (int largura : {300, 300, 300})
        StatusBar1->AddPanel(largura);

    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Each show returns to the contract list and reloads it.
    OnShow = [this](TObject *) {
        PageControl1->SetActivePage(tsVerbas);
        abreVerbas();
        IniciaForm(this, nullptr);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormUtilizacaoVerba::~TFormUtilizacaoVerba()
{
    // Another instance may have replaced the global, so it is left alone then.
    if (FormUtilizacaoVerba == this)
        FormUtilizacaoVerba = nullptr;
}

void TFormUtilizacaoVerba::abreVerbas()
{
    // Before the first open there is no current row, so nothing is relocated afterwards.
    const QVariant atual = QVerbas.Active() ? QVerbas.FieldByName(QStringLiteral("contratoverbacod"))->Value()
                                            : QVariant();
    QVerbas.Close();
    QVerbas.Open();
    // Keeps the same contract selected after the reload.
    if (atual.isValid())
        QVerbas.Locate(QStringLiteral("contratoverbacod"), atual);
}

void TFormUtilizacaoVerba::abreDocumentos()
{
    QDocs.Close();
    // The parameters are the session company and the supplier from the last double-click.
    // m_fornecedor is still 0 if no contract was double-clicked.
    QDocs.Params[0].SetAsInteger(CodigoEmpresa);
    QDocs.Params[1].SetAsInteger(m_fornecedor);
    QDocs.Open();
}

void TFormUtilizacaoVerba::DBGridVerbasDblClick(TObject *)
{
    // An empty or closed list leaves the previous supplier in place.
    if (!QVerbas.Active() || QVerbas.IsEmpty())
        return;
    m_fornecedor = QVerbas.FieldByName(QStringLiteral("contratoverbaforparcod"))->AsInteger();
    PageControl1->SetActivePage(tsUtilizacao);
}

void TFormUtilizacaoVerba::rgTipoClick(TObject *)
{
    // Index 0 is the money kind, the only one with documents.
    const bool dinheiro = rgTipo->ItemIndex() == 0;
    gbDinheiro->SetVisible(dinheiro);
    // The contract and balance come from whatever QVerbas row is current when the kind is clicked.
    // The balance is rounded to 4 places to match what AtualizaStatus subtracts.
    if (QVerbas.Active() && !QVerbas.IsEmpty()) {
        m_contrato = QVerbas.FieldByName(QStringLiteral("contratoverbacod"))->AsInteger();
        m_saldo = QVerbas.FieldByName(QStringLiteral("saldo_disponivel"))->AsDecimal().round(4);
    }
    if (dinheiro) {
        // Reopening discards any marks and typed discounts held in memory.
        abreDocumentos();
        AtualizaStatus();
    }
}

void TFormUtilizacaoVerba::MarcaDocumento()
{
    if (!QDocs.Active() || QDocs.IsEmpty())
        return;
    TField *marca = QDocs.FieldByName(QStringLiteral("check"));
    // Any value other than "X", including the initial empty one, counts as unmarked, so the first
    // toggle sets "X".
    const bool marcado = marca->AsString() == QLatin1String("X");
    QDocs.Edit();
    marca->SetAsString(marcado ? QStringLiteral(" ") : QStringLiteral("X"));
    QDocs.Post();
}

void TFormUtilizacaoVerba::AtualizaStatus()
{
    // Posts a discount still being typed, so the sum below includes it.
    if (QDocs.State() == dsEdit)
        QDocs.Post();
    kv::Decimal utilizado;
    if (QDocs.Active()) {
        // Sums docdesc over every row of QDocs and then returns to the row the user was on. For
        // example, discounts of 10, 0 and 5.5 against a balance of 20 show 15.50 used and 4.50
        // remaining.
        const int atual = QDocs.RecNo();
        for (QDocs.First(); !QDocs.Eof(); QDocs.Next())
            utilizado += QDocs.FieldByName(QStringLiteral("docdesc"))->AsDecimal();
        if (atual > 0)
            QDocs.SetRecNo(atual);
    }
    utilizado = utilizado.round(4);
    StatusBar1->Panels(0)->SetText(QStringLiteral("Saldo disponível: R$ ") + m_saldo.toString(2));
    StatusBar1->Panels(1)->SetText(QStringLiteral("Valor utilizado: R$ ") + utilizado.toString(2));
    StatusBar1->Panels(2)->SetText(QStringLiteral("Valor restante: R$ ") + (m_saldo - utilizado).toString(2));
}

void TFormUtilizacaoVerba::tbGravarClick(TObject *)
{
    // No contract yet means rgTipoClick was never run with a contract row, so nothing is saved.
    if (m_contrato <= 0)
        return;
    // A discount typed but not yet posted is posted so that it is collected.
    if (QDocs.State() == dsEdit)
        QDocs.Post();
    std::vector<kv::DescontoVerba> marcados;
    const bool dinheiro = rgTipo->ItemIndex() == 0;
    // Only rows marked "X" are sent, each with its current docdesc. The goods and prize kinds send
    // an empty list.
    if (dinheiro && QDocs.Active())
        for (QDocs.First(); !QDocs.Eof(); QDocs.Next())
            if (QDocs.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
                marcados.push_back({QDocs.FieldByName(QStringLiteral("doccod"))->AsInteger(),
                                    QDocs.FieldByName(QStringLiteral("docdesc"))->AsDecimal()});
    // The save runs inside kv::ComAviso. Its result decides below whether the documents are
    // reloaded.
    const bool gravou =
        kv::ComAviso([&] { kv::GravaUtilizacaoVerba(m_contrato, kv::TipoUsoVerba(rgTipo->ItemIndex()), marcados); });
    // The balance is read again whatever happened (here or at another
    // workstation it may have been spent); the documents after a save, so
    // that their marks and discounts show what was written. A refused save
    // keeps the marks to be corrected.
    abreVerbas();
    // If the contract is no longer listed, the previous balance is kept.
    if (QVerbas.Locate(QStringLiteral("contratoverbacod"), m_contrato))
        m_saldo = QVerbas.FieldByName(QStringLiteral("saldo_disponivel"))->AsDecimal().round(4);
    if (dinheiro) {
        if (gravou)
            abreDocumentos();
        AtualizaStatus();
    }
}
