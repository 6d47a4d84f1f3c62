/*
 * Builds the screen that writes off a given set of receivable documents. CarregarDocumentos opens
 * them into the cached QueryDoc, proposing today's payment date and, depending on configuration,
 * the computed interest, and it fills the totals bar. While the user edits the grid, the column
 * enter and exit events record the current column and its value on entry; leaving a cell or
 * posting a row runs RecalcularLinha, which keeps discount, interest and paid amount consistent,
 * and a changed bank, account or collection code is checked against SqlColunaGrade's statements
 * before CodigoAlterado refreshes its description. bbBaixarClick posts any pending edit, asks a
 * TDMDoc module to validate and then settle the rows, and on success sets Baixou and closes.
 */
#include "finance/receivables/TFormBaixaCReceb.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/ValidaCaixa.h"
#include "core/ValidacaoCodigo.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QStringList>

using kv::Decimal;

namespace {

// A null cell counts as 0, so the sums and differences below never get a null amount.
Decimal valorBaixaCR(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? Decimal(0) : f->AsDecimal();
}

// The cells of the row the user may change; the three amounts only when
// interest is not suggested.
const char *const kEditaveisBaixaCR[] = {"docnum", "docdpag", "docbancod", "docag", "doccc", "doc_conta_id",
                                  "doctccod", "docobs"};
const char *const kValoresBaixaCR[] = {"docdescb", "docjurosb", "valor_pag"};
// The classic desktop's menu highlight, the colour of the discount column.
constexpr TColor kCorDesconto = 0xFF9933;

} // namespace

