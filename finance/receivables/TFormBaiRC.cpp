/*
 * Writes off the current company's open documents of one side and lists the ones already written
 * off. The first tab selects open documents through the shared filters and lets the user mark rows
 * and edit amounts, dates and codes in place. Its count and totals stay in step with every post.
 * "Gravar" writes the marked rows, plus any payroll vouchers tied to them, in one transaction
 * through the document data module. The second tab lists written-off documents for marking,
 * receipt printing and the side's reversal screen. Lado chooses the titles, kinds, accounts,
 * privileges and suggested dates.
 */
#include "finance/receivables/TFormBaiRC.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/MensagemNadaEncontrado.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "core/ValidaCaixa.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/RegrasBaixa.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/receivables/TFormBaiEstCR.h"
#include "platform/db/Exceptions.h"
#include "platform/db/MascaraDatas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/ControleAcesso.h"
#include "shell/RegistroTelas.h"

#include <QStringList>

#include <optional>

using kv::CaixaEm;
using kv::CodigoBusca;
using kv::CodigoComLookup;
using kv::DataEm;
using kv::Decimal;
using kv::RotuloEm;
using kv::TextoFiltroEm;

TFormBaiRC *FormBaiRC = nullptr;

namespace {

// The mark of a chosen row; any other value, a blank included, counts as unmarked.
const QString kMarca = QStringLiteral("X");

// The invoice label of every list of the screen: the instalment joined to
// the invoice number, by a dash on receivables and two blanks on payables.
const char *const kRotuloNF =
    "case when trim(coalesce(docparc, '')) = '' then doc_notafiscal when doctipo in ('CRC','CRO') then "
    "doc_notafiscal || '-' || docparc else doc_notafiscal || '  ' || docparc end";

// Any side other than "RECEBER" gets the payable kinds.
QString tipos(const QString &lado)
{
    return lado == QLatin1String("RECEBER") ? QStringLiteral("('CRC','CRO')") : QStringLiteral("('CPF','CPO')");
}

// Reads the edit's text as a code under the given label; the filters add their condition only when
// a code comes back.
std::optional<int> codigoFiltro(const TEdit *edit, const char *nome)
{
    return kv::CodigoDoFiltro(edit->Text(), QString::fromUtf8(nome));
}

// A null amount counts as zero, so no sum or recalculation ever sees a null.
Decimal dec(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? Decimal(0) : f->AsDecimal();
}

} // namespace

