/*
 * Edits the estgt rows of one product in the current company. Each row maps an origin and
 * destination state pair to a tax group. The rows are loaded into QueryEstGT with cached updates.
 * ArmazenaPar stores a pair typed in the entry box into the cache, VerificaPar handles a typed
 * pair the cache already holds, and Grava applies the cache in one transaction through per-key
 * insert, modify and delete statements. EditAux carries the chosen product's code, which
 * abreConjunto passes as the query's second parameter. m_editando decides which buttons
 * mostraEstado enables and whether closing or Escape asks first, so mostraEstado follows every
 * change to it or to the product.
 */
#include "fiscal/taxrules/TFormEstGT.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <stdexcept>

TFormEstGT *FormEstGT = nullptr;

namespace {

// The lookup statements: a state or a group found by its code, and a search by text.
const QString kUfCodigo = QStringLiteral("select ufsigla from uf where ufsigla=:0");
const QString kUfBusca = QStringLiteral("select ufsigla from uf where ufsigla like :0 order by ufsigla");
const QString kGtCodigo = QStringLiteral("select gtdes from gt where gtcod=:0");
const QString kGtBusca = QStringLiteral("select gtcod,gtdes from gt where gtdes like :0 order by gtdes");
// Matches the typed text against segment, brand and subsegment descriptions joined by spaces; the
// first column, the product code, is what tbBuscarClick reads back.
const QString kProdutos = QStringLiteral(
    "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as Descrição,ssegdes as SubSegmento,proref "
    "from pro join seg on segcod=prosegcod join marcas on marcascod=promarcascod join sseg on ssegcod=prossegcod "
    "where (segdes||' '||marcasdes||' '||ssegdes) like :0 order by Descrição");

// Builds the callback that TCriadorLookup asks for SQL: type 1 gets the by-code statement, type 2
// the search, and any other type leaves sql unchanged.
TProvedorSQL provedor(const QString &porCodigo, const QString &busca)
{
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = busca;
    };
}

} // namespace