TFormBaixaCReceb::TFormBaixaCReceb(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBaixaCReceb"));
    SetCaption(QStringLiteral("Baixa de Títulos a Receber"));
    SetKeyPreview(true);
    resize(1100, 600);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("BAIXA DE TÍTULOS - [v15.06.08.01]"));

    auto *dados = new TPanel(this);
    dados->SetName(QStringLiteral("PanelDados"));
    dados->SetAlign(alTop);
    dados->SetHeight(60);
    // The search button is kept in bbCx so FormShow can disable it together with the register
    // code.
    const kv::CodigoBusca cx = kv::CodigoComLookup(
        dados, "EditCxCod", "Caixa", 8, 8,
        ProvedorSQL(QStringLiteral("select cxdes as Descricao from cx where cxcod=:0"),
                    QStringLiteral("select cxcod as Código, cxdes as Descricao from cx where cxdes like :0 order by "
                                   "cxdes")));
    EditCxCod = cx.codigo;
    EditCxDes = cx.descricao;
    bbCx = cx.botao;
    bbCx->SetHint(QStringLiteral("Listagem de Caixas"));
    CheckAgrupLanc = kv::CaixaEm(dados, "CheckAgrupLanc", "Agrupa Lançamento", 300, 26, 150);
    CheckOutrasCob =
        kv::CaixaEm(dados, "CheckOutrasCob", "Permite Agrupamento com Cobranças Distintas", 460, 26, 300);
    CBDescCheque = kv::CaixaEm(dados, "CBDescCheque", "Desconto de Cheque", 770, 26, 150);
    // Allowing distinct collection types turns grouping on, and unchecking grouping or cheque
    // discount turns that allowance off again.
    CheckOutrasCob->OnClick = [this](TObject *) {
        if (CheckOutrasCob->Checked())
            CheckAgrupLanc->SetChecked(true);
    };
    // Each handler captures its own checkbox by value, so one lambda body serves both boxes.
    for (TCheckBox *c : {CheckAgrupLanc, CBDescCheque})
        c->OnClick = [this, c](TObject *) {
            if (!c->Checked())
                CheckOutrasCob->SetChecked(false);
        };

    auto *botoes = new TPanel(this);
    botoes->SetName(QStringLiteral("PanelBotoes"));
    botoes->SetAlign(alBottom);
    botoes->SetHeight(40);
    bbBaixar = new TBitBtn(botoes, QStringLiteral("Baixar"));
    bbBaixar->SetName(QStringLiteral("bbBaixar"));
    bbBaixar->SetBounds(8, 6, 100, 28);
    bbCancelar = new TBitBtn(botoes, QStringLiteral("Cancelar"));
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(116, 6, 100, 28);
    bbBaixar->OnClick = [this](TObject *s) { bbBaixarClick(s); };
    bbCancelar->OnClick = [this](TObject *) { Close(); };

    StatusBarForm = kv::BarraEstadoEm(this, {400});
    // Even panels hold the labels and odd panels the values that CarregarDocumentos writes: 1 the
    // count, 3 the total and 5 the total paid.
    StatusLanc = kv::BarraEstadoEm(this, {60, 60, 90, 120, 120, 120});
    StatusLanc->SetName(QStringLiteral("StatusLanc"));
    StatusLanc->Panels(0)->SetText(QStringLiteral("Qtde."));
    StatusLanc->Panels(2)->SetText(QStringLiteral("Valor Total"));
    StatusLanc->Panels(4)->SetText(QStringLiteral("Valor Total Pago"));

    PanelLegenda = kv::LegendaSituacaoBaixa(this);

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // The rows live on the screen only: the settlement writes the documents.
    QueryDoc.SetCachedUpdates(true);
    // Rows can only come from CarregarDocumentos; the grid cannot add any.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    // A post that happens without leaving the cell (changing rows, or the settle button) still
    // recalculates the row from the last column entered.
    QueryDoc.BeforePost = [this](TDataSet *) { RecalcularLinha(); };
    DsDoc.SetDataSet(&QueryDoc);
    DBGrid1 = kv::GradeEm(
        this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
        {{"doctipo", "Tipo"},          {"docdemi", "Dt. Emi."},         {"docdlan", "Dt. Lanc"},
         {"docdvenc", "Dt.Venc"},      {"pardes", "Parceiro"},          {"cob", "Cob"},
         {"doc_notafiscal", "N.Fiscal"}, {"docnum", "Doc/Cheque"},      {"docv", "Valor"},
         {"docdescb", "Desc.B"},       {"docjurosb", "Juros.B"},        {"valor_pag", "Valor Pag"},
         {"docdpag", "Dt.Pag"},        {"dias_atraso", "Dias_Atraso"},  {"docbancod", "Cod.Banco"},
         {"banco", "Banco"},           {"docag", "Agência"},            {"doccc", "C.Corr"},
         {"doc_conta_id", "Cod.Conta"}, {"conta", "Conta"},             {"doctccod", "Cod.Cob"},
         {"cobranca", "Cobrança"},     {"vend", "Vendedor"},            {"docnn", "N.Número"},
         {"doccod", "Cod.Doc"},        {"docsta", "Sta"},               {"docdsta", "Dt.Sta"},
         {"docdesc", "Desc"},          {"docjuros", "Juros"},           {"docdbai", "Dt.Baixa"},
         {"docdevparcod", "Cod.Parceiro"}, {"docobs", "Observação"},    {"docfunparcod", "Cod.Func"},
         {"docobsbol", "Obs. Boleto"}});
    DBGrid1->SetAlign(alClient);
    m_grade = std::make_unique<TGridCustomizado>(DBGrid1);
    // Records the entered column's field name and, only while the list is open, its current value,
    // for the comparison made on exit.
    DBGrid1->OnColEnter = [this](TObject *) {
        const TColumn *c = DBGrid1->Columns(DBGrid1->SelectedIndex());
        m_colunaAtual = c ? c->FieldName() : QString();
        const TField *f = DBGrid1->SelectedField();
        m_codigoEntrada = f && QueryDoc.Active() ? f->Value() : QVariant();
    };
    DBGrid1->OnColExit = [this](TObject *) {
        // Nothing to check or recalculate unless the row is being edited.
        if (!QueryDoc.Active() || QueryDoc.State() != dsEdit)
            return;
        // A changed code must exist; an unknown one opens the search.
        const QString busca = SqlColunaGrade(m_colunaAtual, 2);
        const TField *codigo = QueryDoc.FieldByName(m_colunaAtual);
        // Only lookup columns (those with a search statement) whose value differs from the one on
        // entry are checked.
        if (!busca.isEmpty() && codigo && codigo->Value() != m_codigoEntrada) {
            // A cleared code skips validation, but CodigoAlterado still runs and clears its
            // description.
            if (!codigo->IsNull())
                ValidaCodigoGrade(DBGrid1, {}, SqlColunaGrade(m_colunaAtual, 1), busca, true);
            CodigoAlterado();
        }
        RecalcularLinha();
    };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { TeclaGrade(k); };
    DBGrid1->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_F9)
            AtribuirMesmoValor(m_grade.get());
    };
    // Each row is drawn in the colour of its status, taken from the row number being drawn.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        DesenhaCelula(DBGrid1, CorLinha(DBGrid1->DrawingRecNo()), r, this, s, c);
    };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // With no rows loaded Escape closes at once; otherwise the screen closes only on the
        // expected answer to the question. Escape never reaches TeclaForm.
        if (k == Qt::Key_Escape) {
            if (!QueryDoc.Active() || QueryDoc.IsEmpty()
                || Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Close();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };

    // The grouping option is shown and pre-checked only when configured, and is otherwise hidden
    // and unchecked.
    const bool agrupa = Config("conf_agrup_doc_baixa");
    CheckAgrupLanc->SetVisible(agrupa);
    CheckAgrupLanc->SetChecked(agrupa);
    CheckOutrasCob->SetVisible(Config("conf_permite_agrup_cob_dist"));
    // Read before the column loop because it decides which amount columns are editable, and before
    // any load because CarregarDocumentos builds its statement from it.
    m_sugJuros = Config("conf_sug_valor_juros");
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        TColumn *c = DBGrid1->Columns(i);
        bool editavel = false;
        for (const char *e : kEditaveisBaixaCR)
            editavel = editavel || c->FieldName() == QLatin1String(e);
        // With suggested interest the three amounts are read-only on an info-colour background;
        // otherwise they are editable on white.
        for (const char *e : kValoresBaixaCR)
            if (c->FieldName() == QLatin1String(e)) {
                editavel = !m_sugJuros;
                c->SetColor(m_sugJuros ? clInfoBk : clWhite);
            }
        c->SetReadOnly(!editavel);
        if (c->FieldName() == QLatin1String("docdescb"))
            c->Font()->SetColor(kCorDesconto);
        else if (c->FieldName() == QLatin1String("docjurosb"))
            c->Font()->SetColor(clRed);
        else if (c->FieldName() == QLatin1String("valor_pag"))
            c->Font()->SetStyle(fsBold);
    }
}