// Builds both tabs and their queries and wires the grid events, then reads the company's write-off
// settings and sets every period picker to the server's date.
TFormBaiRC::TFormBaiRC(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBaiRC"));
    SetCaption(QStringLiteral("Baixa de Títulos a Receber"));
    SetKeyPreview(true);
    resize(1100, 680);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("Baixa de Títulos a Receber"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("&Gravar"));
    ToolButton1->SetHint(QStringLiteral("Baixa Parcelas Efetivadas"));
    ToolButton1->SetEnabled(false);
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    // The filters both tabs read: codes, texts and the value.
    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetName(QStringLiteral("GroupBoxFiltro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(170);
    RotuloEm(filtro, "Situação", 8, 16);
    ComboSituacao = new TComboBox(filtro);
    ComboSituacao->SetName(QStringLiteral("ComboSituacao"));
    ComboSituacao->SetItems({QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                             QStringLiteral("Aguardando Compensação"), QStringLiteral("Antecipados"),
                             QStringLiteral("Devolvidos Reapresentáveis"), QStringLiteral("Em Custódia")});
    ComboSituacao->SetItemIndex(0);
    ComboSituacao->SetBounds(8, 32, 180, 22);
    RotuloEm(filtro, "Data", 196, 16);
    ComboData = new TComboBox(filtro);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    ComboData->SetItemIndex(1);
    ComboData->SetBounds(196, 32, 120, 22);
    DTPVenc1 = DataEm(filtro, "DTPVenc1", 322, 32);
    DTPVenc2 = DataEm(filtro, "DTPVenc2", 440, 32);
    CheckQData = CaixaEm(filtro, "CheckQData", "Qualquer Data", 560, 34, 120);
    // Creates a code field with its description and search button, fills the two edit pointers
    // through the references and returns the button.
    const auto lookup = [filtro](const char *nome, const char *rotulo, int x, int y, const QString &porCodigo,
                                 const QString &busca, TEdit *&codigo, TEdit *&descricao) {
        const CodigoBusca c = CodigoComLookup(filtro, nome, rotulo, x, y, ProvedorSQL(porCodigo, busca));
        codigo = c.codigo;
        descricao = c.descricao;
        return c.botao;
    };
    lookup("EditTC", "Cobrança", 8, 60, QStringLiteral("select tcdes as Descrição from tc where tccod=:0"),
           QStringLiteral("select tccod as Código, tcdes as Descrição from tc where tcdes like :0 order by tcdes"),
           EditTC, EditTCDes);
    lookup("EditCG", "Grupo de Clientes", 280, 60,
           QStringLiteral("select cg_descricao as Descrição from cliente_grupo where cg_codigo=:0"),
           QStringLiteral("select cg_codigo as Código, cg_descricao as Descrição from cliente_grupo where "
                          "cg_descricao like :0 order by cg_descricao"),
           EditCG, EditCGDes);
    lookup("EditDev", "Parceiro", 560, 60, QStringLiteral("select pardes as Descrição from par where parcod=:0"),
           QStringLiteral("select parcod as Código, pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ "
                          "from par where pardes like :0 order by pardes"),
           EditDev, EditDevDes);
    // The side is set after creation: the account search reads it when run.
    const CodigoBusca conta = CodigoComLookup(
        filtro, "EditConta", "Conta", 820, 60, [this](QObject *s, quint8 tipo, QString &sql) {
            // Only accounts shown on this screen and not inactive ('I') are offered; receivables
            // see types R and E, payables every other type.
            ProvedorSQL(
                QStringLiteral("select conta_descricao as Descrição from conta where conta_id=:0"),
                QStringLiteral("select conta_id as Codigo, cast(conta_descricao || ' (' || gc_descricao || ') - ' || "
                               "case when conta_tipo in ('R','E') then 'Credito' else 'Debito' end as varchar(254)) "
                               "as Descrição, conta_codigo, gc_descricao, gc_codigo from conta join grupo_conta on "
                               "conta_gc_id = gc_id where conta_showtela_cpr = 'S' and conta_status <> 'I' and "
                               "conta_tipo ")
                    + (Lado == QLatin1String("RECEBER") ? QStringLiteral("in") : QStringLiteral("not in"))
                    + QStringLiteral(" ('R','E') and conta_descricao like :0 order by conta_descricao"))(s, tipo, sql);
        });
    EditConta = conta.codigo;
    EditContaDes = conta.descricao;
    // The text filters; their order here is the order in which both selections pass them to
    // CondicoesTextos.
    EditDoc = TextoFiltroEm(filtro, "EditDoc", "Doc/Cheque", 8, 104, 110);
    EditNF = TextoFiltroEm(filtro, "EditNF", "N.Fiscal", 126, 104, 110);
    EditNN = TextoFiltroEm(filtro, "EditNN", "N.Número", 244, 104, 110);
    EditValor = TextoFiltroEm(filtro, "EditValor", "Valor", 362, 104, 90);
    EditObs = TextoFiltroEm(filtro, "EditObs", "Obs.", 460, 104, 150);
    EditObsBol = TextoFiltroEm(filtro, "EditObsBol", "Obs. Boleto", 618, 104, 150);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabAbertos = new TTabSheet(PageControl1, QStringLiteral("Baixar Documentos"));
    TabBaixados = new TTabSheet(PageControl1, QStringLiteral("Documentos Baixados"));

    auto *dados = new TGroupBox(TabAbertos, QStringLiteral("Dados da Baixa"));
    dados->SetName(QStringLiteral("GroupBoxDados"));
    dados->SetAlign(alTop);
    dados->SetHeight(64);
    const CodigoBusca cx = CodigoComLookup(
        dados, "EditCx", "Caixa", 8, 16,
        ProvedorSQL(QStringLiteral("select cxdes as Descrição from cx where cxcod=:0"),
                    QStringLiteral("select cxcod as Código, cxdes as Descrição from cx where cxdes like :0 order by "
                                   "cxdes")));
    EditCx = cx.codigo;
    EditCxDes = cx.descricao;
    bbCx = cx.botao;
    CheckAgrupa = CaixaEm(dados, "CheckAgrupa", "Agrupa Lançamento", 300, 34, 150);
    CheckCobDist = CaixaEm(dados, "CheckCobDist", "Permite Agrupamento com Cobranças Distintas", 460, 34, 300);
    CheckDescCheque = CaixaEm(dados, "CheckDescCheque", "Desconto de Cheque", 770, 34, 150);
    // Checking the distinct-types grouping also checks Agrupa; unchecking Agrupa or Desconto de
    // Cheque unchecks the distinct-types grouping.
    CheckCobDist->OnClick = [this](TObject *) {
        if (CheckCobDist->Checked())
            CheckAgrupa->SetChecked(true);
    };
    for (TCheckBox *c : {CheckAgrupa, CheckDescCheque})
        c->OnClick = [this, c](TObject *) {
            if (!c->Checked())
                CheckCobDist->SetChecked(false);
        };
    // Empty unless interest is suggested and the server lacks the routine; SelecionarAbertos sets
    // its text on each selection.
    LabelJurosIndisponivel = new TLabel(TabAbertos, QString());
    LabelJurosIndisponivel->SetName(QStringLiteral("LabelJurosIndisponivel"));
    LabelJurosIndisponivel->SetAlign(alTop);
    LabelJurosIndisponivel->Font()->SetColor(clRed);

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // Marks and amounts live only on the screen until the write-off.
    QueryDoc.SetCachedUpdates(true);
    // Inserting is aborted; the grid only edits documents already listed.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    // Once filtering is on, only marked rows remain, and the write-off relies on that.
    QueryDoc.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == kMarca;
    };
    // The paid total moves by what each edit changes in the row's amount.
    QueryDoc.BeforeEdit = [this](TDataSet *) { m_pagoAntes = dec(QueryDoc, "valor_pag"); };
    // Recomputes the edited amounts and the paid total before each post, whichever way the edit
    // ends.
    QueryDoc.BeforePost = [this](TDataSet *) { RecalcularLinha(); };
    DsDoc.SetDataSet(&QueryDoc);
    DBGrid1 = kv::GradeEm(
        TabAbertos, "DBGrid1", &DsDoc, 0, 0, 0, 0,
        {{"check", " "},           {"doctipo", "Tipo"},         {"docdemi", "Dt. Emi."},      {"docdlan", "Dt. Lanc"},
         {"docdvenc", "Dt.Venc"},  {"pardes", "Parceiro"},      {"cob", "Cob"},              {"doc_notafiscal", "N.Fiscal"},
         {"docnum", "Doc/Cheque"}, {"docv", "Valor"},           {"docdescb", "Desc.B"},      {"docjurosb", "Juros.B"},
         {"docmultab", "Multa.B"}, {"valor_pag", "Valor Pag"},  {"docdpag", "Dt.Pag"},       {"dias_atraso", "Dias_Atraso"},
         {"docbancod", "Cod.Banco"}, {"banco", "Banco"},        {"docag", "Agência"},        {"doccc", "C.Corr"},
         {"doc_conta_id", "Cod.Conta"}, {"conta", "Conta"},     {"doctccod", "Cod.Cob"},     {"cobranca", "Cobrança"},
         {"vend", "Vendedor"},     {"docnn", "N.Número"},       {"doccod", "Cod.Doc"},       {"docsta", "Sta"},
         {"docdsta", "Dt.Sta"},    {"docdesc", "Desc"},         {"docjuros", "Juros"},       {"docdbai", "Dt.Baixa"},
         {"docdevparcod", "Cod.Parceiro"}, {"docobs", "Observação"}, {"docfunparcod", "Cod.Func"},
         {"docobsbol", "Obs. Boleto"}});
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    // Leaving a cell during an edit validates the code, recalculates the row and refreshes what
    // depends on the column, before the next column is entered.
    DBGrid1->OnColExit = [this](TObject *) {
        if (QueryDoc.Active() && QueryDoc.State() == dsEdit) {
            // A changed code must exist; an unknown one opens the search and
            // leaving it without a choice keeps the user in the cell.
            const QString busca = SqlColunaGrade(m_colunaAtual, 2);
            TField *codigo = DBGrid1->SelectedField();
            // Searches only when the selected field is the one entered and its value changed, so
            // an unchanged code is not looked up again.
            if (!busca.isEmpty() && codigo && codigo->FieldName() == m_colunaAtual
                && codigo->Value() != m_codigoEntrada)
                ValidaCodigoGrade(DBGrid1, {}, SqlColunaGrade(m_colunaAtual, 1), busca, true);
            // This runs here and again before the post; because m_pagoAntes is updated on each
            // run, the second run does not count the same change twice.
            RecalcularLinha();
            if (m_colunaAtual == QLatin1String("docdpag"))
                PagamentoAlterado();
            else
                CodigoAlterado();
        }
    };
    // Remembers the column and its value on entry; OnColExit compares against them, and
    // RecalcularLinha uses the column to decide which amount to keep.
    DBGrid1->OnColEnter = [this](TObject *) {
        const TColumn *c = DBGrid1->Columns(DBGrid1->SelectedIndex());
        m_colunaAtual = c ? c->FieldName() : QString();
        const TField *f = DBGrid1->SelectedField();
        m_codigoEntrada = f && QueryDoc.Active() ? f->Value() : QVariant();
    };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { TeclaGrade(k); };
    // The text colour follows the status of the record being drawn.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        DesenhaCelula(DBGrid1, CorLinha(DBGrid1->DrawingRecNo()), r, this, s, c);
    };
    DBGrid1->OnTitleClick = [this](TColumn *c) {
        if (c == DBGrid1->Columns(0))
            MarcarTodos();
        else
            LocalizaNaColuna(c);
    };
    DBGrid1->OnDblClick = [this](TObject *) { MarcarLinha(); };
    DBGrid1->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // VK_F1 + 8 is F9, the key that the form's status bar announces.
        if (k == VK_F1 + 8)
            AtribuirMesmoValor();
    };
    PanelLegenda = kv::LegendaSituacaoBaixa(TabAbertos);
    // Panels 1, 3 and 5 hold the count and the totals of the marked rows.
    StatusBar1 = kv::BarraEstadoEm(TabAbertos, {180, 60, 230, 120, 260, 120});
    StatusBar1->Panels(0)->SetText(QStringLiteral("Qt Documentos selecionados:"));
    StatusBar1->Panels(2)->SetText(QStringLiteral("Valor Total Documentos selecionados:"));
    StatusBar1->Panels(4)->SetText(QStringLiteral("Valor Total Pago Documentos selecionados:"));

    // The written-off tab has its own period, ordering and grid; the code and text filters come
    // from the shared box.
    auto *filtroB = new TGroupBox(TabBaixados, QStringLiteral("Período"));
    filtroB->SetAlign(alTop);
    filtroB->SetHeight(64);
    ComboDataB = new TComboBox(filtroB);
    ComboDataB->SetName(QStringLiteral("ComboDataB"));
    ComboDataB->SetItems({QStringLiteral("D.Lanc"), QStringLiteral("D.Venc"), QStringLiteral("D.Baixa"),
                          QStringLiteral("D.Pag"), QStringLiteral("D.Emi")});
    ComboDataB->SetItemIndex(1);
    ComboDataB->SetBounds(8, 24, 100, 22);
    DTPB1 = DataEm(filtroB, "DTPB1", 114, 24);
    DTPB2 = DataEm(filtroB, "DTPB2", 232, 24);
    CheckQDataB = CaixaEm(filtroB, "CheckQDataB", "Qualquer Data", 352, 26, 120);
    RotuloEm(filtroB, "Ordenar por", 480, 8);
    ComboOrdem = new TComboBox(filtroB);
    ComboOrdem->SetName(QStringLiteral("ComboOrdem"));
    ComboOrdem->SetItems({QStringLiteral("Dt.Venc"), QStringLiteral("Dt.Emi"), QStringLiteral("Dt.Lan"),
                          QStringLiteral("Dt.Pag"), QStringLiteral("Dt.Bai"), QStringLiteral("Parceiro"),
                          QStringLiteral("Valor"), QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque"),
                          QStringLiteral("RCA"), QStringLiteral("Cód. Rota"), QStringLiteral("Município")});
    ComboOrdem->SetItemIndex(0);
    ComboOrdem->SetBounds(480, 24, 120, 22);
    CheckCrescente = CaixaEm(filtroB, "CheckCrescente", "Crescente", 610, 26, 100);
    CheckCrescente->SetChecked(true);
    // Both buttons sit on the shared toolbar, so they work from either tab; the receipt reads only
    // QueryBaixados.
    tbRecibo = new TToolButton(ToolBar1, QStringLiteral("tbRecibo"), QStringLiteral("Imprimir Recibo"));
    tbEstornar = new TToolButton(ToolBar1, QStringLiteral("tbEstornar"), QStringLiteral("Estornar"));
    QueryBaixados.SetName(QStringLiteral("QueryBaixados"));
    QueryBaixados.SetDatabase(vuzov);
    QueryBaixados.SetCachedUpdates(true);
    DsBaixados.SetDataSet(&QueryBaixados);
    DBGrid2 = kv::GradeEm(
        TabBaixados, "DBGrid2", &DsBaixados, 0, 0, 0, 0,
        {{"check", "  "},        {"docdvenc", "Dt.Venc"},   {"docdpag", "Dt.Pag"},     {"atraso", "Atraso"},
         {"docv", "Valor"},      {"juros", "Juros"},        {"docdescb", "Desc"},      {"montante", "Valor+juros-desc"},
         {"pardes", "Parceiro"}, {"parfone", "Fone"},       {"doc_notafiscal", "N.Fiscal"}, {"tctdoc", "Cob"},
         {"docnum", "Doc/Cheque"}, {"docbancod", "Banco"},  {"docag", "Agência"},      {"doccc", "C.Corr"},
         {"docsta", "Sta"},      {"docobs", "Obs"},         {"docnn", "N.Número"},     {"docdlan", "Dt.Lanc"},
         {"docobsbol", "Obs. Boleto"}, {"docrcaparcod", "RCA"}, {"locrotacod", "Rota"}, {"rotades", "Desc. Rota"},
         {"muncod", "Município"}, {"mundes", "Nome Município"}});
    DBGrid2->SetAlign(alClient);
    DBGrid2->SetReadOnly(true);
    // Toggles the current row between the mark and a blank; this tab keeps no totals.
    DBGrid2->OnDblClick = [this](TObject *) {
        if (!QueryBaixados.Active() || QueryBaixados.IsEmpty())
            return;
        TField *m = QueryBaixados.FieldByName(QStringLiteral("check"));
        QueryBaixados.Edit();
        m->SetAsString(m->AsString() == kMarca ? QStringLiteral(" ") : kMarca);
        QueryBaixados.Post();
    };
    DBGrid2->OnTitleClick = [this](TColumn *c) {
        if (!QueryBaixados.Active())
            return;
        if (c != DBGrid2->Columns(0)) {
            // Clicking any other title searches within that column.
            LocalizaNaColuna(c, QStringLiteral("Busca de Documentos"),
                             c->Title()->Caption(),
                             QStringLiteral("Documento não encontrado."));
            return;
        }
        // The title caption holds the state: it reads "X" after marking all, so the next click
        // clears all.
        const QString marca = c->Title()->Caption() == kMarca ? QStringLiteral(" ") : kMarca;
        c->Title()->SetCaption(marca);
        for (QueryBaixados.First(); !QueryBaixados.Eof(); QueryBaixados.Next()) {
            QueryBaixados.Edit();
            QueryBaixados.FieldByName(QStringLiteral("check"))->SetAsString(marca);
            QueryBaixados.Post();
        }
        QueryBaixados.First();
    };

    StatusBarForm = kv::BarraEstadoEm(this, {400});
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbRecibo->OnClick = [this](TObject *) { ImprimirRecibo(); };
    tbEstornar->OnClick = [this](TObject *) { Estornar(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Escape closes at once when nothing is listed; with rows it asks first, and only the answer 6
    // closes the form.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_Escape) {
            if (!QueryDoc.Active() || QueryDoc.IsEmpty()
                || Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Close();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };

    // Company settings: whether the payment date is suggested from the due date on each side, the
    // default grouping and its visibility, distinct-type grouping and whether interest is
    // suggested.
    m_sugDtVenc = Config("conf_sug_dtpag_venc");
    m_sugDtVencReceber = Config("conf_sug_dtpag_venc_receber");
    const bool agrupa = Config("conf_agrup_doc_baixa");
    CheckAgrupa->SetVisible(agrupa);
    CheckAgrupa->SetChecked(agrupa);
    CheckCobDist->SetVisible(Config("conf_permite_agrup_cob_dist"));
    m_sugJuros = Config("conf_sug_valor_juros");
    PageControl1->SetActivePage(TabAbertos);
    // All four pickers take the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTPVenc1, DTPVenc2, DTPB1, DTPB2})
        d->SetDate(hoje);
}

TFormBaiRC::~TFormBaiRC()
{
    if (FormBaiRC == this)
        FormBaiRC = nullptr;
}

// Every setting is read through ConfigBaixa by its column name.
bool TFormBaiRC::Config(const char *coluna) const
{
    return kv::ConfigBaixa(coluna);
}

// Sets the side's title and the default cashier, decides whether the user may pick another
// cashier, and checks on each show whether the interest routine exists.
void TFormBaiRC::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const QString titulo = (Lado == QLatin1String("RECEBER") ? QStringLiteral("Baixa de Títulos a Receber")
                                                             : QStringLiteral("Baixa de Títulos a Pagar"))
                           + QStringLiteral(" - [v23.04.24.01]");
    SetCaption(titulo);
    PanelTitulo->SetCaption(titulo);
    IniciaForm(this, nullptr);
    StatusBarForm->Panels(0)->SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    CaixaFuncionario(EditCx, EditCxDes);
    // The "suporte" login, in any letter case and with spaces trimmed, or the side's special
    // privilege unlocks the cashier field and its search button.
    const bool podeEscolher =
        LoginUsuario.trimmed().compare(QLatin1String("suporte"), Qt::CaseInsensitive) == 0
        || PossuiPrivilegioEspecial(Lado == QLatin1String("RECEBER")
                                        ? QStringLiteral("PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_RECEBER")
                                        : QStringLiteral("PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_PAGAR"));
    EditCx->SetReadOnly(!podeEscolher);
    bbCx->SetEnabled(podeEscolher);
    // PostgreSQL's to_regprocedure gives null for a missing signature, so this is true only when
    // f_calc_juros exists with exactly these argument types.
    m_jurosDisponiveis =
        RetornaValor(QStringLiteral("select to_regprocedure('f_calc_juros(integer,date,numeric,text,date)') is not "
                                    "null"))
            .toBool();
}

