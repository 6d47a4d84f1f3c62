/*
 * Dispatches a loading picked through a search. The current loading lives in the sales data
 * module's QueryCar/DsCar and is shown by the shared loading viewer, and this form adds only the
 * dispatch action. tbExpedirClick refuses a loading already dispatched, runs
 * kv::ExpedeCarregamento under a wait indicator, and closes QueryCar on success. Closing the form
 * while a loading is showing offers to dispatch it first.
 */
#include "logistics/loading/TFormExped.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/TDMVen.h"
#include "sales/orders/TelasRetaguarda.h"

TFormExped *FormExped = nullptr;

TFormExped::TFormExped(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormExped"));
    SetCaption(QStringLiteral("Expedição de Carregamentos"));
    SetKeyPreview(true);
    resize(840, 220);
    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("Expedição de Carregamento"));
    ToolBar1 = kv::BarraTela(this);
    tbExpedir = kv::BotaoBarra(ToolBar1, "tbExpedir", QStringLiteral("&Expedir"), QStringLiteral("Expedir Carregamento"));
    tbBuscar = kv::BotaoBarra(ToolBar1, "tbBuscar", QStringLiteral("&Buscar"));
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));
    tbExpedir->SetEnabled(false);
    PanelCodigo = kv::CamposVisorCarregamento(this, &ModuloVendas().DsCar, 8, 90);

    tbExpedir->OnClick = [this](TObject *s) { tbExpedirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(24); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFormExped::~TFormExped()
{
    if (FormExped == this)
        FormExped = nullptr;
}

void TFormExped::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Binds the form to the shared loading source after the base show.
    IniciaForm(this, &ModuloVendas().DsCar);
}

void TFormExped::FormClose(TObject *Sender, TCloseAction &Action)
{
    TQuery &car = ModuloVendas().QueryCar;
    // While a loading is showing, the user is asked whether to dispatch it. A false answer keeps
    // the form open.
    if (kv::MostraCarregamento(&car)
        && !kv::PerguntaAntesDeSair(QStringLiteral("Deseja expedir este carregamento antes de sair?"),
                                    [this] { tbExpedirClick(tbExpedir); })) {
        Action = caNone;
        return;
    }
    // The shared query is closed so the module doesn't keep this loading after the form goes.
    car.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormExped::tbBuscarClick(TObject *)
{
    Pesquisa(kv::SqlBuscaExpedicao(CodigoEmpresa), &ModuloVendas().DsCar, nullptr, true);
}

void TFormExped::tbExpedirClick(TObject *)
{
    TQuery &car = ModuloVendas().QueryCar;
    if (!kv::MostraCarregamento(&car))
        return;
    const int carregamento = car.FieldByName(QStringLiteral("carcod"))->AsInteger();
    const int empresa = car.FieldByName(QStringLiteral("carempparcod"))->AsInteger();
    // Checked before the wait indicator, so an already dispatched loading only gets a message.
    if (kv::CarregamentoExpedido(carregamento, empresa)) {
        Mensagem(QStringLiteral("Este carregamento já foi Expedido."), 4);
        return;
    }
    Aguarde(2);
    try {
        kv::ExpedeCarregamento(carregamento, empresa, CodigoUsuario);
    } catch (const kv::ERecusaExpedicao &e) {
        FechaAguarde();
        Mensagem(e.message(), 4);
        return;
    } catch (const kv::BaseException &) {
        // Rolled back; the loading keeps its status.
        FechaAguarde();
        return;
    }
    tbExpedir->SetEnabled(false);
    FechaAguarde();
    Mensagem(QStringLiteral("Carregamento aguardando trânsito."), 8);
    // Closing QueryCar after success means the next dispatch needs a new search.
    car.Close();
}