TFormBaixaCReceb::~TFormBaixaCReceb() = default;

bool TFormBaixaCReceb::Config(const char *coluna) const
{
    return kv::ConfigBaixa(coluna);
}

void TFormBaixaCReceb::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Reset on every show; this mode is what BaixarDocumentos receives.
    Modo = QStringLiteral("RECEBER");
    SetCaption(QStringLiteral("Baixa de Títulos a Receber"));
    // The list was loaded before the form is shown; reopening it here would
    // drop the rows.
    IniciaForm(this, nullptr);
    StatusBarForm->Panels(0)->SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    // Proposes a register through CaixaFuncionario; without the privilege checked below, the user
    // cannot change it by typing or through the search button.
    CaixaFuncionario(EditCxCod, EditCxDes);
    // The support login holds every right.
    const bool podeEscolher =
        ModeloPrivAcaoUsuario::TemPrivilegio(QStringLiteral("PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_RECEBER"));
    EditCxCod->SetReadOnly(!podeEscolher);
    bbCx->SetEnabled(podeEscolher);
}

void TFormBaixaCReceb::CarregarDocumentos(const QString &codigos)
{
    QStringList lista;
    // Empty pieces are skipped and each code is passed through StrToInt, so for example "12,
    // 7,,30" becomes the array literal "{12,7,30}".
    for (const QString &c : codigos.split(u',', Qt::SkipEmptyParts))
        lista << QString::number(StrToInt(c.trimmed()));
    const QString juros = QStringLiteral("f_calc_juros(docempparcod, cast(docdvenc as date), docv, 'J')");
    // Amounts stay exact numerics: a float here would carry binary fractions
    // into the settlement's cash movement.
    const QString valores =
        m_sugJuros ? juros + QStringLiteral(" as docjurosb, doc_notafiscal, docv - coalesce(docdescb, 0) + ") + juros
                         + QStringLiteral(" as valor_pag, ")
                   : QStringLiteral("cast(0 as numeric(14,4)) as docjurosb, doc_notafiscal, docv - coalesce(docdescb, "
                                    "0) as valor_pag, ");
    const QString sql =
        QStringLiteral("select docdevparcod, pardes, doccod, cast('' as char(1)) as check, doctipo, docsta, docdvenc, "
                       "docv, docnum, doctccod, docbancod, coalesce(docdescb, 0) as docdescb, ")
        + valores
        + QStringLiteral(
            "docnn, docsit, docdsit, docdesc, docjuros, cast(now() as timestamp(0)) as docdpag, docdbai, docag, "
            "doccc, cast(docobs as varchar(254)) as docobs, cast(docdlan as date) as docdlan, docdsta, "
            "docfunparcod, doc_conta_id, tctdoc as cob, tcdes as cobranca, tcdes, bandes as banco, conta_descricao "
            "as conta, "
            // The stored payment date decides, not the proposed one.
            "(case when docdpag is null then greatest(current_date - cast(docdvenc as date), 0) else "
            "cast(docdpag as date) - cast(docdvenc as date) end) as dias_atraso, docobsbol, cast((select pardes "
            "from par where parcod = docrcaparcod) as varchar(254)) as vend, docdemi, doc_cc_id, docempparcod "
            "from doc join tc on doctccod = tccod join conta on doc_conta_id = conta_id left join ban on docbancod = "
            "bancod left join par on docdevparcod = parcod where docempparcod = :0 and doccod = any(cast(:1 as "
            "integer[])) order by docdvenc, docnum");
    // Parameter 0 is the company and parameter 1 the array literal of document codes, which the
    // statement casts to integer[].
    kv::AbreComValores(QueryDoc, sql,
                       QVariantList{CodigoEmpresa, QStringLiteral("{") + lista.join(u',') + QStringLiteral("}")});
    for (const char *c : {"docv", "docdescb", "docjurosb", "valor_pag"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    Decimal total, pago;
    // Totals of face value and paid amount over every loaded row, nulls counted as 0.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        total = total + valorBaixaCR(QueryDoc, "docv");
        pago = pago + valorBaixaCR(QueryDoc, "valor_pag");
    }
    // Returns to the first row so the grid opens at the top.
    QueryDoc.First();
    StatusLanc->Panels(1)->SetText(QString::number(QueryDoc.RecordCount()));
    StatusLanc->Panels(3)->SetText(total.format(u"##,#00.00"));
    StatusLanc->Panels(5)->SetText(pago.format(u"##,#00.00"));
}

void TFormBaixaCReceb::RecalcularLinha()
{
    // Runs both on column exit and before a post, and only while the row is in edit.
    if (!QueryDoc.Active() || QueryDoc.State() != dsEdit)
        return;
    TField *desconto = QueryDoc.FieldByName(QStringLiteral("docdescb"));
    TField *juros = QueryDoc.FieldByName(QStringLiteral("docjurosb"));
    TField *pago = QueryDoc.FieldByName(QStringLiteral("valor_pag"));
    const Decimal face = valorBaixaCR(QueryDoc, "docv");
    // A new payment date recomputes the interest, which in turn recomputes the paid amount.
    if (m_colunaAtual == QLatin1String("docdpag")) {
        JurosDaDataPagamento();
    } else if (m_colunaAtual == QLatin1String("docdescb") || m_colunaAtual == QLatin1String("docjurosb")) {
        pago->SetAsDecimal(face - valorBaixaCR(QueryDoc, "docdescb") + valorBaixaCR(QueryDoc, "docjurosb"));
    } else if (m_colunaAtual == QLatin1String("valor_pag")) {
        const Decimal valor = valorBaixaCR(QueryDoc, "valor_pag");
        if (face > valor) {
            desconto->SetAsDecimal(face - valor);
            juros->SetAsDecimal(Decimal(0));
        } else if (face < valor) {
            juros->SetAsDecimal(valor - face);
            desconto->SetAsDecimal(Decimal(0));
        }
    }
}

void TFormBaixaCReceb::JurosDaDataPagamento()
{
    TField *pagamento = QueryDoc.FieldByName(QStringLiteral("docdpag"));
    // Interest is recomputed only when suggestion is configured and a payment date is set.
    if (!m_sugJuros || pagamento->IsNull())
        return;
    // Passes the company, the due date, the face value as text with four decimals, 'J' and the
    // chosen payment date.
    const QVariant juros = RetornaValor(
        QStringLiteral("select fcalcjurosvljuros from f_calc_juros(:0,cast(:1 as date),cast(:2 as numeric),:3,cast(:4 "
                       "as date))"),
        QVariantList{CodigoEmpresa, QueryDoc.FieldByName(QStringLiteral("docdvenc"))->AsDateTime().date(),
                     valorBaixaCR(QueryDoc, "docv").toString(4), QStringLiteral("J"), pagamento->AsDateTime().date()});
    QueryDoc.FieldByName(QStringLiteral("docjurosb"))->SetValue(juros);
    // Reads the interest back from its cell, so a null result counts as 0 in the new paid amount.
    QueryDoc.FieldByName(QStringLiteral("valor_pag"))
        ->SetAsDecimal(valorBaixaCR(QueryDoc, "docv") - valorBaixaCR(QueryDoc, "docdescb") + valorBaixaCR(QueryDoc, "docjurosb"));
}

void TFormBaixaCReceb::CodigoAlterado()
{
    // Pairs each lookup code column with the text column that shows its description.
    static const struct {
        const char *codigo, *descricao;
    } colunas[] = {{"docbancod", "banco"}, {"doc_conta_id", "conta"}, {"doctccod", "cobranca"}};
    for (const auto &c : colunas) {
        if (m_colunaAtual != QLatin1String(c.codigo))
            continue;
        const TField *codigo = QueryDoc.FieldByName(QString::fromLatin1(c.codigo));
        // A null code clears the description; otherwise the by-code statement fills it.
        QueryDoc.FieldByName(QString::fromLatin1(c.descricao))
            ->SetValue(codigo->IsNull() ? QVariant() : RetornaValor(SqlColunaGrade(m_colunaAtual, 1), codigo->AsInteger()));
    }
}

// Kind 1 returns the by-code statement and any other kind the search, which matches the code cast
// to text with like; accounts are limited to active ones of type 'E' or 'R'.
QString TFormBaixaCReceb::SqlColunaGrade(const QString &campo, int tipo)
{
    const bool codigo = tipo == 1;
    if (campo == QLatin1String("docbancod"))
        return codigo ? QStringLiteral("Select bandes from ban where bancod = :0")
                      : QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as "
                                       "varchar(254)) Like :0 order by bancod");
    if (campo == QLatin1String("doc_conta_id"))
        return codigo ? QStringLiteral("Select distinct conta_descricao from conta where conta_id = :0 and "
                                       "conta_status<>'I'  and conta_tipo in ('E','R') ")
                      : QStringLiteral("Select distinct conta_id as Código,conta_descricao as Descrição, gc_descricao "
                                       "as grupo from conta join grupo_conta on conta_gc_id = gc_id where "
                                       "cast(conta_id as varchar(254)) Like :0 and conta_status<>'I'  and conta_tipo "
                                       "in ('E','R')  order by conta_id");
    if (campo == QLatin1String("doctccod"))
        return codigo ? QStringLiteral("Select tcdes from tc where tccod = :0")
                      : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where cast(tccod as "
                                       "varchar(254)) Like :0 order by tccod");
    return QString();
}

