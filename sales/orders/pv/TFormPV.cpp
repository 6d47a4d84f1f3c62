/*
 * The sales order screen: it shows one order header from QueryPV, its items from QueryPVI and its
 * negotiated instalments from QPvPlpg, and lets the user create, change, save, abandon, delete,
 * search, print and map orders. QueryPVAfterScroll is the refresh point: each time the current
 * order changes it reloads the descriptions, notes, items, instalments, totals and flexible
 * balance. The header lookups for representative, customer, plan, collection and operation chain
 * into one another, and a refused customer clears the fields that depend on it. State shared
 * across methods, such as PedidoEmDigitacao, StatusCarregado, SaldoFlex and LivroPreco, decides
 * how cancelling, mapping and pricing behave. habilitaEstado must run after every state change so
 * the buttons and edits match.
 */
#include "sales/orders/pv/TFormPV.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/counter_order/TFormInfoGrupoCliente.h"
#include "sales/counter_order/TFormPVImgPro.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TPoliticaCalculoEditValorDesc.h"
#include "sales/orders/pv/AutorizacaoPedido.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/ComandosPedido.h"
#include "sales/orders/pv/ConsultasPV.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/ImportacaoPropostaPV.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/PlanoNegociado.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/orders/pv/TFormPVBusca.h"
#include "sales/orders/pv/TelaItensPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"
#include "shell/InformacoesGerais.h"
#include "shell/Login.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormLogin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QVariantList>

#include <algorithm>
#include <iterator>
#include <memory>

// The screen's single global instance; the destructor clears it only when it still points at the
// object being destroyed.
TFormPV *FormPV = nullptr;

// Optional hook set from outside the class; when it is empty, recusaPendenciaCliente shows a
// "routine unavailable" message instead of opening the analysis.
std::function<void(int cliente)> TFormPV::AbrirAnaliseCliente;
std::function<QDateTime()> TFormPV::RelogioEstacao;

namespace tformpv {

// F11 is given its own constant here so FormKeyDown's switch can use it next to the platform's VK_
// constants.
constexpr quint16 VK_F11 = 122;

// Every money field on the screen goes through this one two-decimal pattern with grouping, so all
// totals and limits look alike.
QString dinheiro(const kv::Decimal &valor)
{
    return valor.format(u"#,##0.00");
}

// Insert counts as editing too, so a new, not yet posted header unlocks the same controls as an
// existing order opened for change.
bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// The statuses whose situation the radio group may change.
bool statusEscolhivel(const QString &status)
{
    // Trimmed so a status padded with spaces still matches. Of the radio group's values,
    // separating, mounted and invoiced (MP, MT, FT) are left out, so their situation cannot be
    // picked by hand.
    const QString s = status.trimmed();
    return s == QLatin1String("AA") || s == QLatin1String("AB") || s == QLatin1String("AP") || s == QLatin1String("EX");
}

} // namespace tformpv

// A screen being destroyed leaves FormPV alone when FormPV already refers to another instance.
TFormPV::~TFormPV()
{
    if (FormPV == this)
        FormPV = nullptr;
}

// Expects a list of channel then administrator flag; a missing entry yields an empty channel and
// false through QVariantList::value.
void TFormPV::DefineModo(const QVariant &modo)
{
    const QVariantList l = modo.toList();
    Canal = l.value(0).toString();
    ModoAdministrador = l.value(1).toBool();
}

// --- lookups

QString TFormPV::MontaSQLBusca(QWidget *controle, quint8 tipo) const
{
    using kv::CampoBuscaPV;
    // Proposals are searched by customer alone, outside the table of header fields below.
    if (controle == EditPropCod)
        return kv::SQLBuscaProposta(tipo, Cliente());
    // Each control maps to exactly one search kind; the loop takes the first match, and a control
    // not listed gets an empty SQL.
    const std::pair<QWidget *, CampoBuscaPV> campos[] = {
        {DBEditEmp, CampoBuscaPV::Empresa},          {DBEditRCA, CampoBuscaPV::Representante},
        {DBEditCli, CampoBuscaPV::Cliente},          {DBEditCliEnd, CampoBuscaPV::EnderecoEntrega},
        {DBEditTC, CampoBuscaPV::Cobranca},          {DBEditPP, CampoBuscaPV::Plano},
        {DBEditOPNF, CampoBuscaPV::Operacao},        {DBEditRefNF, CampoBuscaPV::NotaReferenciada},
        {EditPlpgTC, CampoBuscaPV::CobrancaParcela}, {EditHCProCod, CampoBuscaPV::ProdutoHistorico},
    };
    for (const auto &[c, campo] : campos) {
        if (controle != c)
            continue;
        kv::ContextoBuscaCabecalhoPV x;
        x.cliente = Cliente();
        x.representante = inteiro("pvrcaparcod");
        // Before the header has a company, as on a fresh insert, searches fall back to the
        // logged-in company.
        x.empresa = EmpresaPedido() > 0 ? EmpresaPedido() : CodigoEmpresa;
        // Only the collection search is narrowed by the plan's average term typed in
        // EditPPPzMedio.
        if (campo == CampoBuscaPV::Cobranca)
            kv::LeNumeroDigitado(EditPPPzMedio->Text().trimmed(), &x.prazoMedio);
        if (campo == CampoBuscaPV::Operacao) {
            // Operations are filtered by the current operation's status and by whether the order
            // already has items, so an order with lines is offered only compatible operations.
            x.statusOperacoes = FiltroStatusOperacaoPedido(OperacaoAtual.status, PossuiItens(), 0);
            x.filtroCPF = FiltroOperacaoCPF;
        }
        return kv::SQLBuscaCabecalhoPV(campo, tipo, x);
    }
    return QString();
}

// --- creation, show and close

void TFormPV::carregaConfiguracao()
{
    // Fills the three permission flags that habilitaEstado hands to HabilitaBotoes.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const kv::ConfTelaPV conf = kv::LeConfTelaPV(CodigoEmpresa);
    // At least one decimal place, so the price pattern never ends in a bare decimal point.
    const int casas = std::max(1, conf.casasPreco);
    FormatoPreco = QStringLiteral("#,##0.") + CompletaZeros(QStringLiteral("0"), casas);
    // The button caption can be overridden from the registry; an empty value keeps "Pro.".
    const QString caption = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    bbPro->SetCaption(caption.isEmpty() ? QStringLiteral("Pro.") : caption);
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    PermiteAlterarPlano = conf.alteraPlano;
    UsaAutorizacaoDesconto = conf.autorizacaoDesconto;
    TravaProdutoSemEstoque = conf.travaSemEstoque;
    TravaProdutoSemEstoqueCont = conf.travaSemEstoqueContabil;
    UsaCortes = conf.usaCortes;
    BloqueiaGrupoCliente = conf.bloqueiaGrupoCliente;
    FormatoQuantidadeGrade(DBGrid2);
    // Per-user rights are read once at creation; changing them takes effect on the next opening of
    // the screen.
    AlteraPedidoMapeado = ModeloPrivAcaoUsuario::AlteraPedidoMapeado();
    AlteraPedidoMontado = ModeloPrivAcaoUsuario::AlteraPedidoMontado();
    NaoRecalcularPrecoTrocaPlano = ModeloPrivAcaoUsuario::NaoRecalculaPrecoTrocaPlano();
    PermiteDescontoPVMax = ModeloPrivAcaoUsuario::PermiteDescontoPVMax();
    DireitoCarregamentoRota = kv::TemDireitoRotina(QStringLiteral("formcar"));
    DireitoCarregamentoPedido = kv::TemDireitoRotina(QStringLiteral("formcarpv"));
    DireitoFaturamento = kv::TemDireitoRotina(QStringLiteral("formfatped"));
    // Lookups are wired first, so the loop below only fills OnEnter and OnExit handlers that the
    // lookups left empty.
    ligaLookups();
    // The remaining edits only colour on entry and exit.
    for (kv::EditBase *e : findChildren<kv::EditBase *>()) {
        if (!e->OnEnter)
            e->OnEnter = [](TObject *s) { EntraCampo(s); };
        if (!e->OnExit)
            e->OnExit = [](TObject *s) { SaiCampo(s); };
    }

    // The order this user left being typed is offered back; refused, it is
    // abandoned.
    const kv::PedidoDigitado digitado = kv::PedidoEmDigitacaoDoUsuario(CodigoEmpresa, CodigoUsuario);
    // Cleared before the check, so a previous run cannot leave a stale order to recover.
    PedidoRecuperado = 0;
    EmpresaPedidoRecuperado = 0;
    if (digitado.pedido <= 0)
        return;
    // Accepting only stores the order here; FormShow opens it through RecuperaPedidoEmDigitacao
    // once the form is set up.
    if (Mensagem(kv::PerguntaRecuperacaoPedido(digitado.pedido, digitado.empresa), 16) == mrYes) {
        PedidoRecuperado = digitado.pedido;
        EmpresaPedidoRecuperado = digitado.empresa;
        return;
    }
    kv::AbandonaPedidoDigitado(digitado.pedido, CodigoEmpresa);
}

