#pragma once
// The fiscal coupon screen ("ECF - Emissor de Cupom Fiscal"): a counter
// sale (channel "BL") typed, checked, saved, finalised and invoiced at once,
// with the order's printout and the fiscal printer's readings. It is the
// retail order design in its fiscal coupon variant: every rule of the order
// lives with the retail and approval screens' rules.
//
// The printer is the workstation's, as "Utilitário ECF" set it up (the
// software fiscal printer included): once the sale is invoiced, the coupon
// of its invoice is printed through the one coupon routine, and a cash sale
// is then settled in cash into the user's register as the counter cash
// desk settles it. The readings X and Z go to the same printer; the tape
// shows on the page "Retorno da Impressora".

#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include <memory>

class TRURoECF;
class TRURoECFVirtual;

class TFormECF : public kv::TelaPedidoVarejo
{
    Q_OBJECT
public:
    explicit TFormECF(QWidget *parent = nullptr);
    ~TFormECF() override;

    std::unique_ptr<TRURoECF> RURoECF1;
    // The software fiscal printer of the type "ECF Virtual", destroyed
    // before the component it is linked to.
    std::unique_ptr<TRURoECFVirtual> RURoECFVirtual1;

    // The workstation's printer settings applied and the printer active.
    void ConfiguraECF();
    void ReducaoZClick(TObject *Sender);
    void LeituraXClick(TObject *Sender);
    // "Lei. Fiscal": the maker's reading of the fiscal memory; the software
    // printer's is in "Utilitário ECF", which it names.
    void LeituraFiscalClick(TObject *Sender);

protected:
    // The coupon of the invoiced sale and, once printed (or when the
    // sale's document is no coupon), the cash of a cash sale. Says what
    // was not done and why; the sale stays invoiced either way.
    void VendaFaturada(int pedido) override;
    // The readings of the maker's library run on this screen's printer,
    // settled first and let go for the library.
    void ExecutaLeituraImpressora(const std::function<void()> &leitura) override;
};

extern TFormECF *FormECF;
