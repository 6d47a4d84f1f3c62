/*
 * Builds the sales reassignment screen and wires its events. The filter's representative and dates
 * feed SqlVendas, and ToolButton1Click opens that statement into the cached QueryVendas shown by
 * the grid. In the grid only the representative column can be edited. Entering it stores the cell
 * in m_rcaAnterior, leaving it checks a changed code against the active representatives, and a
 * space opens their search. Each post runs QueryVendasAfterPost, which applies the cached order
 * update through UsVendas and rewrites the invoice in one transaction. Changing the filter's
 * representative, or confirming Escape, closes the list.
 */
#include "registers/TFrmVendasRCA.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Set elsewhere; the destructor clears it only when it still points at the form being destroyed.
TFrmVendasRCA *FrmVendasRCA = nullptr;

namespace tfrmvendasrca {

// A sale goes only to an active representative; the filter takes any.
const char *const kColunaPorCodigo =
    "select pardes from rca join par on rcaparcod=:0 and rcaparcod=parcod and parsit='A'";
// Both the grid's search and its code check use these statements with the typed value as :0, so
// the grid only accepts representatives that are active.
const char *const kColunaBusca = "select rcaparcod as Codigo,pardes as RCA from rca join par on pardes like :0 and "
                                 "rcaparcod=parcod and parsit='A' order by pardes";

} // namespace tfrmvendasrca