void TFormBaixaCReceb::TeclaGrade(QChar &tecla)
{
    // When the key routine reports a code was changed through the grid, the description is
    // refreshed at once.
    if (kv::TeclaGradeBaixa(DBGrid1, tecla, [this](const QString &campo) { return SqlColunaGrade(campo, 2); }))
        CodigoAlterado();
}

TColor TFormBaixaCReceb::CorLinha(int linha) const
{
    // Rows are 1-based; with no list or no row the text stays black.
    if (!QueryDoc.Active() || linha < 1)
        return clBlack;
    return kv::CorSituacaoBaixa(QueryDoc.ValueAt(linha, QueryDoc.FieldByName(QStringLiteral("docsta"))).toString());
}

void TFormBaixaCReceb::bbBaixarClick(TObject *)
{
    // Posting first runs RecalcularLinha through BeforePost, so the last edit is included in the
    // settlement.
    if (QueryDoc.Active() && QueryDoc.State() == dsEdit)
        QueryDoc.Post();
    if (!QueryDoc.Active() || QueryDoc.IsEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 4);
        return;
    }
    bool numero = false;
    // The register must be a non-zero integer; text such as "" or "abc" fails the conversion and
    // stops here.
    const int caixa = EditCxCod->Text().trimmed().toInt(&numero);
    if (!numero || caixa == 0) {
        Mensagem(QStringLiteral("Informe o Caixa."), 4);
        return;
    }
    // The wait indicator is closed on both the error path and the normal path.
    Aguarde(2);
    bool baixou = false;
    try {
        QObject dono;
        auto *doc = kv::CriaDataModule<TDMDoc>(&dono);
        // Settlement runs only if validation passes; both calls get the same register and grouping
        // choice.
        if (doc->ValidarBaixa(&QueryDoc, caixa, CheckAgrupLanc->Checked(), CheckOutrasCob->Checked()))
            baixou = doc->BaixarDocumentos(&QueryDoc, caixa, Modo, CBDescCheque->Checked(),
                                           CheckAgrupLanc->Checked(), false);
    } catch (const Exception &e) {
        FechaAguarde();
        Mensagem(e.Message(), 4);
        return;
    }
    FechaAguarde();
    // A failed validation or settlement leaves the screen open with the rows unchanged.
    if (!baixou)
        return;
    Mensagem(QStringLiteral("Baixa realizada com Sucesso."), 8);
    // Lets the opener see that documents were written off once the screen has closed.
    Baixou = true;
    Close();
}
