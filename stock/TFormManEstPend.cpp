/*
 * Pending stock maintenance screen. Seven code filters and a destination choice drive a grid of
 * the company's pending products, where a quantity is typed per row. Nova builds the query from
 * the filter codes and switches into editing. Gravar posts the open row, asks for confirmation,
 * then either releases the typed quantities in one call or opens another screen, and leaves
 * editing. defineEstado keeps the toolbar, grid and filters in step with m_editando, which Escape
 * and closing also consult. Imprimir runs a report with the filters' text.
 */
#include "stock/TFormManEstPend.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"
#include "stock/EstoquePendente.h"
#include "stock/PerguntasEdicao.h"

TFormManEstPend *FormManEstPend = nullptr;

namespace {

int codigoFiltroPendente(const TEdit *edit)
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(edit->Text());
}

} // namespace

TFormManEstPend::TFormManEstPend(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormManEstPend"));
    SetCaption(QStringLiteral("Manutenção de estoque pendente"));
    SetKeyPreview(true);
    resize(900, 600);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbNovo->SetCaption(QStringLiteral("&Nova"));
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloEstoquePendente));

    auto *filtros = new TGroupBox(this, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(120);
    const std::pair<TEdit **, const char *> codigos[] = {
        {&EditFpeCod, "Fornecedor"}, {&EditDep, "Departamento"}, {&EditSec, "Seção"},   {&EditCat, "Categoria"},
        {&EditSubCat, "Subcategoria"}, {&EditMarcasCod, "Marca"}, {&EditFam, "Família"}};
    const char *nomes[] = {"EditFpeCod", "EditDep", "EditSec", "EditCat", "EditSubCat", "EditMarcasCod", "EditFam"};
    int x = 8;
    // The loop pairs codigos and nomes by index, so both arrays must keep seven entries in the
    // same order. Each edit sits 110 pixels right of the previous one: x runs 8, 118, 228 and so
    // on.
    for (int i = 0; i < 7; ++i) {
        kv::RotuloEm(filtros, codigos[i].second, x, 18);
        *codigos[i].first = new TEdit(filtros);
        (*codigos[i].first)->SetName(QString::fromLatin1(nomes[i]));
        (*codigos[i].first)->SetBounds(x, 34, 90, 24);
        x += 110;
    }
    CheckDispVen = kv::CaixaEm(filtros, "CheckDispVen", "Somente os disponíveis para venda.", 8, 66, 260);
    cbOrdem = new TComboBox(filtros);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    cbOrdem->SetItems({QStringLiteral("Codigo "), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                       QStringLiteral("Estoque")});
    cbOrdem->SetItemIndex(1);
    cbOrdem->SetBounds(280, 66, 140, 24);
    cbEstFim = new TComboBox(filtros);
    cbEstFim->SetName(QStringLiteral("cbEstFim"));
    cbEstFim->SetItems({QStringLiteral("Liberar para venda."), QStringLiteral("Gerar nota fiscal de avaria."),
                        QStringLiteral("Converter o estoque para produto outlet."),
                        QStringLiteral("Liberar o estoque e fazer nota de devolução para o cliente")});
    // tbGravarClick switches on this index: 0 releases, 2 releases then opens the outlet
    // conversion, and 1 and 3 open the invoice screen.
    cbEstFim->SetItemIndex(0);
    cbEstFim->SetBounds(440, 66, 400, 24);

    QueryEst.SetName(QStringLiteral("QueryEst"));
    QueryEst.SetDatabase(vuzov);
    // The list is never written back: what the user types only says how
    // much to act on.
    QueryEst.SetCachedUpdates(true);
    DsEst.SetDataSet(&QueryEst);
    // Rows cannot be added to or removed from the list; Abort cancels the insert or delete without
    // a message.
    QueryEst.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryEst.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryEst.BeforePost = [this](TDataSet *d) { QueryEstBeforePost(d); };
    // After every open, only qtde stays writable, so the grid can change nothing but the typed
    // quantity.
    QueryEst.AfterOpen = [](TDataSet *d) {
        for (TField *f : d->Fields())
            f->SetReadOnly(f->FieldName() != QLatin1String("qtde"));
    };
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsEst, 0, 0, 100, 100,
                          {{"estprocod", "Cod"}, {"prodes", "Produto"}, {"uvedes", "Embalagem"}, {"proref", "Referência"},
                           {"uvecodbar", "Cod.Barras"}, {"qtde", "Qtde"}, {"estqtdepend", "Qtde Pend."}});
    DBGrid1->SetAlign(alClient);
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { EnterGradeFoco(DBGrid1, k); };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // The caption carries the login in upper case, and every show starts outside editing.
    OnShow = [this](TObject *) {
        SetCaption(QStringLiteral("Manutenção de estoque pendente - [") + LoginUsuario.toUpper()
                   + QStringLiteral("]"));
        defineEstado(false);
    };
    // When not editing, Escape closes the screen. While a row is in edit, Escape is left alone.
    // Otherwise a confirmed giving up closes the list and leaves editing.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return;
        if (!m_editando)
            return Close();
        if (QueryEst.State() == dsEdit)
            return;
        if (kv::DesisteDaOperacao()) {
            QueryEst.Close();
            defineEstado(false);
        }
    };
    // Closing while editing passes podeFechar to the close prompt, together with a save through
    // tbGravarClick.
    OnCloseQuery = [this](TObject *, bool &podeFechar) {
        if (m_editando)
            kv::PerguntaAoFechar(
                podeFechar, [this] { tbGravarClick(nullptr); }, [] { return true; });
    };
    OnClose = [this](TObject *, TCloseAction &a) {
        // The query is closed before FechaForm, so the typed quantities held only in the cached
        // rows are discarded.
        QueryEst.Close();
        FechaForm(this, nullptr);
        a = caFree;
    };
}

