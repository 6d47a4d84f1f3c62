/*
 * Implements one order screen shared by three variants (Varejo, ECF, Aprovacao), chosen once
 * through Variacao.tela, over the header query QueryPV and the items query QueryPVI. An order is
 * shown through MostraPedido and QueryPVAfterScroll, which reload the operation, observation,
 * descriptions and items. DsPVStateChange then enables the controls that fit the dataset state. To
 * change an order, tbAlterarClick first takes the in-use mark kept in m_pedidoMarcado,
 * QueryPVBeforeEdit snapshots the order and builds the reserve lists, and a cancel ends in
 * QueryPVAfterCancel. Each header code box is found by its CampoPV in m_campos and runs through
 * CampoEnter/Change/KeyPress/Exit or BotaoClick, which validate the code with MontaSQLBusca's
 * queries and finish in aposEscolha. CodigoLembrado, OperacaoExigeUF, LivroPreco, Operacao and
 * Conf are state these handlers share, and leConfiguracao fills Conf only for Varejo and ECF.
 */
#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosECF.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasBematech.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/PlanoNegociado.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMConf.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVariantList>

namespace telapedidovarejo {

// Character code compared with key presses to detect Enter in the key handlers.
constexpr quint16 kEnter = 13;

// A code that is not a non-zero integer counts as empty.
bool codigoVazio(const QWidget *edit)
{
    bool ok = false;
    // The trimmed text is parsed: " 12 " gives 12 and is not empty, "abc" fails to parse and "0"
    // parses to zero, and both of those count as empty.
    const int codigo = kv::TextoControle(edit).trimmed().toInt(&ok);
    return !ok || codigo == 0;
}

void focaSePossivel(QWidget *controle)
{
    // A null, disabled or hidden control is skipped, so a focus request on such a control does
    // nothing.
    if (controle && controle->isEnabled() && controle->isVisible())
        kv::FocaSePossivel(controle);
}

} // namespace telapedidovarejo

using namespace telapedidovarejo;