// Resets the panels, binds the status radio items, initialises the form, then opens any order kept
// from carregaConfiguracao.
void TFormPV::FormShow(TObject *)
{
    PanelConsumidor->SetVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelDtProg, LabelPedCli, DBEditDtProg, DBEditPedCli})
        w->setVisible(true);
    // Captions and values pair by position, e.g. "Orçamento" stores "AP" and "Aprovado" stores
    // "AA"; both lists must keep the same order.
    DBRGStatus->SetItems({QStringLiteral("Orçamento"), QStringLiteral("Bloqueado"), QStringLiteral("Aprovado"),
                          QStringLiteral("Separando"), QStringLiteral("Montado"), QStringLiteral("Faturado")});
    DBRGStatus->SetValues({QStringLiteral("AP"), QStringLiteral("AB"), QStringLiteral("AA"), QStringLiteral("MP"),
                           QStringLiteral("MT"), QStringLiteral("FT")});
    IniciaForm(this, &DsPV);
    // Must follow IniciaForm, since reopening the order needs the initialised datasets and
    // controls.
    RecuperaPedidoEmDigitacao();
    PermiteUVERepetida = kv::PermiteEmbalagemRepetidaPV(CodigoEmpresa);
    habilitaEstado();
}

// Does nothing unless carregaConfiguracao stored an order. Setting PedidoEmDigitacao afterwards
// makes a later Desistir abandon the order instead of reverting a change.
void TFormPV::RecuperaPedidoEmDigitacao()
{
    if (PedidoRecuperado <= 0)
        return;
    AbrePedido(PedidoRecuperado, EmpresaPedidoRecuperado);
    tbAlterarClick(tbAlterar);
    PedidoEmDigitacao = true;
}

// Used with 0, 0 to clear the screen after a deletion. When the query is empty the refresh is
// called directly, so descriptions, items and totals reset to nothing.
void TFormPV::AbrePedido(int pedido, int empresa)
{
    QueryPV.Close();
    QueryPV.Params[0].SetAsInteger(pedido);
    QueryPV.Params[1].SetAsInteger(empresa);
    QueryPV.Open();
    if (QueryPV.IsEmpty())
        QueryPVAfterScroll(&QueryPV);
    // The status as it came from the database; mapping hands it to MarcaPedidoMapeado, and it
    // stays fixed while the user edits the radio group.
    StatusCarregado = QueryPV.IsEmpty() ? QString() : QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    habilitaEstado();
}

void TFormPV::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Read before FechaForm, which may cancel or save the header and change the current record.
    const int pedido = CodigoPedido();
    // The save question first: Cancel keeps the screen, and the order, as
    // they are.
    FechaForm(this, &QueryPV);
    // The order is released from this user only when FechaForm returns; an abort raised by the
    // save question skips this and the close below.
    kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
    QueryPVI.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormPV::tbSairClick(TObject *)
{
    Close();
}

// --- keys

void TFormPV::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Keys set to 0 are consumed so the default handling does not act on them too.
    switch (Key) {
    case VK_ESCAPE:
        Key = 0;
        // Outside editing, Escape closes; while editing it runs Desistir, whose failures are shown
        // as messages, then refreshes the controls even when the user said no.
        if (!Editando()) {
            Close();
            return;
        }
        executa([this] { Desistir(); });
        habilitaEstado();
        return;
    case VK_F1:
        Application().HelpContext(54);
        return;
    case VK_DOWN:
        cicloModoBusca();
        return;
    case tformpv::VK_F11: {
        Key = 0;
        // The product comes from the entry code first, then from the current item line; a
        // non-numeric text reads as 0 and falls through.
        int produto = EditProCod->Text().trimmed().toInt();
        if (produto <= 0 && QueryPVI.Active() && !QueryPVI.IsEmpty())
            produto = QueryPVI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        if (produto <= 0) {
            Mensagem(QStringLiteral("Selecione um produto na busca de produto ou no grid de Itens do Pedido"), 4);
            return;
        }
        auto imagem = std::make_unique<TFormPVImgPro>();
        imagem->MostraImagemProduto(produto);
        return;
    }
    case VK_F12:
        Key = 0;
        // Only works while the header is in edit state, because habilitaEstado enables
        // tbAutorizacao just then.
        if (tbAutorizacao->Enabled())
            tbAutorizacao->Click();
        return;
    default:
        return;
    }
}

void TFormPV::FormKeyPress(TObject *Sender, QChar &Key)
{
    QWidget *ativo = QApplication::focusWidget();
    // In the telemarketing channel three fields take their own keys; elsewhere only the quantity
    // does. All other fields go to the shared key handler.
    const bool telemarketing = Canal == QLatin1String("TL");
    // These fields handle their own keys.
    if (telemarketing && (ativo == DBEditPedCli || ativo == EditPercDescAplicado || ativo == EditDtVenc))
        return;
    if (!telemarketing && ativo == EditQtde)
        return;
    TeclaPressionada(Sender, Key);
}

// --- state

bool TFormPV::Editando() const
{
    return tformpv::editando(QueryPV);
}