void TFormBaiRC::ToolButton3Click(TObject *)
{
    // Selects on the active tab; any exception from the selection, the wrapped opening error
    // included, becomes a message.
    try {
        const bool baixados = PageControl1->ActivePage() == TabBaixados;
        if (baixados)
            SelecionarBaixados();
        else
            SelecionarAbertos();
        // A selection that finds nothing says so.
        if ((baixados ? QueryBaixados : QueryDoc).IsEmpty())
            MensagemNadaEncontrado();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// Rebuilds the open list from the filters and zeroes the count and totals, since every row starts
// unmarked.
void TFormBaiRC::SelecionarAbertos()
{
    m_quantidade = 0;
    m_total = m_pago = Decimal(0);
    // Interest is suggested only when the company asks for it and the
    // server has the routine; without it the column stays empty and says so.
    const bool juros = m_sugJuros && m_jurosDisponiveis;
    LabelJurosIndisponivel->SetCaption(m_sugJuros && !m_jurosDisponiveis
                                           ? kv::RotinaIndisponivel(QStringLiteral("f_calc_juros"))
                                           : QString());
    QVariantList valores{CodigoEmpresa};
    // Appends a value and returns its placeholder; with the company at :0, the first value added
    // becomes :1 and the next :2.
    const auto valor = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    const QString desconto = QStringLiteral("coalesce(docdescb, 0)");
    QString jurosSql, multaSql, pagoSql;
    // With the routine, the paid value adds interest and fine: a face of 100, a discount of 5,
    // interest of 2 and a fine of 1 give 98.
    if (juros) {
        jurosSql = QStringLiteral("j.fcalcjurosvljuros");
        multaSql = QStringLiteral("coalesce(j.fcalcjurosvlmora, 0)");
        pagoSql = QStringLiteral("docv - ") + desconto + QStringLiteral(" + j.fcalcjurosvljuros + coalesce(j.fcalcjurosvlmora, 0)");
    } else {
        // Null when interest is wanted but cannot be calculated, so the column shows empty; zero
        // when interest is not wanted.
        jurosSql = m_sugJuros ? QStringLiteral("cast(null as numeric)") : QStringLiteral("cast(0 as numeric)");
        // Without the routine the stored fine is shown, and the paid value is face minus discount:
        // 100 with 5 off gives 95.
        multaSql = QStringLiteral("docmultab");
        pagoSql = QStringLiteral("docv - ") + desconto;
    }
    QString sql =
        QStringLiteral("select cast('' as char(1)) as check, doctipo, docdemi, cast(docdlan as date) as docdlan, "
                       "docdvenc, par.pardes, tctdoc as cob, ")
        + QLatin1String(kRotuloNF)
        + QStringLiteral(" as doc_notafiscal, docnum, docv, ") + desconto + QStringLiteral(" as docdescb, ") + jurosSql
        + QStringLiteral(" as docjurosb, ") + multaSql + QStringLiteral(" as docmultab, ") + pagoSql
        + QStringLiteral(" as valor_pag, docdpag, greatest(current_date - cast(docdvenc as date), 0) as dias_atraso, "
                         "docbancod, bandes as banco, docag, doccc, doc_conta_id, conta_descricao as conta, doctccod, "
                         "tcdes as cobranca, tcdes, vend.pardes as vend, docnn, doccod, docsta, docdsta, docdesc, "
                         "docjuros, docdbai, docdevparcod, docobs, docfunparcod, docobsbol, docsit, docdsit, "
                         "doc_cc_id, docempparcod, docprovisionado from doc join tc on doctccod = tccod left join "
                         "conta on doc_conta_id = conta_id left join ban on docbancod = bancod left join par on "
                         "docdevparcod = par.parcod left join cli on docdevparcod = cliparcod left join par vend on "
                         "vend.parcod = docrcaparcod ");
    // Interest up to today for each row; the lateral join calls the routine once per document.
    if (juros)
        sql += QStringLiteral("cross join lateral f_calc_juros(docempparcod, cast(docdvenc as date), docv, 'J', "
                              "current_date) j ");
    sql += QStringLiteral("where docempparcod = :0 and doctipo in ") + tipos(Lado);
    // Combo positions 1 to 5 map to these status codes in order; position 0 excludes the closed
    // statuses instead. qBound turns no selection (−1) into 0.
    static const char *const situacoes[] = {nullptr, "LA", "AC", "AN", "DR", "CS"};
    const int situacao = qBound(0, ComboSituacao->ItemIndex(), 5);
    if (situacao == 0)
        sql += QStringLiteral(" and docsta not in ('EX','RN','BA','DD')");
    else
        sql += QStringLiteral(" and docsta = ") + valor(QString::fromLatin1(situacoes[situacao]));
    // Filters by launch or due date, or by no date at all when "Qualquer Data" is checked.
    if (!CheckQData->Checked())
        sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DTPVenc1->Date(),
                                   DTPVenc2->Date(), valores);
    // The type search writes "VÁRIOS" in the code field and the chosen codes, separated by commas,
    // in the description.
    if (EditTC->Text().trimmed() == QStringLiteral("VÁRIOS")) {
        // Several types chosen in the search: their codes, each checked.
        QVariantList codigos;
        for (const QString &c : EditTCDes->Text().split(u',', Qt::SkipEmptyParts))
            codigos << StrToInt(c.trimmed());
        QStringList marcas;
        for (const QVariant &c : codigos)
            marcas << valor(c);
        // If no code is read from the description, no type condition is added.
        if (!marcas.isEmpty())
            sql += QStringLiteral(" and doctccod in (") + marcas.join(u',') + QStringLiteral(")");
    } else if (const auto tc = codigoFiltro(EditTC, "Cobrança")) {
        sql += QStringLiteral(" and doctccod = ") + valor(*tc);
    }
    if (const auto cg = codigoFiltro(EditCG, "Grupo de Clientes"))
        sql += QStringLiteral(" and cli_cg_codigo = ") + valor(*cg);
    if (const auto dev = codigoFiltro(EditDev, "Parceiro"))
        sql += QStringLiteral(" and docdevparcod = ") + valor(*dev);
    if (const auto conta = codigoFiltro(EditConta, "Conta"))
        sql += QStringLiteral(" and doc_conta_id = ") + valor(*conta);
    // Compares at two decimals; the typed text is first turned into a value and written with two
    // decimals.
    if (const QString t = EditValor->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and round(docv, 2) = cast(") + valor(TextoParaValor(t, QStringLiteral("Valor")).toString(2))
               + QStringLiteral(" as numeric)");
    // The order matters: document, invoice, our number, note, boleto note.
    sql += kv::CondicoesTextos({EditDoc->Text(), EditNF->Text(), EditNN->Text(), EditObs->Text(), EditObsBol->Text()},
                               valores);
    sql += QStringLiteral(" order by docdvenc, docnum");
    // Filtering is turned off before opening, so the new list shows every row.
    QueryDoc.SetFiltered(false);
    try {
        kv::AbreComValores(QueryDoc, sql, valores);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro na abertura da tabela\n") + e.Message());
    }
    for (const char *c : {"docv", "docdescb", "docjurosb", "docmultab", "valor_pag"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    kv::MascaraDasDatas(QueryDoc, QStringLiteral("!99/99/00;1;_"));
    // The mark-all title starts blank, matching the unmarked rows.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    QueryDoc.First();
    // Resets the editable columns, the Gravar button and the tracked column for the new list.
    AjustarGrade();
    MostraTotais();
}

// Makes only the listed fields editable, and only when rows exist; an empty list leaves the grid
// read-only and Gravar off.
void TFormBaiRC::AjustarGrade()
{
    static const char *const editaveis[] = {"check",     "doc_notafiscal", "docnum",   "docdescb", "docjurosb",
                                            "docmultab", "valor_pag",      "docdpag",  "docbancod", "docag",
                                            "doccc",     "doc_conta_id",   "doctccod", "docobs"};
    const bool linhas = QueryDoc.Active() && !QueryDoc.IsEmpty();
    DBGrid1->SetReadOnly(!linhas);
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        TColumn *c = DBGrid1->Columns(i);
        bool editavel = false;
        for (const char *e : editaveis)
            editavel = editavel || c->FieldName() == QLatin1String(e);
        c->SetReadOnly(!editavel);
        // Editable columns turn white when rows exist and take the hint colour when none do; the
        // other columns keep their colour.
        if (editavel)
            c->SetColor(linhas ? clWhite : clInfoBk);
    }
    ToolButton1->SetEnabled(linhas);
    DBGrid1->SetSelectedIndex(0);
    // The tracked column follows the selection moved to the mark, so a post before any column
    // change recalculates nothing.
    m_colunaAtual = QStringLiteral("check");
}

// Only shows the counters kept by the marking methods and by the recalculation; it computes
// nothing itself.
void TFormBaiRC::MostraTotais()
{
    StatusBar1->Panels(1)->SetText(QString::number(m_quantidade));
    StatusBar1->Panels(3)->SetText(m_total.format(u"#,#0.00"));
    StatusBar1->Panels(5)->SetText(m_pago.format(u"#,#0.00"));
}

// Only "PAGAR" reads the payable setting, and every other side reads the receivable one; without
// the setting, the date is the server's today.
QDate TFormBaiRC::DataPagamentoSugerida(const QDate &vencimento) const
{
    const bool peloVencimento = Lado == QLatin1String("PAGAR") ? m_sugDtVenc : m_sugDtVencReceber;
    return peloVencimento ? vencimento : DataHoraServidor().date();
}

// Runs on column exit and before each post, but only while a row is in edit. The column being
// edited keeps the typed amount, and RecalculaLinhaBaixa derives the others, which go back into
// the row.
void TFormBaiRC::RecalcularLinha()
{
    if (!QueryDoc.Active() || QueryDoc.State() != dsEdit)
        return;
    const bool marcado = QueryDoc.FieldByName(QStringLiteral("check"))->AsString() == kMarca;
    // Any provisioned value other than "N", empty included, counts as provisioned.
    kv::LinhaBaixa l{dec(QueryDoc, "docv"),      dec(QueryDoc, "docdescb"), dec(QueryDoc, "docjurosb"),
                     dec(QueryDoc, "docmultab"), dec(QueryDoc, "valor_pag"),
                     QueryDoc.FieldByName(QStringLiteral("docprovisionado"))->AsString().trimmed()
                         != QLatin1String("N")};
    std::optional<kv::ColunaBaixa> coluna;
    if (m_colunaAtual == QLatin1String("docdescb"))
        coluna = kv::ColunaBaixa::Desconto;
    else if (m_colunaAtual == QLatin1String("docjurosb"))
        coluna = kv::ColunaBaixa::Juros;
    else if (m_colunaAtual == QLatin1String("docmultab"))
        coluna = kv::ColunaBaixa::Multa;
    else if (m_colunaAtual == QLatin1String("valor_pag"))
        coluna = kv::ColunaBaixa::Pago;
    // Any other column, such as the mark or a date, leaves the amounts as they are.
    if (coluna) {
        l = kv::RecalculaLinhaBaixa(l, *coluna);
        // Discount, interest and the paid value are written back; the fine is not.
        QueryDoc.FieldByName(QStringLiteral("docdescb"))->SetAsDecimal(l.desconto);
        QueryDoc.FieldByName(QStringLiteral("docjurosb"))->SetAsDecimal(l.juros);
        QueryDoc.FieldByName(QStringLiteral("valor_pag"))->SetAsDecimal(l.pago);
    }
    // Only marked rows move the total, by the change since the last run: a paid value going from
    // 100 to 90 lowers it by 10, and the next run in the same edit adds 0.
    if (marcado)
        m_pago = m_pago + (l.pago - m_pagoAntes);
    m_pagoAntes = l.pago;
    StatusBar1->Panels(5)->SetText(m_pago.format(u"#,#0.00"));
}

// After the payment date changes, recalculates interest and fine for that date where possible and
// always refreshes days overdue.
void TFormBaiRC::PagamentoAlterado()
{
    TField *pagamento = QueryDoc.FieldByName(QStringLiteral("docdpag"));
    // Runs only with interest suggested and available, a date set and the row's provisioned flag
    // exactly "N".
    if (m_sugJuros && m_jurosDisponiveis && !pagamento->IsNull()
        && QueryDoc.FieldByName(QStringLiteral("docprovisionado"))->AsString().trimmed() == QLatin1String("N")) {
        const auto j = AbreConsulta(
            QStringLiteral("select fcalcjurosvljuros as juros, coalesce(fcalcjurosvlmora,0) as multa from "
                           "f_calc_juros(:0,cast(:1 as date),cast(:2 as numeric),:3,cast(:4 as date))"),
            QVariantList{CodigoEmpresa, QueryDoc.FieldByName(QStringLiteral("docdvenc"))->AsDateTime().date(),
                         dec(QueryDoc, "docv").toString(4), QStringLiteral("J"), pagamento->AsDateTime().date()});
        QueryDoc.FieldByName(QStringLiteral("docjurosb"))->SetValue(j->FieldByName(QStringLiteral("juros"))->Value());
        QueryDoc.FieldByName(QStringLiteral("docmultab"))->SetValue(j->FieldByName(QStringLiteral("multa"))->Value());
        // The paid value is face − discount + interest + fine; for example, 200 − 0 + 3 + 4 gives
        // 207.
        const Decimal pago = dec(QueryDoc, "docv") - dec(QueryDoc, "docdescb") + dec(QueryDoc, "docjurosb")
                             + dec(QueryDoc, "docmultab");
        // Unmarked rows change no total, but m_pagoAntes is updated either way.
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() == kMarca)
            m_pago = m_pago + (pago - m_pagoAntes);
        QueryDoc.FieldByName(QStringLiteral("valor_pag"))->SetAsDecimal(pago);
        m_pagoAntes = pago;
    }
    // With a date, this is the date minus the due date, negative when paid early; without one, it
    // is the days from the due date to today, never below 0. Due on the 10th and paid on the 7th
    // gives −3.
    QueryDoc.FieldByName(QStringLiteral("dias_atraso"))
        ->SetValue(RetornaValor(QStringLiteral("select coalesce(cast(:0 as date) - cast(docdvenc as date), "
                                               "greatest(current_date - cast(docdvenc as date), 0)) from doc where "
                                               "doccod = :1"),
                                QVariantList{pagamento->IsNull() ? QVariant() : QVariant(pagamento->AsDateTime().date()),
                                             QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger()}));
    // All three counters are refreshed, since the paid total may have moved.
    MostraTotais();
}

// Only the column just edited is looked up; a cleared code clears its descriptions.
void TFormBaiRC::CodigoAlterado()
{
    // Each code column fills the descriptions beside it.
    static const struct {
        const char *codigo;
        std::initializer_list<std::pair<const char *, const char *>> descricoes;
    } colunas[] = {
        {"doctccod", {{"cob", "select tctdoc from tc where tccod=:0"}, {"cobranca", "select tcdes from tc where tccod=:0"}}},
        {"docbancod", {{"banco", "select bandes from ban where bancod=:0"}}},
        {"doc_conta_id", {{"conta", "select conta_descricao from conta where conta_id=:0"}}},
    };
    for (const auto &c : colunas) {
        if (m_colunaAtual != QLatin1String(c.codigo))
            continue;
        const TField *codigo = QueryDoc.FieldByName(QString::fromLatin1(c.codigo));
        for (const auto &[campo, sql] : c.descricoes)
            QueryDoc.FieldByName(QString::fromLatin1(campo))
                ->SetValue(codigo->IsNull() ? QVariant()
                                            : RetornaValor(QString::fromLatin1(sql), codigo->AsInteger()));
    }
}

// Records count from 1; before the query opens, or for a record number below 1, the text stays
// black.
TColor TFormBaiRC::CorLinha(int linha) const
{
    if (!QueryDoc.Active() || linha < 1)
        return clBlack;
    return kv::CorSituacaoBaixa(QueryDoc.ValueAt(linha, QueryDoc.FieldByName(QStringLiteral("docsta"))).toString());
}

// A tipo of 1 gives the description query by code, and any other value gives the search list;
// columns without a search get an empty string, which OnColExit takes as nothing to validate.
QString TFormBaiRC::SqlColunaGrade(const QString &campo, int tipo) const
{
    const bool codigo = tipo == 1;
    if (campo == QLatin1String("docbancod"))
        return codigo ? QStringLiteral("select bandes from ban where bancod=:0")
                      : QStringLiteral("select bancod as Código, bandes as Descrição from ban where cast(bancod as "
                                       "text) like :0 order by bancod");
    if (campo == QLatin1String("doctccod"))
        return codigo ? QStringLiteral("select tcdes from tc where tccod=:0")
                      : QStringLiteral("select tccod as Código, tcdes as Descrição from tc where cast(tccod as text) "
                                       "like :0 order by tccod");
    if (campo == QLatin1String("doc_conta_id")) {
        // Payables search types D, I, C and S, receivables E and R; inactive accounts ('I') are
        // left out, while "is distinct from" keeps those whose status is null.
        const QString tipos = Lado == QLatin1String("PAGAR") ? QStringLiteral("('D','I','C','S')")
                                                              : QStringLiteral("('E','R')");
        const QString conta = QStringLiteral(" conta_status is distinct from 'I' and conta_tipo in ") + tipos;
        return codigo ? QStringLiteral("select conta_descricao from conta where conta_id=:0 and") + conta
                      : QStringLiteral("select conta_id as Código, conta_descricao as Descrição, gc_descricao as "
                                       "grupo from conta left join grupo_conta on conta_gc_id = gc_id where "
                                       "cast(conta_id as text) like :0 and")
                            + conta + QStringLiteral(" order by conta_id");
    }
    return QString();
}

void TFormBaiRC::TeclaGrade(QChar &tecla)
{
    // Forwards keys to TeclaGradeBaixa with each column's search; when it reports a change, the
    // descriptions are refreshed.
    if (kv::TeclaGradeBaixa(DBGrid1, tecla, [this](const QString &campo) { return SqlColunaGrade(campo, 2); }))
        CodigoAlterado();
}

// Toggles the current row's mark, sets or clears its payment date and moves the count and totals;
// a row without an account (null or not above 0) cannot be marked.
void TFormBaiRC::MarcarLinha()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    const TField *conta = QueryDoc.FieldByName(QStringLiteral("doc_conta_id"));
    if (conta->IsNull() || conta->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Esse documento não possui uma conta."), 4);
        return;
    }
    // Entering edit stores m_pagoAntes; with the tracked column set to the mark, the later post
    // recalculates nothing and adds 0 to the paid total.
    QueryDoc.Edit();
    m_colunaAtual = QStringLiteral("check");
    TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
    // Read before any change, so the amount added on marking is the same amount taken back on
    // unmarking.
    const Decimal pago = dec(QueryDoc, "valor_pag");
    if (marca->AsString() != kMarca) {
        marca->SetAsString(kMarca);
        QueryDoc.FieldByName(QStringLiteral("docdpag"))
            ->SetAsDateTime(QDateTime(DataPagamentoSugerida(QueryDoc.FieldByName(QStringLiteral("docdvenc"))
                                                                ->AsDateTime()
                                                                .date()),
                                      QTime(0, 0)));
        ++m_quantidade;
        m_total = m_total + dec(QueryDoc, "docv");
        m_pago = m_pago + pago;
    } else {
        marca->SetAsString(QStringLiteral(" "));
        QueryDoc.FieldByName(QStringLiteral("docdpag"))->Clear();
        --m_quantidade;
        m_total = m_total - dec(QueryDoc, "docv");
        m_pago = m_pago - pago;
    }
    // A blank document number takes the invoice label, instalment included; on receivables,
    // invoice 123 with instalment 2 gives 123-2.
    if (QueryDoc.FieldByName(QStringLiteral("docnum"))->AsString().trimmed().isEmpty())
        QueryDoc.FieldByName(QStringLiteral("docnum"))
            ->SetAsString(QueryDoc.FieldByName(QStringLiteral("doc_notafiscal"))->AsString());
    QueryDoc.Post();
    MostraTotais();
}

// Marks or clears every row according to the title's state and rebuilds the count and totals from
// zero; a row without an account always ends unmarked.
void TFormBaiRC::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    TColumn *titulo = DBGrid1->Columns(0);
    const bool marcar = titulo->Title()->Caption() != kMarca;
    titulo->Title()->SetCaption(marcar ? kMarca : QStringLiteral(" "));
    m_quantidade = 0;
    m_total = m_pago = Decimal(0);
    m_colunaAtual = QStringLiteral("check");
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        const TField *conta = QueryDoc.FieldByName(QStringLiteral("doc_conta_id"));
        const bool comConta = !conta->IsNull() && conta->AsInteger() > 0;
        QueryDoc.Edit();
        if (marcar && comConta) {
            QueryDoc.FieldByName(QStringLiteral("check"))->SetAsString(kMarca);
            QueryDoc.FieldByName(QStringLiteral("docdpag"))
                ->SetAsDateTime(QDateTime(
                    DataPagamentoSugerida(QueryDoc.FieldByName(QStringLiteral("docdvenc"))->AsDateTime().date()),
                    QTime(0, 0)));
            ++m_quantidade;
            m_total = m_total + dec(QueryDoc, "docv");
            // The paid value as listed or typed, not recalculated for the new payment date.
            m_pago = m_pago + dec(QueryDoc, "valor_pag");
        } else {
            QueryDoc.FieldByName(QStringLiteral("check"))->SetAsString(QStringLiteral(" "));
            QueryDoc.FieldByName(QStringLiteral("docdpag"))->Clear();
        }
        QueryDoc.Post();
    }
    QueryDoc.First();
    MostraTotais();
}