namespace kv {

TelaPedidoVarejo::~TelaPedidoVarejo() = default;

// --- settings ----------------------------------------------------------------

void TelaPedidoVarejo::leConfiguracao()
{
    // Every variant other than Varejo counts as approval-like here, so ECF would take that path if
    // it were not handled first below.
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    // Fills the three permission flags that are later passed to HabilitaBotoes and used in
    // DsPVStateChange to enable the exclude button.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const TRegistroWindows registro;
    // The search-mode caption that FormDestroy stores is restored only when the registry holds it,
    // so a first run keeps the designed caption.
    if (registro.ExisteValor(QStringLiteral("pv_bbpro_Caption")))
        bbPro->SetCaption(registro.LerTexto(QStringLiteral("pv_bbpro_Caption")));
    ValorAtendidoAnterior = Decimal();
    // The category discount of the logged-in user; CarregaDescontoCategoriaRCA keeps a separate
    // one for the order's own representative.
    DescontoCategoriaRCAUsuario = DescontoCategoriaRCA(CodigoUsuario);
    LayoutProdutos = LayoutListaProdutosPV(CodigoEmpresa);
    FormatoQuantidadeGrade(DBGrid2);
    // ECF reads the settings and shows or hides the basket controls. When they are hidden it
    // widens the product description into their space, then stops before the effectivation setup
    // that only Varejo does.
    if (Variacao.tela == TelaPV::ECF) {
        Conf = LeConfPedidoVarejo(CodigoEmpresa, CodigoUsuario);
        for (QWidget *w : std::initializer_list<QWidget *>{sbCesta, LabelCesta, EditCesta})
            w->setVisible(Conf.cestaBasica);
        if (!Conf.cestaBasica) {
            EditProDes->SetLeft(143);
            EditProDes->SetWidth(627);
        }
        PageControl1->SetActivePage(TabCabecalho);
        return;
    }
    // The Aprovacao variant stops here without reading Conf.
    if (aprovacao)
        return;
    PageControl1->SetActivePage(TabCabecalho);
    Conf = LeConfPedidoVarejo(CodigoEmpresa, CodigoUsuario);
    for (QWidget *w : std::initializer_list<QWidget *>{sbCesta, LabelCesta, EditCesta})
        w->setVisible(Conf.cestaBasica);
    if (!Conf.cestaBasica) {
        EditProDes->SetLeft(287);
        EditProDes->SetWidth(605);
    }
    // The effectivation tab is visible only when the settings enable it.
    TabEfetivacao->SetTabVisible(Conf.efetivacao);
    // The effectivation opens them when an order is to be settled.
    for (QWidget *w : std::initializer_list<QWidget *>{EditCxCod, bbCx, Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        w->setEnabled(false);
    tbGravarEf->SetEnabled(false);
    // The disabled inputs are painted in the button-face colour so they look read-only.
    for (TControl *c : std::initializer_list<TControl *>{EditCxCod, Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        c->SetColor(clBtnFace);
}

void TelaPedidoVarejo::resizeEvent(QResizeEvent *event)
{
    // The base handling runs first, so width() and height() already hold the new size when the
    // mask is built.
    TFormBase::resizeEvent(event);
    // Without a screen there is no outline to shape.
    if (Variacao.tela != TelaPV::Varejo || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Only Varejo gets a rounded outline, with 10-pixel corner radii. The mask is rebuilt on each
    // resize so it follows the window's size.
    QPainterPath contorno;
    contorno.addRoundedRect(QRectF(0, 0, width(), height()), 10, 10);
    // The path is flattened to an integer polygon to build the region; pixels outside it are not
    // shown.
    setMask(QRegion(contorno.toFillPolygon().toPolygon()));
}

// --- helpers ----------------------------------------------------------------

TField *TelaPedidoVarejo::campo(const char *nome) const
{
    // Looks the header column up by its Latin-1 name on every call.
    return QueryPV.FieldByName(QString::fromLatin1(nome));
}

int TelaPedidoVarejo::inteiro(const char *nome) const
{
    // Returns 0 for a closed query, or for an empty query that is not being edited, so callers can
    // read codes before any order is shown. While a row is being inserted, the field is read even
    // though the query is empty.
    if (!QueryPV.Active() || (QueryPV.IsEmpty() && !Editando()))
        return 0;
    return campo(nome)->AsInteger();
}

bool TelaPedidoVarejo::Editando() const
{
    // Edit and insert both count as editing; browse and every other state do not.
    return QueryPV.State() == dsEdit || QueryPV.State() == dsInsert;
}

int TelaPedidoVarejo::CodigoPedido() const
{
    return inteiro("pvcod");
}

const TelaPedidoVarejo::CampoCodigo *TelaPedidoVarejo::campoCodigo(CampoPV campo) const
{
    // Linear search over m_campos in which the first entry with that CampoPV wins; returns null
    // when m_campos holds no entry for it.
    for (const CampoCodigo &c : m_campos)
        if (c.campo == campo)
            return &c;
    return nullptr;
}

CampoPV TelaPedidoVarejo::campoDoControle(QWidget *controle, bool *achou) const
{
    // Reverse lookup from a widget to its CampoPV. When nothing matches, *achou is false and the
    // Representante it returns must be ignored.
    for (const CampoCodigo &c : m_campos)
        if (c.edit == controle) {
            *achou = true;
            return c.campo;
        }
    *achou = false;
    return CampoPV::Representante;
}

QWidget *TelaPedidoVarejo::EditDoCampo(CampoPV campo) const
{
    const CampoCodigo *c = campoCodigo(campo);
    return c ? c->edit : nullptr;
}

ContextoBuscaPV TelaPedidoVarejo::contextoBusca() const
{
    // Collects what the code searches filter on: the current row's customer and representative,
    // the CPF filter, and the allowed operation types.
    ContextoBuscaPV c;
    c.tela = Variacao.tela;
    c.empresa = CodigoEmpresa;
    c.cliente = inteiro("pvcliparcod");
    c.representante = inteiro("pvparcod");
    c.cobrancasDoCliente = Conf.cobrancasDoCliente;
    c.filtroCPF = FiltroCPF;
    // The operation-type filter is also told whether the items query has rows, so the allowed
    // types can change once the order has items.
    c.tiposOperacao = FiltroStatusOperacaoPedido(Operacao.status, QueryPVI.Active() && !QueryPVI.IsEmpty(), c.cliente);
    return c;
}

void TelaPedidoVarejo::focaCampo(CampoCabecalhoPV c)
{
    // Maps each header field to its edit box. The header tab is activated first so that the box
    // can be visible and take focus.
    QWidget *alvo = nullptr;
    switch (c) {
    case CampoCabecalhoPV::Representante:
        alvo = DBEdit1;
        break;
    case CampoCabecalhoPV::Cliente:
        alvo = DBEdit4;
        break;
    case CampoCabecalhoPV::Cobranca:
        alvo = DBEdit6;
        break;
    case CampoCabecalhoPV::Programado:
        alvo = DBEditProgramado;
        break;
    case CampoCabecalhoPV::Plano:
        alvo = DBEdit7;
        break;
    case CampoCabecalhoPV::Operacao:
        alvo = DBEdit8;
        break;
    case CampoCabecalhoPV::UF:
        alvo = DBEditUF;
        break;
    }
    PageControl1->SetActivePage(TabCabecalho);
    focaSePossivel(alvo);
}

// --- lifecycle ----------------------------------------------------------------

void TelaPedidoVarejo::SetCanal(const QString &canal)
{
    // Blank or whitespace-only input leaves the current channel unchanged; other input is stored
    // trimmed, so " TL " becomes "TL".
    if (!canal.trimmed().isEmpty())
        Canal = canal.trimmed();
}

void TelaPedidoVarejo::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Opens the items query with both parameters at 0, so the grid is bound to an empty set before
    // any order is shown; QueryPVAfterScroll later reopens it with the order's code and company.
    QueryPVI.Close();
    QueryPVI.SQL.SetText(SQLDadosPedidoVarejo(QStringLiteral("QueryPVI")));
    QueryPVI.Params[0].SetAsInteger(0);
    QueryPVI.Params[1].SetAsInteger(0);
    QueryPVI.Open();
    IniciaForm(this, &DsPV);
    if (Variacao.tela == TelaPV::Varejo) {
        // The counter totals start at "0,00" in decimal-comma form, and the effectivation totals
        // are reset.
        for (TEdit *e : {Edit_uti_valorAtendido, Edit_uti_valorPago, Edit_uti_troco})
            e->SetText(QStringLiteral("0,00"));
        Efetivacao->ZeraTotais();
    } else if (Variacao.tela == TelaPV::Aprovacao) {
        // Aprovacao relabels the representative caption and makes DBEditPedCli and DBEdit1
        // writable.
        ModoTexto = QStringLiteral("TELEMARKETING");
        LabelRCA->SetCaption(QStringLiteral("R.C.A."));
        LabelCodRem->SetEnabled(true);
        DBEditPedCli->SetReadOnly(false);
        DBEdit1->SetReadOnly(false);
        DBEditPedCli->SetColor(clWindow);
    }
    // Called directly so that the controls match the query's state as soon as the form is shown.
    DsPVStateChange(&DsPV);
}

void TelaPedidoVarejo::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The code is read before FechaForm, so the release below still knows which order was shown.
    const int mostrado = CodigoPedido();
    // The save question first: answering Cancel keeps the screen, and the
    // order it edits keeps its mark.
    FechaForm(this, &QueryPV);
    // Whoever set it: a mark left behind by a workstation that stopped is
    // freed by the next one that closes a screen on that order.
    if (mostrado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("pedido"), mostrado, 0);
    // Also frees the order this screen marked for editing, which can differ from the one shown.
    liberaMarcas();
    QueryPVI.Close();
    TFormBase::FormClose(Sender, Action);
}

void TelaPedidoVarejo::FormDestroy(TObject *)
{
    TRegistroWindows registro;
    registro.GravarTexto(QStringLiteral("pv_bbpro_Caption"), bbPro->Caption());
}

void TelaPedidoVarejo::liberaMarcas()
{
    // Zero means no mark is held. The field is reset either way, so a second call releases
    // nothing.
    if (m_pedidoMarcado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("pedido"), m_pedidoMarcado, 0);
    m_pedidoMarcado = 0;
}

void TelaPedidoVarejo::liberaListas(bool itens)
{
    // The reserve and available lists are always freed. The items list is freed only when asked,
    // since only QueryPVBeforeEdit on Varejo loads it.
    LiberaListaReserva(ListaReserva);
    LiberaListaDisponivel(ListaDisponivel);
    if (itens)
        LiberaListaItensPedido(ListaItens);
}

void TelaPedidoVarejo::MostraPedido(int codigo, int empresa)
{
    QueryPV.Close();
    // Parameter 0 is the order code and parameter 1 the company, the same order QueryPVI uses.
    QueryPV.Params[0].SetAsInteger(codigo);
    QueryPV.Params[1].SetAsInteger(empresa);
    QueryPV.Open();
    // An order no longer there still empties what the last one showed.
    if (QueryPV.IsEmpty())
        QueryPVAfterScroll(&QueryPV);
    DsPVStateChange(&DsPV);
}

void TelaPedidoVarejo::tbNovoClick(TObject *)
{
    // ECF has its own new-order path. Aprovacao only inserts a blank row and leaves the defaults
    // to QueryPVNewRecord. Varejo also fills the customer, representative, operation, charge type,
    // plan and cash box.
    if (Variacao.tela == TelaPV::ECF) {
        NovoPedidoECF();
        return;
    }
    if (Variacao.tela != TelaPV::Varejo) {
        if (!QueryPV.Active())
            QueryPV.Open();
        QueryPV.Insert();
        ValorAtendidoAnterior = Decimal();
        MemoCortes->SetVisible(false);
        MemoCortes->Clear();
        return;
    }
    // When the drawer setting is on, a new counter sale is refused while GavetaAberta reports
    // true.
    if (Conf.usaGaveta && GavetaAberta()) {
        Mensagem(QStringLiteral("A gaveta está aberta, feche a gaveta e tenta novamente."), 4);
        return;
    }
    PageControl1->SetActivePage(TabCabecalho);
    Edit10->SetText(QStringLiteral("0"));
    Edit11->SetText(QStringLiteral("0"));
    if (!QueryPV.Active())
        QueryPV.Open();
    QueryPV.Insert();
    ValorAtendidoAnterior = Decimal();

    // Starts the order on the company's default customer. CarregaCliente then sets the document
    // format, LivroPreco, FiltroCPF and the order discount from that customer.
    const ClienteNovoPedido cliente = ClientePadraoVarejo(CodigoEmpresa);
    campo("pvcliparcod")->SetAsInteger(cliente.codigo);
    EditCliDes->SetText(cliente.nome);
    EditCNPJCPFDes->SetText(cliente.documento);
    CarregaCliente();

    // The defaults depend on LivroPreco, which the CarregaCliente call above may have changed, so
    // this call has to stay after it.
    const PadroesNovoPedido p = PadroesNovoPedidoVarejo(CodigoEmpresa, CodigoUsuario, LivroPreco);
    campo("pvparcod")->SetAsInteger(p.representante.codigo);
    EditRCADes->SetText(p.representante.descricao);
    campo("pvopnfcod")->SetAsInteger(p.operacao.codigo);
    EditOPNFDes->SetText(p.operacao.descricao);
    GuardaTextos({EditOPNFDes}, QStringLiteral("r"));
    // The operation is loaded into Operacao at once, because contextoBusca and QueryPVBeforeEdit
    // read its status.
    CarregaOperacao(p.operacao.codigo, Operacao);
    campo("pvtccod")->SetAsInteger(p.cobranca.codigo);
    EditTCDes->SetText(p.cobranca.descricao);
    campo("pvppcod")->SetAsInteger(p.plano.codigo);
    EditCPDes->SetText(p.plano.descricao);
    // A cash box code of 0 or less leaves the box blank instead of showing 0.
    EditCxCod->SetText(p.caixa.codigo > 0 ? QString::number(p.caixa.codigo) : QString());
    EditCxDes->SetText(p.caixa.descricao);

    // Focus goes to the first header box whose code is empty. For example, a missing default plan
    // puts the cursor on DBEdit7. When all of them are filled, focus goes to DBEdit3.
    QWidget *primeiroVazio = DBEdit3;
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, DBEdit4, DBEdit6, DBEdit7, DBEdit8})
        if (codigoVazio(w)) {
            primeiroVazio = w;
            break;
        }
    focaSePossivel(primeiroVazio);
    MemoCortes->SetVisible(false);
    MemoCortes->Clear();
    // Until a customer is chosen, only operations sold to private persons.
    FiltroCPF = FiltroOperacaoCPF(QString());
}

void TelaPedidoVarejo::NovoPedidoECF()
{
    // The operation is fetched before the insert, and the logged-in user's code becomes the
    // representative.
    const CodigoDescricao operacao = OperacaoVendaVarejo();
    if (!QueryPV.Active())
        QueryPV.Open();
    QueryPV.Insert();
    ValorAtendidoAnterior = Decimal();
    campo("pvparcod")->SetAsInteger(CodigoUsuario);
    EditRCADes->SetText(NomeParceiroPV(CodigoUsuario));
    // CodigoLembrado lets CampoExit treat a value as already checked. The operation overwrites the
    // user's value, so the operation ends up remembered, or nothing when its code is not positive.
    CodigoLembrado = QString::number(CodigoUsuario);
    const int codigoOperacao = operacao.codigo;
    // A non-positive operation code leaves the field as the insert left it.
    if (codigoOperacao > 0)
        campo("pvopnfcod")->SetAsInteger(codigoOperacao);
    EditOPNFDes->SetText(operacao.descricao);
    CodigoLembrado = codigoOperacao > 0 ? QString::number(codigoOperacao) : QString();
    GuardaTextos({EditOPNFDes}, QStringLiteral("r"));
    CarregaOperacao(codigoOperacao, Operacao);
    focaSePossivel(DBEdit4);
    MemoCortes->SetVisible(false);
    MemoCortes->Clear();
}

void TelaPedidoVarejo::QueryPVNewRecord(TDataSet *DataSet)
{
    // ECF and Aprovacao both count as approval here.
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // On Varejo the situation radio starts on item 1 when Conf.novoPendente is set, and on item 0
    // otherwise.
    if (RGSituacao && !aprovacao)
        RGSituacao->SetItemIndex(Conf.novoPendente ? 1 : 0);
    LimpaCodigo(f("pvparcod"));
    if (TStatusPanel *p = StatusBar1->Panels(2))
        p->SetText(QString());
    if (Panel2)
        Panel2->SetCaption(QString());
    f("pvca")->SetAsString(QString::fromLatin1(Variacao.pvca));
    // The code, totals and counts start at 0 rather than null.
    for (const char *nome : {"pvcod", "pvclpcod", "pvclpcodate", "pvclippprorrog", "pv_qtde_cestas", "pvvt", "pvvtate",
                             "pvfrete", "pv_seguro", "pvqtdetitens", "pvqtdetitensate"})
        f(nome)->SetAsInteger(0);
    // Approval-like variants keep whatever LimpaCodigo left in the representative field. Varejo
    // forces 0, which tbNovoClick then overwrites with the default.
    if (!aprovacao)
        f("pvparcod")->SetAsInteger(0);
    f("pvempparcod")->SetAsInteger(CodigoEmpresa);
    // Every new row starts with status "AA".
    f("pvsta")->SetAsString(QStringLiteral("AA"));
    f("pvdprog")->SetAsDateTime(DataHoraServidor());
    // Both dates come from the server clock. On Varejo the launch date copies the programmed one,
    // so the two are equal; the other variants read the clock a second time.
    f("pvdlanc")->SetAsDateTime(aprovacao ? DataHoraServidor() : f("pvdprog")->AsDateTime());
    f("pvacompanhamento")->SetAsString(QStringLiteral("N"));
}

void TelaPedidoVarejo::tbAlterarClick(TObject *)
{
    const int codigo = CodigoPedido();
    // Nothing happens without a saved order (code 0 or less) or while an edit or insert is already
    // open.
    if (codigo <= 0 || Editando())
        return;
    // The approval screen still holds the mark it kept after a cancel.
    if (m_pedidoMarcado != codigo) {
        int titular = 0;
        // The user's own mark (left by a session of his that died) and a
        // mark of a session that is gone do not keep him out.
        bool marcado = MarcaPedidoEmUso(inteiro("pvempparcod"), codigo, CodigoUsuario, true, &titular);
        if (!marcado && titular == 0)
            // Freed between the refusal and the question who held it.
            marcado = MarcaPedidoEmUso(inteiro("pvempparcod"), codigo, CodigoUsuario, true, &titular);
        if (!marcado) {
            Mensagem(QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :")
                         + NomeParceiroPV(titular)
                         + QLatin1Char('!'),
                     8);
            return;
        }
        // The screen changes one order at a time.
        liberaMarcas();
        // Recorded only after the old mark is freed, so later calls to liberaMarcas release this
        // order.
        m_pedidoMarcado = codigo;
        // Taken under the mark: an order excluded or invoiced by another
        // workstation since it was shown is not changed.
        const int empresa = inteiro("pvempparcod");
        // The status is read back from the database, not from the shown row. A stored "EX" or "FT"
        // drops the new mark and reloads the order, so the screen shows its current state.
        const QString status = StatusGravadoPV(codigo, empresa);
        if (status == QLatin1String("EX") || status == QLatin1String("FT")) {
            liberaMarcas();
            Mensagem(QStringLiteral("Este pedido não mais está disponível para alteração."), 8);
            MostraPedido(codigo, empresa);
            return;
        }
    }
    // If entering edit mode fails, a half-open edit is cancelled and the mark is freed before the
    // error is rethrown, so the failure does not leave the order marked.
    try {
        QueryPV.Edit();
        // Aprovacao restamps the programmed date with the server time on each change.
        if (Variacao.tela == TelaPV::Aprovacao)
            campo("pvdprog")->SetAsDateTime(DataHoraServidor());
    } catch (...) {
        if (QueryPV.State() == dsEdit)
            QueryPV.Cancel();
        liberaMarcas();
        throw;
    }
}

void TelaPedidoVarejo::QueryPVBeforeEdit(TDataSet *)
{
    // Snapshot taken as the edit begins: the first two characters of the status, the operation
    // type and the pvvtate total.
    StatusAnterior = campo("pvsta")->AsString().left(2);
    TipoOperacaoAnterior = Operacao.status;
    ValorAtendidoAnterior = campo("pvvtate")->AsDecimal();
    // Only the retail screen logs the lines a change removes.
    if (Variacao.tela == TelaPV::Varejo)
        CarregaListaItensPedido(ListaItens, &DsPVI);
    // The reserve is memorised first, because the available list for this order is built from it.
    MemorizaReservaPedido(ListaReserva, &DsPV, &DsPVI, Operacao.status);
    MontaListaDisponivel(ListaReserva, ListaDisponivel, CodigoPedido(), Operacao.status, Operacao.tipoOperacao);
}

void TelaPedidoVarejo::QueryPVAfterCancel(TDataSet *)
{
    // When cancelaLiberaMarca is off, the mark survives the cancel. tbAlterarClick then skips
    // marking again, because m_pedidoMarcado already matches the order.
    if (Variacao.cancelaLiberaMarca) {
        liberaMarcas();
        HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
        liberaListas(true);
    } else {
        HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
        liberaListas(false);
    }
    // What a failed save kept for another attempt, and items typed before the
    // cancel, are dropped: the screen shows the order as stored.
    if (QueryPV.UpdatesPending() || QueryPVI.UpdatesPending()) {
        // The code is read before CancelUpdates. An empty query reloads with code 0, which shows
        // no order.
        const int codigo = QueryPV.IsEmpty() ? 0 : CodigoPedido();
        QueryPV.CancelUpdates();
        QueryPVI.CancelUpdates();
        // Reloads under the screen's company, not the row's pvempparcod.
        MostraPedido(codigo, CodigoEmpresa);
    }
}

void TelaPedidoVarejo::QueryPVCalcFields(TDataSet *DataSet)
{
    // Computed for every row the header fetches: one statement for both.
    const QVariantList lugar =
        LocalidadeCidadeCliente(DataSet->FieldByName(QStringLiteral("pvcliparcod"))->AsInteger());
    // A missing entry gives an empty string: value(0) fills Localidade and value(1) fills Cidade.
    DataSet->FieldByName(QStringLiteral("Localidade"))->SetAsString(lugar.value(0).toString());
    DataSet->FieldByName(QStringLiteral("Cidade"))->SetAsString(lugar.value(1).toString());
}

void TelaPedidoVarejo::tbSairClick(TObject *)
{
    Close();
}

void TelaPedidoVarejo::tbAjudaClick(TObject *)
{
    // The help context number comes from the variant.
    Application().HelpContext(Variacao.ajuda);
}

void TelaPedidoVarejo::ToolButton2Click(TObject *)
{
    // Asks before the Z reduction; any reply other than 6 stops here.
    if (Mensagem(QStringLiteral("A Redução Z impossibilitará novas impressões\r\nde Cupons Fiscais nas próximas "
                                "12Horas!\r\n\r\nContinuar ?"),
                 16)
        != 6)
        return;
    // A read that did not start returns here; leituraImpressora has already reported or dropped
    // the error.
    if (!leituraImpressora([this] { UltimoRetornoECF = ReducaoZBematech(QString(), QString()); }))
        return;
    // The fiscal coupon screen keeps the code without a word.
    if (Variacao.tela == TelaPV::Varejo)
        VerificaRetornoBematech(UltimoRetornoECF);
}

void TelaPedidoVarejo::ToolButton6Click(TObject *)
{
    // Same pattern as the Z reduction: run the read, then on Varejo check the return code.
    if (!leituraImpressora([this] { UltimoRetornoECF = LeituraXBematech(); }))
        return;
    if (Variacao.tela == TelaPV::Varejo)
        VerificaRetornoBematech(UltimoRetornoECF);
}

void TelaPedidoVarejo::LeituraMemoriaFiscalClick(TObject *)
{
    if (!leituraImpressora([this] {
            UltimoRetornoECF =
                LeituraMemoriaFiscalDataBematech(QStringLiteral("01/01/2011"), QStringLiteral("31/01/2011"));
        }))
        return;
    // The memory read's result is shown as a message on every variant.
    Mensagem(TextoRetornoLeituraMemoriaFiscal(UltimoRetornoECF), 8);
}

void TelaPedidoVarejo::ExecutaLeituraImpressora(const std::function<void()> &leitura)
{
    // Wrapper through which leituraImpressora runs each printer read on the station's ECF routine.
    kv::ExecutaLeituraECFEstacao(leitura);
}

bool TelaPedidoVarejo::leituraImpressora(const std::function<void()> &leitura)
{
    // lida records whether the read itself has started. Errors raised before it are shown, or
    // dropped on EAbort, and give false; errors raised once the read has started are rethrown to
    // the caller.
    bool lida = false;
    try {
        ExecutaLeituraImpressora([&] {
            lida = true;
            leitura();
        });
    } catch (const EAbort &) {
        // The cashier stopped at a question about the printer's steps.
        if (lida)
            throw;
        return false;
    } catch (const kv::BaseException &e) {
        if (lida)
            throw;
        Mensagem(e.message(), 4);
        return false;
    }
    return true;
}

void TelaPedidoVarejo::tbCat52Click(TObject *)
{
    MostraCat52();
}

void TelaPedidoVarejo::tbExtratoClick(TObject *)
{
    // Opens the analysis for the current row's customer, or for 0 when no order is shown.
    AbreAnaliseCliente(inteiro("pvcliparcod"));
}

void TelaPedidoVarejo::sbCliClick(TObject *)
{
    // The customer register opens with the rights of this menu entry.
    if (DMConf && DMConf->QMenu.Active())
        DMConf->QMenu.Locate(QStringLiteral("menuform"), QStringLiteral("venaprov"), loCaseInsensitive);
    // Checked before MostraTela. If the customer screen was already open during an insert, the
    // customer code and name are cleared.
    const bool aberto = TelaExiste(QStringLiteral("TFormCli"));
    MostraTela(QStringLiteral("TFormCli"));
    if (aberto && QueryPV.State() == dsInsert) {
        campo("pvcliparcod")->Clear();
        EditCliDes->Clear();
    }
}

void TelaPedidoVarejo::ciclaModoBusca()
{
    // Cycles the captions Pro. → Ref. → C.B. → Pro.; any other caption restarts at Pro.
    const QString modo = bbPro->Caption();
    if (modo == QLatin1String("Pro."))
        bbPro->SetCaption(QStringLiteral("Ref."));
    else if (modo == QLatin1String("Ref."))
        bbPro->SetCaption(QStringLiteral("C.B."));
    else
        bbPro->SetCaption(QStringLiteral("Pro."));
}

void TelaPedidoVarejo::bbSetaClick(TObject *)
{
    ciclaModoBusca();
    // After the cycle, focus moves to the product box, except on Aprovacao or when the box or its
    // group is disabled.
    if (Variacao.tela != TelaPV::Aprovacao && EditCodPro->isEnabled() && GroupBox1->isEnabled())
        focaSePossivel(EditCodPro);
}

void TelaPedidoVarejo::bbJustificarClick(TObject *)
{
    // The checks run in order and only the first missing item is reported; with no representative
    // and no customer, only the RCA message appears.
    const struct {
        bool falta;
        const char *mensagem;
    } obrigatorios[] = {{inteiro("pvparcod") <= 0, "Selecione o RCA."},
                    {inteiro("pvcliparcod") <= 0, "Selecione o Cliente."},
                    {inteiro("pvppcod") <= 0, "Selecione o plano de pagamento."},
                    {EditCodPro->Text().trimmed().isEmpty(), "Selecione o Produto."},
                    {EditEmb->Text().trimmed().isEmpty(), "Selecione a Embalagem."}};
    for (const auto &e : obrigatorios)
        if (e.falta) {
            Mensagem(QString::fromUtf8(e.mensagem), 4);
            return;
        }
    JustificaPreco(EditCodPro->Text().toInt(), EditEmb->Text().toInt(), inteiro("pvparcod"), inteiro("pvparcod"), Canal,
                   inteiro("pvppcod"), inteiro("pvcliparcod"));
}

void TelaPedidoVarejo::tbImprimirClick(TObject *)
{
    // An error leaves the button off until the toolbar is refreshed.
    tbImprimir->SetEnabled(false);
    // Processes pending events so that the disabled button is repainted before printing starts.
    Application().ProcessMessages();
    // The printer type that Imprime returns is kept in TipoImpressora.
    TipoImpressora = Impressao->Imprime(CodigoPedido(), EditCPDes->Text(), &QueryPV);
    tbImprimir->SetEnabled(true);
}

// --- keys -------------------------------------------------------------------

void TelaPedidoVarejo::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // The editing state is read before the form's key routine runs, so an Escape that ends the
    // edit can be detected.
    const bool editava = Editando();
    // The fiscal coupon screen switches the search key on Down whatever the
    // form's key routine made of it.
    const bool seta = Key == VK_DOWN;
    // Only Varejo passes the page control to TeclaForm.
    TeclaForm(&DsPV, Key, Variacao.tela == TelaPV::Varejo ? PageControl1 : nullptr, this);
    // If the query left edit or insert during TeclaForm on Escape, the controls are reset for the
    // new state.
    if (Key == VK_ESCAPE && editava && !Editando())
        DsPVStateChange(&DsPV);
    // Down cycles the search mode when the variant allows it from any control, or on the items tab
    // while the product box has focus.
    if ((Variacao.tela == TelaPV::ECF ? seta : Key == VK_DOWN)
        && (Variacao.setaEmQualquerControle || (PageControl1->ActivePage() == TabItens && EditCodPro->hasFocus())))
        bbSetaClick(bbSeta);
}

void TelaPedidoVarejo::FormKeyUp(TObject *, quint16 &Key, TShiftState)
{
    SoltaControle(Key);
}

void TelaPedidoVarejo::enterNoCampo(QWidget *controle, QChar &Key, bool validaCabecalho)
{
    // The key is always swallowed. Focus moves on only if the header passes (when checking is
    // asked for) and the control still has focus.
    Key = QChar();
    if (validaCabecalho && Editando() && !ValidaCabecalho())
        return;
    if (auto *w = dynamic_cast<TWinControl *>(controle); w && w->Focused())
        SelectNext();
}

void TelaPedidoVarejo::FormKeyPress(TObject *Sender, QChar &Key)
{
    // The focused Qt widget is resolved to its control wrapper and back to that wrapper's widget,
    // so it can be compared with the screen's controls.
    QWidget *ativo = focusWidget();
    TWinControl *controle = ativo ? controlOf(ativo) : nullptr;
    QWidget *w = controle ? controle->Widget() : nullptr;
    const bool enter = Key == QChar(kEnter);
    // The listed boxes skip the shared key routine and handle their keys themselves.
    if (Variacao.tela == TelaPV::Varejo) {
        if (w == DBEdit8 || w == EditQtde || w == DBEdit19 || w == Edit10)
            return;
        // Enter on a visible, enabled DBEdit2 in the header tab jumps to the items tab and the
        // product box.
        if (enter && w == DBEdit2 && PageControl1->ActivePage() == TabCabecalho && DBEdit2->isVisible()
            && DBEdit2->isEnabled()) {
            PageControl1->SetActivePage(TabItens);
            focaSePossivel(EditCodPro);
            Key = QChar();
            return;
        }
    } else if (Variacao.tela == TelaPV::ECF) {
        // These boxes take their own keys.
        if (w == EditQtde || w == DBEdit19 || w == Edit10)
            return;
    } else {
        // On Aprovacao the exempt box is DBEditUF when the operation needs a UF, and DBEditPedCli
        // otherwise.
        if (w == EditQtde || w == (OperacaoExigeUF ? static_cast<QWidget *>(DBEditUF) : DBEditPedCli))
            return;
        // The totals move on only with a complete header.
        if (enter && (w == DBEdit17 || w == DBEdit10 || w == DBEdit11 || w == DBEdit12 || w == DBEdit19)) {
            enterNoCampo(w, Key, true);
            return;
        }
    }
    // Every other key goes to the shared key routine.
    TeclaPressionada(Sender, Key);
}

void TelaPedidoVarejo::DBEditPedCliKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(kEnter))
        return;
    // Enter is swallowed and focus moves on. While editing, a valid header then jumps to the
    // product box; an invalid one has already shown its message and focused the failing field.
    Key = QChar();
    const bool editando = Editando();
    SelectNext();
    if (editando && ValidaCabecalho())
        focaSePossivel(EditCodPro);
}