// Reads an integer header field, giving 0 when no order is open, so callers can treat "none" and
// "not chosen" alike with a <= 0 test.
int TFormPV::inteiro(const char *campo) const
{
    if (!QueryPV.Active() || QueryPV.IsEmpty())
        return 0;
    return QueryPV.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

// An invalid QVariant clears the field to null instead of writing a value; LimpaCliente and the
// failed lookups rely on this.
void TFormPV::defineCampo(const char *campo, const QVariant &valor)
{
    TField *f = QueryPV.FieldByName(QString::fromLatin1(campo));
    if (valor.isValid())
        f->SetValue(valor);
    else
        f->Clear();
}

int TFormPV::CodigoPedido() const
{
    return inteiro("pvcod");
}

int TFormPV::EmpresaPedido() const
{
    return inteiro("pvempparcod");
}

int TFormPV::Cliente() const
{
    return inteiro("pvcliparcod");
}

bool TFormPV::PossuiItens() const
{
    return m_pedidoPV->PossuiItens();
}

void TFormPV::HabilitaCabecalho(bool habilita)
{
    // Toggles company, representative and customer edits and buttons together; habilitaEstado then
    // narrows some of them again.
    for (TControl *c : std::initializer_list<TControl *>{DBEditEmp, bbEmp, DBEditRCA, bbRCA, DBEditCli, bbCli})
        c->SetEnabled(habilita);
}

void TFormPV::DsPVStateChange(TDataSource *)
{
    habilitaEstado();
}

// Recomputes every button and edit from the dataset state and the trimmed stored status; called
// after each state change and after most commands.
void TFormPV::habilitaEstado()
{
    const bool edita = Editando();
    const QString status = QueryPV.Active() && !QueryPV.IsEmpty()
                               ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()
                               : QString();
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // A user without the plan-change right can still see the plan but neither type it nor open its
    // search.
    DBEditPP->SetReadOnly(edita && !PermiteAlterarPlano);
    bbPP->SetEnabled(edita && PermiteAlterarPlano);
    // In edit state only, not insert, so authorization needs a header that was already posted.
    tbAutorizacao->SetEnabled(QueryPV.State() == dsEdit);
    bbDetalhesBloq->SetEnabled(CodigoPedido() > 0);
    for (TControl *c : std::initializer_list<TControl *>{bbCliNovo, bbOPNF, bbRefNF, bbTC, bbCliEnd, bbOrigemPreco,
                                                         gbPlanoNegociado})
        c->SetEnabled(edita);
    // The band list only when the product in entry has bands.
    bbDescQtde->SetEnabled(edita && !m_entradaPV->Faixas.isEmpty());
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa})
        m->SetReadOnly(!edita);
    DBGridPvPlpg->SetReadOnly(!edita);

    HabilitaCabecalho(edita);
    // Once the header has been posted and re-edited, who the order is for
    // stays fixed; the administrator may still change it.
    const bool cabecalho = QueryPV.State() == dsInsert || (ModoAdministrador && edita);
    for (TControl *c : std::initializer_list<TControl *>{bbCli, DBEditRCA, bbRCA, DBEditCli, DBEditEmp, bbEmp})
        c->SetEnabled(cabecalho);

    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditProCod, EditInfoAdicional, EditVlVenda,
                                                                 EditPercDescAplicado, EditQtde, EditPlpgNumParc,
                                                                 EditPlpgTC, EditPlpgIntervalo, EditDtVenc}) {
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    for (TEdit *e : {EditProDes, EditEmbDes, EditUn, EditMaster, EditEstoqueGerencial, EditEstoqueContabil,
                     EditVlProduto, EditPromocao, EditDescQtdeCod, EditPercDesc, EditPercAum, EditVlUnit, EditPviVlST,
                     EditPviVlIPI, EditPviVlFinalUnit, EditPviVlFinal})
        e->SetEnabled(edita);
    for (TControl *c : std::initializer_list<TControl *>{bbPro, bbseta, sbCesta, bbPlpgTC})
        c->SetEnabled(edita);

    // Mapping needs a saved order viewed outside editing whose status is not mounted, invoiced or
    // excluded.
    tbMapear->SetEnabled(!edita && CodigoPedido() > 0 && status != QLatin1String("MT")
                         && status != QLatin1String("FT") && status != QLatin1String("EX"));
    tbMontarCarregamentoRota->SetVisible(!edita && DireitoCarregamentoRota);
    tbMontarCarregamentoPedido->SetVisible(!edita && DireitoCarregamentoPedido);
    tbFaturarPedido->SetVisible(!edita && DireitoFaturamento);
    // The radio group opens only while editing and only for the four statuses statusEscolhivel
    // accepts.
    DBRGStatus->SetReadOnly(!(edita && tformpv::statusEscolhivel(status)));
}

// Leaving the item area drops the half-typed entry and unlocks the header again only when the
// order has no lines.
void TFormPV::GroupBox1Exit(TObject *)
{
    m_entradaPV->LimpaEntrada();
    mostraEntrada();
    HabilitaCabecalho(!PossuiItens());
}

// --- refresh

void TFormPV::mostraCodigo()
{
    const int codigo = CodigoPedido();
    // An order without a code shows the label with nothing after the arrow.
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + (codigo > 0 ? QString::number(codigo) : QString()));
}

void TFormPV::carregaObservacoes()
{
    const int pedido = CodigoPedido();
    // With no order, three empty texts keep the indexes valid: order note, mapping note, invoice
    // note in that order.
    const QStringList textos =
        pedido > 0 ? kv::ObservacoesPV(pedido, EmpresaPedido()) : QStringList{QString(), QString(), QString()};
    MemoObsPed->SetText(textos[0]);
    MemoObsMapa->SetText(textos[1]);
    MemoObsNF->SetText(textos[2]);
    // Keeps the loaded texts apart from the memos, which the user may edit.
    for (int i = 0; i < 3; ++i)
        ObservacoesCarregadas[i] = textos[i];
    const QString nova = QStringLiteral(" - NOVA OBSERVAÇÃO");
    // A tab is flagged only when its note is not empty; the panel is highlighted when any of the
    // three has text.
    TabObsPed->SetCaption(QStringLiteral("Observação do Pedido") + (textos[0].isEmpty() ? QString() : nova));
    TabObsMapa->SetCaption(QStringLiteral("Obeservação do Mapeamento") + (textos[1].isEmpty() ? QString() : nova));
    TabObsNF->SetCaption(QStringLiteral("Observação da Nota Fiscal") + (textos[2].isEmpty() ? QString() : nova));
    const bool alguma = !textos[0].isEmpty() || !textos[1].isEmpty() || !textos[2].isEmpty();
    PanelObs->SetColor(alguma ? TColor(0xFFFF) : clBtnFace);
}

void TFormPV::QueryPVAfterScroll(TDataSet *)
{
    // A basket added belongs to the order it was added to.
    m_entradaPV->DefineCestaLancada(0);
    CarregaOperacaoAtual(inteiro("pvopnfcod"));
    // A saved order used its grant already; one still being typed has not.
    DescontoGravado = QueryPV.Active() && !QueryPV.IsEmpty()
                              && QueryPV.FieldByName(QStringLiteral("pvsit"))->AsString() != StatusPedidoToStr(spDigitando)
                          ? inteiro("pvdescpvcod")
                          : 0;
    carregaObservacoes();
    mostraCodigo();
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    const int cliente = Cliente();
    if (pedido > 0) {
        PreencheControles(kv::SQLDescricoesPV(),
                          QVariantList{pedido, empresa},
                          {EditEmpDes, EditRCADes, EditCliDes, EditCNPJCPF, EditLimite, EditFantasia, EditTCDes,
                           EditPPDes, EditPPPzMedio, EditOPNFDes, EditsEndereco[0], EditsEndereco[1], EditsEndereco[2],
                           EditsEndereco[3], EditsEndereco[4], EditsEndereco[5], EditsEndereco[6], EditsEndereco[7],
                           EditsEndereco[8], EditsEndereco[9], EditBairro, EditLocalidade});
        // The limit is reformatted as money only when the query's text parses; otherwise it stays
        // as read.
        kv::Decimal limite;
        if (kv::Decimal::tryParse(EditLimite->Text().trimmed(), &limite))
            EditLimite->SetText(tformpv::dinheiro(limite));
    }
    // Without a customer the available limit shows as zero, not as the previous customer's value.
    EditLimiteDisp->SetText(tformpv::dinheiro(cliente > 0 ? LimiteDisponivel(cliente, 0) : kv::Decimal()));
    EditTopoCliDes->SetText(EditCliDes->Text());
    EditTopoFantasia->SetText(EditFantasia->Text());
    CarregaLivroPreco();
    mostraEntrega(cliente);
    mostraMensagemForcaVendas();
    if (cliente > 0)
        EditCNPJCPF->SetText(FormataCNPJCPF(EditCNPJCPF->Text()));
    // Items and instalments are reopened for the same order and company, so the grids never show
    // lines of another order.
    QueryPVI.Close();
    QueryPVI.Params[0].SetAsInteger(pedido);
    QueryPVI.Params[1].SetAsInteger(empresa);
    QueryPVI.Open();
    QPvPlpg.Close();
    QPvPlpg.Params[0].SetAsInteger(pedido);
    QPvPlpg.Open();
    totalizaItens();
    CarregaSaldoFlex();
    mostraFlex();
    EditEmpDes->SetText(kv::NomeParceiroPedido(empresa));
    // The statement and the flexible balance mean nothing for the company's
    // default customer.
    const int padrao = kv::ClienteVarejoEmpresa(CodigoEmpresa);
    const bool informa = cliente <= 0 || cliente != padrao;
    Paginas[3]->SetTabVisible(informa);
    Paginas[4]->SetTabVisible(informa);
}

