/*
 * Prints a loading's separation map again through MapeiaCarregamento, optionally limited to one
 * order. TFormReImprMapa shows loadings through the sales module's shared QueryCar and DsCar.
 * TFormImprMapaNF passes porNota true and so uses its own m_car and m_dsCar. Buscar fills the
 * viewer, and the order field's lookup is restricted by condicaoPedido. Imprimir refuses expedited
 * loadings and non-numeric orders, then runs the mapping. Closing with a loading shown asks
 * whether to print first.
 */
#include "logistics/loading/TFormReImprMapa.h"

#include "core/DialogosBusca.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "sales/orders/TelasRetaguarda.h"

#include <algorithm>

TFormReImprMapa *FormReImprMapa = nullptr;
TFormImprMapaNF *FormImprMapaNF = nullptr;

// Delegates with porNota false, so the plain form always uses the shared viewer.
TFormReImprMapa::TFormReImprMapa(QWidget *parent) : TFormReImprMapa(parent, false)
{
    SetName(QStringLiteral("FormReImprMapa"));
}

TFormReImprMapa::TFormReImprMapa(QWidget *parent, bool porNota) : TFormBase(parent), m_porNota(porNota)
{
    // monta reads m_porNota, so the flag has to be set in the initialiser list before this call.
    monta();
}

void TFormReImprMapa::monta()
{
    SetCaption(QStringLiteral("ReImprimir Mapa de Separação"));
    SetKeyPreview(true);
    resize(840, 260);
    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("ReImprimir Mapa de Separação"));
    ToolBar1 = kv::BarraTela(this);
    tbImprimir = m_porNota ? kv::BotaoBarra(ToolBar1, "tbImprimir", QStringLiteral("&Imprimir"),
                                            QStringLiteral("Gera as notas fiscais de venda dos pedidos"))
                           : kv::BotaoBarra(ToolBar1, "tbImprimir", QStringLiteral("&Reimprimir"));
    tbBuscar = kv::BotaoBarra(ToolBar1, "tbBuscar", QStringLiteral("&Buscar"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));

    // Only the invoiced form prepares its own query. Its source enables Imprimir on each state
    // change only while MostraCarregamento reports a loading, and each scroll, open and close
    // refreshes the loading code shown.
    if (m_porNota) {
        m_car.SetName(QStringLiteral("QueryCar"));
        kv::PreparaVisorCarregamento(m_car);
        m_dsCar.SetDataSet(&m_car);
        m_dsCar.AutoEdit = false;
        // The same rules as the shared viewer's, on this form alone.
        m_dsCar.OnStateChange = [this](TDataSource *) { tbImprimir->SetEnabled(kv::MostraCarregamento(&m_car)); };
        for (auto *evento : {&m_car.AfterScroll, &m_car.AfterOpen, &m_car.AfterClose})
            *evento = [this](TDataSet *ds) { kv::MostraCodigoCarregamento(this, ds); };
    }
    auto *aba = new TGroupBox(this, QStringLiteral("Carregamento"));
    aba->SetName(QStringLiteral("GroupBoxCarregamento"));
    aba->SetBounds(4, 72, 830, 70);
    // The loading fields bind to FonteCarregamento(), which is the shared DsCar for the plain form
    // and m_dsCar for the invoiced one.
    PanelCodigo = kv::CamposVisorCarregamento(aba, &FonteCarregamento(), 8, 16);

    GroupBoxPedido = new TGroupBox(this, QStringLiteral("Pedido"));
    GroupBoxPedido->SetName(QStringLiteral("GroupBoxPedido"));
    GroupBoxPedido->SetBounds(4, 150, 830, 56);
    EditPedido = new TEdit(GroupBoxPedido);
    EditPedido->SetName(QStringLiteral("EditPedido"));
    EditPedido->SetBounds(8, 20, 80, 22);
    bbPedido = new TButton(GroupBoxPedido, QStringLiteral("..."));
    bbPedido->SetName(QStringLiteral("bbPedido"));
    bbPedido->SetHint(QStringLiteral("Listagem de Produtos"));
    bbPedido->SetBounds(90, 20, 24, 22);
    EditPedidoDes = new TEdit(GroupBoxPedido);
    EditPedidoDes->SetName(QStringLiteral("EditPedidoDes"));
    EditPedidoDes->SetReadOnly(true);
    EditPedidoDes->SetBounds(118, 20, 400, 22);
    // Tipo 1 gives the client name of order :0, and tipo 2 gives orders whose client name matches
    // :0. Both statements end in a space because condicaoPedido starts with "and". Any other tipo
    // leaves sql untouched.
    LookupPedido = new TCriadorLookup(EditPedido, {EditPedidoDes}, bbPedido, [this](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select pardes from par join pv on pvcliparcod = parcod where pvcod=:0 ")
                  + condicaoPedido();
        else if (tipo == 2)
            sql = QStringLiteral("select pvcod, pardes as \"Descrição\" from par join pv on pvcliparcod = parcod "
                                 "where pardes like :0 ")
                  + condicaoPedido() + QStringLiteral(" order by pardes");
    });

    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(72); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFormReImprMapa::~TFormReImprMapa()
{
    if (FormReImprMapa == this)
        FormReImprMapa = nullptr;
}

TQuery &TFormReImprMapa::Carregamento()
{
    return m_porNota ? m_car : ModuloVendas().QueryCar;
}

TDataSource &TFormReImprMapa::FonteCarregamento()
{
    return m_porNota ? m_dsCar : ModuloVendas().DsCar;
}