void TelaPedidoVarejo::PageControl1Change(TObject *)
{
    if (PageControl1->ActivePage() == TabItens && EditCodPro->isEnabled())
        focaSePossivel(EditCodPro);
}

// --- state ------------------------------------------------------------------

void TelaPedidoVarejo::DsPVStateChange(TDataSource *)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const bool editando = Editando();
    const bool inserindo = QueryPV.State() == dsInsert;
    const bool alterando = QueryPV.State() == dsEdit;
    // The shared toolbar enabling runs first, and the lines after it override single buttons.
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // Save stays enabled whenever finalizacaoPendente reports true, even outside edit mode.
    if (finalizacaoPendente())
        tbGravar->SetEnabled(true);
    // An invoiced or excluded order has nothing left to exclude.
    const QString status = QueryPV.Active() && !QueryPV.IsEmpty() ? campo("pvsta")->AsString().trimmed() : QString();
    // For example, a browsed order with status FT or EX, or any edit in progress, leaves the
    // exclude button disabled.
    tbExcluir->SetEnabled(!editando && CodigoPedido() > 0 && PodeExcluir && status != QLatin1String("FT")
                          && status != QLatin1String("EX"));

    // ECF sets its controls through estadoECF and skips the rest.
    if (Variacao.tela == TelaPV::ECF) {
        estadoECF(editando, inserindo, alterando, status);
        return;
    }
    // On Aprovacao the situation is editable whenever editing. On Varejo it is editable on insert,
    // or during a change whose status does not reserve stock.
    if (aprovacao)
        RGSituacao->SetEnabled(editando);
    else
        RGSituacao->SetEnabled(inserindo || (alterando && !StatusReservaEstoque(campo("pvsta")->AsString().trimmed())));

    // Read-only boxes take the info colour while editing and button face otherwise. Input boxes
    // are white and enabled only while editing. The lists differ by variant: EditCodPro is
    // read-only on Aprovacao but an input on Varejo.
    const QList<TEdit *> leitura = aprovacao
        ? QList<TEdit *>{EditProDes, EditCodPro, EditEstoque, EditVUn, EditValor, EditPromocao, Editdesc, Editaum}
        : QList<TEdit *>{EditProDes, EditEstoque, EditVUn, Edit_Vl_Unidade_div, EditValor, EditDesc, Editaum};
    const QList<TEdit *> entrada = aprovacao ? QList<TEdit *>{EditVunvend, EditDesconto, EditQtde}
                                             : QList<TEdit *>{EditDesconto, EditVunvend, EditQtde, EditCodPro};
    for (TEdit *e : leitura)
        e->SetColor(editando ? clInfoBk : clBtnFace);
    for (TEdit *e : entrada) {
        e->SetColor(editando ? clWhite : clBtnFace);
        e->SetEnabled(editando);
    }

    // The customer search opens only on insert, matching DBEdit4 being read-only during a change.
    bbCli->SetEnabled(inserindo);
    for (TButton *b : {bbPP, bbOPNF, bbPro, bbTC})
        b->SetEnabled(editando);
    if (aprovacao) {
        bbAval->SetEnabled(editando);
        bbRCAAlt->SetEnabled(editando);
        // The UF search needs both editing and an operation that requires a UF.
        bbUF->SetEnabled(editando && OperacaoExigeUF);
        bbRCA->SetEnabled(inserindo);
        // The representative box is locked during a change. On Varejo it also stays locked unless
        // Conf.alteraRepresentante allows changing the representative.
        DBEdit1->SetReadOnly(alterando);
        Panel7->SetEnabled(editando);
        Panel8->SetEnabled(editando);
        Panel4->SetEnabled(editando);
        sbCli->SetEnabled(editando);
    } else {
        bbRCA->SetEnabled(inserindo && Conf.alteraRepresentante);
        DBEdit1->SetReadOnly(alterando || !Conf.alteraRepresentante);
        if (editando) {
            // Entering edit mode clears Panel5 and the first status panel.
            Panel5->SetCaption(QString());
            if (TStatusPanel *p = StatusBar1->Panels(0))
                p->SetText(QString());
        }
        sbCesta->SetEnabled(editando);
    }
    DBEdit4->SetReadOnly(alterando);
    MemoObs->SetReadOnly(!editando);
    MemoCortes->SetVisible(false);
}

