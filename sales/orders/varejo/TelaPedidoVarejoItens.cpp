// The item entry and the order discount of the retail and approval order
// screens: the screen's side of the window-less rules (reading and filling
// the entry edits, the focus, the status bar and the totals panel).

#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/TextoControles.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace telapedidovarejoitens {

// True when the widget lies inside the container.
bool dentroDe(const QWidget *w, const QWidget *container)
{
    // Walks up the parent chain starting with the widget itself, so a widget counts as inside
    // itself. A null widget, or one whose chain never meets the container, gives false.
    for (; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

}  // namespace telapedidovarejoitens

namespace kv {

using namespace telapedidovarejoitens;

// --- the entry edits and the window-less rules -----------------------------

TextosItemPV TelaPedidoVarejo::entradaItem() const
{
    // Snapshots every entry edit as text so the window-less rules can work on plain strings. The
    // unit-value and basket edits exist only on some variants; when absent, their fields keep the
    // struct's defaults. The price counts as editable exactly when EditVunvend is not read-only.
    TextosItemPV e;
    e.EditCodPro = EditCodPro->Text();
    e.EditEmb = EditEmb->Text();
    e.EditProDes = EditProDes->Text();
    e.EditEstoque = EditEstoque->Text();
    e.EditValor = EditValor->Text();
    e.EditVUn = EditVUn->Text();
    e.EditVunvend = EditVunvend->Text();
    e.EditDesconto = EditDesconto->Text();
    e.EditQtde = EditQtde->Text();
    // Read through editDescontoMaximo so that reading and writing back always use the same edit,
    // whichever of the two the variant has.
    e.EditDesc = editDescontoMaximo()->Text();
    e.Editaum = Editaum->Text();
    e.EditPromocao = EditPromocao->Text();
    if (Edit_Vl_Unidade_div)
        e.Edit_Vl_Unidade_div = Edit_Vl_Unidade_div->Text();
    if (EditCesta)
        e.EditCesta = EditCesta->Text();
    e.precoEditavel = !EditVunvend->ReadOnly();
    return e;
}

TEdit *TelaPedidoVarejo::editDescontoMaximo() const
{
    // Editdesc wins when both exist; EditDesc is the fallback.
    return Editdesc ? Editdesc : EditDesc;
}

void TelaPedidoVarejo::mostraEntradaItem(const TextosItemPV &e)
{
    // Set without their change handlers forgetting the remembered code.
    const auto define = [](TEdit *edit, const QString &texto) {
        // A null edit is skipped, so a variant without an optional edit simply drops that field of
        // the snapshot.
        if (edit && edit->Text() != texto)
            edit->SetText(texto);
    };
    define(EditCodPro, e.EditCodPro);
    define(EditEmb, e.EditEmb);
    define(EditProDes, e.EditProDes);
    define(EditEstoque, e.EditEstoque);
    define(EditValor, e.EditValor);
    define(EditVUn, e.EditVUn);
    define(EditVunvend, e.EditVunvend);
    define(EditDesconto, e.EditDesconto);
    define(EditQtde, e.EditQtde);
    define(editDescontoMaximo(), e.EditDesc);
    define(Editaum, e.Editaum);
    define(EditPromocao, e.EditPromocao);
    define(Edit_Vl_Unidade_div, e.Edit_Vl_Unidade_div);
    define(EditCesta, e.EditCesta);
    // The price and discount edits lock together: both follow precoEditavel. The colour changes
    // only while the order is being edited, so a browsed order keeps its colours. Neither edit is
    // null-checked here, so both must exist on every variant.
    for (TEdit *edit : {EditVunvend, EditDesconto}) {
        edit->SetReadOnly(!e.precoEditavel);
        if (Editando())
            edit->SetColor(e.precoEditavel ? clWhite : clInfoBk);
    }
}

ContextoItemPV TelaPedidoVarejo::contextoItem()
{
    // Gathers the header values, session data and settings that the item rules need into one
    // struct. The reservation and availability lists are passed as pointers into this screen, so
    // the context must not outlive it.
    ContextoItemPV c;
    c.aprovacao = Variacao.tela != TelaPV::Varejo;
    c.cupomFiscal = Variacao.tela == TelaPV::ECF;
    c.cestaLancada = CestaEmTrabalho;
    c.canal = Canal;
    c.cliente = inteiro("pvcliparcod");
    c.plano = inteiro("pvppcod");
    c.livro = LivroPreco;
    c.representante = inteiro("pvparcod");
    c.cobranca = inteiro("pvtccod");
    c.funcionario = CodigoUsuario;
    c.descontoPlanoCliente = DescontoPlanoCliente;
    c.descontoCategoriaRCAPedido = DescontoCategoriaRCAPedido;
    c.descontoCategoriaRCAUsuario = DescontoCategoriaRCAUsuario;
    c.clienteUsaDescontoPedido = ClienteUsaDescontoPedido;
    c.descontoPedidoCliente = DescontoPedidoCliente;
    c.quantidadeFracionada = Conf.quantidadeFracionada;
    c.travaSemEstoque = Conf.travaSemEstoque;
    c.sugereDesconto = Conf.sugereDescontoItem;
    c.tipoOperacao = Operacao.status;
    c.tipoOperacaoCodigo = Operacao.tipoOperacao;
    // The status is read only while editing or when the order query has a row. A browsed empty
    // query gives an empty string instead of reading a field with no record.
    c.statusPedido = Editando() || !QueryPV.IsEmpty() ? campo("pvsta")->AsString() : QString();
    // A variant without the situation radio group always counts as approved; otherwise only its
    // first option does.
    c.situacaoAprovada = !RGSituacao || RGSituacao->ItemIndex() == 0;
    c.reservas = &ListaReserva;
    c.disponiveis = &ListaDisponivel;
    return c;
}

void TelaPedidoVarejo::ligaEntradaItens()
{
    // Every variant other than retail (approval and fiscal coupon) counts as approval here, which
    // decides the key-up handlers, the calculated fields and the focus group below. Each call adds
    // another focusChanged connection, so the wiring is meant to run once per screen.
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    EditCodPro->OnEnter = [this](TObject *s) { EditCodProEnter(s); };
    EditCodPro->OnChange = [this](TObject *s) { EditCodProChange(s); };
    EditCodPro->OnKeyPress = [this](TObject *s, QChar &k) { EditCodProKeyPress(s, k); };
    EditCodPro->OnExit = [this](TObject *s) { EditCodProExit(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    // The quantity, price and discount edits share one enter handler.
    for (TEdit *e : {EditQtde, EditVunvend, EditDesconto})
        e->OnEnter = [this](TObject *s) { EditQtdeEnter(s); };
    EditQtde->OnExit = [this](TObject *s) { EditQtdeExit(s); };
    EditQtde->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdeKeyPress(s, k); };
    EditVunvend->OnKeyPress = [this](TObject *s, QChar &k) { EditVunvendKeyPress(s, k); };
    EditDesconto->OnKeyPress = [this](TObject *s, QChar &k) { EditDescontoKeyPress(s, k); };
    EditVunvend->OnExit = [this](TObject *s) { EditVunvendExit(s); };
    EditDesconto->OnExit = [this](TObject *s) { EditDescontoExit(s); };
    if (EditCesta) {
        EditCesta->OnKeyPress = [this](TObject *s, QChar &k) { EditCestaKeyPress(s, k); };
        sbCesta->OnClick = [this](TObject *s) { sbCestaClick(s); };
    }
    // Price and discount are recalculated while typing only on the retail screen; the other
    // variants recalculate only when the edit is left.
    if (!aprovacao) {
        EditVunvend->OnKeyUp = [this](TObject *s, quint16 &k, TShiftState sh) { EditVunvendKeyUp(s, k, sh); };
        EditDesconto->OnKeyUp = [this](TObject *s, quint16 &k, TShiftState sh) { EditDescontoKeyUp(s, k, sh); };
    }
    // The retail and fiscal coupon screens count their items in a fourth
    // panel.
    if ((!aprovacao || Variacao.tela == TelaPV::ECF) && !StatusBar1->Panels(3))
        StatusBar1->AddPanel(150);
    QueryPVI.OnNewRecord = [this](TDataSet *d) { QueryPVINewRecord(d); };
    if (aprovacao) {
        // Calculated item fields are set up only on the approval-style variants, before the
        // handler that fills them is attached.
        CamposCalculadosItensPV(&QueryPVI);
        QueryPVI.OnCalcFields = [this](TDataSet *d) { QueryPVICalcFields(d); };
    }
    // The item grid's columns and the formats of its values.
    struct Coluna {
        const char *campo, *titulo, *formato;
    };
    // The fiscal coupon test comes first because that variant also counts as approval; testing
    // aprovacao first would give it the approval columns. Only the retail list carries display
    // formats.
    const std::vector<Coluna> colunas =
        Variacao.tela == TelaPV::ECF ? std::vector<Coluna>{{"pviprocod", "Código", nullptr},
                                                           {"ProDes", "Descrição", nullptr},
                                                           {"ValorUnit", "Vl. Unit.", nullptr},
                                                           {"pvivv", "Valor", nullptr},
                                                           {"pvivvate", "Vl. Venda", nullptr},
                                                           {"Desconto", "Desc.", nullptr},
                                                           {"pviqtde", "Qtde.", nullptr},
                                                           {"ValorTotal", "Vl. Total", nullptr}}
        : aprovacao ? std::vector<Coluna>{{"pviprocod", "Código", nullptr},
                                                  {"proref", "Ref", nullptr},
                                                  {"ProDes", "Descrição", nullptr},
                                                  {"ValorUnit", "Vl. Unit.", nullptr},
                                                  {"pvivv", "Valor", nullptr},
                                                  {"Desconto", "Desc.(R$)", nullptr},
                                                  {"DescontoPerc", "Desc.(%)", nullptr},
                                                  {"pvivvate", "Vl. Venda", nullptr},
                                                  {"pviqtde", "Qtde.", nullptr},
                                                  {"pviqtdeate", "Qtde Ate.", nullptr},
                                                  {"ValorTotal", "Vl. Total", nullptr},
                                                  {"VlTotalAte", "Vl. Total Ate.", nullptr}}
                  : std::vector<Coluna>{{"pviprocod", "Cod.", nullptr},
                                                  {"pviqtde", "Qtde", "#,##0.00"},
                                                  {"pviprodes", "Descrição", nullptr},
                                                  {"pvivunit", "Valor Unitário", nullptr},
                                                  {"pvivv", "Vl. Bruto", "#,##0.0000"},
                                                  {"pvivvate", "Vl. Liq", "#,##0.0000"},
                                                  {"pvivt", "Valor Total", "#,##0.00"}};
    // Titles are set now, but formats wait for AfterOpen because the fields to format exist only
    // once the item query is open.
    for (const Coluna &c : colunas) {
        TColumn *coluna = DBGrid2->AddColumn(QString::fromLatin1(c.campo));
        if (c.titulo)
            coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
    }
    // The column list is captured by value, so it outlives this function. A display format already
    // set on a field is kept; only empty ones get the list's format.
    QueryPVI.AfterOpen = [colunas](TDataSet *itens) {
        for (const Coluna &c : colunas)
            if (TField *f = c.formato ? itens->FindField(QString::fromLatin1(c.campo)) : nullptr)
                if (f->DisplayFormat().isEmpty())
                    f->SetDisplayFormat(QString::fromLatin1(c.formato));
    };
    // Leaving the value group clears the entry. The group box is no control
    // the focus leaves, so the screen follows its own focus: a dialog in
    // between (a list, a message) does not count as leaving.
    QWidget *grupo = aprovacao ? static_cast<QWidget *>(GroupBox1) : GroupBox3;
    // Shared so that every copy of the lambda sees the same last widget. QPointer turns null if
    // that widget is destroyed, so a stale pointer is never walked.
    auto ultimo = std::make_shared<QPointer<QWidget>>();
    connect(qApp, &QApplication::focusChanged, this, [this, grupo, ultimo](QWidget *, QWidget *agora) {
        // Focus moving to widgets outside this screen, such as a dialog, is ignored and leaves
        // ultimo unchanged. Example: EditQtde to a message box and back to EditQtde compares
        // EditQtde with EditQtde, so nothing is cleared.
        if (!agora || !isAncestorOf(agora))
            return;
        // Leaving means the previous in-screen widget was inside the group and the new one is not.
        // The first focus change only records the widget, because ultimo starts empty.
        const bool saiu = *ultimo && dentroDe(*ultimo, grupo) && !dentroDe(agora, grupo);
        *ultimo = agora;
        if (saiu)
            GroupBox1Exit(grupo);
    });
}

// --- handlers ---------------------------------------------------------------

void TelaPedidoVarejo::EditCodProEnter(TObject *)
{
    SaiCampoCodigo(EditCodPro, {EditProDes, EditEmb});
}

void TelaPedidoVarejo::EditCodProChange(TObject *)
{
    VerificaCodigoAlterado(EditCodPro, {EditProDes, EditEmb});
}

void TelaPedidoVarejo::EditCodProKeyPress(TObject *, QChar &Key)
{
    // The search shortcut sees the key before SoNumero filters it.
    EspacoBusca(EditCodPro, Key, nullptr, bbPro);
    SoNumero(Key);
}

bool TelaPedidoVarejo::representanteEClienteInformados()
{
    // The representative is checked before the customer, so with both missing the message and
    // focus point to the representative first. Example: representative 12 and customer 0 ask for
    // the customer and focus DBEdit4.
    const bool semRepresentante = inteiro("pvparcod") <= 0;
    if (!semRepresentante && inteiro("pvcliparcod") > 0)
        return true;
    Mensagem(semRepresentante ? QStringLiteral("Informe o R.C.A. deste pedido")
                              : QStringLiteral("Informe o cliente deste pedido"),
             4);
    // The typed code is dropped so leaving the edit later does not load a product for an
    // incomplete header.
    EditCodPro->Clear();
    // The header fields lie on the first tab.
    PageControl1->SetActivePage(TabCabecalho);
    FocaSePossivel(semRepresentante ? DBEdit1 : DBEdit4);
    return false;
}

void TelaPedidoVarejo::EditCodProExit(TObject *Sender)
{
    // Outside editing only the common leave handling runs.
    SaiCampo(Sender);
    if (!Editando())
        return;
    // The same code typed again (leading zeros aside) loads nothing.
    if (TiraZerosEsquerda(EditCodPro->Text().trimmed()) == CodigoLembrado) {
        GuardaTextos({EditProDes, EditEmb}, QStringLiteral("p"));
        return;
    }
    if (!representanteEClienteInformados())
        return;
    const QString lista = MontaSQLBusca(EditCodPro, 2);
    // The retail screen sells only what the order's book sells.
    const int livro = Variacao.tela != TelaPV::Aprovacao ? LivroPreco : 0;
    if (!ValidaProdutoEmbalagem(EditCodPro, EditEmb, bbPro, lista, {EditProDes}, livro))
        return;
    // The existing-item check runs before loading, because it may delete or cancel the item and
    // clear the entry. When it chose to change an item already being changed, that flag is
    // consumed instead of moving the focus to the quantity.
    const bool alterar = VerificaItemExistente() == ItemExistentePV::Alterar;
    CarregaProduto();
    if (Variacao.tela == TelaPV::Varejo && !EditCodPro->Text().isEmpty()) {
        if (alterar && EstadoItem.alterando)
            EstadoItem.alterando = false;
        else
            FocaSePossivel(EditQtde);
    }
}

void TelaPedidoVarejo::bbProClick(TObject *)
{
    if (!Editando())
        return;
    if (!representanteEClienteInformados())
        return;
    // Opens the product search with rows whose Tem_Promocao is S drawn in the given colour. A
    // closed or empty search leaves the entry as it was.
    if (!LocalizaDestaqueL4(nullptr, {EditCodPro, EditEmb}, {EditProDes}, MontaSQLBusca(EditCodPro, 2), true, true,
                            QStringLiteral("Tem_Promocao"), QStringLiteral("S"), TColor(0x008000), true))
        return;
    // Unlike leaving the code edit, the existing-item result is not used here, and the retail
    // screen always moves on to the quantity.
    VerificaItemExistente();
    CarregaProduto();
    if (Variacao.tela == TelaPV::Varejo)
        FocaSePossivel(EditQtde);
}

void TelaPedidoVarejo::DBGrid2DblClick(TObject *)
{
    // An empty grid has no item to copy into the entry.
    if (QueryPVI.IsEmpty())
        return;
    // Copies the selected item's product and packaging codes into the entry edits, as if typed.
    CopiaCamposBusca(&DsPVI, {EditCodPro, EditEmb}, {QStringLiteral("pviprocod"), QStringLiteral("pviuvessegcod")});
}

void TelaPedidoVarejo::EditQtdeEnter(TObject *Sender)
{
    EntraCampo(Sender);
}

void TelaPedidoVarejo::EditQtdeExit(TObject *Sender)
{
    SaiCampo(Sender);
}

void TelaPedidoVarejo::EditQtdeKeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
    // Enter is swallowed so it does nothing else. It confirms the item only while the quantity
    // edit still holds the focus.
    if (Key == QChar(13)) {
        Key = QChar();
        if (ActiveControl() == EditQtde)
            ConfirmaItem();
    }
}

void TelaPedidoVarejo::EditVunvendKeyPress(TObject *, QChar &Key)
{
    FiltraValor(Key, EditVunvend->Text(), false, false);
}

void TelaPedidoVarejo::EditDescontoKeyPress(TObject *, QChar &Key)
{
    // Filtered like the price, differing only in the third argument.
    FiltraValor(Key, EditDesconto->Text(), true, false);
}

void TelaPedidoVarejo::EditVunvendExit(TObject *Sender)
{
    SaiCampo(Sender);
    // Each exit follows the same round trip: snapshot the edits, let the rule change the texts and
    // the item state, then write back only the texts that changed.
    TextosItemPV e = entradaItem();
    SaiValorVendaPV(e, EstadoItem, Variacao.tela != TelaPV::Varejo);
    mostraEntradaItem(e);
}

void TelaPedidoVarejo::EditDescontoExit(TObject *Sender)
{
    SaiCampo(Sender);
    TextosItemPV e = entradaItem();
    SaiDescontoItemPV(e, EstadoItem, Variacao.tela != TelaPV::Varejo);
    mostraEntradaItem(e);
}

void TelaPedidoVarejo::EditVunvendKeyUp(TObject *, quint16 &, TShiftState)
{
    TextosItemPV e = entradaItem();
    // The last argument tells the rule which side was typed: false for the price, true for the
    // discount, which the rule then recalculates from.
    RecalculaPrecoDescontoPV(e, EstadoItem, false);
    // The text being typed stays as typed.
    e.EditVunvend = EditVunvend->Text();
    mostraEntradaItem(e);
}

void TelaPedidoVarejo::EditDescontoKeyUp(TObject *, quint16 &, TShiftState)
{
    TextosItemPV e = entradaItem();
    RecalculaPrecoDescontoPV(e, EstadoItem, true);
    // Kept as typed for the same reason as the price edit.
    e.EditDesconto = EditDesconto->Text();
    mostraEntradaItem(e);
}

void TelaPedidoVarejo::GroupBox1Exit(TObject *)
{
    // Clears the entry through the rule, then always reopens the price to editing, so a locked
    // price never carries over to the next item.
    TextosItemPV e = entradaItem();
    LimpaEntradaPV(e, Variacao.tela != TelaPV::Varejo);
    e.precoEditavel = true;
    mostraEntradaItem(e);
    if (Variacao.tela == TelaPV::Aprovacao && Editando()) {
        // Representative, customer, plan and collection stay once there
        // are items.
        Panel7->SetEnabled(QueryPVI.IsEmpty());
        // Panel8 follows Panel7.
        Panel8->SetEnabled(Panel7->isEnabled());
    }
}

void TelaPedidoVarejo::QueryPVINewRecord(TDataSet *DataSet)
{
    NovoItemPV(&QueryPV, DataSet);
}

void TelaPedidoVarejo::QueryPVICalcFields(TDataSet *DataSet)
{
    CalculaCamposItemPV(DataSet);
}

void TelaPedidoVarejo::EditCestaKeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
}

void TelaPedidoVarejo::sbCestaClick(TObject *)
{
    // The basket dialog adds to the order being entered here.
    if (Editando())
        IncluiCestaPedido(*this);
}

// --- operations -------------------------------------------------------------

ItemExistentePV TelaPedidoVarejo::VerificaItemExistente()
{
    TextosItemPV e = entradaItem();
    TotaisItensPV totais;
    // The rule may change the entry texts and the item state and, when it deletes the item, fills
    // the totals. Its result also decides whether loading goes on.
    const ItemExistentePV r = VerificaItemExistentePV(&QueryPV, &QueryPVI, e, EstadoItem, contextoItem(), &totais);
    mostraEntradaItem(e);
    // Only a deleted item refreshes totals and panels: retail reads the order's weight and item
    // count fields, while the other variants show the running weight with a comma decimal, e.g.
    // 12.5 as "12,5". The fiscal coupon also re-totals before showing its count. A deleted or a
    // cancelled item clears the entry.
    if (r == ItemExistentePV::Excluido) {
        if (Variacao.tela == TelaPV::Varejo) {
            Edit10->SetText(totais.Edit10);
            Edit11->SetText(totais.Edit11);
            mostraNoPainel(2, QStringLiteral("PESO TOTAL: ") + campo("pvpesob")->AsString());
            mostraNoPainel(3, QStringLiteral("Qtde de Ítens: ") + campo("pvqtdetitens")->AsString());
        } else {
            mostraNoPainel(2, QStringLiteral("PESO TOTAL: ") + EstadoItem.pesoPedido.toString().replace(u'.', u','));
            if (Variacao.tela == TelaPV::ECF) {
                TotalizaPedido();
                mostraNoPainel(3, QStringLiteral("Qtde de Ítens: ") + campo("pvqtdetitens")->AsString());
            }
        }
        GroupBox1Exit(nullptr);
    } else if (r == ItemExistentePV::Cancelado) {
        GroupBox1Exit(nullptr);
    }
    return r;
}

void TelaPedidoVarejo::mostraNoPainel(int indice, const QString &texto)
{
    // An index the bar has no panel for is skipped.
    if (TStatusPanel *p = StatusBar1->Panels(indice))
        p->SetText(texto);
}

bool TelaPedidoVarejo::CarregaProduto()
{
    TextosItemPV e = entradaItem();
    const bool carregado = CarregaProdutoPV(e, EstadoItem, contextoItem());
    mostraEntradaItem(e);
    // A product that fails to load sends the focus back to the code edit for another try.
    if (!carregado)
        FocaSePossivel(EditCodPro);
    return carregado;
}

void TelaPedidoVarejo::CalculaValorUnidade()
{
    TextosItemPV e = entradaItem();
    CalculaValorUnidadePV(e, EstadoItem, Variacao.tela != TelaPV::Varejo);
    mostraEntradaItem(e);
}

bool TelaPedidoVarejo::ValidaItem()
{
    TextosItemPV e = entradaItem();
    FocoItemPV foco = FocoItemPV::Nenhum;
    // The rule names the field to return to, and the texts may change even on failure.
    const bool valido = ValidaItemPV(e, contextoItem(), &foco);
    mostraEntradaItem(e);
    // The quantity is also selected, so typing replaces it.
    if (foco == FocoItemPV::Quantidade)
        EditQtde->selectAll();
    QWidget *alvo = nullptr;
    switch (foco) {
    case FocoItemPV::Produto: alvo = EditCodPro; break;
    case FocoItemPV::Vendido: alvo = EditVunvend; break;
    case FocoItemPV::Desconto: alvo = EditDesconto; break;
    case FocoItemPV::Quantidade: alvo = EditQtde; break;
    case FocoItemPV::Cesta: alvo = EditCesta; break;
    default: break;
    }
    // A variant without the basket edit gives a null target and keeps the focus where it is.
    if (alvo)
        FocaSePossivel(alvo);
    return valido;
}

void TelaPedidoVarejo::GravaItem()
{
    TextosItemPV e = entradaItem();
    // Saving may change the texts and the running weight before the panels read them.
    GravaItemPV(&QueryPV, &QueryPVI, e, EstadoItem, contextoItem());
    mostraEntradaItem(e);
    if (Variacao.tela == TelaPV::Varejo) {
        mostraNoPainel(3, QStringLiteral("Qtde de Ítens: ") + campo("pvqtdetitens")->AsString());
        mostraNoPainel(2, QStringLiteral("PESO TOTAL: ") + campo("pvpesob")->AsString());
    } else {
        // On approval the item count goes to panel 0; on the fiscal coupon to panel 3.
        mostraNoPainel(Variacao.tela == TelaPV::ECF ? 3 : 0,
                       QStringLiteral("Qtde de Ítens: ") + campo("pvqtdetitens")->AsString());
        mostraNoPainel(2, QStringLiteral("PESO TOTAL: ") + EstadoItem.pesoPedido.toString().replace(u'.', u','));
    }
    // Clears the entry after saving, ready for the next item.
    GroupBox1Exit(nullptr);
}

void TelaPedidoVarejo::TotalizaPedido()
{
    // Totals come from the order and its items; Edit10 and Edit11 show the results.
    const TotaisItensPV t = TotalizaPedidoPV(&QueryPV, &QueryPVI);
    Edit11->SetText(t.Edit11);
    Edit10->SetText(t.Edit10);
}

void TelaPedidoVarejo::ConfirmaItem()
{
    // A failed validation has already placed the focus, so nothing more is done.
    if (!ValidaItem())
        return;
    // Saving happens only while the order is being edited; validation runs either way.
    if (Editando())
        GravaItem();
    // Approval shows no running totals here.
    if (Variacao.tela != TelaPV::Aprovacao)
        TotalizaPedido();
    FocaSePossivel(EditCodPro);
}

// --- order discount ---------------------------------------------------------

TDBEdit *TelaPedidoVarejo::editDescontoPedido() const
{
    // Approval uses DBEdit17 for the order discount, the other variants DBEdit19.
    return Variacao.tela == TelaPV::Aprovacao ? DBEdit17 : DBEdit19;
}

void TelaPedidoVarejo::ligaDescontoPedido()
{
    TDBEdit *valor = editDescontoPedido();
    valor->OnEnter = [this](TObject *s) { DescontoValorEnter(s); };
    valor->OnExit = [this](TObject *s) { DescontoValorExit(s); };
    valor->OnKeyPress = [this](TObject *s, QChar &k) { DescontoValorKeyPress(s, k); };
    Edit10->OnEnter = [this](TObject *s) { Edit10Enter(s); };
    Edit10->OnExit = [this](TObject *s) { Edit10Exit(s); };
    Edit10->OnKeyPress = [this](TObject *s, QChar &k) { Edit10KeyPress(s, k); };
}

ContextoDescontoPV TelaPedidoVarejo::contextoDesconto() const
{
    ContextoDescontoPV c;
    c.aprovacao = Variacao.tela != TelaPV::Varejo;
    c.clienteUsaDescontoPedido = ClienteUsaDescontoPedido;
    c.descontoPedidoCliente = DescontoPedidoCliente;
    return c;
}

void TelaPedidoVarejo::DescontoValorEnter(TObject *Sender)
{
    // Remembers the discount before typing so the exit rule can compare or restore it. Outside
    // editing, nothing is remembered.
    m_descontoLembrado = Editando() ? campo("pvdesc")->AsString() : QString();
    if (Variacao.tela == TelaPV::Varejo)
        EntraCampo(Sender);
}

void TelaPedidoVarejo::DescontoValorKeyPress(TObject *, QChar &Key)
{
    FiltraValor(Key, editDescontoPedido()->Text(), false, false);
    if (Key != QChar(13))
        return;
    Key = QChar();
    // Enter moves on unless the header is being edited and fails its validation.
    if (!Editando() || ValidaCabecalho())
        SelectNext();
}

void TelaPedidoVarejo::DescontoValorExit(TObject *Sender)
{
    if (Variacao.tela == TelaPV::Varejo)
        SaiCampo(Sender);
    if (!Editando())
        return;
    // The rule may replace the remembered value and the percent shown in Edit10. Edit11 is passed
    // in but not written back here.
    CamposDescontoPV c;
    c.valor = campo("pvdesc")->AsString();
    c.lembrado = m_descontoLembrado;
    c.Edit10 = Edit10->Text();
    c.Edit11 = Edit11->Text();
    const ResultadoDescontoPV r = SaiDescontoValorPV(&QueryPV, &QueryPVI, c, contextoDesconto());
    m_descontoLembrado = c.lembrado;
    Edit10->SetText(c.Edit10);
    // A refused discount sends the focus back to the value edit.
    if (r == ResultadoDescontoPV::Recusado)
        FocaSePossivel(editDescontoPedido());
}

void TelaPedidoVarejo::Edit10Enter(TObject *Sender)
{
    // Remembers the percent before typing, for the exit rule.
    m_descontoLembrado = Edit10->Text();
    EntraCampo(Sender);
}

void TelaPedidoVarejo::Edit10KeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
    // On approval Enter is left to the edit.
    if (Key == QChar(13) && Variacao.tela != TelaPV::Aprovacao) {
        Key = QChar();
        SelectNext();
    }
}

