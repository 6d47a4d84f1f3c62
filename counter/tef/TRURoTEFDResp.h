#pragma once
// The response as the TEF component keeps it: the back-end that produced it,
// the payment it was registered in and the printer's payment-method index;
// the decoder of the exchange-file protocol; the list of pending responses.

#include "counter/tef/TRURoTEFDTipos.h"
#include "counter/tef/TRURoTEFResp.h"

class TRURoTEFDResp : public TRURoTEFResp
{
public:
    void Assign(const TRURoTEFResp &Source) override;
    void ProcessarLinhaAdicional(TRURoTEFLinha *Linha) override;
    void Clear() override;

    TRURoTEFDTipo TipoGP = gpNenhum;
    // 0: not yet a payment of the fiscal coupon; 999: a cheque printed in a
    // management report. Written to 899-003.
    int OrdemPagamento() const { return m_OrdemPagamento; }
    void SetOrdemPagamento(int valor);
    // Written to 899-002.
    const QString &IndiceFPG_ECF() const { return m_IndiceFPG_ECF; }
    void SetIndiceFPG_ECF(const QString &valor);
    // The part of the approved total that pays the coupon: the total less a
    // withdrawal, plus the network's discount.
    kv::Decimal ValorPagamento() const { return ValorTotal - Saque + Desconto; }

protected:
    // Decodes the common fields of the simple managers' responses: receipt
    // images (the first copy also ends the second), withdrawal, cheque,
    // person, instalments of lines 141/142; every other line goes to
    // ProcessarLinhaAdicional.
    void DecodificaCamposSimples();

private:
    int m_OrdemPagamento = 0;
    QString m_IndiceFPG_ECF;
};

// The response of the exchange-file protocol.
class TRURoTEFDRespTXT : public TRURoTEFDResp
{
public:
    // Status 0 (as an integer, "00" too) or "P1" in any case.
    bool TransacaoAprovada() override;
    void ConteudoToProperty() override;
};

class TRURoTEFDRespostasPendentes : public TRURoTEFRespostasPendentes
{
public:
    TRURoTEFDResp *Resposta(int i) const { return dynamic_cast<TRURoTEFDResp *>(GetObject(i)); }
    // What remained to pay on the coupon when the card payments began, less
    // each payment the printer registered.
    kv::Decimal SaldoAPagar;
    // SaldoAPagar less the pending responses not yet registered.
    kv::Decimal SaldoRestante() const;
};