TFormManEstPend::~TFormManEstPend()
{
    if (FormManEstPend == this)
        FormManEstPend = nullptr;
}

// Editing disables Nova, Imprimir and Sair and enables Gravar and the grid. It also locks the
// filters and the order box. cbEstFim is not locked and can still change while editing.
void TFormManEstPend::defineEstado(bool editando)
{
    m_editando = editando;
    tbNovo->SetEnabled(!editando);
    tbImprimir->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    DBGrid1->SetReadOnly(!editando);
    for (QWidget *w : std::initializer_list<QWidget *>{EditFpeCod, EditDep, EditSec, EditCat, EditSubCat,
                                                       EditMarcasCod, EditFam, CheckDispVen, cbOrdem})
        w->setEnabled(!editando);
}

void TFormManEstPend::tbNovoClick(TObject *)
{
    // Each filter edit is converted the same way, and an empty one gives 0.
    kv::FiltroEstoquePendente f;
    f.fornecedor = codigoFiltroPendente(EditFpeCod);
    f.departamento = codigoFiltroPendente(EditDep);
    f.secao = codigoFiltroPendente(EditSec);
    f.categoria = codigoFiltroPendente(EditCat);
    f.subcategoria = codigoFiltroPendente(EditSubCat);
    f.marca = codigoFiltroPendente(EditMarcasCod);
    f.familia = codigoFiltroPendente(EditFam);
    // The query is closed before its SQL text is replaced.
    QueryEst.Close();
    QueryEst.SQL.SetText(kv::SqlEstoquePendente(f));
    // Every parameter the generated SQL contains receives the company code, however many there
    // are.
    for (int i = 0; i < QueryEst.Params.Count(); ++i)
        QueryEst.Params[i].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryEst);
    defineEstado(true);
}