// Copies one typed value into the selected column of every marked row; a read-only field or column
// is refused.
void TFormBaiRC::AtribuirMesmoValor()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    TColumn *coluna = DBGrid1->Columns(DBGrid1->SelectedIndex());
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo || campo->ReadOnly() || coluna->ReadOnly())
        return;
    const QString rotulo = coluna->Title()->Caption();
    QString valor;
    if (!kv::PerguntaTexto(QStringLiteral("Mesmo valor"),
                           QStringLiteral("Atribuir para ") + rotulo + QStringLiteral(" o Valor: "), valor))
        return;
    StatusBarForm->Panels(0)->SetText(QStringLiteral("Atribuindo para ") + rotulo + QStringLiteral(" o Valor: ") + valor);
    // Tracking the assigned column makes each post recalculate as if the user had typed the value
    // there, so the other amounts and the paid total follow.
    m_colunaAtual = campo->FieldName();
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        if (QueryDoc.FieldByName(QStringLiteral("check"))->AsString() != kMarca)
            continue;
        QueryDoc.Edit();
        campo->SetAsString(valor);
        QueryDoc.Post();
    }
    QueryDoc.First();
    StatusBarForm->Panels(0)->SetText(QString());
}

// Finds the open payroll vouchers ('CRV') whose payroll is shared with the movements of any listed
// document. It is called while the list is filtered, so only marked rows count, and it leaves
// QueryDoc's cursor at the end.
std::unique_ptr<TQuery> TFormBaiRC::BuscarValesDaFolha()
{
    // The leading 0 keeps the in list valid when no row is read.
    QStringList codigos{QStringLiteral("0")};
    QVariantList valores{CodigoEmpresa};
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        valores << QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger();
        codigos << QStringLiteral(":") + QString::number(valores.size() - 1);
    }
    auto vales = std::make_unique<TQuery>();
    vales->SetDatabase(vuzov);
    // Each voucher comes back already marked and paid on its due date at face minus discount, so
    // it can be written off like a listed row.
    kv::AbreComValores(
        *vales,
        QStringLiteral("select 'X' as check, v.doccod, v.docempparcod, v.docnum, v.docv, v.docsta, v.doctccod, "
                       "tcdes, par.pardes, v.docag, v.doccc, v.docbancod, v.doc_conta_id, v.doc_cc_id, v.docobs, "
                       "v.doc_notafiscal, coalesce(v.docdescb, 0) as docdescb, coalesce(v.docjurosb, 0) as "
                       "docjurosb, v.docdvenc as docdpag, v.docv - coalesce(v.docdescb, 0) as valor_pag from doc v "
                       "join tc on tccod = v.doctccod left join par on parcod = v.docdevparcod join cde cv on "
                       "cv.cdedoccod = v.doccod join cpr pv on pv.cprcod = cv.cdecprpgcprcod and pv.cprempparcod = "
                       "cv.cdecprpgcprempparcod where v.docempparcod = :0 and v.doctipo = 'CRV' and v.docsta not in "
                       "('BA','RN','EX','DD') and pv.cprfolhacod > 0 and pv.cprfolhacod in (select p.cprfolhacod "
                       "from cde c join cpr p on p.cprcod = c.cdecprpgcprcod and p.cprempparcod = "
                       "c.cdecprpgcprempparcod where p.cprfolhacod > 0 and c.cdedoccod in (")
            + codigos.join(u',') + QStringLiteral(")) order by v.doccod"),
        valores);
    return vales;
}