// For company 5 on the plain form with loading 120 shown, this gives "and pvsta in ('MP','AA') and
// pvempparcod = 5 and pvcarcod = 120". The invoiced form gives "and pvsta = 'FT' and pvempparcod =
// 5", with no loading restriction.
QString TFormReImprMapa::condicaoPedido()
{
    // Orders are numbered per company: the lookup finds this company's.
    const QString empresa = QStringLiteral(" and pvempparcod = ") + QString::number(CodigoEmpresa);
    if (m_porNota)
        return QStringLiteral("and pvsta = 'FT'") + empresa;
    QString condicao = QStringLiteral("and pvsta in ('MP','AA')") + empresa;
    TQuery &car = Carregamento();
    if (kv::MostraCarregamento(&car))
        condicao += QStringLiteral(" and pvcarcod = ")
                    + QString::number(car.FieldByName(QStringLiteral("carcod"))->AsInteger());
    return condicao;
}

// For order 123 the plain form passes "(123)" and the invoiced form passes "123"; an empty field
// stays empty on both forms.
QString TFormReImprMapa::textoPedidos() const
{
    const QString pedido = EditPedido->Text().trimmed();
    if (m_porNota || pedido.isEmpty())
        return pedido;
    return QLatin1Char('(') + pedido + QLatin1Char(')');
}

void TFormReImprMapa::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &FonteCarregamento());
    // Imprimir is enabled unconditionally on show, including when no loading is shown.
    tbImprimir->SetEnabled(true);
}

void TFormReImprMapa::FormClose(TObject *Sender, TCloseAction &Action)
{
    TQuery &car = Carregamento();
    // The question is only asked while a loading is shown. When PerguntaAntesDeSair returns false,
    // Action becomes caNone and the form stays open.
    if (kv::MostraCarregamento(&car)
        && !kv::PerguntaAntesDeSair(
            QStringLiteral("Deseja imprimir o mapa de separação deste carregamento antes de sair?"),
            [this] { tbImprimirClick(tbImprimir); })) {
        Action = caNone;
        return;
    }
    // The loading query is closed on every close that goes ahead, which for the plain form is the
    // shared sales query.
    Carregamento().Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormReImprMapa::tbBuscarClick(TObject *)
{
    // Lists this company's loadings whose code matches :0 and whose status is not EX, AT or EF,
    // and which have at least one cars history row with statusHistorico()'s status. The newest
    // code comes first.
    const QString sql = QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ")
                        + QString::number(CodigoEmpresa)
                        + QStringLiteral(" and cast(carcod as varchar(254)) like :0 and carsta not in ('EX','AT','EF') "
                                         "and ((Select count(carscarsta) from cars where carscarcod = carcod and "
                                         "carscarempparcod = carempparcod and (carscarsta = '")
                        + QLatin1String(statusHistorico()) + QStringLiteral("')) > 0) order by carcod desc");
    Pesquisa(sql, &FonteCarregamento(), nullptr, true);
}

void TFormReImprMapa::tbImprimirClick(TObject *)
{
    TQuery &car = Carregamento();
    const bool mostra = kv::MostraCarregamento(&car);
    // With no loading shown, the loading code is 0, the company is the session's, and the mapping
    // routine receives an empty loading text.
    const int carregamento = mostra ? car.FieldByName(QStringLiteral("carcod"))->AsInteger() : 0;
    const int empresa = mostra ? car.FieldByName(QStringLiteral("carempparcod"))->AsInteger() : CodigoEmpresa;
    if (mostra && kv::CarregamentoExpedido(carregamento, empresa)) {
        Mensagem(QStringLiteral("Este carregamento já foi Expedido."), 4);
        return;
    }
    // The order goes into the map's statement: a code, nothing else.
    const QString pedido = EditPedido->Text().trimmed();
    // Empty text passes, because any_of over no characters is false, and it means the whole
    // loading is mapped.
    if (std::any_of(pedido.begin(), pedido.end(), [](QChar c) { return !c.isDigit(); })) {
        Mensagem(QStringLiteral("Código inválido no campo \"Pedido\": ") + pedido + QLatin1Char('.'), 4);
        return;
    }
    // The plain form disables its toolbar while mapping. Afterwards it closes the loading and
    // re-enables only Buscar and Sair. The invoiced form leaves both the toolbar and the loading
    // as they were.
    if (!m_porNota)
        for (TToolButton *b : {tbBuscar, tbImprimir, tbSair})
            b->SetEnabled(false);
    try {
        // Only kv::BaseException is caught here; any other exception leaves the buttons disabled
        // and propagates.
        MapeiaCarregamento(mostra ? QString::number(carregamento) : QString(), textoPedidos());
    } catch (const kv::BaseException &e) {
        // The routine reports its own failures; this is one of not having it.
        Mensagem(e.message(), 4);
    }
    if (!m_porNota) {
        car.Close();
        for (TToolButton *b : {tbBuscar, tbSair})
            b->SetEnabled(true);
    }
}

// Passes porNota true, which changes the print caption, the search status, the order condition and
// the viewer.
TFormImprMapaNF::TFormImprMapaNF(QWidget *parent) : TFormReImprMapa(parent, true)
{
    SetName(QStringLiteral("FormImprMapaNF"));
}

TFormImprMapaNF::~TFormImprMapaNF()
{
    if (FormImprMapaNF == this)
        FormImprMapaNF = nullptr;
}
