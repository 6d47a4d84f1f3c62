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

// Where the bank-slip instalments go: the first line and what opens it,
// what opens each further line, at most `maxLinhas` lines (0: all; a
// further instalment is left out), whether an invoice without one writes
// the opening alone, and the widths of label, due date and value.
struct ParcelasBoletoNF {
    int linha = 21;
    QString prefixo = QStringLiteral("  ");
    QString prefixoSeguintes = QStringLiteral("  ");
    int maxLinhas = 0;
    bool semParcelaImprime = true;
    int rotulo = 13;
    int data = 16;
    int valor = 16;
};

class LayoutNF32 : public LayoutNFTexto
{
public:
    LayoutNF32();

protected:
    // A layout over 32: its base settings, its message width, the lines of
    // the exit mark with the number and of the city with the exit time,
    // and its instalments.
    LayoutNF32(AjustesLayoutNF ajustes, int larguraMensagens, int linhaNumero, int linhaCidade,
               ParcelasBoletoNF parcelas);

    void MontaMensagens() override;
    void ImprimeCabecalho() override;
    LinhaTexto LinhaItem() const override;
    void ImprimeRodape(int modo) override;

    // The instalments three to a line as the layout places them.
    void ImprimeParcelasBoleto();
    // One instalment: the label "1234 k/n", its due date and value.
    LinhaTexto ParcelaBoleto(int k, int n) const;
    int m_larguraMensagens = 136;
    int m_linhaNumero = 2;
    int m_linhaCidade = 18;
    ParcelasBoletoNF m_parcelas;
};

} // namespace kv