void TFormPV::mostraEntrega(int cliente)
{
    // The delivery box appears when the order already has a delivery address or when the customer
    // has one to pick.
    GBEndEntrega->SetVisible(inteiro("pvcliendcod") > 0 || kv::ClienteTemEnderecoEntregaPV(cliente));
}

void TFormPV::mostraMensagemForcaVendas()
{
    MemoMensagemGravacao->Clear();
    const kv::TabelasForcaVendas tabelas = kv::TabelasDaForcaVendas();
    if (CodigoPedido() <= 0)
        return;
    MemoMensagemGravacao->SetText(kv::MensagemForcaVendasPV(tabelas.pedidos, CodigoPedido(), EmpresaPedido()));
}

// Builds the totals from the item values stored in the database, not from QueryPVI, plus the
// header's discount, total and insurance.
void TFormPV::totalizaItens()
{
    using kv::Decimal;
    const kv::TotaisGravadosPV gravados = kv::TotaisItensGravadosPV(EmpresaPedido(), CodigoPedido());
    const Decimal tabela = gravados.tabela, st = gravados.st, ipi = gravados.ipi;
    const int itens = gravados.itens;
    const Decimal desconto = kv::ValorDecimal(QueryPV.Active() && !QueryPV.IsEmpty()
                                                  ? QueryPV.FieldByName(QStringLiteral("pvvldesc"))->Value()
                                                  : QVariant());
    const auto valor = [this](const char *c) {
        return kv::ValorDecimal(QueryPV.Active() && !QueryPV.IsEmpty()
                                    ? QueryPV.FieldByName(QString::fromLatin1(c))->Value()
                                    : QVariant());
    };
    EditValorTabela->SetText(tformpv::dinheiro(tabela));
    EditVlST->SetText(tformpv::dinheiro(st));
    EditVlIPI->SetText(tformpv::dinheiro(ipi));
    EditQtdeItens->SetText(QString::number(itens));
    // e.g. table 1000.00 and discount 50.00 give a subtotal of 950.00.
    EditSubTotal->SetText(tformpv::dinheiro(tabela - desconto));
    // The shown total adds ST and IPI, which are not in pvvltotal; with pvvltotal 950, insurance
    // 0, ST 30 and IPI 20 it shows 1000.00.
    const Decimal total = valor("pvvltotal") + valor("pvvlseguro") + st + ipi;
    EditVlTotal->SetText(tformpv::dinheiro(total));
    // Only with a positive table value, so an order without items never divides by zero and the
    // old percentage text stays; 50 of 1000 gives 5.00.
    if (tabela > Decimal())
        EditTotalPercDesc->SetText(tformpv::dinheiro(desconto.multiply(100).divide(tabela, 2, kv::Rounding::HalfEven)));
    // Instalments are summed from the database; the difference is the total minus them, e.g.
    // 1000.00 less 900.00 shows 100.00 still to spread.
    const Decimal lancado = kv::TotalParcelasNegociadasPV(CodigoPedido());
    LabelTotalLancado->SetCaption(tformpv::dinheiro(lancado));
    LabelDiferenca->SetCaption(tformpv::dinheiro(total - lancado));
}

// --- lifecycle

void TFormPV::tbNovoClick(TObject *)
{
    PageControl1->SetActivePageIndex(0);
    if (!QueryPV.Active())
        QueryPV.Open();
    // Insert triggers QueryPVNewRecord, which fills the header defaults before the flexible
    // balance is read from the default representative.
    QueryPV.Insert();
    StatusBar1->Panels(2)->SetText(QString());
    EditValorTabela->SetText(QStringLiteral("0,00"));
    EditSubTotal->SetText(QStringLiteral("0,00"));
    EditTotalPercDesc->Clear();
    FiltroOperacaoCPF = kv::FiltroOperacaoCPF(QString());
    SaldoFlex = kv::SaldoFlexNovoPedido(inteiro("pvrcaparcod"));
    mostraFlex();
    // The new order is written at once, so it gets its number and its "typing" situation is stored
    // before any item is entered.
    GravaCabecalhoEItens();
    QueryPVAfterScroll(&QueryPV);
    HabilitaCabecalho(true);
    // Marks the order as one being typed, so giving up abandons it rather than reverting a change.
    PedidoEmDigitacao = true;
    StatusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    tbImportProp->SetEnabled(true);
}

// Fills a new header with the configured defaults and clears every description left by the
// previous order.
void TFormPV::QueryPVNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("pvrcaparcod")));
    // What the previous order showed does not belong to the new one.
    for (TEdit *e : {EditRCADes, EditCliDes, EditFantasia, EditCNPJCPF, EditLimite, EditLimiteDisp, EditBairro,
                     EditLocalidade, EditTCDes, EditPPDes, EditPPPzMedio, EditOPNFDes, EditRefNFDes, EditTopoCliDes,
                     EditTopoFantasia, Editlpdes})
        e->Clear();
    for (TEdit *e : EditsEndereco)
        e->Clear();
    const kv::PadroesNovoPV conf = kv::LePadroesNovoPV(CodigoEmpresa);
    defineCampo("pvsta", conf.orcamento ? QStringLiteral("AP") : QStringLiteral("AA"));
    defineCampo("pvsit", StatusPedidoToStr(spDigitando));
    defineCampo("pvcanal", Canal);
    const int cliente = conf.cliente;
    const int rca = conf.representante;
    const int operacao = conf.operacao;
    const int cobranca = conf.cobranca;
    const int plano = conf.plano;
    // The representative is set before the customer, so in the telemarketing channel
    // CarregaCliente keeps it and does not look up the customer's main one.
    if (rca > 0) {
        defineCampo("pvrcaparcod", rca);
        bbRCAClick(DBEditRCA);
    }
    if (operacao > 0) {
        defineCampo("pvopnfcod", operacao);
        EditOPNFDes->SetText(kv::DescricaoOperacaoPedido(operacao));
    }
    defineCampo("pvempparcod", CodigoEmpresa);
    EditEmpDes->SetText(kv::NomeParceiroPedido(CodigoEmpresa));
    if (cliente > 0) {
        defineCampo("pvcliparcod", cliente);
        bbCliClick(DBEditCli);
    }
    // Tested again through Cliente() because the customer lookup may have refused the default and
    // cleared it; collection and plan only follow an accepted customer.
    if (Cliente() > 0) {
        // These defaults run after CarregaCliente and overwrite the collection and plan that the
        // customer's own data may have filled.
        if (cobranca > 0) {
            defineCampo("pvtccod", cobranca);
            bbTCClick(DBEditTC);
        }
        if (plano > 0) {
            defineCampo("pvplpgcod", plano);
            bbPPClick(DBEditPP);
        }
    }
    // pvcod starts at 0 so QueryPVBeforePost gives the header a fresh number on its first post.
    for (const char *c : {"pvcod", "pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvcol", "pvvlfrete", "pvvlseguro"})
        defineCampo(c, 0);
    defineCampo("pvdtprog", DataHoraServidor().date());
    EditVlST->SetText(QStringLiteral("0,00"));
    EditVlIPI->SetText(QStringLiteral("0,00"));
    EditQtdeItens->SetText(QStringLiteral("0"));
    defineCampo("pvbloq", QStringLiteral("N"));
    defineCampo("pvtipofrete", QStringLiteral("0"));
}