void TelaPedidoVarejo::estadoECF(bool editando, bool inserindo, bool alterando, const QString &status)
{
    // Unlike the other variants, ECF also disables the read-only boxes outside edit mode.
    const QList<TEdit *> leitura{EditProDes, EditCesta, EditEstoque, EditVUn, EditValor, EditPromocao, EditDesc, Editaum};
    const QList<TEdit *> entrada{EditCodPro, EditVunvend, EditDesconto, EditQtde};
    for (TEdit *e : leitura) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clInfoBk : clBtnFace);
    }
    for (TEdit *e : entrada) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox1, bbSeta, LabelCesta})
        w->setEnabled(editando);
    if (editando)
        Panel5->SetCaption(QString());
    // Stored orders that reserve show what was served.
    static const QStringList servidos{QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT"),
                                      QStringLiteral("FN"), QStringLiteral("FT")};
    // Column 6 is bound to pviqtdeate for a browsed order whose status is in the list, and to
    // pviqtde otherwise. For example, "AA" while browsing shows pviqtdeate, while editing always
    // shows pviqtde.
    if (TColumn *qtde = DBGrid2->Columns(6))
        qtde->SetFieldName(!editando && servidos.contains(status) ? QStringLiteral("pviqtdeate")
                                                                 : QStringLiteral("pviqtde"));
    for (TButton *b : {bbPP, bbOPNF, bbPro, bbTC})
        b->SetEnabled(editando);
    sbCesta->SetEnabled(editando);
    sbCli->SetEnabled(editando);
    bbCli->SetEnabled(inserindo);
    bbRCA->SetEnabled(inserindo);
    DBEdit1->SetReadOnly(alterando);
    DBEdit4->SetReadOnly(alterando);
    MemoObs->SetReadOnly(!editando);
    MemoCortes->SetVisible(false);
}

