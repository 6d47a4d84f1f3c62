/*
 * Maintains the current company's sales restriction list: one row per product and packaging, with
 * a quantity and a number of days. The list is loaded into QRestrVenda with cached updates and is
 * changed only in memory. In edit mode the code field picks a product and packaging through the
 * lookup or the search, and Enter in the days field adds or replaces a row. An existing product
 * can also be taken back into the fields or deleted. Gravar copies every row out, deletes all of
 * the company's rows, inserts the copy in one transaction, and then rereads the list from the
 * database.
 */
#include "sales/orders/TFormRestrVenda.h"

#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QApplication>
#include <QVariantList>

TFormRestrVenda *FormRestrVenda = nullptr;

namespace restrvenda {

// Descriptions come from subselects, so rows appended in memory need prodes, proref and prouvedes
// filled in by hand, as AdicionaRestricao does.
const char *const sqlLista =
    "select restrvendaempparcod ,restrvendacliparcod ,restrvendaprocod ,(select prodes from pro where procod = "
    "restrvendaprocod) as prodes ,(select proref from pro where procod = restrvendaprocod) as proref "
    ",restrvendauvecod ,(select uvedes from uve where uvecod = restrvendauvecod) as prouvedes ,restrvendaqtde "
    ",restrvendadias from restrvenda where restrvendaempparcod = :0 order by  prodes";

// One row per product packaging; the product's own filter, when given, is a
// whole number.
QString sqlBusca(int produto = 0)
{
    // For example, sqlBusca(15) gives "... where procod = 15 and prodes like :0 order by prodes".
    // sqlBusca() drops the procod filter and offers every product's packagings.
    return QStringLiteral("select procod as codigo,uvecod as EmbCod       ,prodes as descricao,uvedes as Embalagem, "
                          "uveun as Unidade, uvemult as Mult        ,cast(proref as varchar(15)) as Referencia,"
                          "cast(uvecodbar as varchar(20)) as Codigo_Barra from pro      join uve on uveprocod = "
                          "procod where ") +
           (produto > 0 ? QStringLiteral("procod = %1 and ").arg(produto) : QString()) +
           QStringLiteral("prodes like :0 order by prodes");
}

TEdit *edit(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura, bool somenteLeitura)
{
    kv::RotuloEm(pai, rotulo, x, y, largura);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    // The edit sits 18 pixels below its label. Read-only edits are also taken out of the tab
    // order.
    e->SetBounds(x, y + 18, largura, 22);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    e->OnEnter = [](TObject *s) { SaiCampo(s); };
    return e;
}

}  // namespace restrvenda