namespace {

// Amounts in messages use thousands separators and two decimals.
QString Valor(const kv::Decimal &v)
{
    return v.format(u"#,##0.00");
}

// What the write-off wrote, as the message after it says.
QString TextoBaixaGravada(int caixa, const TDMDoc::BaixaGravada &documentos, const TDMDoc::BaixaGravada &vales)
{
    QString texto = QStringLiteral("Baixa gravada: %1 documento(s), total %2; lançado no caixa %3: %4.")
                        .arg(documentos.documentos)
                        .arg(Valor(documentos.total))
                        .arg(caixa)
                        .arg(Valor(documentos.noCaixa));
    // The voucher line is added only when at least one voucher was written off.
    if (vales.documentos > 0)
        texto += QStringLiteral("\nVales da folha baixados sem movimento de caixa: %1, total %2.")
                     .arg(vales.documentos)
                     .arg(Valor(vales.total));
    return texto;
}

} // namespace

// Writes off the marked rows, plus the payroll vouchers tied to them, in one transaction:
// validation first, then the side's documents, then the vouchers as receivables. Any failure rolls
// back and restores what the user typed.
void TFormBaiRC::ToolButton1Click(TObject *)
{
    if (!QueryDoc.Active())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"), 16) != 6)
        return;
    // A write-off that does not go through gives the documents back as
    // marked and typed.
    kv::TelaDigitada digitada(this, {&QueryDoc});
    // A pending edit is posted first, so its recalculation counts and the filter sees its mark.
    if (QueryDoc.State() == dsEdit)
        QueryDoc.Post();
    Aguarde(2);
    // From here on only marked rows are visible; the empty check, the voucher search and the
    // write-off all depend on that.
    QueryDoc.SetFiltered(true);
    QString gravado;
    bool baixados = false;
    TControleTransacao::IniciarTransacao(this);
    try {
        if (QueryDoc.IsEmpty())
            throw Exception(QStringLiteral("Selecione ao menos um documento."));
        bool ok = false;
        // The cashier code must be a positive number; the field takes the focus before the error
        // is shown.
        const int caixa = EditCx->Text().trimmed().toInt(&ok);
        if (!ok || caixa <= 0) {
            EditCx->SetFocus();
            throw Exception(QStringLiteral("Informe o Caixa."));
        }
        const auto vales = BuscarValesDaFolha();
        // The data module lives under this local owner and is destroyed with it at the end of the
        // block.
        QObject dono;
        auto *doc = kv::CriaDataModule<TDMDoc>(&dono);
        const bool agrupar = CheckAgrupa->Checked();
        // Vouchers are validated only when some were found; a refusal from either check rolls back
        // without an exception.
        if (doc->ValidarBaixa(&QueryDoc, caixa, agrupar, CheckCobDist->Checked())
            && (vales->IsEmpty() || doc->ValidarBaixa(vales.get(), caixa, agrupar, CheckCobDist->Checked()))) {
            doc->BaixarDocumentos(&QueryDoc, caixa, Lado, CheckDescCheque->Checked(), agrupar, false);
            // UltimaBaixa is read after each call, before the next call replaces it.
            const TDMDoc::BaixaGravada documentos = doc->UltimaBaixa;
            TDMDoc::BaixaGravada doVale;
            if (!vales->IsEmpty()) {
                // Vouchers are always written as receivables, without cheque discount and with the
                // last flag set, unlike the documents' call.
                doc->BaixarDocumentos(vales.get(), caixa, QStringLiteral("RECEBER"), false, agrupar, true);
                doVale = doc->UltimaBaixa;
            }
            TControleTransacao::ConfirmarTransacao(this);
            gravado = TextoBaixaGravada(caixa, documentos, doVale);
            baixados = true;
        } else {
            TControleTransacao::DesfazerTransacao(this);
        }
    } catch (const Exception &e) {
        // Rollback, unfiltering and restore come before the message, so the user sees the rows as
        // they left them.
        TControleTransacao::DesfazerTransacao(this);
        if (QueryDoc.Active())
            QueryDoc.SetFiltered(false);
        digitada.Restaura();
        Mensagem(e.Message(), 4);
        FechaAguarde();
        return;
    }
    QueryDoc.SetFiltered(false);
    FechaAguarde();
    // A refused validation restores the rows and shows no message here.
    if (!baixados) {
        digitada.Restaura();
        return;
    }
    digitada.Gravada();
    // What was not written is read again; typed values of those rows are lost.
    SelecionarAbertos();
    if (!gravado.isEmpty())
        Mensagem(gravado, 8);
}

