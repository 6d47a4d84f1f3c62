/*
 * The retail cash screen. On the Recebimento tab the cashier marks invoices of the company listed
 * in QCliNota; CarregarParcelas loads their instalments with kv::ParcelasVarejo and fills QDocEf,
 * a cached dataset that lives only on screen, with the payment rows kv::PropoePagamentos proposes.
 * Six value fields (total, launched, discount, difference, paid, change) are kept current through
 * kv::TotaisVarejo. Gravar posts any pending row, validates the values and payments, writes
 * everything with kv::GravarRecebimentoVarejo and reloads the invoice list. The Resumo tab filters
 * by dates, RCA, register and employee, then opens three queries with their totals for printing or
 * export. The Gravando flag is shared state: while it is set, QDocEf's post and delete handlers
 * skip the running sum.
 */
#include "finance/receivables/TFrmCxVarejo.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "core/ValidaCaixa.h"
#include "core/ValidacaoCodigo.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/ResumoCaixaVarejo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QLocale>

using kv::Decimal;

// The single open instance; the destructor sets it back to null only when it still points at the
// form being destroyed.
TFrmCxVarejo *FrmCxVarejo = nullptr;

namespace {

// The text in the "check" column, and in that column's title, that marks an invoice; any other
// text, " " included, counts as unmarked.
const QString kMarcaVarejo = QStringLiteral("X");
// Background of the value fields that cannot be typed in while receiving, set by ModoRecebimento.
constexpr TColor kCinzaVarejo = 0xA4A0A0;

// Label at (x, y), edit 16 pixels below it, 110 wide; with x = 8 and y = 4 the edit sits at (8,
// 20), and the constructor steps x by 118 so the six fields line up with a small gap.
TEdit *valorEm(QWidget *pai, const char *nome, const char *rotulo, int x, int y)
{
    kv::RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, 110, 22);
    return e;
}

// Only the two lookup columns of the payment grid get a search query; any other column gets an
// empty string, which OnKeyPress reads as "no search here" and OnColExit never reaches.
QString sqlBuscaVarejo(const QString &campo)
{
    if (campo == QLatin1String("doctccod"))
        return QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where cast(tccod as varchar(254)) "
                              "Like :0 order by tccod");
    if (campo == QLatin1String("docbancod"))
        return QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as "
                              "varchar(254)) Like :0 order by bancod");
    return QString();
}

} // namespace