TFormRestrVenda::TFormRestrVenda(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRestrVenda"));
    SetCaption(QStringLiteral("Restrição de Produtos"));
    SetKeyPreview(true);
    resize(760, 520);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("RESTRIÇÃO DE VENDA [v20.04.02.01]"), PanelTitulo);
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    gbPro = new TGroupBox(this, QStringLiteral("Produto"));
    gbPro->SetName(QStringLiteral("gbPro"));
    gbPro->SetAlign(alTop);
    gbPro->SetHeight(112);
    using restrvenda::edit;
    EditProcod = edit(gbPro, "EditProcod", QStringLiteral("Produto"), 8, 16, 70, false);
    bbPro = kv::BotaoBusca(gbPro, "bbPro", 82, 34);
    EditProDes = edit(gbPro, "EditProDes", QString(), 110, 16, 360, true);
    EditUVEDes = edit(gbPro, "EditUVEDes", QStringLiteral("Embalagem"), 8, 62, 160, true);
    EditUn = edit(gbPro, "EditUn", QStringLiteral("Un"), 172, 62, 50, true);
    EditMult = edit(gbPro, "EditMult", QStringLiteral("Mult."), 226, 62, 60, true);
    // Hidden holder for the packaging code chosen through the lookup or the search;
    // AdicionaRestricao reads it.
    EditUVECod = new TEdit(gbPro);
    EditUVECod->SetName(QStringLiteral("EditUVECod"));
    EditUVECod->setVisible(false);
    EditQtde = edit(gbPro, "EditQtde", QStringLiteral("Qtde"), 300, 62, 80, false);
    EditDias = edit(gbPro, "EditDias", QStringLiteral("Dias"), 390, 62, 60, false);
    // EditProcod's handler set here is replaced further down by one that calls SaiCampo and then
    // may run EditProcodExit.
    for (TEdit *e : {EditProcod, EditQtde, EditDias})
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    kv::MarcaDigitacaoDecimal(EditQtde);

    QRestrVenda.SetName(QStringLiteral("QRestrVenda"));
    QRestrVenda.SetDatabase(vuzov);
    // The list is edited here and never written back row by row: the save
    // replaces the company's rows with it.
    QRestrVenda.SetCachedUpdates(true);
    QRestrVenda.SQL.SetText(QString::fromLatin1(restrvenda::sqlLista));
    DsRestrVenda.SetDataSet(&QRestrVenda);
    DsRestrVenda.AutoEdit = false;
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    // Rows change only through the group's fields. A double click sends the row's product code
    // back to the code field.
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->SetDataSource(&DsRestrVenda);

    // The lookup is tied to the code field, to the hidden packaging code with the four read-only
    // fields, and to bbPro. Its search is sqlBusca() with no product filter.
    auto *lookup = new TCriadorLookup(
        EditProcod, {EditUVECod, EditProDes, EditUVEDes, EditUn, EditMult}, bbPro,
        kv::ProvedorFixo(QStringLiteral("select prodes from pro      join uve on uveprocod = procod where procod = :0;"),
                         restrvenda::sqlBusca()));
    EditProcod->OnExit = [this, lookup](TObject *s) {
        SaiCampo(s);
        // EditProcodExit runs only when the lookup reports a changed code or no packaging is held
        // yet. Tabbing past a code that is already resolved therefore does nothing more.
        if (lookup->CodigoAlterado() || EditUVECod->Text().isEmpty())
            EditProcodExit(s);
    };
    EditDias->OnKeyPress = [this](TObject *s, QChar &k) { EditDiasKeyPress(s, k); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    // Leaving the group for another control of the screen forgets what was
    // typed in it; a message box over the screen does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        // Both widgets must exist and the new one must be in this window. For example, focus
        // moving from EditQtde to the grid clears the group.
        if (antes && depois && depois->window() == this && gbPro->isAncestorOf(antes) && !gbPro->isAncestorOf(depois))
            LimpaGrupo();
    });
}

TFormRestrVenda::~TFormRestrVenda()
{
    // Clears the global only when it points to this form, so another instance's pointer is left
    // alone.
    if (FormRestrVenda == this)
        FormRestrVenda = nullptr;
}

void TFormRestrVenda::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    AbreLista();
    // Each show starts in view mode with the list reread from the database.
    MudaModo(false);
}

void TFormRestrVenda::AbreLista()
{
    // Whatever was typed and not saved is forgotten.
    QRestrVenda.Close();
    QRestrVenda.Params[0].SetValue(CodigoEmpresa);
    AbreTabela(&QRestrVenda);
    kv::AdicionaColunas(DBGrid1, {{"restrvendaprocod", "Cod.", 60},
                                  {"proref", "Ref.", 90},
                                  {"prodes", "Produto", 260},
                                  {"prouvedes", "Embalagem", 110},
                                  {"restrvendaqtde", "Qtde", 70},
                                  {"restrvendadias", "Dias", 60}});
}

// View mode locks only the code field and its search button; the quantity and days edits stay
// enabled. Sair is disabled while editing, and only a successful save turns view mode back on.
void TFormRestrVenda::MudaModo(bool editando)
{
    m_editando = editando;
    tbAlterar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    EditProcod->SetEnabled(editando);
    bbPro->SetEnabled(editando);
}

void TFormRestrVenda::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Because the form sees keys first, returning here while EditDias has focus lets Enter reach
    // EditDiasKeyPress, which adds the row.
    if (EditDias->hasFocus())
        return;
    TeclaPressionada(Sender, Key);
}

void TFormRestrVenda::tbAlterarClick(TObject *)
{
    MudaModo(true);
    EditProcod->SetFocus();
}

void TFormRestrVenda::LimpaGrupo()
{
    for (TEdit *e : {EditProcod, EditProDes, EditUVEDes, EditUn, EditMult, EditUVECod, EditQtde, EditDias})
        e->SetText(QString());
}