void TFormPV::QueryPVBeforePost(TDataSet *DataSet)
{
    TField *codigo = DataSet->FieldByName(QStringLiteral("pvcod"));
    // usInserted covers a header that was posted to the cache but whose write failed; it still
    // counts as new.
    const bool novo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    if (novo) {
        // A header whose first write failed keeps the number it was given.
        if (codigo->AsInteger() <= 0) {
            const int numero = kv::NovoCodigoPedido();
            codigo->SetAsInteger(numero);
            defineCampo("pvnumped", numero);
            defineCampo("pvcadusuparcod", CodigoUsuario);
            defineCampo("pvcadhorario", DataHoraServidor());
        }
        return;
    }
    // The altering user and time are written only when none is stored, so a later post in the same
    // edit leaves them as they are.
    if (DataSet->FieldByName(QStringLiteral("pvaltusuparcod"))->AsInteger() <= 0) {
        defineCampo("pvaltusuparcod", CodigoUsuario);
        defineCampo("pvalthorario", DataHoraServidor());
    }
}

// Posts to the cache, then writes the header and recounts the products' reservation in one
// transaction. On failure the transaction is undone and the cached change stays pending for a
// retry; CommitUpdates runs only after success.
void TFormPV::GravaCabecalho()
{
    QueryPV.Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        QueryPV.ApplyUpdates();
        // The header holds the status and the operation, which decide what
        // the lines reserve.
        kv::RecontaReservaProdutos(EmpresaPedido(), kv::ProdutosDoPedido(EmpresaPedido(), CodigoPedido()));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    QueryPV.CommitUpdates();
    // Put back in edit so the user keeps typing the same order after the intermediate save.
    QueryPV.Edit();
}

void TFormPV::GravaCabecalhoEItens()
{
    m_pedidoPV->GravaPedidoEItens();
}

// Refuses by stored status and the user's mapped and mounted rights, then takes the order for this
// user; a non-empty answer from TomaPedidoParaAlteracao refuses too.
void TFormPV::tbAlterarClick(TObject *)
{
    executa([this] {
        const int pedido = CodigoPedido();
        if (pedido <= 0)
            return;
        const QString recusa =
            kv::RecusaAlteracaoPedido(kv::StatusGravadoPedido(pedido), AlteraPedidoMapeado, AlteraPedidoMontado);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        const QString titular = kv::TomaPedidoParaAlteracao(pedido, CodigoUsuario);
        if (!titular.isEmpty())
            throw Exception(titular);
        QueryPV.Edit();
        // The header goes back to "typing" and records who is changing it.
        defineCampo("pvsit", StatusPedidoToStr(spDigitando));
        defineCampo("pvusuparcodalterando", CodigoUsuario);
        HabilitaCabecalho(true);
    });
}

void TFormPV::tbGravarClick(TObject *)
{
    // Set only after a confirmed, successful save. Answering no, or any caught error, leaves it
    // false and ends in Abort, which also stops a close that asked for the save.
    bool gravou = false;
    try {
        if (Mensagem(QStringLiteral("Tem certeza que deseja gravar este pedido?"), 16) == mrYes) {
            executaGravacao();
            gravou = true;
        }
    } catch (const EAbort &) {
        // Said what it had to.
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, nullptr);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    habilitaEstado();
    // An order not saved stays on the screen, also when the save came from
    // closing it.
    if (!gravou)
        Abort();
}

void TFormPV::tbExcluirClick(TObject *)
{
    executa([this] {
        // No order, nothing to do. Status and rights are checked first; only when they allow it is
        // the order checked for references elsewhere.
        const int pedido = CodigoPedido();
        if (pedido <= 0)
            return;
        QString recusa =
            kv::RecusaExclusaoPedido(kv::StatusGravadoPedido(pedido), AlteraPedidoMapeado, AlteraPedidoMontado);
        if (recusa.isEmpty())
            recusa = kv::RecusaPedidoReferenciado(pedido);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), 1) != mrYes)
            return;
        auto exclusao = std::make_unique<TFormExc>();
        exclusao->Origem = QStringLiteral("formpv");
        exclusao->Fonte = &DsPV;
        // The exclusion releases the order's reservation in its own
        // transaction.
        exclusao->ShowModal();
        exclusao.reset();
        // After the exclusion window the screen is cleared with an empty query rather than left on
        // the deleted order.
        AbrePedido(0, 0);
        tbExcluir->SetEnabled(false);
    });
}

void TFormPV::tbBuscarClick(TObject *)
{
    auto busca = std::make_unique<TFormPVBusca>();
    busca->QueryPedido = &QueryPV;
    // On OK the search has positioned QueryPV; the loaded status is kept and the order counts as
    // saved, so giving up reverts instead of abandoning.
    if (busca->ShowModal() == mrOk) {
        StatusCarregado = QueryPV.Active() && !QueryPV.IsEmpty()
                              ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()
                              : QString();
        PedidoEmDigitacao = false;
    }
    habilitaEstado();
}

void TFormPV::Desistir()
{
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != mrYes)
        return;
    // Captured before Cancel, which takes the dataset out of edit state.
    const bool alteracao = QueryPV.State() == dsEdit;
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    // An order being typed is abandoned; a change to a saved order is undone with the plan and
    // collection now in the header.
    if (PedidoEmDigitacao)
        kv::AbandonaPedidoDigitado(pedido, empresa);
    else
        kv::DesisteAlteracaoPedido(pedido, inteiro("pvplpgcod"), inteiro("pvtccod"));
    // Cancel runs QueryPVAfterCancel, which drops the cached updates and releases the order.
    QueryPV.Cancel();
    // The stored order is read again: after an abandon its status is "EX".
    if (alteracao)
        AbrePedido(pedido, empresa);
}

void TFormPV::QueryPVAfterCancel(TDataSet *)
{
    // Only a header with a code has stored rows to protect and a lock to release; a cancelled
    // insert without a code skips both.
    const int pedido = CodigoPedido();
    if (pedido > 0) {
        // Nothing of the cancelled header may reach the database later: a
        // cached row would write its old status over an abandoned order's
        // "EX". The situation is written alone, at once.
        QueryPV.CancelUpdates();
        kv::MarcaPedidoAprovado(pedido);
        kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
    }
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

// --- header lookups

void TFormPV::bbRCAClick(TObject *Sender)
{
    // Flexible balance and product filter follow the representative only after a successful
    // lookup; a cancelled one changes nothing.
    TCriadorLookup *lookup = lookupDe(DBEditRCA);
    if (!lookup || !lookup->ExecutarLookup(Sender))
        return;
    CarregaSaldoFlex();
    mostraFlex();
    FiltroProdutosRCA = kv::FiltroProdutosRCA(inteiro("pvrcaparcod"));
}

void TFormPV::bbCliClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditCli);
    try {
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        // When a plan is already chosen, the item prices are recalculated for the new customer.
        CarregaCliente();
        if (inteiro("pvplpgcod") > 0)
            AplicaPlanoPagamento();
    } catch (const EAbort &) {
        // A silent abort passes through; any other error clears the customer while editing and is
        // shown.
        throw;
    } catch (const kv::BaseException &e) {
        if (Editando())
            defineCampo("pvcliparcod", QVariant());
        Mensagem(e.message(), 4);
    }
}

