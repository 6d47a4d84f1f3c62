#pragma once
// The receipt of a cancelled invoice for a dot-matrix printer: the
// printer's set-up sequences, then the invoice, its customer and the
// instalments cancelled with it, each line indented by eight blanks.

#include <QString>

namespace kv {

class SaidaImpressao;

class ComprovanteCancelamento
{
public:
    explicit ComprovanteCancelamento(SaidaImpressao &saida) : m_saida(saida) {}

    // The invoice of that code (nfcod), as the database holds it now.
    void Imprime(int nota);

    // A text at a line number: blank lines up to it, then the text; 0 means
    // the next line. A number above 42 first ends the page with a form
    // feed and goes on at the top of the next.
    void Linha(int numero, const QString &texto);
    int Contador() const { return m_contador; }

private:
    void proxima(const QString &texto) { Linha(m_contador + 1, texto); }

    SaidaImpressao &m_saida;
    int m_contador = 0;
};

} // namespace kv