// Lists the side's written-off ('BA') documents with the shared code and text filters and this
// tab's own period and ordering; marks start blank and no totals are kept.
void TFormBaiRC::SelecionarBaixados()
{
    QVariantList valores{CodigoEmpresa};
    const auto valor = [&valores](const QVariant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    // Wraps a value in % signs for a "contains" match with like.
    const auto contem = [](const QString &t) { return QStringLiteral("%") + t + QStringLiteral("%"); };
    const QString colunas =
        QStringLiteral("docdvenc, docdpag, docv, docjurosb, docdescb, pardes, parfone, doc_notafiscal, docparc, "
                       "doctipo, tctdoc, docnum, docbancod, docag, doccc, docsta, docobs, docnn, docdlan, docobsbol, "
                       "docrcaparcod, locrotacod, rotades, muncod, mundes, doccod, docdbai, docdemi");
    QString sql =
        QStringLiteral("select cast(' ' as char(1)) as check, doccod, docdvenc, docdpag, f_atraso(docdbai, docdvenc, "
                       "docdpag) as atraso, docv, docjurosb as juros, docdescb, docv + coalesce(docjurosb, 0) - "
                       "coalesce(docdescb, 0) as montante, pardes, parfone, ")
        + QLatin1String(kRotuloNF)
        + QStringLiteral(" as doc_notafiscal, tctdoc, docnum, docbancod, docag, doccc, docsta, docobs, docnn, "
                         "docdlan, docobsbol, docrcaparcod, locrotacod, rotades, muncod, mundes from par join doc on "
                         "parcod = docdevparcod join tc on tccod = doctccod join mun on muncod = parmuncod left join "
                         "cli on cliparcod = docdevparcod left join loc on cliloccod = loccod left join rota on "
                         "locrotacod = rotacod where docempparcod = :0 and docsta in ('BA') and doctipo in ")
        + tipos(Lado);
    // The period column follows the ComboDataB position, clamped to the five entries.
    static const char *const datas[] = {"docdlan", "docdvenc", "docdbai", "docdpag", "docdemi"};
    if (!CheckQDataB->Checked()) {
        // One after the other: the placeholders number the values in the
        // order they are added.
        const QString de = valor(DTPB1->Date());
        const QString ate = valor(DTPB2->Date());
        sql += QStringLiteral(" and cast(") + QLatin1String(datas[qBound(0, ComboDataB->ItemIndex(), 4)])
               + QStringLiteral(" as date) between ") + de + QStringLiteral(" and ") + ate;
    }
    if (const auto tc = codigoFiltro(EditTC, "Cobrança"))
        sql += QStringLiteral(" and doctccod = ") + valor(*tc);
    if (const auto dev = codigoFiltro(EditDev, "Parceiro"))
        sql += QStringLiteral(" and docdevparcod = ") + valor(*dev);
    if (const auto cg = codigoFiltro(EditCG, "Grupo de Clientes"))
        sql += QStringLiteral(" and cli_cg_codigo = ") + valor(*cg);
    if (const auto conta = codigoFiltro(EditConta, "Conta"))
        sql += QStringLiteral(" and doc_conta_id = ") + valor(*conta);
    // The note slot is passed empty, so the Obs. filter does not apply on this tab.
    sql += kv::CondicoesTextos({EditDoc->Text(), EditNF->Text(), EditNN->Text(), QString(), EditObsBol->Text()},
                               valores);
    if (const QString t = EditValor->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and cast(docv as text) like ") + valor(contem(t));
    static const char *const ordens[] = {"cast(docdvenc as date)", "cast(docdemi as date)", "cast(docdlan as date)",
                                         "cast(docdpag as date)",  "cast(docdbai as date)",  "pardes",
                                         "docv",                   "doc_notafiscal",         "docnum",
                                         "docrcaparcod",           "locrotacod",             "mundes"};
    // Grouping on every shown column, doccod included, collapses rows that the joins repeat with
    // equal values; with Crescente unchecked the order is descending.
    sql += QStringLiteral(" group by ") + colunas + QStringLiteral(" order by ")
           + QLatin1String(ordens[qBound(0, ComboOrdem->ItemIndex(), 11)])
           + (CheckCrescente->Checked() ? QString() : QStringLiteral(" desc "));
    try {
        kv::AbreComValores(QueryBaixados, sql, valores);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro na abertura da tabela\n") + e.Message());
    }
    for (const char *c : {"docv", "juros", "docdescb", "montante"})
        QueryBaixados.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    DBGrid2->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
}

// Prints receipts for the marked written-off rows through the side's print manager report; nothing
// is printed without a mark.
void TFormBaiRC::ImprimirRecibo()
{
    QStringList codigos;
    if (QueryBaixados.Active()) {
        const TField *marca = QueryBaixados.FieldByName(QStringLiteral("check"));
        const TField *codigo = QueryBaixados.FieldByName(QStringLiteral("doccod"));
        for (int r = 1; r <= QueryBaixados.RecordCount(); ++r)
            if (QueryBaixados.ValueAt(r, marca).toString() == kMarca)
                codigos << QueryBaixados.ValueAt(r, codigo).toString();
    }
    if (codigos.isEmpty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um documento."), 8);
        return;
    }
    // A trailing 0 is added after the empty check, so codes 15 and 22 give P_DOCCOD=15,22,0.
    codigos << QStringLiteral("0");
    kv::MostraGerenciadorImpressao(Lado == QLatin1String("RECEBER") ? QStringLiteral("RECIBO_CRECEB")
                                                                    : QStringLiteral("RECIBO_CPAG"),
                                   QStringLiteral("P_DOCCOD=") + codigos.join(u','));
}

void TFormBaiRC::Estornar()
{
    // Opens the side's reversal screen by its registered name; any side other than "RECEBER" opens
    // the payable one.
    kv::MostraTela(Lado == QLatin1String("RECEBER") ? QStringLiteral("TFormBaiEstCR") : QStringLiteral("TFormBaiEstCP"));
}