// Builds both tabs and their events; the last call leaves every control in selection mode until
// FormShow loads the invoices.
TFrmCxVarejo::TFrmCxVarejo(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FrmCxVarejo"));
    SetCaption(QStringLiteral("Caixa Varejo"));
    SetKeyPreview(true);
    resize(1000, 640);
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbReceber = new TToolButton(ToolBar1, QStringLiteral("tbReceber"), QStringLiteral("Receber"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbGravar->SetHint(QStringLiteral("Grava as alterações"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    tbSair->SetHint(QStringLiteral("Retorna"));
    // Both start off; ModoSelecao turns Receber on only when the invoice list has rows.
    tbReceber->SetEnabled(false);
    tbGravar->SetEnabled(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabRecebimento = new TTabSheet(PageControl1, QStringLiteral("Recebimento"));

    auto *caixa = new TGroupBox(TabRecebimento, QStringLiteral("Caixa para possíveis baixa de documentos"));
    caixa->SetName(QStringLiteral("GroupCaixa"));
    caixa->SetAlign(alTop);
    caixa->SetHeight(68);
    const kv::CodigoBusca cx = kv::CodigoComLookup(
        caixa, "EditCxCod", "Caixa", 8, 20,
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                    QStringLiteral("select cxcod as Código, cxdes as Descrição from cx where cxdes like :0 order by "
                                   "cxdes")));
    EditCxCod = cx.codigo;
    EditCxDes = cx.descricao;
    bbCx = cx.botao;
    // The register is not chosen here: FormShow fills it from the employee's or the company's
    // setting, so the field stays read-only and its button disabled.
    EditCxCod->SetReadOnly(true);
    bbCx->SetEnabled(false);

    GroupCliente = new TGroupBox(TabRecebimento, QStringLiteral("Cliente"));
    GroupCliente->SetName(QStringLiteral("GroupCliente"));
    GroupCliente->SetAlign(alLeft);
    GroupCliente->SetWidth(380);
    QCliNota.SetName(QStringLiteral("QCliNota"));
    QCliNota.SetDatabase(vuzov);
    // The marks are edits to this dataset; cached updates keep them on screen, and nothing in this
    // file writes them to the database.
    QCliNota.SetCachedUpdates(true);
    DsCliNota.SetDataSet(&QCliNota);
    DBGridCli = kv::GradeEm(GroupCliente, "DBGridCli", &DsCliNota, 0, 0, 0, 0,
                            {{"check", " "}, {"pv_apelido", "Apelido"}, {"nfnum", "Nota"}, {"nfserie", "Série"},
                             {"nfvc", "Valor"}});
    DBGridCli->SetAlign(alClient);
    // Read-only, so marking goes through a double click (MarcarNota) or a click on the first
    // column's title (MarcarTodas); a click on any other title searches that column.
    DBGridCli->SetReadOnly(true);
    DBGridCli->OnDblClick = [this](TObject *) { MarcarNota(); };
    DBGridCli->OnTitleClick = [this](TColumn *c) {
        if (c == DBGridCli->Columns(0))
            MarcarTodas();
        else
            LocalizaNaColuna(c, QStringLiteral("Busca de Parcelas"), c->Title()->Caption(),
                             QStringLiteral("Parcela não encontrada."));
    };

    auto *valores = new TPanel(TabRecebimento);
    valores->SetName(QStringLiteral("PanelValores"));
    valores->SetAlign(alBottom);
    valores->SetHeight(48);
    EditValor = valorEm(valores, "EditValor", "Valor", 8, 4);
    EditValorLan = valorEm(valores, "EditValorLan", "Valor Lançado", 126, 4);
    EditDesc = valorEm(valores, "EditDesc", "Desconto", 244, 4);
    EditDif = valorEm(valores, "EditDif", "Diferença", 362, 4);
    EditValorPago = valorEm(valores, "EditValorPago", "Valor Pago", 480, 4);
    EditTroco = valorEm(valores, "EditTroco", "Troco", 598, 4);
    // Enter in Desconto recomputes the difference and the change from the typed value.
    EditDesc->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char('\r'))
            Recalcular();
    };
    // Enter in Valor Pago does the same, so the change follows what the customer hands over.
    EditValorPago->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char('\r'))
            Recalcular();
    };

    auto *pagamento = new TGroupBox(TabRecebimento, QStringLiteral("Pagamento"));
    pagamento->SetName(QStringLiteral("GroupPagamento"));
    pagamento->SetAlign(alClient);
    QDocEf.SetName(QStringLiteral("QDocEf"));
    QDocEf.SetDatabase(vuzov);
    // The new documents live on the screen until the receipt is saved.
    QDocEf.SetCachedUpdates(true);
    // With three instalments loaded, a new row gets origem 2 and that instalment's account; with
    // none loaded origem is 0 and the account stays null.
    QDocEf.OnNewRecord = [this](TDataSet *) {
        // A row the cashier adds takes its title's columns from the last
        // instalment loaded.
        const int origem = int(m_parcelas.size()) - 1;
        QDocEf.FieldByName(QStringLiteral("origem"))->SetAsInteger(qMax(origem, 0));
        if (origem >= 0)
            QDocEf.FieldByName(QStringLiteral("doc_conta_id"))->SetValue(m_parcelas[origem].conta);
    };
    // Abort cancels the post, so a row with no value or a value of zero or less cannot be saved
    // and stays in edit until it is corrected or cancelled.
    QDocEf.BeforePost = [this](TDataSet *) {
        const TField *v = QDocEf.FieldByName(QStringLiteral("docv"));
        if (v->IsNull() || v->AsDecimal() <= Decimal(0)) {
            Mensagem(QStringLiteral("Informe o valor do pagamento."), 4);
            Abort();
        }
    };
    // Sums every payment row into Valor Lançado after each post or delete, then refreshes
    // difference and change; while Gravando is set the sum is skipped, because a proposal or a
    // save is still running.
    const auto somar = [this](TDataSet *) {
        if (Gravando)
            return;
        MostraValor(EditValorLan, kv::SomaPagamentos(Pagamentos()));
        Recalcular();
    };
    QDocEf.AfterPost = somar;
    QDocEf.AfterDelete = somar;
    DsDocEf.SetDataSet(&QDocEf);
    DBGridDoc = kv::GradeEm(pagamento, "DBGridDoc", &DsDocEf, 0, 0, 0, 0,
                            {{"docdvenc", "Vencimento"}, {"doctccod", "Cod.Cob"}, {"cobranca", "Cobrança"},
                             {"docv", "Valor"}, {"docnum", "Doc/Cheque"}, {"docbancod", "Cod.Banco"},
                             {"banco", "Banco"}, {"docag", "Agência"}, {"doccc", "Conta Corrente"}});
    DBGridDoc->SetAlign(alClient);
    // Stores "field=value" of the column being entered, so OnColExit can tell whether the cashier
    // changed it.
    DBGridDoc->OnColEnter = [this](TObject *) {
        const TField *f = DBGridDoc->SelectedField();
        m_campoGuardado = f ? f->FieldName() + QLatin1Char('=') + f->AsString() : QString();
    };
    // Nothing is checked unless a row is being edited or inserted and the column's value differs
    // from the one stored on entry.
    DBGridDoc->OnColExit = [this](TObject *) {
        if (!QDocEf.Active() || (QDocEf.State() != dsEdit && QDocEf.State() != dsInsert))
            return;
        // The name is the text before the first '='; section(u'=', 1) below takes everything after
        // it, so a stored value that itself holds '=' still compares whole.
        const QString nome = m_campoGuardado.section(u'=', 0, 0);
        if (nome.isEmpty())
            return;
        const TField *f = QDocEf.FieldByName(nome);
        if (f->AsString() == m_campoGuardado.section(u'=', 1))
            return;
        // A due date before the server's today is put to the user; any answer other than 6 aborts,
        // keeping the cashier in the column with the date unchanged.
        if (nome == QLatin1String("docdvenc")) {
            const QDate hoje = DataHoraServidor().date();
            if (!f->IsNull() && f->AsDateTime().date() < hoje
                && Mensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (")
                                + hoje.toString(QStringLiteral("dd/MM/yyyy"))
                                + QStringLiteral("). Continuar mesmo assim?"),
                            16)
                       != 6)
                Abort();
        } else if (nome == QLatin1String("doctccod") || nome == QLatin1String("docbancod")) {
            // A code that is filled in is checked against its table; the description column is
            // refreshed either way, so clearing a code also clears its description.
            if (!f->IsNull())
                ValidaCodigoGrade(DBGridDoc, {},
                                  nome == QLatin1String("doctccod")
                                      ? QStringLiteral("Select tcdes from tc where tccod = :0")
                                      : QStringLiteral("Select bandes from ban where bancod = :0"),
                                  sqlBuscaVarejo(nome), true);
            DescricaoDe(nome.toLatin1().constData());
        }
    };
    // Space in a lookup column opens its search instead of typing a space, and k is cleared so
    // nothing reaches the cell; every other key, and space in other columns, goes to EnterGrade.
    DBGridDoc->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            const TField *f = DBGridDoc->SelectedField();
            const QString busca = f ? sqlBuscaVarejo(f->FieldName()) : QString();
            if (!busca.isEmpty()) {
                k = QChar();
                // The description is refreshed only when the search returns a code.
                if (LocalizaGrade(DBGridDoc, {}, busca, false, true))
                    DescricaoDe(f->FieldName().toLatin1().constData());
                return;
            }
        }
        EnterGrade(DBGridDoc, k);
    };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbReceber->OnClick = [this](TObject *s) { tbReceberClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Esc goes back to selection only while receiving, and not while a payment row is open, so a
    // first Esc in the grid can cancel the row instead.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_Escape && tbGravar->Enabled() && QDocEf.State() != dsEdit && QDocEf.State() != dsInsert)
            ModoSelecao();
    };
    CriarResumo();
    PageControl1->SetActivePage(TabRecebimento);
    ModoRecebimento(false);
}