TFormEstGT::TFormEstGT(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstGT"));
    SetCaption(QStringLiteral("Tributações Especiais"));
    resize(640, 460);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetBounds(0, 0, 640, 38);
    ToolBar1->SetAlign(alTop);
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(53, 36);

    // The product box shows the chosen product's description, read-only; the hidden EditAux beside
    // it holds its code.
    auto *produto = new TGroupBox(this);
    produto->SetCaption(QStringLiteral("Produto"));
    produto->SetBounds(8, 40, 620, 50);
    EditProDes = new TEdit(produto);
    EditProDes->SetName(QStringLiteral("EditProDes"));
    EditProDes->SetReadOnly(true);
    EditProDes->SetBounds(8, 20, 600, 22);
    EditAux = new TEdit(produto);
    EditAux->SetName(QStringLiteral("EditAux"));
    EditAux->setVisible(false);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Tributações Especiais"));
    GroupBox1->SetBounds(8, 96, 620, 70);
    // Places a label and, 18 pixels below it, an edit at column x within the entry box.
    auto campo = [this](const char *nome, const char *rotulo, int x, int largura) {
        auto *l = new TLabel(GroupBox1, QString::fromUtf8(rotulo));
        l->SetBounds(x, 16, largura + 40, 16);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QLatin1String(nome));
        e->SetBounds(x, 34, largura, 22);
        return e;
    };
    Edit1 = campo("Edit1", "U.F. de Origem", 8, 40);
    // The state fields take at most two letters, upper-cased as typed.
    Edit1->SetCharCase(ecUpperCase);
    Edit1->SetMaxLength(2);
    Edit2 = campo("Edit2", "U.F. de Destino", 110, 40);
    Edit2->SetCharCase(ecUpperCase);
    Edit2->SetMaxLength(2);
    Edit3 = campo("Edit3", "Gr. Tributação", 212, 70);
    Edit3->SetMaxLength(8);
    EditGTDes = campo("EditGTDes", "", 320, 290);
    EditGTDes->SetReadOnly(true);
    bbOrig = new TButton(GroupBox1, QStringLiteral("..."));
    bbOrig->SetName(QStringLiteral("bbOrig"));
    bbOrig->SetHint(QStringLiteral("Listagem de UFs"));
    bbOrig->SetBounds(50, 34, 22, 22);
    bbDest = new TButton(GroupBox1, QStringLiteral("..."));
    bbDest->SetName(QStringLiteral("bbDest"));
    bbDest->SetHint(QStringLiteral("Listagem de UFs"));
    bbDest->SetBounds(152, 34, 22, 22);
    bbGT = new TButton(GroupBox1, QStringLiteral("..."));
    bbGT->SetName(QStringLiteral("bbGT"));
    bbGT->SetHint(QStringLiteral("Listagem de Grupos de Tributações"));
    bbGT->SetBounds(284, 34, 22, 22);
    // The entry box stays disabled until tbAlterarClick and is disabled again by Grava and
    // Desiste.
    GroupBox1->SetEnabled(false);

    QueryEstGT.SetName(QStringLiteral("QueryEstGT"));
    QueryEstGT.SetDatabase(vuzov);
    // With cached updates, Post and Delete change only the local set; nothing reaches the database
    // until ApplyUpdates in Grava.
    QueryEstGT.SetCachedUpdates(true);
    // gtdes is a computed column from the subselect. For rows added in the cache, ArmazenaPar
    // fills it so the grid shows the description without a reload.
    QueryEstGT.SQL.SetText(QStringLiteral("select estgt.*, cast((select gtdes from gt where gtcod=estgtgtcod) as varchar(40)) as gtdes "
                                          "from estgt where estgtestempparcod=:0 and estgtestprocod=:1 "
                                          "order by estgtufsiglaorig, estgtufsigladest"));
    // Each row is found by its whole key, so a save touches only the pairs
    // it changed.
    UsEstGT.InsertSQL.SetText(QStringLiteral(
        "insert into estgt (estgtestempparcod, estgtestprocod, estgtufsiglaorig, estgtufsigladest, estgtgtcod) "
        "values (:estgtestempparcod, :estgtestprocod, :estgtufsiglaorig, :estgtufsigladest, :estgtgtcod)"));
    // The key columns are updated too, with the OLD_ values finding the row, so a pair whose key
    // changed is written over the row it came from.
    UsEstGT.ModifySQL.SetText(QStringLiteral(
        "update estgt set estgtestempparcod = :estgtestempparcod, estgtestprocod = :estgtestprocod, "
        "estgtufsiglaorig = :estgtufsiglaorig, estgtufsigladest = :estgtufsigladest, estgtgtcod = :estgtgtcod "
        "where estgtestempparcod = :OLD_estgtestempparcod and estgtestprocod = :OLD_estgtestprocod "
        "and estgtufsiglaorig = :OLD_estgtufsiglaorig and estgtufsigladest = :OLD_estgtufsigladest"));
    UsEstGT.DeleteSQL.SetText(QStringLiteral(
        "delete from estgt where estgtestempparcod = :OLD_estgtestempparcod and estgtestprocod = :OLD_estgtestprocod "
        "and estgtufsiglaorig = :OLD_estgtufsiglaorig and estgtufsigladest = :OLD_estgtufsigladest"));
    QueryEstGT.SetUpdateObject(&UsEstGT);
    DsEstGT.SetDataSet(&QueryEstGT);
    // Without auto-edit, typing in the grid starts no edit; every change goes through the entry
    // box.
    DsEstGT.AutoEdit = false;

    DBGridCol = new TDBGrid(this);
    DBGridCol->SetName(QStringLiteral("DBGridCol"));
    DBGridCol->SetBounds(8, 172, 620, 240);
    DBGridCol->SetDataSource(&DsEstGT);
    for (const auto &[campo, titulo] : {std::pair{"estgtufsiglaorig", "Origem"}, std::pair{"estgtufsigladest", "Destino"},
                                        std::pair{"estgtgtcod", "Tributação"}, std::pair{"gtdes", "Descrição"}})
        DBGridCol->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));

    // bbOrig and bbDest get no handlers here; FormCreate wires them once the lookup binders exist.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    // Edit3's lookup binder gets no button, so bbGT is free to store the pair typed in the entry
    // box.
    bbGT->OnClick = [this](TObject *s) { bbGTClick(s); };
    DBGridCol->OnDblClick = [this](TObject *s) { DBGridColDblClick(s); };
}

TFormEstGT::~TFormEstGT() = default;

