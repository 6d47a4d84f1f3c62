/*
 * Specialises the retail order screen for fiscal coupons. The constructor builds the workstation's
 * printer and its software counterpart, sends the printer's tape to MemoECF, and wires the X, Z
 * and fiscal-memory buttons. After the base screen invoices a sale, VendaFaturada prints the
 * coupon of the sale's invoice, then settles a cash sale into the user's register. It collects
 * what was done into the status bar. Every printer action calls ConfiguraECF first, so the
 * workstation's current settings apply.
 */
#include "counter/coupon/TFormECF.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/ValidaCaixa.h"
#include "counter/coupon/CupomVendaECF.h"
#include "counter/coupon/CuponsNotasECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <exception>

TFormECF *FormECF = nullptr;

namespace {

// After a sale the screen shows no order; its header names the sale until
// another order is shown or begun.
void MostraUltimaVenda(TFormECF &f)
{
    // The header changes only when an order was invoiced, no order is loaded, and the dataset is
    // in browse state. In any other case the header keeps what the base screen set.
    if (f.UltimoPedidoFaturado > 0 && f.CodigoPedido() <= 0 && f.QueryPV.State() == dsBrowse)
        f.PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QString::number(f.UltimoPedidoFaturado));
}

} // namespace

TFormECF::TFormECF(QWidget *parent)
    : kv::TelaPedidoVarejo(kv::TelaPV::ECF, parent), RURoECF1(std::make_unique<TRURoECF>()),
      RURoECFVirtual1(std::make_unique<TRURoECFVirtual>())
{
    kv::PreparaECFEstacao(*RURoECF1, false);
    RURoECF1->SetMemoBobina(MemoECF);
    tbRedZ->OnClick = [this](TObject *s) { ReducaoZClick(s); };
    tbLeitX->OnClick = [this](TObject *s) { LeituraXClick(s); };
    ToolButton2->OnClick = [this](TObject *s) { LeituraFiscalClick(s); };
    // The base screen's AfterScroll handler is captured by value and run first, so both it and the
    // header update happen on each scroll.
    QueryPV.AfterScroll = [this, aoRolar = QueryPV.AfterScroll](TDataSet *d) {
        if (aoRolar)
            aoRolar(d);
        MostraUltimaVenda(*this);
    };
}

TFormECF::~TFormECF()
{
    // The tape would outlive the memo it writes to.
    RURoECF1->SetMemoBobina(nullptr);
}

void TFormECF::ConfiguraECF()
{
    kv::ConfiguraECFEstacao(*RURoECF1, *RURoECFVirtual1, kv::LeConfiguracaoECFEstacao());
}

void TFormECF::ExecutaLeituraImpressora(const std::function<void()> &leitura)
{
    ConfiguraECF();
    // Desativar runs inside the wrapped reading, after ConfiguraECF has activated the printer, so
    // the port is free when the maker's reading starts.
    kv::ExecutaLeituraECF(*RURoECF1, [&] {
        // The library opens the port itself.
        RURoECF1->Desativar();
        leitura();
    });
}