// --- showing an order ---------------------------------------------------------

void TelaPedidoVarejo::CarregaObservacaoPedido()
{
    const int codigo = CodigoPedido();
    // With no saved order, both the memo and the stored copy are cleared.
    if (codigo <= 0) {
        MemoObs->Clear();
        ObservacaoCarregada.clear();
        return;
    }
    MemoObs->SetText(ObservacaoPedidoVarejo(codigo, inteiro("pvempparcod")));
    // A copy of the text as loaded is kept in ObservacaoCarregada.
    ObservacaoCarregada = MemoObs->Text();
}

void TelaPedidoVarejo::QueryPVAfterScroll(TDataSet *)
{
    // Also runs from MostraPedido on an empty result, where every code read here is 0.
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const int codigo = CodigoPedido();
    const int empresa = inteiro("pvempparcod");
    // The operation is loaded first, because contextoBusca and later steps read Operacao.
    CarregaOperacao(inteiro("pvopnfcod"), Operacao);
    CarregaObservacaoPedido();
    MostraCodigo(this, &QueryPV);
    // One query fills the description boxes in list order. The avalista box is added only when it
    // exists, and the SQL is told so its columns match the list.
    if (aprovacao)
        PreencheControles(SQLDescricoesPedidoVarejo(true, EditAvalDes != nullptr), QVariantList{codigo, empresa},
                          EditAvalDes ? QList<QWidget *>{EditRCADes, EditCliDes, EditCNPJCPFDes, EditLimDes, EditFantDes,
                                                       EditTCDes, EditCPDes, EditOPNFDes, EditAvalDes}
                                      : QList<QWidget *>{EditRCADes, EditCliDes, EditCNPJCPFDes, EditLimDes, EditFantDes,
                                                       EditTCDes, EditCPDes, EditOPNFDes});
    else
        PreencheControles(SQLDescricoesPedidoVarejo(false, false), QVariantList{codigo, empresa},
                          {EditRCADes, EditCliDes, EditCNPJCPFDes, EditTCDes, EditCPDes, EditOPNFDes});
    // The document is reformatted only when there is both a customer and text.
    if (inteiro("pvcliparcod") > 0 && !EditCNPJCPFDes->Text().isEmpty())
        EditCNPJCPFDes->SetText(FormataCNPJCPF(EditCNPJCPFDes->Text()));
    // The fiscal coupon screen shows no credit without a customer.
    if (Variacao.tela == TelaPV::ECF && inteiro("pvcliparcod") <= 0)
        EditLimDispDes->Clear();
    else if (aprovacao)
        EditLimDispDes->SetText(
            CreditoDisponivelPV(empresa, inteiro("pvcliparcod"), inteiro("pvavalparcod")).format(u"#,##0.00"));

    // The items query is reopened for this order, with code then company as its parameters.
    QueryPVI.Close();
    QueryPVI.Params[0].SetAsInteger(codigo);
    QueryPVI.Params[1].SetAsInteger(empresa);
    QueryPVI.Open();

    // Variants other than Varejo sum the weight from the items and show it with a decimal comma.
    // Varejo shows the header's pvpesob text, blank when no row is shown.
    if (TStatusPanel *p = StatusBar1->Panels(2)) {
        if (aprovacao)
            p->SetText(QStringLiteral("PESO TOTAL: ")
                       + PesoItensPV(codigo, empresa).toString().replace(QLatin1Char('.'), QLatin1Char(',')));
        else
            p->SetText(QStringLiteral("PESO TOTAL: ")
                       + (QueryPV.IsEmpty() && !Editando() ? QString() : campo("pvpesob")->Text()));
    }
    // A new order keeps the situation its new-record step chose.
    if (RGSituacao && QueryPV.State() != dsInsert) {
        const QString status = QueryPV.IsEmpty() ? QString() : campo("pvsta")->AsString();
        // The radio item is derived from the variant, the status and whether the radio is visible.
        RGSituacao->SetItemIndex(ItemSituacaoPV(Variacao.tela, status, RGSituacao->Visible()));
    }
}