void TFormRestrVenda::EditProcodExit(TObject *)
{
    // Nothing happens while PesquisaAberta is set, or when the code is empty, is not a number, or
    // is not above zero.
    if (PesquisaAberta)
        return;
    const int produto = EditProcod->Text().trimmed().toInt();
    if (produto <= 0)
        return;
    // Locate matches on the product only. For a product listed with several packagings, the first
    // row found is the one offered.
    if (QRestrVenda.Active() && QRestrVenda.Locate(QStringLiteral("restrvendaprocod"), produto)) {
        const QString escolha = RegistroExistente();
        // Taking the row back fills the fields but leaves the row in the list. Enter in EditDias
        // then replaces it, matched on product and packaging.
        if (escolha == QLatin1String("mrAlterar")) {
            EditProDes->SetText(QRestrVenda.FieldByName(QStringLiteral("prodes"))->AsString());
            EditUVECod->SetText(QRestrVenda.FieldByName(QStringLiteral("restrvendauvecod"))->AsString());
            EditUVEDes->SetText(QRestrVenda.FieldByName(QStringLiteral("prouvedes"))->AsString());
            EditQtde->SetText(QRestrVenda.FieldByName(QStringLiteral("restrvendaqtde"))->AsDecimal().toBr(2));
            EditDias->SetText(QRestrVenda.FieldByName(QStringLiteral("restrvendadias"))->AsString());
            return;
        }
        if (escolha == QLatin1String("mrExcluir"))
            QRestrVenda.Delete();
        // Any other answer only clears the fields and leaves the row as it was.
        LimpaGrupo();
        return;
    }
    // The code alone does not say which packaging: the product's packagings
    // are offered, and the chosen row fills the packaging. An unknown code
    // offers every product.
    const bool existe = ExisteRegistro(QStringLiteral("select 1 from uve where uveprocod = :0"), produto);
    // For example, code 15 with packagings opens the search on sqlBusca(15); a code with none
    // opens it on sqlBusca().
    Localiza(nullptr, {EditProcod}, {EditUVECod, EditProDes, EditUVEDes, EditUn, EditMult},
             restrvenda::sqlBusca(existe ? produto : 0), false, true, true);
}

bool TFormRestrVenda::AdicionaRestricao()
{
    const struct {
        TEdit *edit;
        const char *mensagem;
    } obrigatorios[] = {{EditProcod, "Informe o código."},
                    {EditQtde, "Informe a Quantidade."},
                    {EditDias, "Informe os Dias."}};
    // Checked in the order code, quantity, days. The first empty field gets its message and the
    // focus, and the rest are not checked.
    for (const auto &e : obrigatorios)
        if (e.edit->Text().trimmed().isEmpty()) {
            Mensagem(QString::fromUtf8(e.mensagem), 4);
            e.edit->SetFocus();
            return false;
        }
    // Quantity and days are read before the row is touched: a text that is
    // no number is refused naming its field, and nothing is written.
    kv::Decimal quantidade;
    int produto = 0, dias = 0;
    try {
        // The code field lets a comma through: "2,1" is no product, never
        // product 21.
        produto = *kv::InteiroDoControle(EditProcod, QStringLiteral("Produto"));
        quantidade = kv::NumeroDoControle(EditQtde, QStringLiteral("Qtde")).value_or(kv::Decimal());
        dias = kv::InteiroDoControle(EditDias, QStringLiteral("Dias")).value_or(0);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return false;
    }
    // Digits only: an empty packaging field gives 0, and the row is stored with packaging 0.
    const int embalagem = SoDigitos(EditUVECod->Text()).toInt();
    // Product and packaging identify a row. For example, product 15 with packaging 3 already
    // listed is edited in place, while product 15 with packaging 4 adds a second row.
    if (QRestrVenda.Locate(QStringLiteral("restrvendaprocod;restrvendauvecod"), QVariantList{produto, embalagem}))
        QRestrVenda.Edit();
    else
        QRestrVenda.Append();
    auto campo = [this](const char *nome) { return QRestrVenda.FieldByName(QString::fromLatin1(nome)); };
    campo("restrvendaempparcod")->SetAsInteger(CodigoEmpresa);
    campo("restrvendaprocod")->SetAsInteger(produto);
    // Filled in here because the list's subselects run only when the list is opened.
    campo("prodes")->SetValue(RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), produto));
    campo("proref")->SetValue(RetornaValor(QStringLiteral("select proref from pro where procod = :0"), produto));
    campo("restrvendauvecod")->SetAsInteger(embalagem);
    campo("prouvedes")->SetValue(RetornaValor(QStringLiteral("select uvedes from uve where uvecod = :0"), embalagem));
    campo("restrvendaqtde")->SetAsDecimal(quantidade);
    campo("restrvendadias")->SetAsInteger(dias);
    // Post goes only to the cache; nothing is written until Gravar.
    QRestrVenda.Post();
    LimpaGrupo();
    return true;
}