// Loads the chosen customer into the header and checks it. Any refusal, silent or with text, ends
// in LimpaCliente, so the header never keeps a refused customer with its collection and plan.
void TFormPV::CarregaCliente()
{
    const int cliente = Cliente();
    if (cliente <= 0)
        return;
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    try {
        // The delivery address belongs to the previous customer and is cleared first.
        defineCampo("pvcliendcod", QVariant());
        mostraEntrega(cliente);
        const kv::ClientePedido c = kv::LeClientePedido(cliente);
        LocalidadeCliente = c.localidade;
        PracaCliente = c.praca;
        EditLocalidade->SetText(c.localidadeDescricao);
        EditBairro->SetText(c.bairroEntrega);
        ClienteCalculaFlex = c.calculaFlex;
        // The customer's own plan replaces the header's only when it has one.
        if (c.plano > 0) {
            defineCampo("pvplpgcod", c.plano);
            EditPPDes->SetText(c.planoDescricao);
            EditPPPzMedio->SetText(c.planoPrazoMedio.toString());
        }
        if (c.bloqueado == QLatin1String("S"))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") + c.observacaoBloqueio, campoCliente, true);
        const QString status = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
        // Automatic blocking by open debts is not checked for quotes ("AP").
        if (c.bloqueioAutomatico == QLatin1String("S") && status != QLatin1String("AP"))
            recusaPendenciaCliente(c, false);
        if (BloqueiaGrupoCliente) {
            auto grupo = std::make_unique<TFormInfoGrupoCliente>();
            grupo->CarregaGrupoCliente(cliente);
            // The group window appears only when there are pending items; a blocked group, or a
            // "no" to carry on, refuses the customer silently.
            if (grupo->TemPendencias()) {
                grupo->ShowModal();
                if (grupo->ClientesBloqueados
                    || Mensagem(QStringLiteral("Deseja continuar com a venda para esse cliente?"), 16) != mrYes)
                    throw TExcecaoDataSet(QString(), campoCliente, true);
            }
        }
        // A customer without a collection for its plan cannot take orders.
        const int cobranca = kv::CobrancaClientePlano(cliente, c.plano);
        if (cobranca <= 0)
            throw TExcecaoDataSet(QStringLiteral("Esse cliente não possui Cobrança configurada"), campoCliente, true);
        defineCampo("pvtccod", cobranca);
        EditTCDes->SetText(kv::DescricaoCobrancaPedido(cobranca));
        CarregaLivroPreco();
        // Checks the price book against the customer's state; it may throw, which ends in
        // LimpaCliente.
        kv::VerificaUFLivroPreco(LivroPreco, cliente);
        EditCNPJCPF->SetText(FormataCNPJCPF(c.documento));
        EditLimite->SetText(tformpv::dinheiro(kv::LimiteCreditoClientePV(cliente)));
        EditLimiteDisp->SetText(tformpv::dinheiro(LimiteDisponivel(cliente, 0)));
        EditFantasia->SetText(c.fantasia);
        if (c.operacao > 0) {
            defineCampo("pvopnfcod", c.operacao);
            EditOPNFDes->SetText(kv::DescricaoOperacaoPedido(c.operacao));
        }
        // Only in the telemarketing channel does the customer's main representative fill an empty
        // one; without a main one the representative is cleared.
        if (Canal == QLatin1String("TL")) {
            const kv::RepresentanteCliente rca = kv::RepresentantePrincipalCliente(cliente);
            if (rca.codigo > 0) {
                if (inteiro("pvrcaparcod") <= 0) {
                    defineCampo("pvrcaparcod", rca.codigo);
                    EditRCADes->SetText(rca.nome);
                }
                if (inteiro("pvrcaparcod") <= 0)
                    throw TExcecaoDataSet(QStringLiteral("Não existe RCA associado a este cliente."),
                                          QueryPV.FieldByName(QStringLiteral("pvrcaparcod")), true);
                CarregaSaldoFlex();
                mostraFlex();
            } else {
                defineCampo("pvrcaparcod", QVariant());
                EditRCADes->Clear();
            }
        }
        // The operation filter follows the customer's document, so operations for individuals or
        // companies are offered accordingly.
        FiltroOperacaoCPF = kv::FiltroOperacaoCPF(c.documento);
        EditTopoCliDes->SetText(EditCliDes->Text());
        EditTopoFantasia->SetText(EditFantasia->Text());
        MemoObsNF->SetText(c.observacaoNota);
        const int padrao = kv::ClienteVarejoEmpresa(CodigoEmpresa);
        Paginas[3]->SetTabVisible(cliente != padrao);
        Paginas[4]->SetTabVisible(cliente != padrao);
    } catch (const TExcecaoDataSet &e) {
        // An empty message means the reason was already shown, e.g. by the group window or
        // recusaPendenciaCliente.
        if (!e.message().isEmpty())
            Mensagem(e.message(), 8);
        LimpaCliente();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 8);
        LimpaCliente();
    }
}

// Returns quietly when there is no pending debt, or when the customer accepts negotiation and the
// user agrees to go on. Otherwise it shows the debt, opens the customer analysis when the hook is
// set, and refuses the customer silently.
void TFormPV::recusaPendenciaCliente(const kv::ClientePedido &c, bool contaAvalizadas)
{
    const int cliente = Cliente();
    const QString pendencia =
        kv::PendenciaFinanceiraCliente(cliente, kv::DiasAtrasoEmpresa(CodigoEmpresa), contaAvalizadas);
    if (pendencia.isEmpty()
        || (c.negociacao == QLatin1String("S")
            && Mensagem(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para "
                                       "aceitar pedidos nessa situação. Deseja continuar?"),
                        16)
                   == mrYes))
        return;
    Mensagem(pendencia, 4);
    if (AbrirAnaliseCliente)
        AbrirAnaliseCliente(cliente);
    else
        Mensagem(kv::RotinaIndisponivel(QStringLiteral("Análise do Cliente")), 8);
    throw TExcecaoDataSet(QString(), QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
}

void TFormPV::LimpaCliente()
{
    // Collection and plan are cleared with the customer because both were chosen for it.
    for (const char *c : {"pvcliparcod", "pvtccod", "pvplpgcod"})
        defineCampo(c, QVariant());
    for (TEdit *e : {EditCliDes, EditCNPJCPF, EditLimite, EditLimiteDisp, EditFantasia, EditTCDes, EditPPDes,
                     EditPPPzMedio, EditTopoCliDes, EditTopoFantasia, Editlpdes})
        e->Clear();
    // Without a customer no price book applies; the remembered code is dropped as well.
    LivroPreco = 0;
    CodigoLembrado.clear();
    GuardaTextos(kv::Edits({EditCliDes}), QStringLiteral("l"));
}

void TFormPV::CarregaLivroPreco()
{
    // No customer means no price book. The description edit is left as it is here; LimpaCliente
    // clears it.
    const int cliente = Cliente();
    if (cliente <= 0) {
        LivroPreco = 0;
        return;
    }
    // Looked up for the order's company when there is one, else for the logged-in company.
    LivroPreco = kv::LivroPrecoCliente(cliente, EmpresaPedido() > 0 ? EmpresaPedido() : CodigoEmpresa);
    Editlpdes->SetText(kv::DescricaoLivroPreco(LivroPreco));
}

void TFormPV::bbPPClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditPP);
    try {
        // A plan needs a customer first, because the collection check below is per customer.
        if (Cliente() <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), QueryPV.FieldByName(QStringLiteral("pvcliparcod")),
                                  true);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        kv::Decimal prazo;
        kv::LeNumeroDigitado(EditPPPzMedio->Text().trimmed(), &prazo);
        // A collection that does not serve the new plan's average term is dropped, and the user
        // has to pick it again.
        if (!kv::CobrancaServePrazo(Cliente(), inteiro("pvtccod"), prazo)) {
            defineCampo("pvtccod", QVariant());
            EditTCDes->Clear();
        }
        AplicaPlanoPagamento();
        AtualizaPromocoesEspeciais();
    } catch (const TExcecaoDataSet &e) {
        // A refusal clears the plan field.
        TratarExcecaoDataSetLimpar(e, QueryPV.FieldByName(QStringLiteral("pvplpgcod")));
    }
}

void TFormPV::AplicaPlanoPagamento()
{
    // Without items there is nothing to reprice.
    if (!PossuiItens())
        return;
    // With this right the user is asked and may keep the old prices; without it prices are always
    // recalculated.
    if (NaoRecalcularPrecoTrocaPlano
        && Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                   "selecionado?"),
                    16)
               != mrYes)
        return;
    RecalculaPrecosPlano();
}