void TFormEstGT::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Fills the three privilege flags.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // The lookup binders call the buttons' own handlers when a state was
    // chosen or its field was left holding text.
    bbOrig->OnClick = [this](TObject *) { OrigemAlterada(); };
    bbDest->OnClick = [this](TObject *) { VerificaPar(); };
    // A state is named by its letters.
    (new TCriadorLookup(Edit1, {}, bbOrig, provedor(kUfCodigo, kUfBusca)))->SoDigitos = false;
    (new TCriadorLookup(Edit2, {}, bbDest, provedor(kUfCodigo, kUfBusca)))->SoDigitos = false;
    (new TCriadorLookup(Edit3, {EditGTDes}, nullptr, provedor(kGtCodigo, kGtBusca)))->PorCodigo = true;
}

void TFormEstGT::FormShow(TObject *Sender)
{
    // At the first show EditAux is empty, so the set opens for product 0, because QString::toInt
    // returns 0 on empty text, and mostraEstado leaves Alterar and Excluir disabled.
    TFormBase::FormShow(Sender);
    abreConjunto();
    mostraEstado();
}

void TFormEstGT::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Only an edit in progress asks. Reply 2 keeps the form open. Reply 6 saves first and keeps
    // the form open if the save fails. Reply 7 drops the cached edits. Any other reply closes with
    // nothing done.
    if (m_editando) {
        const int r = Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        if (r == 2) {
            Action = caNone;
            return;
        }
        if (r == 6 && !Grava()) {
            Action = caNone;
            return;
        }
        if (r == 7)
            Desiste();
    }
    TFormBase::FormClose(Sender, Action);
    // Whenever the close goes ahead, the form is freed.
    Action = caFree;
}

void TFormEstGT::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    TFormBase::FormKeyDown(Sender, Key, Shift);
    if (Key != Qt::Key_Escape)
        return;
    // Escape is consumed here. While browsing it closes the form; while editing it asks, and reply
    // 6 drops the edits.
    Key = 0;
    if (!m_editando) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 1) == 6)
        Desiste();
}

void TFormEstGT::tbBuscarClick(TObject *)
{
    // Throw-away edits that receive the chosen product's code and description from the search.
    TEdit codigo;
    TEdit descricao;
    if (!Localiza(nullptr, {&codigo}, {&descricao}, kProdutos, false, false, true) && codigo.Text().isEmpty())
        return;
    // Only a non-empty code chooses a product; a search that returns nothing leaves the current
    // product in place.
    if (!codigo.Text().isEmpty())
        EscolheProduto(codigo.Text().toInt(), descricao.Text());
}

// tbBuscar is disabled while editing, so a product is chosen only while browsing; its pairs are
// then loaded and the buttons refreshed.
void TFormEstGT::EscolheProduto(int procod, const QString &descricao)
{
    EditAux->SetText(QString::number(procod));
    EditProDes->SetText(descricao);
    abreConjunto();
    mostraEstado();
}

void TFormEstGT::tbAlterarClick(TObject *)
{
    // Editing needs a chosen product.
    if (EditAux->Text().isEmpty())
        return;
    // The entry box is emptied and opened, and the buttons switch to the editing set.
    m_editando = true;
    limpaEntrada();
    GroupBox1->SetEnabled(true);
    Edit1->setFocus();
    mostraEstado();
}

