#include "counter/coupon/TFormECF.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/ValidaCaixa.h"
#include "counter/coupon/CupomVendaECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <exception>

TFormECF *FormECF = nullptr;

TFormECF::TFormECF(QWidget *parent)
    : kv::TelaPedidoVarejo(kv::TelaPV::ECF, parent), RURoECF1(std::make_unique<TRURoECF>()),
      RURoECFVirtual1(std::make_unique<TRURoECFVirtual>())
{
    kv::PreparaECFEstacao(*RURoECF1, false);
    RURoECF1->SetMemoBobina(MemoECF);
    tbRedZ->OnClick = [this](TObject *s) { ReducaoZClick(s); };
    tbLeitX->OnClick = [this](TObject *s) { LeituraXClick(s); };
    ToolButton2->OnClick = [this](TObject *s) { LeituraFiscalClick(s); };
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

void TFormECF::VendaFaturada(int pedido)
{
    QStringList feito;
    std::optional<kv::NotaCupom> nota;
    try {
        nota = kv::NotaCupomDoPedido(pedido, CodigoEmpresa);
        if (nota) {
            ConfiguraECF();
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
        return;
    }
    try {
        if (kv::VendaEmDinheiro(pedido)) {
            const int caixa = CaixaDoFuncionario();
            if (caixa <= 0)
                Mensagem(QStringLiteral("A venda em dinheiro do pedido %1 não foi recebida: o usuário não tem caixa. "
                                        "Receba-a em \"Caixa Balcão\".")
                             .arg(pedido),
                         4);
            else if (kv::EfetivaVendaDinheiro(pedido, caixa))
                feito << QStringLiteral("Venda recebida em dinheiro no caixa %1.").arg(caixa);
        }
    } catch (const kv::BaseException &e) {
        Mensagem(QStringLiteral("A venda em dinheiro do pedido %1 não foi recebida: %2\nReceba-a em \"Caixa "
                                "Balcão\".")
                     .arg(pedido)
                     .arg(e.message()),
                 4);
    }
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
        PageControl1->SetActivePage(TabECF);
    } catch (const EAbort &) {
        // The cashier stopped at a question about the printer's steps.
    } catch (const std::exception &e) {
        Mensagem(MensagemDeECF(e), 4);
    }
}

void TFormECF::LeituraFiscalClick(TObject *Sender)
{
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
