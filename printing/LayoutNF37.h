#pragma once
// Layout 37 and the layouts built like it (31 and 40): the partner with the
// customer's contact, every receivable instalment, the carrier block from
// the invoice's carrier or else its driver, the tax messages of any partner
// with the observation last and a blank line first, the order's payment
// plan and the vehicle's plate with its state.

#include "printing/LayoutNFTexto.h"

namespace kv {

// The order of the first item with its payment plan; an order whose plan
// has no row gives no row at all.
extern const char *const SqlPedidoPlanoNF;

class LayoutNF37 : public LayoutNFTexto
{
public:
    LayoutNF37();

protected:
    explicit LayoutNF37(AjustesLayoutNF ajustes);

    void PreparaNota() override;
    void MontaMensagens() override;
    void ImprimeCabecalho() override;
    LinhaTexto LinhaItem() const override;
    void ImprimeRodape(int modo) override;
    // The asterisks and " Continua", nothing after the word.
    QString TextoContinua(int asteriscos) const override;

    // Up to four instalments on one line at `linhaDestino` after `prefixo`,
    // each right-aligned in 30 columns; none: no line.
    void ImprimeParcelasLinha(int linhaDestino, const QString &prefixo);
    // " |1234-1 BO 25/03/2026 204,94", whole.
    QString ParcelaCompleta() const;

    QString DescricaoPlano;
    QString PlacaVeiculo;
    QString UFPlaca;
};

} // namespace kv