void TFormManEstPend::QueryEstBeforePost(TDataSet *d)
{
    // An empty quantity is accepted as nothing to act on.
    TField *qtde = d->FieldByName(QStringLiteral("qtde"));
    if (qtde->IsNull())
        return;
    const kv::Decimal pendente = d->FieldByName(QStringLiteral("estqtdepend"))->AsDecimal();
    // A quantity above the pending one is refused. For example, with 5 pending, typing 7 shows the
    // refusal, puts focus back on the grid and Abort cancels the post.
    if (qtde->AsDecimal() > pendente) {
        Mensagem(kv::RecusaQtdeAcimaPendente(pendente, qtde->AsDecimal()), 4);
        DBGrid1->setFocus();
        Abort();
    }
}

bool TFormManEstPend::libera()
{
    // Every typed quantity in one transaction: a refusal releases none, and
    // the list keeps what was typed for the correction.
    QList<kv::LiberacaoPendente> itens;
    // The bookmark returns the cursor to the user's row after the scan through every row.
    const TBookmark marca = QueryEst.GetBookmark();
    for (QueryEst.First(); !QueryEst.Eof(); QueryEst.Next()) {
        TField *qtde = QueryEst.FieldByName(QStringLiteral("qtde"));
        // Empty, zero and negative quantities are skipped: rows holding 3, empty and 0 yield a
        // single item.
        if (qtde->IsNull() || qtde->AsDecimal() <= kv::Decimal())
            continue;
        itens << kv::LiberacaoPendente{QueryEst.FieldByName(QStringLiteral("estprocod"))->AsInteger(),
                                       qtde->AsDecimal()};
    }
    QueryEst.GotoBookmark(marca);
    // A refusal thrown by the release is shown and reported as false, so tbGravarClick returns
    // before leaving editing.
    try {
        kv::LiberaEstoquePendente(CodigoEmpresa, itens, CodigoUsuario);
    } catch (const Exception &e) {
        Mensagem(e.message(), 4);
        return false;
    }
    Mensagem(QStringLiteral("Produtos liberados com sucesso!"), 8);
    return true;
}

void TFormManEstPend::tbGravarClick(TObject *)
{
    // A row still in edit is posted first, so its quantity passes QueryEstBeforePost and is
    // counted by the scan in libera. A refused post stops the save there.
    if (QueryEst.State() == dsEdit)
        QueryEst.Post();
    // Only the reply 6 to the confirmation goes on; any other reply leaves the list and editing as
    // they are.
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar este lançamento?"), 16) != 6)
        return;
    switch (cbEstFim->ItemIndex()) {
    case 0:
        if (!libera())
            return;
        break;
    // The outlet conversion screen opens only after the release succeeded.
    case 2:
        if (!libera())
            return;
        kv::MostraTela(QStringLiteral("TFormProConvert"));
        break;
    default:
        // The damage and the customer-return invoices are issued on the
        // other outgoing invoices screen; nothing moves here.
        kv::MostraTela(QStringLiteral("TFormOutrasNFEs"));
    }
    // This is reached after a release or after the invoice screen was opened. A failed release
    // returned earlier and keeps editing.
    defineEstado(false);
}

void TFormManEstPend::tbImprimirClick(TObject *)
{
    // The report receives the company, each filter's trimmed text as typed rather than the integer
    // codes Nova used, and S or N for the sale-available box.
    TRelatorioVisualizador r(QStringLiteral("th_relacao_estoque_pendente"));
    r.AdicionaParametroInteiro(QStringLiteral("P_EMP"), CodigoEmpresa);
    const std::pair<const char *, TEdit *> filtros[] = {{"P_FORN", EditFpeCod}, {"P_DEPP", EditDep},
                                                        {"P_SECP", EditSec},     {"P_CAT", EditCat},
                                                        {"P_SCAT", EditSubCat},  {"P_MARCA", EditMarcasCod},
                                                        {"P_FAM", EditFam}};
    for (const auto &[nome, edit] : filtros)
        r.AdicionaParametro(QString::fromLatin1(nome), edit->Text().trimmed());
    r.AdicionaParametro(QStringLiteral("P_DISPVENDA"), CheckDispVen->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    r.Executa(0);
}