void TFormECF::VendaFaturada(int pedido)
{
    // Runs before any printing, so the header already names the invoiced order while messages are
    // shown.
    MostraUltimaVenda(*this);
    QStringList feito;
    std::optional<kv::NotaCupom> nota;
    try {
        // An order without an invoice only adds a notice to the status text. The cash step below
        // still runs for it.
        nota = kv::NotaCupomDoPedido(pedido, CodigoEmpresa);
        if (!nota)
            feito << kv::AvisoVendaSemCupom(pedido, CodigoEmpresa);
        if (nota) {
            ConfiguraECF();
            // No callback is passed, so the invoice already printed elsewhere is reported here
            // through the empty result. Otherwise the status names the coupon number the printer
            // now holds.
            if (kv::ImprimeCuponsNotas(*RURoECF1, {*nota}, CodigoEmpresa, {}).isEmpty())
                Mensagem(QStringLiteral("A nota %1 já teve seu cupom impresso em outra estação.").arg(nota->nfnum), 4);
            else
                feito << QStringLiteral("Cupom %1 impresso para a nota %2.").arg(RURoECF1->NumCupom(), nota->nfnum);
        }
    } catch (const std::exception &e) {
        // The money waits for the coupon: the sale is invoiced, and
        // "Utilitário ECF" prints its coupon, or records the one the
        // printer closed.
        Mensagem(QStringLiteral("O cupom fiscal %1 não ficou registrado: %2\n\"Imprimir Cupom Fiscal\" em "
                                "\"Utilitário ECF\" o conclui; a venda em dinheiro fica para receber no caixa.")
                     .arg(nota ? QStringLiteral("da nota ") + nota->nfnum : QStringLiteral("do pedido %1").arg(pedido),
                          MensagemDeECF(e)),
                 4);
        // Leaving here also leaves the status bar as it was.
        return;
    }
    // What the settlement wrote is told, never what was asked of it.
    const auto avisa = [&](const kv::ResultadoEfetivacao &resultado) {
        const kv::AvisoVendaDinheiro a = kv::AvisaVendaDinheiro(pedido, resultado);
        if (!a.status.isEmpty())
            feito << a.status;
        if (!a.aviso.isEmpty())
            Mensagem(a.aviso, 4);
    };
    // Clears the record of the last settlement, so the catch below sees only what this sale
    // settled.
    kv::EsqueceUltimaEfetivacao();
    // Only kv::BaseException is caught here. When some instalments were already settled, they are
    // reported as done rather than as a failure.
    try {
        if (kv::VendaEmDinheiro(pedido)) {
            // A user without a register, meaning 0 or less, gets a message and no settlement. An
            // empty result from EfetivaVendaDinheiro adds nothing.
            const int caixa = CaixaDoFuncionario();
            if (caixa <= 0)
                Mensagem(QStringLiteral("A venda em dinheiro do pedido %1 não foi recebida: o usuário não tem caixa. "
                                        "Receba-a em \"Caixa Balcão\".")
                             .arg(pedido),
                         4);
            else if (const auto resultado = kv::EfetivaVendaDinheiro(pedido, caixa))
                avisa(*resultado);
        }
    } catch (const kv::BaseException &e) {
        // Instalments settled before the failure stay settled.
        if (kv::UltimaEfetivacao().parcelas > 0)
            avisa(kv::UltimaEfetivacao());
        else
            Mensagem(QStringLiteral("A venda em dinheiro do pedido %1 não foi recebida: %2\nReceba-a em \"Caixa "
                                    "Balcão\".")
                         .arg(pedido)
                         .arg(e.message()),
                     4);
    }
    // Empty texts are dropped so the join has no doubled spaces.
    feito.removeAll(QString());
    // When the status bar has no panel 0, the collected status is not shown.
    if (TStatusPanel *p = StatusBar1->Panels(0))
        p->SetText(feito.join(u' '));
}

void TFormECF::ReducaoZClick(TObject *)
{
    if (Mensagem(QStringLiteral("A Redução Z impossibilitará novas impressões\r\nde Cupons Fiscais nas próximas "
                                "12Horas!\r\n\r\nContinuar ?"),
                 16)
        != 6)
        return;
    try {
        ConfiguraECF();
        kv::ExecutaLeituraECF(*RURoECF1, [this] { RURoECF1->ReducaoZ(QDateTime()); });
        // The tape page comes forward only after the Z reduction returns without throwing.
        PageControl1->SetActivePage(TabECF);
    } catch (const EAbort &) {
        // The cashier stopped at a question about the printer's steps.
    } catch (const std::exception &e) {
        Mensagem(MensagemDeECF(e), 4);
    }
}

void TFormECF::LeituraFiscalClick(TObject *Sender)
{
    // With the software printer active, its advice text is shown and the maker's fiscal-memory
    // reading is not attempted.
    if (const QString aviso = kv::AvisoECFVirtualEstacao(); !aviso.isEmpty())
        Mensagem(aviso, 8);
    else
        LeituraMemoriaFiscalClick(Sender);
}

void TFormECF::LeituraXClick(TObject *)
{
    try {
        ConfiguraECF();
        kv::ExecutaLeituraECF(*RURoECF1, [this] { RURoECF1->LeituraX(); });
        PageControl1->SetActivePage(TabECF);
    } catch (const EAbort &) {
        // The cashier stopped at a question about the printer's steps.
    } catch (const std::exception &e) {
        Mensagem(MensagemDeECF(e), 4);
    }
}