TFrmVendasRCA::TFrmVendasRCA(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmVendasRCA"));
    SetCaption(QStringLiteral("Manutenção de Vendas por RCA"));
    SetKeyPreview(true);
    resize(1000, 560);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("&Selecionar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    auto *filtro = new TPanel(this);
    filtro->SetName(QStringLiteral("PanelFiltro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(48);
    auto rotulo = [filtro](const char *texto, int x) {
        auto *l = new TLabel(filtro, QString::fromUtf8(texto));
        l->SetBounds(x, 4, 80, 16);
    };
    rotulo("RCA", 8);
    EditRCA = new TEdit(filtro);
    EditRCA->SetName(QStringLiteral("EditRCA"));
    EditRCA->SetBounds(8, 20, 70, 22);
    bbRCA = new TBitBtn(filtro, QStringLiteral("..."));
    bbRCA->SetName(QStringLiteral("bbRCA"));
    bbRCA->SetBounds(80, 20, 24, 22);
    EditRCADes = new TEdit(filtro);
    EditRCADes->SetName(QStringLiteral("EditRCADes"));
    EditRCADes->SetReadOnly(true);
    EditRCADes->SetBounds(106, 20, 260, 22);
    rotulo("Início", 380);
    DTPInicio = new TDateTimePicker(filtro);
    DTPInicio->SetName(QStringLiteral("DTPInicio"));
    DTPInicio->SetBounds(380, 20, 110, 22);
    rotulo("Fim", 500);
    DTPFim = new TDateTimePicker(filtro);
    DTPFim->SetName(QStringLiteral("DTPFim"));
    DTPFim->SetBounds(500, 20, 110, 22);
    // Both pickers start at the server's current date, so the first selection covers only today's
    // sales.
    const QDateTime agora = DataHoraServidor();
    DTPInicio->SetDateTime(agora);
    DTPFim->SetDateTime(agora);
    new TCriadorLookup(EditRCA, {EditRCADes}, bbRCA,
                       ProvedorSQL(QStringLiteral("select pardes from rca join par on rcaparcod=:0 and rcaparcod=parcod"),
                                   QStringLiteral("select rcaparcod as Codigo,pardes as RCA from rca join par on pardes "
                                                  "like :0 and rcaparcod=parcod order by pardes")));
    // Another representative in the filter: the list shown is no longer
    // what it says.
    auto mudouAnterior = EditRCA->OnChange;
    // Keeps any OnChange handler already installed on EditRCA and runs it first, then closes the
    // list.
    EditRCA->OnChange = [this, mudouAnterior](TObject *s) {
        if (mudouAnterior)
            mudouAnterior(s);
        QueryVendas.Close();
    };

    QueryVendas.SetName(QStringLiteral("QueryVendas"));
    QueryVendas.SetDatabase(vuzov);
    // Cached updates keep grid edits inside QueryVendas until QueryVendasAfterPost applies them
    // through UsVendas.
    QueryVendas.SetCachedUpdates(true);
    QueryVendas.SetUpdateObject(&UsVendas);
    // Writes only the representative and finds the order by its old code and company, so no other
    // column of pv is written from the grid.
    UsVendas.ModifySQL.SetText(QStringLiteral(
        "update pv set pvrcaparcod = :pvrcaparcod where pvcod = :OLD_pvcod and pvempparcod = :OLD_pvempparcod"));
    DsVendas.SetDataSet(&QueryVendas);
    // The list holds the sales found: none is added or taken away here.
    QueryVendas.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryVendas.BeforeDelete = [](TDataSet *) { Abort(); };
    // Each post of a grid row goes straight to the database; there is no separate save button.
    QueryVendas.AfterPost = [this](TDataSet *d) { QueryVendasAfterPost(d); };

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsVendas);
    // Pairs of field name and column title, added in this order.
    const char *const colunas[][2] = {
        {"pvcod", "Pedido"},       {"pvnumped", "Num. Ped."},      {"pvcadhorario", "Dt. Ped."},
        {"pvvltotal", "Vl Ped."},  {"pvcliparcod", "Cliente"},     {"cliente", "Nome Cliente"},
        {"pvrcaparcod", "RCA Venda"}, {"vendes", "Nome RCA Venda"}, {"nfnum", "Nota"},
        {"nfserie", "Serie"},      {"nfcadhorario", "Dt. NF."},    {"nfvl", "Vl. NF."},
        {"rca_cod", "RCA Cliente"}, {"rca_nome", "Nome RCA Cliente"}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGrid1->AddColumn(QString::fromLatin1(c[0]));
        coluna->Title()->SetCaption(QString::fromUtf8(c[1]));
        // Every column except pvrcaparcod is read-only and shaded clInfoBk, so the representative
        // is the only editable cell.
        if (coluna->FieldName() != QLatin1String("pvrcaparcod")) {
            coluna->SetReadOnly(true);
            coluna->SetColor(clInfoBk);
        }
    }
    // Remembers the cell's value on entry so that leaving the column without a change skips the
    // check.
    DBGrid1->OnColEnter = [this](TObject *) {
        if (DBGrid1->SelectedField() && DBGrid1->SelectedField()->FieldName() == QLatin1String("pvrcaparcod"))
            m_rcaAnterior = DBGrid1->SelectedField()->Value();
    };
    DBGrid1->OnColExit = [this](TObject *) {
        if (DBGrid1->SelectedField() && DBGrid1->SelectedField()->FieldName() == QLatin1String("pvrcaparcod"))
            ValidaColunaRCA();
    };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) {
        const bool colunaRCA =
            DBGrid1->SelectedField() && DBGrid1->SelectedField()->FieldName() == QLatin1String("pvrcaparcod");
        // A space in the representative column is cleared so it is never typed into the cell, and
        // the search opens instead. Every other key goes to EnterGrade.
        if (colunaRCA && k == u' ') {
            k = QChar();
            LocalizaGradeRCA();
            return;
        }
        EnterGrade(DBGrid1, k);
    };
    DBGrid1->OnTitleClick = [this](TColumn *c) { BuscaNaColuna(c); };

    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        // Escape is zeroed so the base handler never sees it. Only a Mensagem result of 6 closes
        // the list, which also drops the open grid.
        if (k == VK_ESCAPE && QueryVendas.Active()) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                QueryVendas.Close();
            return;
        }
        // Any other key, or Escape with no open list, keeps the base form's handling.
        TFormBase::FormKeyDown(s, k, shift);
    };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // Passes QueryVendas to FechaForm before the base close runs.
        FechaForm(this, &QueryVendas);
        TFormBase::FormClose(s, a);
    };
}