// Reprices every item for the header's plan and collection, then rebuilds the header totals and
// saves order and items. e.g. quantity 3 at a new price of 10.50 gives a total of 31.5000; with an
// IPI index of 0.10, IPI is 3.15.
void TFormPV::RecalculaPrecosPlano()
{
    using kv::Decimal;
    EditValorTabela->Clear();
    EditSubTotal->Clear();
    const int cliente = Cliente();
    const int empresa = EmpresaPedido();
    const int livro = kv::LivroClienteEmpresaPV(cliente, empresa);
    const int rca = inteiro("pvrcaparcod");
    const int plano = inteiro("pvplpgcod");
    const int cobranca = inteiro("pvtccod");
    Decimal tabela, totalItens, atendido, st, ipi;
    const auto valor = [this](const char *c) { return kv::ValorDecimal(QueryPVI.FieldByName(QString::fromLatin1(c))->Value()); };
    const auto define = [this](const char *c, const Decimal &v) {
        QueryPVI.FieldByName(QString::fromLatin1(c))->SetValue(v.toVariant());
    };
    // Controls stay detached while the loop walks the items, and Reabilita's destructor reattaches
    // them even when a step throws.
    QueryPVI.DisableControls();
    struct Reabilita {
        TQuery &q;
        ~Reabilita() { q.EnableControls(); }
    } reabilita{QueryPVI};
    for (QueryPVI.First(); !QueryPVI.Eof(); QueryPVI.Next()) {
        const int produto = QueryPVI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        const kv::PrecoPlano preco = kv::PrecoItemPlano(livro, rca, cliente, plano, cobranca, produto,
                                                        QueryPVI.FieldByName(QStringLiteral("pviuvecod"))->AsInteger());
        // A product the book no longer prices keeps the values it has.
        if (preco.existe) {
            QueryPVI.Edit();
            // The new sale price comes from the old table price, the old sale price and the new
            // table price.
            const Decimal venda = kv::ValorVendaNovoPlano(valor("pvivltab"), valor("pvivlven"), preco.tabela);
            define("pvivltab", preco.tabela);
            define("pvivlven", venda);
            const Decimal quantidade = valor("pviqtde");
            const Decimal total = quantidade.multiply(venda, 4, kv::Rounding::HalfEven);
            define("pvivltotal", total);
            define("pvivlst", kv::RetornaST(empresa, livro, produto, total, quantidade).valor);
            define("pvivlipi", venda.multiply(quantidade).multiply(preco.indiceIPI, 2, kv::Rounding::HalfEven));
            QueryPVI.Post();
        }
        // Sums also take the items the book no longer prices, at the values they keep.
        tabela += valor("pviqtde").multiply(valor("pvivltab"));
        totalItens += valor("pvivltotal");
        atendido += valor("pviqtdeate").multiply(valor("pvivlven"));
        st += valor("pvivlst");
        ipi += valor("pvivlipi");
    }
    const Decimal frete = kv::ValorDecimal(QueryPV.FieldByName(QStringLiteral("pvvlfrete"))->Value());
    const Decimal seguro = kv::ValorDecimal(QueryPV.FieldByName(QStringLiteral("pvvlseguro"))->Value());
    // Discount is table minus item totals, so the subtotal equals the item totals: table 1000,
    // items 950 give discount 50 and subtotal 950.
    const Decimal desconto = tabela - totalItens;
    const Decimal subTotal = tabela - desconto;
    EditValorTabela->SetText(tformpv::dinheiro(tabela));
    defineCampo("pvvldesc", desconto.round(4, kv::Rounding::HalfEven).toVariant());
    EditSubTotal->SetText(tformpv::dinheiro(subTotal));
    // The header total is freight plus subtotal, rounded to four places.
    defineCampo("pvvltotal", (frete + subTotal).round(4, kv::Rounding::HalfEven).toVariant());
    defineCampo("pvvltotalate", (atendido + frete).round(4, kv::Rounding::HalfEven).toVariant());
    defineCampo("pvvltotalatecar", (atendido + frete).round(4, kv::Rounding::HalfEven).toVariant());
    // The shown total counts what was served (served quantity times sale price), not what was
    // ordered, plus ST, IPI and insurance.
    EditVlTotal->SetText(tformpv::dinheiro(ipi + st + atendido + seguro));
    if (tabela > Decimal())
        EditTotalPercDesc->SetText(tformpv::dinheiro(desconto.multiply(100).divide(tabela, 2, kv::Rounding::HalfEven)));
    // The available flexible balance drops by the order's discount, e.g. balance 200 and discount
    // 50 leave 150.
    EditFlexDisponivel->SetText(tformpv::dinheiro(SaldoFlex - desconto));
    // Saves header and items, so the repriced values reach the database.
    GravaCabecalhoEItens();
}

void TFormPV::AtualizaPromocoesEspeciais()
{
    if (!QueryPVI.Active())
        return;
    QList<int> promocoes;
    const TField *promocao = QueryPVI.FieldByName(QStringLiteral("pvipromcod"));
    // Rows are read by position without moving the cursor; rows without a promotion are skipped
    // and repeated codes kept.
    for (int linha = 1; linha <= QueryPVI.RecordCount(); ++linha) {
        const int p = QueryPVI.ValueAt(linha, promocao).toInt();
        if (p > 0)
            promocoes << p;
    }
    kv::AtualizaPromocoesEspeciais(promocoes, inteiro("pvplpgcod"), inteiro("pvtccod"));
}

void TFormPV::bbTCClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditTC);
    try {
        // Collection needs both customer and plan, because the boleto minimum and the commission
        // check depend on them.
        if (Cliente() <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), QueryPV.FieldByName(QStringLiteral("pvcliparcod")),
                                  true);
        if (inteiro("pvplpgcod") <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Plano de Pagamento"),
                                  QueryPV.FieldByName(QStringLiteral("pvplpgcod")), true);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        const int cobranca = inteiro("pvtccod");
        const QString documento = kv::DocumentoCobranca(cobranca);
        // For a boleto the minimum value is only shown as a warning; the collection stays.
        if (documento == QLatin1String("BO")) {
            const kv::Decimal minimo = kv::MinimoBoletoPedido(Cliente(), inteiro("pvplpgcod"));
            if (minimo > kv::Decimal())
                Mensagem(QStringLiteral("Valor mínimo para boleto: ") + minimo.format(u"#,#00.00"), 8);
        }
        // A representative without commission for this collection cannot sell with it: the
        // collection is cleared and focus goes back to it.
        if (!RCAComissaoConfigurada(inteiro("pvrcaparcod"), cobranca)) {
            Mensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão "
                                    "para a categoria deste R.C.A. e deste tipo de cobrança!"),
                     8);
            defineCampo("pvtccod", QVariant());
            EditTCDes->Clear();
            kv::FocaSePossivel(DBEditTC);
        }
        AtualizaPromocoesEspeciais();
    } catch (const TExcecaoDataSet &e) {
        // A refusal clears the collection, focuses the field named in the exception and shows why.
        defineCampo("pvtccod", QVariant());
        e.Campo()->FocusControl();
        Mensagem(e.message(), 4);
    }
}

void TFormPV::bbOPNFClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditOPNF);
    try {
        if (Cliente() <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), QueryPV.FieldByName(QStringLiteral("pvcliparcod")),
                                  true);
        // The current operation is reloaded only after a successful lookup.
        if (lookup && lookup->ExecutarLookup(Sender))
            CarregaOperacaoAtual(inteiro("pvopnfcod"));
    } catch (const TExcecaoDataSet &e) {
        // A refusal clears the operation field.
        TratarExcecaoDataSetLimpar(e, QueryPV.FieldByName(QStringLiteral("pvopnfcod")));
    }
}