bool TFormEstGT::ArmazenaPar()
{
    // The states are trimmed and upper-cased, matching what localizaPar compares against.
    const QString origem = Edit1->Text().trimmed().toUpper();
    const QString destino = Edit2->Text().trimmed().toUpper();
    const QString grupo = Edit3->Text().trimmed();
    // Warns, focuses the offending field and yields false, so each check is a single return.
    auto recusa = [](const QString &texto, TEdit *campo) {
        Mensagem(texto, 4);
        campo->setFocus();
        return false;
    };
    if (origem.isEmpty())
        return recusa(QStringLiteral("Informe o Estado de origem."), Edit1);
    if (destino.isEmpty())
        return recusa(QStringLiteral("Informe o Estado de Destino."), Edit2);
    if (grupo.isEmpty())
        return recusa(QStringLiteral("Informe o grupo de tributação."), Edit3);
    // A code that names no group is refused rather than stored.
    bool numero = false;
    // Trace: "12a" is no number and is refused; "12" is looked up, and a group 12 that does not
    // exist is refused too.
    const int gtcod = grupo.toInt(&numero);
    const QString gtdes = numero ? RetornaValor(kGtCodigo, gtcod).toString() : QString();
    if (!numero || !ExisteRegistro(kGtCodigo, gtcod))
        return recusa(QStringLiteral("Grupo de tributação não encontrado: ") + grupo, Edit3);

    // localizaPar leaves the cursor on a matching row. Trace: with SP to RJ on group 5, entering
    // SP, RJ and 7 changes that row to 7 rather than adding a second SP to RJ.
    if (localizaPar(origem, destino)) {
        QueryEstGT.Edit();
    } else {
        QueryEstGT.Append();
        // Only a new row takes the company; an edited row keeps its own.
        QueryEstGT.FieldByName(QStringLiteral("estgtestempparcod"))->SetAsInteger(CodigoEmpresa);
    }
    QueryEstGT.FieldByName(QStringLiteral("estgtestprocod"))->SetAsInteger(EditAux->Text().toInt());
    QueryEstGT.FieldByName(QStringLiteral("estgtufsiglaorig"))->SetAsString(origem);
    QueryEstGT.FieldByName(QStringLiteral("estgtufsigladest"))->SetAsString(destino);
    QueryEstGT.FieldByName(QStringLiteral("estgtgtcod"))->SetAsInteger(gtcod);
    QueryEstGT.FieldByName(QStringLiteral("gtdes"))->SetAsString(gtdes);
    // This posts into the cache only; the database is written by Grava.
    QueryEstGT.Post();
    // The entry box is emptied and refocused for the next pair.
    limpaEntrada();
    Edit1->setFocus();
    return true;
}

void TFormEstGT::OrigemAlterada()
{
    // Trace: with m_origem "SP", leaving the field on "MG" clears the destination, while "SP"
    // keeps it. limpaEntrada empties m_origem, so the first origin after a clear counts as new.
    const QString origem = Edit1->Text().trimmed().toUpper();
    if (origem != m_origem)
        Edit2->Clear();
    m_origem = origem;
}

void TFormEstGT::VerificaPar()
{
    const QString origem = Edit1->Text().trimmed().toUpper();
    const QString destino = Edit2->Text().trimmed().toUpper();
    // Only a complete pair that the set already holds asks anything; otherwise the typed pair
    // waits for bbGT.
    if (origem.isEmpty() || destino.isEmpty() || !localizaPar(origem, destino))
        return;
    // "mrAlterar" loads the row's group into the entry box for a change, and "mrExcluir" removes
    // the row from the cache. Any other answer, and the removal as well, clears the entry box.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        Edit3->SetText(QueryEstGT.FieldByName(QStringLiteral("estgtgtcod"))->AsString());
        EditGTDes->SetText(QueryEstGT.FieldByName(QStringLiteral("gtdes"))->AsString());
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        QueryEstGT.Delete();
    limpaEntrada();
}

void TFormEstGT::DBGridColDblClick(TObject *)
{
    // Only while the entry box is open (the copy refuses disabled fields).
    if (!m_editando || QueryEstGT.IsEmpty())
        return;
    // The pair comes together: its origin is not a new one whose leaving
    // would clear the destination.
    m_origem = QueryEstGT.FieldByName(QStringLiteral("estgtufsiglaorig"))->AsString().trimmed().toUpper();
    // The origin and destination of the current row go into the first two fields.
    PreencheDaBusca(&DsEstGT, {Edit1, Edit2}, true,
                    {QStringLiteral("estgtufsiglaorig"), QStringLiteral("estgtufsigladest")});
}

void TFormEstGT::RemovePar(const QString &origem, const QString &destino)
{
    // Upper-cased to match the stored values. A pair the set does not hold is left alone, and a
    // pair it holds is removed only from the cache.
    if (localizaPar(origem.toUpper(), destino.toUpper()))
        QueryEstGT.Delete();
}

void TFormEstGT::bbGTClick(TObject *)
{
    // The result is not needed here; ArmazenaPar shows its own warning.
    ArmazenaPar();
}

void TFormEstGT::tbGravarClick(TObject *)
{
    Grava();
}