TFrmVendasRCA::~TFrmVendasRCA()
{
    // A newer instance stored in the global is left untouched.
    if (FrmVendasRCA == this)
        FrmVendasRCA = nullptr;
}

// Finds the column by its field name; nullptr if absent. Callers use the result directly and rely
// on the constructor having added the column.
TColumn *TFrmVendasRCA::ColunaRCA() const
{
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        if (DBGrid1->Columns(i)->FieldName() == QLatin1String("pvrcaparcod"))
            return DBGrid1->Columns(i);
    return nullptr;
}

// Assembles the statement line by line and appends each parameter value to valores in the order
// its placeholder appears.
QString TFrmVendasRCA::SqlVendas(QVariantList &valores) const
{
    QStringList l{QStringLiteral("Select \tpvrcaparcod,pvnumped,pvcod,pvcadhorario,pvcliparcod,     "),
                  QStringLiteral("pvvltotal,nfnum,nfserie,nfparcod,nfempparcod,nfcadhorario,nfvl,pvempparcod,"
                                 "c.pardes as cliente,r.pardes as rca_nome,r.parcod as rca_cod,rp.pardes as vendes,"
                                 "nfcod"),
                  QStringLiteral("from pv")};
    // The dates in order, each drawn in a statement of its own.
    const QString inicio = kv::ParametroSQL(valores, DTPInicio->Date());
    const QString fim = kv::ParametroSQL(valores, DTPFim->Date());
    // The sale's timestamp is cast to a date, so the period is inclusive by whole days. A sale at
    // 23:59 on the end date still counts.
    l << QStringLiteral("     join opnf on (Cast(pvcadhorario as date) between ") + inicio + QStringLiteral(" and ") + fim
             + QLatin1Char(')');
    // A blank filter means every representative. Only the text trimmed of spaces is used, and it
    // is converted with toInt.
    if (!EditRCA->Text().trimmed().isEmpty())
        l << QStringLiteral("and pvrcaparcod=") + kv::ParametroSQL(valores, EditRCA->Text().trimmed().toInt());
    // The company is always bound, so only the current company's sales appear.
    l << QStringLiteral("and pvempparcod = ") + kv::ParametroSQL(valores, CodigoEmpresa);
    // Keeps only operations of types VV, VE and VI. The where on nfsta also drops sales with no
    // invoice, because the left join leaves nfsta null and a null fails the <> comparison.
    l << QStringLiteral("and opnftopnfcod in ('VV','VE','VI')") << QStringLiteral("and opnfcod = pvopnfcod")
      << QStringLiteral("join cli on cliparcod = pvcliparcod") << QStringLiteral("join par c on c.parcod = cliparcod")
      << QStringLiteral("join par r on r.parcod = clircaparcod") << QStringLiteral("join par rp on rp.parcod = pvrcaparcod")
      << QStringLiteral("left join nf on nfpvcod = pvcod") << QStringLiteral("and nfempparcod = pvempparcod")
      << QStringLiteral("where nfsta <> 'EX'") << QStringLiteral("order by nfdtemi,nfnum");
    // Lines are joined with newlines, so each fragment needs no spaces at its ends.
    return l.join(QLatin1Char('\n'));
}