void TFormRestrVenda::EditDiasKeyPress(TObject *, QChar &Key)
{
    // Only Enter (character 13) acts, and it is consumed so no other handler sees it.
    if (Key != QChar(13))
        return;
    Key = QChar();
    // On failure the focus is not moved here; a missing field has already received it from
    // AdicionaRestricao.
    if (AdicionaRestricao())
        EditProcod->SetFocus();
}

void TFormRestrVenda::DBGrid1DblClick(TObject *)
{
    // Acts only in edit mode and only when the list has rows; the clicked row's product code goes
    // back to the code field.
    if (!m_editando || !QRestrVenda.Active() || QRestrVenda.IsEmpty())
        return;
    PreencheDaBusca(&DsRestrVenda, {EditProcod}, false, {QStringLiteral("restrvendaprocod")});
}

void TFormRestrVenda::GravaRestricoes()
{
    struct Restricao {
        int produto, embalagem, dias;
        QVariant quantidade;
    };
    std::vector<Restricao> lista;
    // Rows are copied out first, numbered from 1 to RecordCount, so the transaction holds only the
    // delete and the inserts.
    const int linhas = QRestrVenda.RecordCount();
    TField *produto = QRestrVenda.FieldByName(QStringLiteral("restrvendaprocod"));
    TField *embalagem = QRestrVenda.FieldByName(QStringLiteral("restrvendauvecod"));
    TField *quantidade = QRestrVenda.FieldByName(QStringLiteral("restrvendaqtde"));
    TField *dias = QRestrVenda.FieldByName(QStringLiteral("restrvendadias"));
    for (int r = 1; r <= linhas; ++r)
        lista.push_back({QRestrVenda.ValueAt(r, produto).toInt(), QRestrVenda.ValueAt(r, embalagem).toInt(),
                         QRestrVenda.ValueAt(r, dias).toInt(), QRestrVenda.ValueAt(r, quantidade)});
    TControleTransacao::IniciarTransacao(this);
    try {
        // Every row of the company is deleted and then the copy is inserted. An empty list
        // therefore leaves the company with no restrictions.
        ExecutaSQL(QStringLiteral("delete from restrvenda where restrvendaempparcod = :0 "), CodigoEmpresa);
        // The quantity is passed as read from the row, and the statement casts it to numeric.
        for (const Restricao &r : lista)
            ExecutaSQL(QStringLiteral("INSERT INTO public.restrvenda(restrvendaempparcod, restrvendaprocod, "
                                      "restrvendauvecod, restrvendaqtde, restrvendadias)VALUES(:0, :1, :2, "
                                      "cast(:3 as numeric), :4)"),
                       QVariantList{CodigoEmpresa, r.produto, r.embalagem, r.quantidade, r.dias});
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // Any failure also rolls back the delete, and the error is rethrown for tbGravarClick to
        // report.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

void TFormRestrVenda::tbGravarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), 16) != 6)
        return;
    Aguarde(2);
    try {
        GravaRestricoes();
    } catch (const EAbort &) {
        // An abort closes the wait box and goes on propagating.
        FechaAguarde();
        throw;
    } catch (const kv::BaseException &e) {
        // Still editing, with the list as it was typed.
        FechaAguarde();
        // The cached list and edit mode are kept, so the save can be tried again.
        Mensagem(e.message(), 4);
        return;
    }
    FechaAguarde();
    // Rereads the list, now with descriptions from the subselects, and returns to view mode.
    AbreLista();
    MudaModo(false);
}