// --- header fields --------------------------------------------------------------

QString TelaPedidoVarejo::MontaSQLBusca(QWidget *controle, quint8 tipo)
{
    // The product box has only the list query (tipo 2); any other tipo gives an empty query.
    if (controle == EditCodPro) {
        if (tipo != 2)
            return QString();
        ContextoProdutosPV c;
        c.tela = Variacao.tela;
        c.empresa = CodigoEmpresa;
        c.livro = LivroPreco;
        c.cliente = inteiro("pvcliparcod");
        c.representante = inteiro("pvparcod");
        c.plano = inteiro("pvppcod");
        c.cobranca = inteiro("pvtccod");
        c.layout = LayoutProdutos;
        // The restriction follows the order's representative.
        if (Variacao.tela == TelaPV::Aprovacao)
            c.juncaoRCA = FiltroProdutosRCA(c.representante);
        return SQLProdutosPV(c);
    }
    bool achou = false;
    const CampoPV campo = campoDoControle(controle, &achou);
    // A control without a CampoPV entry gets no query.
    if (!achou)
        return QString();
    ContextoBuscaPV c = contextoBusca();
    // The plan search also filters on the customer's price book.
    if (campo == CampoPV::Plano)
        c.livroCliente = LivroDoClienteVarejo(c.cliente);
    return SQLBuscaPV(campo, tipo, c);
}

void TelaPedidoVarejo::CampoEnter(CampoPV campo)
{
    // Precondition: campo has an entry in m_campos; the pointer is used without a check.
    const CampoCodigo *c = campoCodigo(campo);
    SaiCampoCodigo(c->edit, c->descricoes);
}

void TelaPedidoVarejo::CampoChange(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    VerificaCodigoAlterado(c->edit, c->descricoes);
}

void TelaPedidoVarejo::CampoKeyPress(CampoPV campo, QChar &Key)
{
    const CampoCodigo *c = campoCodigo(campo);
    // When EspacoBusca consumes the key, it comes back null and nothing else runs.
    EspacoBusca(c->edit, Key, &QueryPV, c->botao);
    if (Key.isNull())
        return;
    // UF accepts letters only; every other code field accepts digits only.
    if (campo == CampoPV::UF)
        SoLetras(Key);
    else
        SoNumero(Key);
    if (Key != QChar(kEnter))
        return;
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    if (campo == CampoPV::Plano && Variacao.tela == TelaPV::ECF) {
        // The plan closes the header: Enter checks it and opens the items.
        Key = QChar();
        if (!Editando()) {
            SelectNext();
            return;
        }
        ValidaCodigo(c->rotulos, c->edit, c->descricoes, MontaSQLBusca(c->edit, 1), MontaSQLBusca(c->edit, 2),
                     c->botao, true, true);
        if (ValidaCabecalho())
            focaSePossivel(EditCodPro);
        return;
    }
    // The fields the form leaves to themselves check the code on Enter.
    if ((campo == CampoPV::Operacao && !aprovacao) || (campo == CampoPV::UF && OperacaoExigeUF)) {
        Key = QChar();
        if (!Editando()) {
            SelectNext();
            return;
        }
        const QString texto = TextoControle(c->edit);
        // An empty code counts as valid and just moves focus on.
        bool valido = texto.isEmpty();
        if (!valido) {
            valido = ValidaCodigo(c->rotulos, c->edit, c->descricoes, MontaSQLBusca(c->edit, 1),
                                  MontaSQLBusca(c->edit, 2), c->botao, true, true);
            if (valido) {
                // Leaving the field now finds the code checked.
                CodigoLembrado = TiraZerosEsquerda(TextoControle(c->edit));
                GuardaTextos(Edits(c->descricoes), QStringLiteral("r"));
                aposEscolha(campo, false);
            }
        }
        if (!valido)
            return;
        // After the operation, focus also skips the UF box unless the operation needs a UF.
        // aposEscolha has just updated OperacaoExigeUF, so an "MF" operation stops on the UF box.
        if (campo == CampoPV::Operacao) {
            SelectNext();
            if (!OperacaoExigeUF)
                SelectNext();
        } else {
            SelectNext();
            if (ValidaCabecalho())
                focaSePossivel(EditCodPro);
        }
    }
}