void TFrmVendasRCA::ToolButton1Click(TObject *)
{
    QVariantList valores;
    const QString sql = SqlVendas(valores);
    try {
        // An open that fails is reported in a message rather than passed to the caller.
        kv::AbreComValores(QueryVendas, sql, valores);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFrmVendasRCA::QueryVendasAfterPost(TDataSet *)
{
    // A post that leaves nothing pending writes nothing and opens no transaction.
    if (!QueryVendas.UpdatesPending())
        return;
    TControleTransacao::IniciarTransacao(this);
    try {
        // Runs UsVendas's update for the posted row inside the transaction, before the invoice is
        // touched.
        QueryVendas.ApplyUpdates();
        // Only the invoice the list showed, still not deleted: another
        // workstation may have excluded it since the list was read, and then
        // the sale is not reassigned at all.
        const qint64 notas = kv::ExecutaComValores(
            QStringLiteral("update nf set nfrcaparcod = :0               ,nfaltusuparcod = :1               "
                           ",nfalthorario = :2 where nfcod = :3       and nfempparcod=:4 and nfsta <> 'EX'"),
            QVariantList{QueryVendas.FieldByName(QStringLiteral("pvrcaparcod"))->Value(), CodigoUsuario,
                         DataHoraServidor(), QueryVendas.FieldByName(QStringLiteral("nfcod"))->Value(),
                         CodigoEmpresa});
        // notas is the number of invoice rows changed. Zero means the invoice was excluded or is
        // gone; throwing rolls back the order update as well.
        if (notas != 1)
            throw kv::BaseException(QStringLiteral("A nota fiscal %1 desta venda foi excluída por outra estação. "
                                                   "A venda não foi alterada.")
                                        .arg(QueryVendas.FieldByName(QStringLiteral("nfnum"))->AsString()));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // Both writes or neither; the change stays pending in the list.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The cache is cleared only after the commit, so a failed attempt can be posted again.
    QueryVendas.CommitUpdates();
}

void TFrmVendasRCA::LocalizaGradeRCA()
{
    // Moves the focus to the representative column so the chosen code lands in that cell.
    DBGrid1->SetSelectedIndex(ColunaRCA()->Index());
    // When a representative is chosen, a simulated Enter goes through EnterGrade, just as a typed
    // key would.
    if (LocalizaGrade(DBGrid1, {QueryVendas.FieldByName(QStringLiteral("vendes"))},
                      QString::fromLatin1(tfrmvendasrca::kColunaBusca), false, true)) {
        QChar enter(u'\r');
        EnterGrade(DBGrid1, enter);
    }
}

void TFrmVendasRCA::ValidaColunaRCA()
{
    // Only a row being edited can hold a new code.
    if (QueryVendas.State() != dsEdit)
        return;
    TField *rca = QueryVendas.FieldByName(QStringLiteral("pvrcaparcod"));
    // An unchanged code returns at once, so simply passing through the column runs no lookup.
    if (rca->Value() == m_rcaAnterior)
        return;
    DBGrid1->SetSelectedIndex(ColunaRCA()->Index());
    // Fills vendes from the active-representative statement. Any other code falls back to the
    // search.
    ValidaCodigoGrade(DBGrid1, {QueryVendas.FieldByName(QStringLiteral("vendes"))},
                      QString::fromLatin1(tfrmvendasrca::kColunaPorCodigo),
                      QString::fromLatin1(tfrmvendasrca::kColunaBusca), true);
}

void TFrmVendasRCA::BuscaNaColuna(TColumn *Coluna)
{
    TField *campo = Coluna ? Coluna->Field() : nullptr;
    // A column with no field, or a closed list, does nothing.
    if (!campo || !QueryVendas.Active())
        return;
    QString texto;
    if (!kv::PerguntaTexto(QStringLiteral("Buscar venda"),
                           QStringLiteral("Informe (o/a) ") + Coluna->Title()->Caption() + QStringLiteral("."), texto))
        return;
    // Records are numbered from 1. The scan starts at the first record and stops at the first
    // match, so with "SIL" typed, the first row whose text begins "Sil…" is selected.
    for (int i = 1; i <= QueryVendas.RecordCount(); ++i)
        if (QueryVendas.DisplayTextAt(i, campo).startsWith(texto, Qt::CaseInsensitive)) {
            QueryVendas.SetRecNo(i);
            return;
        }
    // Shown only after every record has been compared.
    Mensagem(QStringLiteral("Venda não encontrada."), 8);
}