void TFormPV::bbCliEndClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditCliEnd);
    try {
        // A delivery address belongs to a customer; without one the lookup does not run and any
        // address is cleared.
        if (Cliente() <= 0)
            throw Exception(QStringLiteral("Selecione o Cliente"));
        if (lookup)
            lookup->ExecutarLookup(Sender);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        defineCampo("pvcliendcod", QVariant());
        Mensagem(e.message(), 4);
    }
}

// Checks the required header fields in a fixed order; the first missing one is reported and
// focused through its field.
void TFormPV::ValidaCabecalho()
{
    const auto exige = [this](const char *campo, const QString &mensagem) {
        if (inteiro(campo) <= 0)
            throw TExcecaoDataSet(mensagem, QueryPV.FieldByName(QString::fromLatin1(campo)), true);
    };
    exige("pvrcaparcod", QStringLiteral("Informe o ") + LabelRCA->Caption() + QStringLiteral("."));
    exige("pvcliparcod", QStringLiteral("Informe o Cliente."));
    exige("pvopnfcod", QStringLiteral("Informe a Operação da Nota Fiscal."));
    exige("pvplpgcod", QStringLiteral("Informe o Plano de Pagamento."));
    exige("pvtccod", QStringLiteral("Informe a Cobrança."));
    // Only an operation that issues an electronic invoice makes the customer's own data be
    // checked.
    if (OperacaoEmiteNFe(inteiro("pvopnfcod"))) {
        const QString recusa = kv::RecusaClienteNFe(Cliente());
        if (!recusa.isEmpty())
            throw TExcecaoDataSet(recusa, QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
    }
}

// --- information tabs

void TFormPV::CarregaSaldoFlex()
{
    // Both values depend only on the representative; callers reload them after it changes.
    const kv::FlexRepresentante flex = kv::FlexDoRepresentante(inteiro("pvrcaparcod"));
    RCAUsaFlex = flex.usaFlex;
    SaldoFlex = flex.saldo;
}

void TFormPV::mostraFlex()
{
    // The available balance is the saved balance less the header's discount, e.g. 200 less 50
    // shows 150.
    const kv::Decimal desconto = kv::ValorDecimal(QueryPV.Active() && !QueryPV.IsEmpty()
                                                      ? QueryPV.FieldByName(QStringLiteral("pvvldesc"))->Value()
                                                      : QVariant());
    EditFlexSaldo->SetText(tformpv::dinheiro(SaldoFlex));
    EditFlexDisponivel->SetText(tformpv::dinheiro(SaldoFlex - desconto));
}

void TFormPV::PageControl1Change(TObject *)
{
    executa([this] {
        switch (PageControl1->ActivePageIndex()) {
        // Opening the items page while editing saves the header first, so items attach to a stored
        // order. Edit1 opens only when a customer order number is filled in.
        case 1:
            if (Editando()) {
                GravaCabecalho();
                const bool pedidoCliente =
                    !QueryPV.FieldByName(QStringLiteral("pvpedcli"))->AsString().trimmed().isEmpty();
                Edit1->SetEnabled(pedidoCliente);
                Edit1->SetReadOnly(!pedidoCliente);
                Edit1->SetColor(pedidoCliente ? clWindow : clBtnFace);
            }
            break;
        // Shows the order's discount against the representative's balance, e.g. balance 200 and
        // discount 50 forecast 150.
        case 3: {
            const kv::Decimal desconto = kv::ValorDecimal(
                QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvvldesc"))->Value()
                                                       : QVariant());
            EditPedidoFlex->SetText(tformpv::dinheiro(desconto));
            EditAcumulado->SetText(tformpv::dinheiro(SaldoFlex));
            EditPrevisto->SetText(tformpv::dinheiro(SaldoFlex - desconto));
            break;
        }
        case 4:
            CarregaExtrato();
            break;
        case 5:
            CarregaHistoricoCompras();
            break;
        default:
            break;
        }
    });
}

void TFormPV::CarregaExtrato()
{
    QueryExt.Close();
    // When interest data is unavailable the grid is hidden and a label explains it; the query
    // stays closed.
    const bool disponivel = kv::JurosDisponiveis();
    LabelExtratoIndisponivel->SetVisible(!disponivel);
    DBGridRota->SetVisible(disponivel);
    if (!disponivel)
        return;
    QueryExt.SQL.SetText(kv::SqlExtratoCliente());
    QueryExt.Params[0].SetAsInteger(Cliente());
    AbreTabela(&QueryExt);
}

void TFormPV::CarregaHistoricoCompras()
{
    // The items query is closed with the notes query, so it never shows lines of an old note.
    QueryNFI.Close();
    QueryNF.Close();
    kv::FiltroHistoricoCompras filtro;
    filtro.nota = EditHCNFnum->Text();
    filtro.pedido = EditHCPvCod->Text();
    filtro.pedidoCliente = EditHCPedCli->Text();
    filtro.produto = EditHCProCod->Text();
    // The filters arrive as text; parameters are bound by position in the order the SQL builder
    // returns them.
    const kv::SqlComParametros s = kv::SqlHistoricoCompras(Cliente(), filtro);
    QueryNF.SQL.SetText(s.texto);
    for (int i = 0; i < s.parametros.size(); ++i)
        QueryNF.Params[i].SetValue(s.parametros[i]);
    AbreTabela(&QueryNF);
}

// --- helpers

TCriadorLookup *TFormPV::lookupDe(QWidget *codigo) const
{
    // A linear search; a control without a lookup gives null, and every caller checks for it.
    for (const auto &[campo, lookup] : m_lookups)
        if (campo == codigo)
            return lookup;
    return nullptr;
}

// Runs an action and turns its known errors into messages; a silent abort shows nothing. Errors of
// other types propagate to the caller.
void TFormPV::executa(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // The silent abort has said what it had to.
    } catch (const TExcecaoDataSet &e) {
        Mensagem(e.message(), 4);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// --- commands

void TFormPV::tbImprPedClick(TObject *)
{
    executa([this] {
        // A header still being edited may not match what is stored, so printing needs a save
        // first.
        if (Editando())
            throw Exception(QStringLiteral("É necessário gravar os dados antes de imprimir."));
        if (!QueryPV.Active() || QueryPV.IsEmpty() || QueryPV.FieldByName(QStringLiteral("pvcod"))->IsNull())
            throw Exception(QStringLiteral("Busque um pedido!"));
        GerenciadorImpressao(QStringLiteral("PEDIDO_VENDA"),
                             kv::ParametrosImpressaoPedido(CodigoPedido(), CodigoUsuario, CodigoEmpresa));
    });
}

void TFormPV::tbMapearClick(TObject *)
{
    executa([this] {
        const int pedido = CodigoPedido();
        // The refusal considers the order's block flag and status; with no order open both go in
        // empty.
        const QString recusa = kv::RecusaMapeamentoPedido(
            pedido, QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvbloq"))->AsString()
                                                           : QString(),
            QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString()
                                                   : QString());
        if (!recusa.isEmpty())
            throw Exception(recusa);
        // A failure of the print stops here, before the status.
        GerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"), kv::ParametrosMapaPedido(pedido));
        const int empresa = EmpresaPedido();
        try {
            // Marked against the status loaded earlier. On failure the order is reread so the
            // screen matches the database, then the error is passed on.
            kv::MarcaPedidoMapeado(pedido, empresa, StatusCarregado);
        } catch (...) {
            AbrePedido(pedido, empresa);
            throw;
        }
        AbrePedido(pedido, empresa);
        // The new status becomes the loaded one for the next mapping.
        StatusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    });
}

void TFormPV::tbMontarCarregamentoRotaClick(TObject *)
{
    // Opens the routing load screen by its registered name; the button shows only for users with
    // that routine's right.
    kv::MostraTela(QStringLiteral("TFormCar"));
}

void TFormPV::tbMontarCarregamentoPedidoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormCarPV"));
}

void TFormPV::tbFaturarPedidoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormFatPed"));
}