void TelaPedidoVarejo::CampoExit(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    SaiCampo(c->edit);
    // Outside editing, every field except the cash box just sets LembrarCodigo again and returns.
    if (campo != CampoPV::Caixa && !Editando()) {
        LembrarCodigo = true;
        return;
    }
    const QString texto = TextoControle(c->edit);
    // A code equal to CodigoLembrado after leading zeros are removed (so "007" matches "7") counts
    // as already checked. Its descriptions are stored under "p" instead of being looked up again.
    if (TiraZerosEsquerda(texto) == CodigoLembrado) {
        GuardaTextos(Edits(c->descricoes), QStringLiteral("p"));
        LembrarCodigo = true;
        return;
    }
    // Charge type and plan need a customer. Typing either of them with no customer empties it and
    // sends focus to the customer box.
    if ((campo == CampoPV::Cobranca || campo == CampoPV::Plano) && !texto.isEmpty() && inteiro("pvcliparcod") <= 0) {
        Mensagem(QStringLiteral("Informe o cliente."), 4);
        EsvaziaCodigo(c->edit);
        focaSePossivel(DBEdit4);
        return;
    }
    // ValidaCodigo receives both the code query (tipo 1) and the list query (tipo 2). Only a valid
    // code runs the follow-up steps.
    if (ValidaCodigo(c->rotulos, c->edit, c->descricoes, MontaSQLBusca(c->edit, 1), MontaSQLBusca(c->edit, 2), c->botao,
                     true, true))
        aposEscolha(campo, false);
}

void TelaPedidoVarejo::BotaoClick(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    // Same customer rule as CampoExit, applied before the list opens.
    if ((campo == CampoPV::Cobranca || campo == CampoPV::Plano) && inteiro("pvcliparcod") <= 0) {
        Mensagem(
            campo == CampoPV::Cobranca ? QStringLiteral("Informe o cliente") : QStringLiteral("Informe o cliente."), 4);
        EsvaziaCodigo(c->edit);
        focaSePossivel(DBEdit4);
        return;
    }
    const QString sql = MontaSQLBusca(c->edit, 2);
    // Customers are listed with the rows whose clibloq is "S" highlighted in red; the other fields
    // use the plain list.
    const bool escolhido = campo == CampoPV::Cliente
        ? LocalizaDestaque(c->rotulos, {c->edit}, c->descricoes, sql, true, true, QStringLiteral("clibloq"),
                           QStringLiteral("S"), clRed, true)
        : Localiza(c->rotulos, {c->edit}, c->descricoes, sql, true, true, true);
    // daLista is true here, so aposEscolha also runs its list-only steps.
    if (escolhido)
        aposEscolha(campo, true);
}

void TelaPedidoVarejo::aposEscolha(CampoPV campo, bool daLista)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    switch (campo) {
    case CampoPV::Representante:
        // A representative picked from the list reloads the order's category discount, except on
        // Aprovacao. On ECF it also clears the customer, charge type and plan through
        // LimpaCliente.
        if (daLista && Variacao.tela != TelaPV::Aprovacao)
            CarregaDescontoCategoriaRCA();
        // Another representative sells to another customer.
        if (daLista && Variacao.tela == TelaPV::ECF)
            LimpaCliente();
        break;
    case CampoPV::Cliente:
        CarregaCliente();
        break;
    case CampoPV::Cobranca:
        // A typed code whose document is "BO" shows a warning when the plan and customer give a
        // positive minimum; a code picked from the list skips that check. Both then check the
        // commission.
        if (!daLista) {
            // Only a boleto type has a minimum and a commission to check when typed.
            if (DocumentoCobranca(inteiro("pvtccod")) != QLatin1String("BO"))
                break;
            const Decimal minimo = MinimoBoletoPV(inteiro("pvppcod"), inteiro("pvcliparcod"));
            if (minimo.sign() > 0)
                Mensagem(TextoMinimoBoleto(minimo), 8);
        }
        ValidaComissaoCobranca();
        break;
    case CampoPV::Plano:
        // The plan check may reject the plan and clear it, so ECF moves on to the items only while
        // a plan is still set.
        ValidaPlanoPagamento();
        if (Variacao.tela == TelaPV::ECF && inteiro("pvppcod") > 0 && ValidaCabecalho())
            focaSePossivel(EditCodPro);
        break;
    case CampoPV::Operacao: {
        CarregaOperacao(inteiro("pvopnfcod"), Operacao);
        const bool exige = ExigeUFOperacao();
        // On Varejo, an operation picked from the list that needs no UF goes straight to the items
        // when the header is valid.
        if (daLista && !aprovacao && !exige && ValidaCabecalho()) {
            PageControl1->SetActivePage(TabItens);
            focaSePossivel(EditCodPro);
        }
        break;
    }
    case CampoPV::UF:
        if (daLista && ValidaCabecalho())
            focaSePossivel(EditCodPro);
        break;
    case CampoPV::Avalista:
        // The avalista limits load when the avalista is picked from the list, or when a typed code
        // left a positive avalista.
        if (daLista || inteiro("pvavalparcod") > 0)
            CarregaLimitesAvalista();
        break;
    case CampoPV::RepresentanteAlternativo:
    case CampoPV::Caixa:
        break;
    }
}

bool TelaPedidoVarejo::ExigeUFOperacao()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const QString tipo = TipoOperacaoPV(inteiro("pvopnfcod"));
    // Only operation type "MF" requires a UF. With any other type, a stored UF is cleared while
    // editing, so it is not saved with the order.
    OperacaoExigeUF = tipo == QLatin1String("MF");
    if (!OperacaoExigeUF && Editando() && !campo("pvufmf")->IsNull())
        campo("pvufmf")->Clear();
    // On variants other than Varejo, when DBEditUF exists, the box opens or locks with the result,
    // and focus moves to it or to the programmed-date box.
    if (aprovacao && DBEditUF) {
        DBEditUF->SetReadOnly(!OperacaoExigeUF);
        DBEditUF->SetTabStop(OperacaoExigeUF);
        DBEditUF->SetColor(OperacaoExigeUF ? clWhite : clInfoBk);
        bbUF->SetEnabled(OperacaoExigeUF && Editando());
        focaSePossivel(OperacaoExigeUF ? static_cast<QWidget *>(DBEditUF) : DBEditProgramado);
    }
    return OperacaoExigeUF;
}

bool TelaPedidoVarejo::ValidaCabecalho()
{
    // The header values are gathered through inteiro, so they read 0 when no row is available.
    CabecalhoPV c;
    c.representante = inteiro("pvparcod");
    c.cliente = inteiro("pvcliparcod");
    c.cobranca = inteiro("pvtccod");
    // The programmed date counts as filled only while editing.
    c.programado = Editando() && !campo("pvdprog")->IsNull();
    c.plano = inteiro("pvppcod");
    c.operacao = inteiro("pvopnfcod");
    c.exigeUF = OperacaoExigeUF;
    c.uf = Editando() ? campo("pvufmf")->AsString() : QString();
    c.rotuloRepresentante = LabelRCA->Caption();
    // On a failure, the message is shown and focus jumps to the failing field on the header tab.
    if (const auto falha = ConfereCabecalhoPV(Variacao.tela, c)) {
        Mensagem(falha->mensagem, 4);
        focaCampo(falha->campo);
        return false;
    }
    // Aprovacao also checks the remote code, with abandona false, so a conflict does not abort
    // here.
    if (Variacao.tela == TelaPV::Aprovacao)
        VerificaCodigoRemoto(false);
    return true;
}

void TelaPedidoVarejo::VerificaCodigoRemoto(bool abandona)
{
    // pvcodrem is read only while editing or when a row is shown; otherwise an empty code is
    // passed to the check.
    const QString remoto = Editando() || !QueryPV.IsEmpty() ? campo("pvcodrem")->AsString() : QString();
    // With abandona true, a code that is already taken aborts the current operation through
    // Abort().
    if (!CodigoRemotoLivre(inteiro("pvcliparcod"), remoto) && abandona)
        Abort();
}

void TelaPedidoVarejo::CarregaDescontoCategoriaRCA()
{
    DescontoCategoriaRCAPedido = DescontoCategoriaRCA(inteiro("pvparcod"));
}

// --- customer, credit and plan ------------------------------------------------------

void TelaPedidoVarejo::LimpaCliente()
{
    // Fields are cleared only while editing and only when they are set. The description boxes are
    // always cleared, skipping any that are null.
    if (Editando())
        for (const char *nome : {"pvcliparcod", "pvtccod", "pvppcod"})
            if (!campo(nome)->IsNull())
                campo(nome)->Clear();
    for (TEdit *e : {EditCliDes, EditCNPJCPFDes, EditTCDes, EditCPDes, EditFantDes, EditLimDes, EditLimDispDes})
        if (e)
            e->Clear();
}

