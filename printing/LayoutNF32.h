#pragma once
// Layout 32 and the layouts set over it (33 and 34): the partner with the
// customer's contact, only bank-slip instalments, labelled with the invoice
// number and "k/n" and gathered three to a line under the header of every
// page, the tax messages of any partner with a blank line first, and the
// information lines of the last page (loading, fantasy name, customer
// order, contact).

#include "printing/LayoutNFTexto.h"

namespace kv {

// The bank-slip instalments of an invoice, with the collection type's
// description.
extern const char *const SqlParcelasBoletoNF;

class LayoutNF32 : public LayoutNFTexto
{
public:
    LayoutNF32();

protected:
    // A layout over 32: its base settings and its message width.
    LayoutNF32(AjustesLayoutNF ajustes, int larguraMensagens);

    void MontaMensagens() override;
    void ImprimeCabecalho() override;
    QString LinhaItem() const override;
    void ImprimeRodape(int modo) override;

    // The instalments three to a line after `prefixo`, the first line at
    // `linhaDestino`, the others on the next lines; at most `maxLinhas`
    // lines (0: all). An invoice without one prints the prefix alone.
    void ImprimeParcelasBoleto(int linhaDestino, int maxLinhas, const QString &prefixo);
    // One instalment: the label "1234 k/n", its due date and value in the
    // widths given.
    QString ParcelaBoleto(int k, int n, int rotulo, int data, int valor) const;
    int m_larguraMensagens = 136;
};

} // namespace kv
