/*
 * Runs the order reversal screen. A search fills QPV, whose current row shows in the code panel
 * and three edits, and the reversal button is enabled only while a row is loaded and its pardes is
 * not empty. Reversal asks for confirmation and passes the order's company, code and status to
 * kv::EstornaPedido. It then reports that call's refusal text or success, and reopens the query
 * with its parameter at 0. The query's open, scroll and close events all go through
 * QPVAfterScroll, which keeps the panel and the button in step with the data.
 */
#include "sales/orders/TFormEstPed.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/EstornoPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormEstPed *FormEstPed = nullptr;

namespace {

// Puts the label at x 16, two pixels below y, and the edit at x 100 on row y. For example, y 124
// puts the label at 126.
TDBEdit *exibe(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &rotulo, int y,
               int largura)
{
    kv::RotuloEm(pai, rotulo, 16, y + 2, 80);
    return kv::CampoPedido(pai, fonte, nome, campo, 100, y, largura);
}

} // namespace

TFormEstPed::TFormEstPed(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstPed"));
    SetCaption(QStringLiteral("ESTORNO DE PEDIDOS"));
    SetKeyPreview(true);
    resize(520, 260);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("ESTORNO DE PEDIDOS"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbEstornar = new TToolButton(ToolBar1, QStringLiteral("tbEstornar"), QStringLiteral("&Estornar"),
                                 QStringLiteral("Estorna o pedido"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    // Starts disabled because nothing is loaded before a search; QPVAfterScroll turns it on later.
    tbEstornar->SetEnabled(false);

    kv::PreparaLista(QPV, DsPV, "QPV");
    // The company is passed when the statement text is built, here in the constructor, so the list
    // follows the company current at that moment.
    QPV.SQL.SetText(kv::SQLPedidoEstorno(CodigoEmpresa));

    PanelCodigo = new TPanel(this, QStringLiteral(" Código => 000000"));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(16, 90, 200, 24);
    DBEditCliente = exibe(this, &DsPV, "DBEditCliente", "pardes", QStringLiteral("Cliente"), 124, 390);
    DBEditStatus = exibe(this, &DsPV, "DBEditStatus", "pvsta", QStringLiteral("Status"), 152, 40);
    DBEditValor = exibe(this, &DsPV, "DBEditValor", "pvvt", QStringLiteral("Valor"), 180, 120);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbEstornar->OnClick = [this](TObject *s) { tbEstornarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(38); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    QPV.AfterScroll = [this](TDataSet *d) { QPVAfterScroll(d); };
    QPV.AfterOpen = [this](TDataSet *d) {
        d->FieldByName(QStringLiteral("pvcod"))->SetDisplayFormat(QStringLiteral("000000"));
        d->FieldByName(QStringLiteral("pvvt"))->SetDisplayFormat(QStringLiteral("#,#0.00"));
        // An open with no rows gets the same refresh as a scroll, so the panel reads 000000 and
        // the button is off.
        if (d->IsEmpty())
            QPVAfterScroll(d);
    };
    // After a close, DataSet->Active() is false, so this resets the panel and disables the button.
    QPV.AfterClose = [this](TDataSet *d) { QPVAfterScroll(d); };
}

TFormEstPed::~TFormEstPed()
{
    // Unhooked so that closing QPV while the form is torn down does not run QPVAfterScroll against
    // the panel and the button.
    QPV.AfterClose = nullptr;
}

void TFormEstPed::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsPV);
}

void TFormEstPed::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &QPV);
    Action = caFree;
}

void TFormEstPed::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1)
        Application().HelpContext(38);
    else
        TeclaForm(&DsPV, Key, nullptr, this);
}

void TFormEstPed::tbBuscarClick(TObject *)
{
    Pesquisa(kv::SQLBuscaEstornoPedido(CodigoEmpresa), &DsPV, nullptr, true);
}

void TFormEstPed::tbEstornarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem Certeza que deseja Estornar esse Pedido ?"), 16) != mrYes)
        return;
    // Zero stands for "no open query". Any code that is not above zero ends the action without
    // calling EstornaPedido.
    const int pedido = QPV.Active() ? QPV.FieldByName(QStringLiteral("pvcod"))->AsInteger() : 0;
    if (pedido <= 0)
        return;
    const QString recusa =
        kv::EstornaPedido(QPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), pedido,
                          QPV.FieldByName(QStringLiteral("pvsta"))->AsString(), this);
    // An empty text from EstornaPedido means success. Any other text is its reason for refusing
    // and is shown as it is.
    if (recusa.isEmpty())
        Mensagem(QStringLiteral("Pedido Estornado com sucesso."), 8);
    else
        Mensagem(recusa, 4);
    // Runs after success and after refusal alike, so the order just handled is replaced by
    // whatever the list returns for parameter 0.
    descarrega();
}

void TFormEstPed::descarrega()
{
    QPV.Close();
    // Only the first parameter is reset. The open then fires AfterOpen and the scroll refresh,
    // which update the panel and the button from the new result.
    QPV.Params[0].SetAsInteger(0);
    QPV.Open();
}

void TFormEstPed::QPVAfterScroll(TDataSet *DataSet)
{
    const bool carregado = DataSet->Active() && !DataSet->IsEmpty();
    if (carregado)
        MostraCodigo(this, DataSet);
    else
        PanelCodigo->SetCaption(QStringLiteral(" Código => 000000"));
    // Reversal needs both a current row and a non-empty pardes. For example, a row whose pardes is
    // blank still shows its code but leaves the button off.
    tbEstornar->SetEnabled(carregado && !DataSet->FieldByName(QStringLiteral("pardes"))->AsString().isEmpty());
}