// The Resumo tab: a filter panel, a totals bar and three read-only grids; both dates start at the
// server's today.
void TFrmCxVarejo::CriarResumo()
{
    TabResumo = new TTabSheet(PageControl1, QStringLiteral("Resumo"));
    auto *filtros = new TPanel(TabResumo);
    filtros->SetName(QStringLiteral("PanelFiltrosResumo"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(96);
    const kv::CodigoBusca rca = kv::CodigoComLookup(
        filtros, "EditRCACod", "RCA", 8, 4,
        ProvedorSQL(QStringLiteral("select pardes from par join rca on rcaparcod=:0 and parsit<>'I' and "
                                   "rcaparcod=parcod"),
                    QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on pardes like :0 and "
                                   "parsit<>'I' and rcaparcod=parcod order by pardes")));
    const kv::CodigoBusca cx = kv::CodigoComLookup(
        filtros, "EditResGCxCod", "Caixa", 330, 4,
        ProvedorSQL(QStringLiteral("select cxdes from cx where cxcod=:0"),
                    QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes")));
    const kv::CodigoBusca fun = kv::CodigoComLookup(
        filtros, "EditFunCod", "Funcionário", 652, 4,
        ProvedorSQL(QStringLiteral("select pardes from par join fun on funparcod=:0 and parsit<>'I' and "
                                   "funparcod=parcod"),
                    QStringLiteral("select parcod,pardes as Descrição from par join fun on pardes like :0 and "
                                   "parsit<>'I' and funparcod=parcod order by pardes")));
    EditRCACod = rca.codigo;
    EditRCADes = rca.descricao;
    bbRCA = rca.botao;
    EditResGCxCod = cx.codigo;
    EditResGCxDes = cx.descricao;
    bbResGCx = cx.botao;
    EditFunCod = fun.codigo;
    EditFunDes = fun.descricao;
    BBFun = fun.botao;
    kv::RotuloEm(filtros, "Data", 8, 46);
    DTPI = kv::DataEm(filtros, "DTPI", 8, 62);
    DTPF = kv::DataEm(filtros, "DTPF", 126, 62);
    BitBtn2 = new TBitBtn(filtros, QStringLiteral("&Selecionar"));
    BitBtn2->SetName(QStringLiteral("BitBtn2"));
    BitBtn2->SetBounds(246, 60, 100, 26);
    BbResImpr = new TBitBtn(filtros, QStringLiteral("&Imprimir"));
    BbResImpr->SetName(QStringLiteral("BbResImpr"));
    BbResImpr->SetBounds(354, 60, 100, 26);
    BitBtn4 = new TBitBtn(filtros, QStringLiteral("Exportar"));
    BitBtn4->SetName(QStringLiteral("BitBtn4"));
    BitBtn4->SetBounds(462, 60, 100, 26);
    BitBtn2->OnClick = [this](TObject *s) { BitBtn2Click(s); };
    BbResImpr->OnClick = [this](TObject *s) { BbResImprClick(s); };
    BitBtn4->OnClick = [this](TObject *s) { BitBtn4Click(s); };

    auto *totais = new TPanel(TabResumo);
    totais->SetName(QStringLiteral("PanelTotaisResumo"));
    totais->SetAlign(alBottom);
    totais->SetHeight(28);
    kv::RotuloEm(totais, "Total Efetivado:", 8, 6);
    LbResEf = kv::RotuloEm(totais, "0,00", 130, 6);
    kv::RotuloEm(totais, "Total Não Efetivado:", 260, 6);
    LbResNef = kv::RotuloEm(totais, "0,00", 400, 6);
    kv::RotuloEm(totais, "Total:", 530, 6);
    LbTotal = kv::RotuloEm(totais, "0,00", 580, 6);

    // A right-aligned box takes tamanho as its width, any other takes it as its height when
    // positive; the alClient box passes 0 and gets whatever space is left.
    const auto grade = [](QWidget *pai, const char *titulo, TAlign alinhamento, int tamanho, const char *nome,
                              TQuery &q, TDataSource &ds, std::initializer_list<std::pair<const char *, const char *>> colunas) {
        auto *g = new TGroupBox(pai, QString::fromUtf8(titulo));
        g->SetAlign(alinhamento);
        if (alinhamento == alRight)
            g->SetWidth(tamanho);
        else if (tamanho > 0)
            g->SetHeight(tamanho);
        q.SetDatabase(vuzov);
        ds.SetDataSet(&q);
        TDBGrid *d = kv::GradeEm(g, nome, &ds, 0, 0, 0, 0, colunas);
        d->SetAlign(alClient);
        d->SetReadOnly(true);
        return d;
    };
    QueryEf.SetName(QStringLiteral("QueryEf"));
    QueryNef.SetName(QStringLiteral("QueryNef"));
    QueryRes.SetName(QStringLiteral("QueryRes"));
    DBGrid3 = grade(TabResumo, "Efetivadas(ACERTADAS)", alTop, 180, "DBGrid3", QueryEf, DsEf,
                    {{"doccod", "Cod."}, {"pardes", "Descrição"}, {"pv_apelido", "Apelido"}, {"docv", "Valor"},
                     {"docjuros", "Juros"}, {"docdesc", "Desc."}, {"docdlan", "Dt. Lanc."}, {"docdvenc", "Dt. Venc."},
                     {"tccod", "Cob."}, {"tctdoc", "Sigla"}, {"tcdes", "Cobrança"}, {"docnum", "Doc/cheque"},
                     {"docbancod", "Banco"}, {"docag", "Agência"}, {"doccc", "C. Corr."}});
    DBGridRes = grade(TabResumo, "Resumo", alRight, 320, "DBGridDocAb", QueryRes, DsRes,
                      {{"tccod", "Cob"}, {"tctdoc", "Sigla"}, {"tcdes", "Cobrança"}, {"sum", "Total"}});
    DBGrid4 = grade(TabResumo, "Não Efetivadas(PENDENTES)", alClient, 0, "DBGrid4", QueryNef, DsNef,
                    {{"nfnum", "NF."}, {"parcod", "Cod."}, {"pardes", "Descrição"}, {"pv_apelido", "Apelido"},
                     {"cprpgv", "Valor"}, {"cprpgdvenc", "Dt. Venc."}, {"tccod", "Cob."}, {"tctdoc", "Sigla"},
                     {"tcdes", "Cobrança"}, {"cprpgbancod", "Banco"}, {"cprpgag", "Agência"}, {"cprpgcc", "C.Corr."}});
    const QDate hoje = DataHoraServidor().date();
    DTPI->SetDate(hoje);
    DTPF->SetDate(hoje);
}

// Reads the filters, opens the pending, settled and summary queries with the same filter and shows
// the totals; a refused filter leaves all three closed and the totals at zero.
void TFrmCxVarejo::BitBtn2Click(TObject *)
{
    // Nothing of an earlier selection stays on screen, whatever happens
    // below.
    for (TQuery *q : {&QueryEf, &QueryNef, &QueryRes})
        q->Close();
    TotalEfetivado = Decimal(0);
    TotalNaoEfetivado = Decimal(0);
    for (TLabel *l : {LbResEf, LbResNef, LbTotal})
        l->SetCaption(QString());
    kv::FiltroResumoVarejo f;
    try {
        // A code typed without its description names nobody: it would
        // summarise to nothing without saying why.
        const auto codigo = [](const TEdit *cod, const TEdit *des, const QString &campo) {
            const std::optional<int> c = kv::CodigoDoFiltro(cod->Text(), campo);
            if (c && des->Text().trimmed().isEmpty())
                throw Exception(campo + QStringLiteral(" não encontrado."));
            return c;
        };
        // The filter is built in this order: the two dates, then RCA, register and employee, each
        // code through CodigoDoFiltro; any exception from it, or from the missing-description
        // check, ends here with its message.
        f = {DTPI->Date(), DTPF->Date(), codigo(EditRCACod, EditRCADes, QStringLiteral("RCA")),
             codigo(EditResGCxCod, EditResGCxDes, QStringLiteral("Caixa")),
             codigo(EditFunCod, EditFunDes, QStringLiteral("Funcionário"))};
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    // Gets the SQL text and its parameter values for the filter, opens the query with them and
    // gives the listed money columns two decimals with thousands separators.
    const auto abre = [](TQuery &q, QString (*sql)(const kv::FiltroResumoVarejo &, QVariantList &),
                         const kv::FiltroResumoVarejo &filtro, std::initializer_list<const char *> valores) {
        QVariantList parametros;
        const QString texto = sql(filtro, parametros);
        kv::AbreComValores(q, texto, parametros);
        for (const char *c : valores)
            q.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    abre(QueryNef, kv::SqlNaoEfetivadasVarejo, f, {"cprpgv"});
    abre(QueryEf, kv::SqlEfetivadasVarejo, f, {"docv", "docjuros", "docdesc"});
    abre(QueryRes, kv::SqlResumoVarejo, f, {"sum"});
    // The totals come from their own calculation with the same filter, not from the grids; they
    // are kept in members because printing uses them later.
    const kv::TotaisResumoVarejo t = kv::CalculaTotaisResumoVarejo(f);
    TotalEfetivado = t.efetivado;
    TotalNaoEfetivado = t.naoEfetivado;
    LbResEf->SetCaption(t.efetivado.format(u"#,##0.00"));
    LbResNef->SetCaption(t.naoEfetivado.format(u"#,##0.00"));
    LbTotal->SetCaption(t.Total().format(u"#,##0.00"));
    DBGridRes->SetFocus();
}

// Printing is refused only when all three queries are closed or empty; one with rows is enough.
void TFrmCxVarejo::BbResImprClick(TObject *)
{
    const auto vazia = [](TQuery &q) { return !q.Active() || q.IsEmpty(); };
    if (vazia(QueryRes) && vazia(QueryEf) && vazia(QueryNef)) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    // The date line is the company's city, a comma, then the server's date written out with the
    // Brazilian Portuguese month name.
    const QString cidade = RetornaValor(QStringLiteral("select mundes from par join mun on parcod=:0 and "
                                                       "parmuncod=muncod"),
                                        CodigoEmpresa)
                               .toString()
                               .trimmed();
    const QString data = cidade + QStringLiteral(", ")
                         + QLocale(QLocale::Portuguese, QLocale::Brazil)
                               .toString(DataHoraServidor().date(), QStringLiteral("dd 'de' MMMM 'de' yyyy"));
    // These totals are the ones kept by the last selection, so they belong to the same filter as
    // the open queries.
    const Decimal total = TotalEfetivado + TotalNaoEfetivado;
    ExecutaRave(QStringLiteral("EfRes.RAV"),
                {QStringLiteral("Data"), QStringLiteral("TotalEfe"), QStringLiteral("TotalNefe"), QStringLiteral("Total")},
                {data, TotalEfetivado.format(u"#,#0.00"), TotalNaoEfetivado.format(u"#,#0.00"), total.format(u"#,#0.00")},
                {{QStringLiteral("QueryEf"), &QueryEf},
                 {QStringLiteral("QueryRes"), &QueryRes},
                 {QStringLiteral("QueryNef"), &QueryNef}});
}

// Writes each of the three queries to its own file in the desktop folder, whatever state that
// query is in.
void TFrmCxVarejo::BitBtn4Click(TObject *)
{
    const QString pasta = PastaDesktop();
    ExportaDados(&QueryNef, pasta + QStringLiteral("/Nao Efetivadas"));
    ExportaDados(&QueryEf, pasta + QStringLiteral("/Efetivadas"));
    ExportaDados(&QueryRes, pasta + QStringLiteral("/Resumo"));
}

TFrmCxVarejo::~TFrmCxVarejo()
{
    if (FrmCxVarejo == this)
        FrmCxVarejo = nullptr;
}

// Runs each time the form is shown: resets Gravando, keeps the opening time for the save, fills
// the register and reloads the invoices.
void TFrmCxVarejo::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
    Gravando = false;
    DataAbertura = DataHoraServidor();
    // The employee's register, else the company's retail register.
    int caixa = RetornaValor(QStringLiteral("select funcxcod from fun where funparcod =:0"), FuncionarioUsuario())
                    .toInt();
    // A code of zero or less, or none at all, falls back to the company's retail register setting.
    if (caixa <= 0)
        caixa = RetornaValor(QStringLiteral("select conf_cx_pvvarejo from conf where confempparcod =:0"),
                             CodigoEmpresa)
                    .toInt();
    const QVariantList cx =
        RetornaValor(QStringLiteral("select cxcod,cxdes from cx where cxcod =:0"), caixa).toList();
    // With no register found both fields stay empty; a code missing from cx gives an empty list,
    // and value() then yields empty texts too.
    EditCxCod->SetText(caixa > 0 ? cx.value(0).toString() : QString());
    EditCxDes->SetText(caixa > 0 ? cx.value(1).toString() : QString());
    ModoSelecao();
}

// Receiving locks the invoice list and selection, unlocks the payment grid and Gravar, and leaves
// only Desconto, Valor Pago and Troco editable; false reverses each of these.
void TFrmCxVarejo::ModoRecebimento(bool recebendo)
{
    tbReceber->SetEnabled(!recebendo);
    tbSelecionar->SetEnabled(!recebendo);
    tbGravar->SetEnabled(recebendo);
    GroupCliente->SetEnabled(!recebendo);
    DBGridDoc->SetReadOnly(!recebendo);
    for (TEdit *e : {EditValor, EditValorLan, EditDesc, EditDif, EditValorPago, EditTroco}) {
        const bool editavel = recebendo && (e == EditDesc || e == EditValorPago || e == EditTroco);
        e->SetReadOnly(!editavel);
        e->SetColor(editavel ? clWindow : kCinzaVarejo);
    }
}

// Discards everything on screen: payment rows, loaded instalments and every mark, then reloads the
// invoice list from the database.
void TFrmCxVarejo::ModoSelecao()
{
    ModoRecebimento(false);
    QCliNota.Close();
    QDocEf.Close();
    // Emptied so that a row added later in QDocEf takes origem 0 and no account.
    m_parcelas.clear();
    kv::AbreComValores(
        QCliNota,
        QStringLiteral("select distinct cast('' as varchar(1)) as check,pv_apelido,nfnum,nfserie,nfparcod,nfempparcod,"
                       "nfvc from cpr join cprpg on cprpgsta='A' and cprpgcprcod=cprcod and cprempparcod=:0 and "
                       "cprpgcprempparcod=cprempparcod join nf on nfnum=cprdocnum and nfserie=cprdocserie and "
                       "nfparcod=cprparcod and nfempparcod=cprempparcod join nfi on nfinfnum=nfnum and "
                       "nfinfserie=nfserie and nfinfparcod=nfparcod and nfinfempparcod=nfempparcod join pv on "
                       "nfippcod = pvcod and nfinfempparcod=pvempparcod and (pvca ='BL') order by nfnum"),
        QVariantList{CodigoEmpresa});
    QCliNota.FieldByName(QStringLiteral("nfvc"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // With no invoices, Receber stays off and receiving cannot begin.
    tbReceber->SetEnabled(!QCliNota.IsEmpty());
}

void TFrmCxVarejo::tbSelecionarClick(TObject *)
{
    for (TEdit *e : {EditValor, EditValorLan, EditDesc, EditDif, EditValorPago, EditTroco})
        e->SetText(QString());
    ModoSelecao();
}

void TFrmCxVarejo::tbReceberClick(TObject *)
{
    ModoRecebimento(true);
}

// Toggles the current invoice's mark and rebuilds the proposal from all marked invoices; ignored
// while receiving, because the proposal is then being paid.
void TFrmCxVarejo::MarcarNota()
{
    if (!QCliNota.Active() || QCliNota.IsEmpty() || tbGravar->Enabled())
        return;
    TField *marca = QCliNota.FieldByName(QStringLiteral("check"));
    QCliNota.Edit();
    marca->SetAsString(marca->AsString() == kMarcaVarejo ? QStringLiteral(" ") : kMarcaVarejo);
    QCliNota.Post();
    CarregarParcelas();
}

void TFrmCxVarejo::MarcarTodas()
{
    if (!QCliNota.Active() || QCliNota.IsEmpty() || tbGravar->Enabled())
        return;
    TColumn *titulo = DBGridCli->Columns(0);
    // The title caption flips like a cell, and every row gets that same mark: with the title at
    // "X" all are unmarked, otherwise all are marked, whatever each held before.
    const QString marca = titulo->Title()->Caption() == kMarcaVarejo ? QStringLiteral(" ") : kMarcaVarejo;
    titulo->Title()->SetCaption(marca);
    Aguarde(2);
    for (QCliNota.First(); !QCliNota.Eof(); QCliNota.Next()) {
        QCliNota.Edit();
        QCliNota.FieldByName(QStringLiteral("check"))->SetAsString(marca);
        QCliNota.Post();
    }
    QCliNota.First();
    FechaAguarde();
    CarregarParcelas();
}

// Collects the marked invoices by record number through ValueAt, so the grid's cursor does not
// move; records run from 1 to RecordCount.
void TFrmCxVarejo::CarregarParcelas()
{
    std::vector<kv::NotaVarejo> notas;
    const TField *marca = QCliNota.FieldByName(QStringLiteral("check"));
    for (int r = 1; r <= QCliNota.RecordCount(); ++r) {
        if (QCliNota.ValueAt(r, marca).toString() != kMarcaVarejo)
            continue;
        const auto valor = [&](const char *c) { return QCliNota.ValueAt(r, QCliNota.FieldByName(QString::fromLatin1(c))); };
        notas.push_back({valor("nfempparcod").toInt(), valor("nfnum").toInt(), valor("nfserie").toString(),
                         valor("nfparcod").toInt()});
    }
    // Un-marking the last invoice keeps the last proposal.
    if (notas.empty())
        return;
    // Replaces the instalments, then reopens QDocEf over doc with doccod = 0 to get an empty set
    // with the payment columns plus the computed description and origem columns.
    m_parcelas = kv::ParcelasVarejo(notas);
    QDocEf.Close();
    QDocEf.SQL.SetText(QStringLiteral(
        "select docdvenc, doctccod, cast(null as varchar(254)) as cobranca, docv, docnum, docbancod, cast(null as "
        "varchar(254)) as banco, docag, doccc, doc_conta_id, cast(0 as integer) as origem from doc where doccod=0"));
    QDocEf.Open();
    QDocEf.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    Gravando = true; // no running sum while the proposal is filled
    for (const kv::PagamentoVarejo &p : kv::PropoePagamentos(m_parcelas)) {
        QDocEf.Append();
        QDocEf.FieldByName(QStringLiteral("origem"))->SetAsInteger(p.origem);
        QDocEf.FieldByName(QStringLiteral("docdvenc"))->SetAsDateTime(QDateTime(p.vencimento, QTime(0, 0)));
        if (p.cobranca)
            QDocEf.FieldByName(QStringLiteral("doctccod"))->SetAsInteger(*p.cobranca);
        QDocEf.FieldByName(QStringLiteral("docv"))->SetAsDecimal(p.valor);
        QDocEf.FieldByName(QStringLiteral("docnum"))->SetAsString(p.documento);
        // origem indexes m_parcelas, so each proposed row carries its instalment's account.
        QDocEf.FieldByName(QStringLiteral("doc_conta_id"))->SetValue(m_parcelas[p.origem].conta);
        DescricaoDe("doctccod");
        QDocEf.Post();
    }
    Gravando = false;
    QDocEf.First();
    // Total, launched and paid all start at the instalments' sum and discount at 0; with two
    // instalments of 50,00 each, all three show 100,00 before difference and change are worked
    // out.
    m_valor = Decimal(0);
    for (const kv::ParcelaVarejo &p : m_parcelas)
        m_valor = m_valor + p.valor;
    MostraValor(EditValor, m_valor);
    MostraValor(EditValorLan, m_valor);
    MostraValor(EditValorPago, m_valor);
    EditDesc->SetText(QStringLiteral("0"));
    Recalcular();
}

// Fills "cobranca" for the collection-type code or "banco" for the bank code with the description
// from its table, or null when the code is null.
void TFrmCxVarejo::DescricaoDe(const char *campo)
{
    const bool cobranca = QLatin1String(campo) == QLatin1String("doctccod");
    const TField *codigo = QDocEf.FieldByName(QString::fromLatin1(campo));
    QDocEf.FieldByName(cobranca ? QStringLiteral("cobranca") : QStringLiteral("banco"))
        ->SetValue(codigo->IsNull() ? QVariant()
                                    : RetornaValor(cobranca ? QStringLiteral("select tcdes from tc where tccod=:0")
                                                            : QStringLiteral("select bandes from ban where bancod=:0"),
                                                   codigo->AsInteger()));
}

Decimal TFrmCxVarejo::ValorDe(const TEdit *edit) const
{
    return TextoParaValor(edit->Text());
}

void TFrmCxVarejo::MostraValor(TEdit *edit, const Decimal &valor)
{
    edit->SetText(valor.format(u"#,##0.00"));
}

// Only difference and change are written; the other four fields are read as typed, and the rules
// for both results sit in kv::TotaisVarejo.
void TFrmCxVarejo::Recalcular()
{
    kv::TotaisVarejo t{ValorDe(EditValor), ValorDe(EditValorLan), ValorDe(EditDesc), ValorDe(EditValorPago)};
    MostraValor(EditDif, t.Diferenca());
    MostraValor(EditTroco, t.Troco());
}

// Reads every payment row into a list and puts the cursor back on the record it started from;
// closed or empty gives an empty list. A null origem becomes 0, a null value becomes 0.
std::vector<kv::PagamentoVarejo> TFrmCxVarejo::Pagamentos()
{
    std::vector<kv::PagamentoVarejo> pagamentos;
    if (!QDocEf.Active() || QDocEf.IsEmpty())
        return pagamentos;
    const int atual = QDocEf.RecNo();
    const auto inteiro = [this](const char *c) {
        const TField *f = QDocEf.FieldByName(QString::fromLatin1(c));
        return f->IsNull() ? std::nullopt : std::optional<int>(f->AsInteger());
    };
    const auto texto = [this](const char *c) { return QDocEf.FieldByName(QString::fromLatin1(c))->AsString(); };
    for (QDocEf.First(); !QDocEf.Eof(); QDocEf.Next()) {
        kv::PagamentoVarejo p;
        p.origem = inteiro("origem").value_or(0);
        const TField *vencimento = QDocEf.FieldByName(QStringLiteral("docdvenc"));
        if (!vencimento->IsNull())
            p.vencimento = vencimento->AsDateTime().date();
        p.cobranca = inteiro("doctccod");
        const TField *valor = QDocEf.FieldByName(QStringLiteral("docv"));
        p.valor = valor->IsNull() ? Decimal(0) : valor->AsDecimal();
        p.documento = texto("docnum");
        p.banco = inteiro("docbancod");
        p.agencia = texto("docag");
        p.contaCorrente = texto("doccc");
        p.conta = inteiro("doc_conta_id");
        pagamentos.push_back(p);
    }
    QDocEf.SetRecNo(atual);
    return pagamentos;
}

// Checks in order: the register's date, the launched sum recomputed from the rows, the value
// warnings, which are all shown before the save is refused, and then the rows themselves.
bool TFrmCxVarejo::Efetivar()
{
    if (!ValidaDataCaixa(EditCxCod, DataHoraServidor()))
        return false;
    const auto pagamentos = Pagamentos();
    MostraValor(EditValorLan, kv::SomaPagamentos(pagamentos));
    Recalcular();
    const QStringList avisos = kv::ValidarValoresVarejo(
        {ValorDe(EditValor), ValorDe(EditValorLan), ValorDe(EditDesc), ValorDe(EditValorPago)});
    for (const QString &a : avisos)
        Mensagem(a, 4);
    if (!avisos.isEmpty())
        return false;
    if (const auto falha = kv::ValidarPagamentosVarejo(pagamentos)) {
        Mensagem(falha->second, 4);
        // The failing index is zero-based and RecNo is one-based, so a failure at index 2 moves
        // the cursor to the third row.
        QDocEf.SetRecNo(falha->first + 1);
        return false;
    }
    // The register code comes from the field's text; a text that is no number becomes 0.
    kv::GravarRecebimentoVarejo(EditCxCod->Text().trimmed().toInt(), m_parcelas, pagamentos, DataAbertura);
    return true;
}

// A row still open is posted first, so it is part of the save; Gravando then keeps the post and
// delete handlers from summing during the save and the reload that follows.
void TFrmCxVarejo::tbGravarClick(TObject *)
{
    if (QDocEf.Active() && (QDocEf.State() == dsEdit || QDocEf.State() == dsInsert))
        QDocEf.Post();
    Gravando = true;
    try {
        if (Efetivar())
            tbSelecionarClick(nullptr);
    } catch (const Exception &e) {
        // Nothing was written: the rows stay for a new attempt.
        Mensagem(e.Message(), 4);
    }
    // Cleared on both paths, success or message, so the running sum works again.
    Gravando = false;
}