bool TFormEstGT::Grava()
{
    // An empty set is refused, so removing every pair of a product cannot be saved from the edit.
    if (QueryEstGT.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Tributação Especial para o Produto: ") + EditProDes->Text(), 4);
        return false;
    }
    // Only the pairs added, changed or removed here are written: a pair
    // another workstation saved meanwhile is not this set's to delete. A
    // pair changed or removed here that another one removed meanwhile fails
    // the save ("Update failed"), which is rolled back with the set kept.
    try {
        vuzov->StartTransaction();
        QueryEstGT.ApplyUpdates();
        vuzov->Commit();
    } catch (const std::exception &e) {
        if (vuzov->InTransaction())
            vuzov->Rollback();
        Mensagem(QStringLiteral("Não foi possível gravar as Tributações Especiais:\n") + QString::fromUtf8(e.what()), 4);
        return false;
    }
    // The cache is cleared only after the commit. After a failure it is kept, so the user can
    // correct the set and save again.
    QueryEstGT.CommitUpdates();
    m_editando = false;
    GroupBox1->SetEnabled(false);
    limpaEntrada();
    // Reloading from the database brings in pairs that other workstations saved meanwhile.
    abreConjunto();
    mostraEstado();
    return true;
}

void TFormEstGT::Desiste()
{
    m_editando = false;
    GroupBox1->SetEnabled(false);
    limpaEntrada();
    // Reopening the set replaces the cached rows with the stored ones.
    abreConjunto();
    mostraEstado();
}

void TFormEstGT::tbExcluirClick(TObject *)
{
    // Works only while browsing a chosen product.
    if (m_editando || EditAux->Text().isEmpty())
        return;
    // Hands ExcluiComSQL a delete of every pair of the product in the current company, built from
    // both codes as numbers; it goes straight to the database, not through the cache.
    ExcluiComSQL(&DsEstGT, QStringLiteral("delete from estgt where estgtestempparcod=") + QString::number(CodigoEmpresa)
                               + QStringLiteral(" and estgtestprocod=") + QString::number(EditAux->Text().toInt()));
    // The set may now be empty, which disables Excluir.
    mostraEstado();
}

void TFormEstGT::tbSairClick(TObject *)
{
    Close();
}

void TFormEstGT::abreConjunto()
{
    QueryEstGT.Close();
    // The company and the product code; an empty EditAux gives product 0 and an empty set.
    QueryEstGT.Params[0].SetAsInteger(CodigoEmpresa);
    QueryEstGT.Params[1].SetAsInteger(EditAux->Text().toInt());
    QueryEstGT.Open();
}

void TFormEstGT::mostraEstado()
{
    const bool produto = !EditAux->Text().isEmpty();
    // While editing, only Gravar is enabled among these buttons; Excluir also needs an open set
    // with at least one row.
    tbAlterar->SetEnabled(!m_editando && produto);
    tbExcluir->SetEnabled(!m_editando && produto && QueryEstGT.Active() && !QueryEstGT.IsEmpty());
    tbGravar->SetEnabled(m_editando);
    tbBuscar->SetEnabled(!m_editando);
    tbSair->SetEnabled(!m_editando);
    // The status bar may be absent; the state is written only when it exists.
    if (StatusBar1)
        StatusBar1->Panels(1)->SetText(m_editando ? QStringLiteral("Alterando") : QStringLiteral("Consultando"));
}

void TFormEstGT::limpaEntrada()
{
    for (TEdit *e : {Edit1, Edit2, Edit3, EditGTDes})
        e->Clear();
    // m_origem is cleared too, so the next origin typed counts as new.
    m_origem.clear();
}

bool TFormEstGT::localizaPar(const QString &origem, const QString &destino)
{
    // A linear scan from the first row. On a match it returns true with the cursor on that row;
    // otherwise the cursor ends past the last row. Stored values are trimmed before the
    // comparison, and callers pass upper-cased states.
    for (QueryEstGT.First(); !QueryEstGT.Eof(); QueryEstGT.Next())
        if (QueryEstGT.FieldByName(QStringLiteral("estgtufsiglaorig"))->AsString().trimmed() == origem
            && QueryEstGT.FieldByName(QStringLiteral("estgtufsigladest"))->AsString().trimmed() == destino)
            return true;
    return false;
}