void TelaPedidoVarejo::Edit10Exit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Editando())
        return;
    CamposDescontoPV c;
    c.lembrado = m_descontoLembrado;
    c.Edit10 = Edit10->Text();
    c.Edit11 = Edit11->Text();
    // Same round trip as the value edit, through the percent rule.
    const ResultadoDescontoPV r = SaiDescontoPercentualPV(&QueryPV, &QueryPVI, c, contextoDesconto());
    m_descontoLembrado = c.lembrado;
    Edit10->SetText(c.Edit10);
    if (r == ResultadoDescontoPV::Recusado)
        FocaSePossivel(Edit10);
}

}  // namespace kv

// --- the basket dialog's view of the order -----------------------------------

namespace kv {

TDataSet &TelaPedidoVarejo::PedidoCesta()
{
    // The basket dialog works directly on the screen's own order and item queries.
    return QueryPV;
}

TDataSet &TelaPedidoVarejo::ItensCesta()
{
    return QueryPVI;
}

// The retail screen keeps the order's weight in pvpesob, the others in the
// item entry's running weight.
Decimal TelaPedidoVarejo::PesoTotal() const
{
    // Retail reads the field of the current order row; the others read the item entry's state.
    if (Variacao.tela == TelaPV::Varejo)
        return QueryPV.FieldByName(QStringLiteral("pvpesob"))->AsDecimal();
    return EstadoItem.pesoPedido;
}

void TelaPedidoVarejo::DefinePesoTotal(const Decimal &peso)
{
    // Writes to the same store PesoTotal reads, so the basket dialog reads back what it set.
    if (Variacao.tela == TelaPV::Varejo)
        QueryPV.FieldByName(QStringLiteral("pvpesob"))->SetAsDecimal(peso);
    else
        EstadoItem.pesoPedido = peso;
}

int TelaPedidoVarejo::CestaLancada() const
{
    return CestaEmTrabalho;
}

void TelaPedidoVarejo::DefineCestaLancada(int cesta)
{
    CestaEmTrabalho = cesta;
}

void TelaPedidoVarejo::MostraPesoTotal()
{
    // Goes through PesoTotal so both stores show the same way, with a comma decimal.
    mostraNoPainel(2, QStringLiteral("PESO TOTAL: ") + PesoTotal().toString().replace(u'.', u','));
}

} // namespace kv