void TelaPedidoVarejo::CarregaCliente()
{
    const int cliente = inteiro("pvcliparcod");
    // No customer: everything is cleared and the CPF filter is dropped.
    if (cliente <= 0) {
        LimpaCliente();
        FiltroCPF.clear();
        return;
    }
    if (Variacao.tela == TelaPV::Varejo) {
        const QVariantList linha = ClienteDoVarejo(cliente);
        const QString documento = linha.value(1).toString();
        EditCNPJCPFDes->SetText(documento.isEmpty() ? QString() : FormataCNPJCPF(documento));
        // The previous book is kept so a change can be detected. For example, book 3 changing to 5
        // while items exist asks whether to reprice them for channel "BL".
        LivroPrecoAnterior = LivroPreco;
        LivroPreco = LivroRetornadoPV(inteiro("pvparcod"), cliente);
        if (LivroPrecoAnterior > 0 && LivroPrecoAnterior != LivroPreco && QueryPVI.Active() && !QueryPVI.IsEmpty()
            && Mensagem(QStringLiteral("Esse cliente utiliza um outro livro de preço, os preços podem ser "
                                       "diferenciados.\r\nDeseja recalcular os preços dos itens?"),
                        16)
                == 6)
            ReprecificaItensPedido(&DsPVI, cliente, inteiro("pvppcod"), QStringLiteral("BL"));
        // The CPF filter follows the customer's document. The order discount applies only when
        // column 5 is "S", and then it takes column 6 as its value.
        FiltroCPF = FiltroOperacaoCPF(documento);
        ClienteUsaDescontoPedido = linha.value(5).toString() == QLatin1String("S");
        DescontoPedidoCliente = ClienteUsaDescontoPedido ? ValorDecimal(linha.value(6)) : Decimal();
        return;
    }

    // Path for ECF and Aprovacao, which read the customer row used for approval.
    const QVariantList linha = ClienteDaAprovacao(cliente);
    const QString documento = linha.value(1).toString();
    FiltroCPF = FiltroOperacaoCPF(documento);
    // recusa clears the customer and the fields that depend on it, forgets the remembered code and
    // returns focus to the customer box.
    auto recusa = [this] {
        LimpaCliente();
        CodigoLembrado.clear();
        EditCliDes->Clear();
        focaSePossivel(DBEdit4);
    };
    // When column 5 is "S", the automatic block is checked on the avalista if one is set (code 1
    // or more), and on the customer otherwise. A non-empty result is shown, the analysis opens and
    // the customer is refused.
    if (linha.value(5).toString() == QLatin1String("S")) {
        const int avalista = inteiro("pvavalparcod");
        const QString bloqueio = BloqueioAutomaticoCliente(avalista >= 1 ? avalista : cliente, CodigoEmpresa);
        if (!bloqueio.isEmpty()) {
            Mensagem(bloqueio, 4);
            AbreAnaliseCliente(cliente);
            recusa();
            return;
        }
    }
    // Column 0 "S" refuses the customer outright. Otherwise the document, limits, name and default
    // charge type come from the row.
    if (linha.value(0).toString() == QLatin1String("S")) {
        Mensagem(QStringLiteral("Cliente Bloqueado."), 8);
        recusa();
    } else {
        EditCNPJCPFDes->SetText(documento.isEmpty() ? QString() : FormataCNPJCPF(documento));
        EditLimDes->SetText(LimiteCredito().format(u"#,##0.00"));
        EditLimDispDes->SetText(LimiteDisponivel(cliente, 0).format(u"#,##0.00"));
        EditFantDes->SetText(linha.value(2).toString());
        campo("pvtccod")->SetAsInteger(linha.value(3).toInt());
        EditTCDes->SetText(linha.value(4).toString());
        // On channel TL or on ECF, the customer's main representative replaces the order's. A code
        // of 0 warns and focuses the representative box.
        if (Canal == QLatin1String("TL") || Variacao.tela == TelaPV::ECF) {
            const RepresentanteCliente rca = RepresentantePrincipalCliente(cliente);
            campo("pvparcod")->SetAsInteger(rca.codigo);
            EditRCADes->SetText(rca.nome);
            LembrarCodigo = false;
            if (rca.codigo == 0) {
                Mensagem(QStringLiteral("Não existe RCA configurado para este cliente. Informe um!"), 4);
                focaSePossivel(DBEdit1);
            }
            CarregaDescontoCategoriaRCA();
        }
    }
    LivroPreco = LivroDoClienteVarejo(cliente);
    // ECF also loads the customer's order discount.
    if (Variacao.tela == TelaPV::ECF)
        DescontoPedidoCliente = ValorDecimal(DescontoPedidoDoCliente(inteiro("pvcliparcod")));
}

void TelaPedidoVarejo::ValidaPlanoPagamento()
{
    const int plano = inteiro("pvppcod");
    const int cliente = inteiro("pvcliparcod");
    // The checks stop at the first failure: maximum term, then credit for the plan, then a price
    // column. For example, a plan within term and with credit but with no column reports the
    // exception's message.
    QString recusa;
    if (!ValidaPrazoMaximoCredito(plano, cliente))
        recusa = QStringLiteral("Prazo maior que o permitido.");
    else if (!PlanoAVistaOuComLimite(plano, cliente, 0))
        recusa = QStringLiteral("Sem crédito disponível para compra.");
    else {
        // A plan that selects no price column could price no item.
        try {
            ColunaPrecoPlano(cliente, plano);
        } catch (const Exception &e) {
            recusa = e.message();
        }
    }
    // A refusal clears the plan (while editing), its description and the remembered code, and
    // returns focus to the plan box.
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        CodigoLembrado.clear();
        if (Editando())
            campo("pvppcod")->Clear();
        EditCPDes->Clear();
        focaSePossivel(DBEdit7);
        return;
    }
    // The column and discounts come from the plan under the current price book.
    const DescontosPlano d = DescontosDoPlano(plano, LivroPreco, cliente);
    ColunaPlano = d.coluna;
    DescontoColuna = d.descontoColuna;
    DescontoPlanoCliente = d.descontoCliente;
    // Only Aprovacao offers to reprice, and only when items exist.
    if (Variacao.tela == TelaPV::Aprovacao && QueryPVI.Active() && !QueryPVI.IsEmpty()
        && Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                   "selecionado?"),
                    16)
            == 6)
        RecalculaPrecosPlano();
}

void TelaPedidoVarejo::RecalculaPrecosPlano()
{
    // Reprices the items for the current header codes and stores the value returned in pvvt.
    campo("pvvt")->SetAsCurrency(RecalculaPrecosPlanoItens(&QueryPVI, Canal, inteiro("pvcliparcod"), LivroPreco,
                                                           inteiro("pvparcod"), inteiro("pvppcod"),
                                                           inteiro("pvtccod")));
}

void TelaPedidoVarejo::ValidaComissaoCobranca()
{
    // A configured commission for this representative and charge type passes silently. Otherwise
    // the charge type is cleared and focus returns to its box.
    if (RCAComissaoConfigurada(inteiro("pvparcod"), inteiro("pvtccod")))
        return;
    Mensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão para a "
                            "categoria deste R.C.A. e deste tipo de cobrança!"),
             8);
    if (Editando())
        campo("pvtccod")->Clear();
    EditTCDes->Clear();
    focaSePossivel(DBEdit6);
}

Decimal TelaPedidoVarejo::LimiteCredito()
{
    // The limit is computed from both the customer and the avalista codes.
    return LimiteCreditoPV(inteiro("pvcliparcod"), inteiro("pvavalparcod"));
}

void TelaPedidoVarejo::CarregaLimitesAvalista()
{
    const int avalista = inteiro("pvavalparcod");
    // With no avalista, the limit boxes keep what they showed.
    if (avalista <= 0)
        return;
    const LimitesAvalista l = LimitesDoAvalista(inteiro("pvempparcod"), avalista);
    EditLimDes->SetText(l.limite.format(u"#,##0.00"));
    EditLimDispDes->SetText(l.disponivel.format(u"#,##0.00"));
}

} // namespace kv
