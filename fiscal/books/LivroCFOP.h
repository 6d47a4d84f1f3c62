#pragma once
// The register of entries or exits by CFOP: the items of one period's
// invoices of one nature and species, summed per CFOP and ICMS rate.

#include "fiscal/books/LivroTexto.h"

#include <QList>

namespace kv::fiscal {

struct OpcoesLivroCFOP {
    int empresa = 0;
    QDate inicio, fim;
    QString especie;
    bool saidas = false;  // "Saída"; otherwise "Entrada"
};

// One row of the book.
struct LinhaCFOP {
    int cfop = 0;
    kv::Decimal aliquota;
    kv::Decimal contabil, base, imposto, isentas, outras;
};

class LivroCFOP : public LivroTexto
{
public:
    explicit LivroCFOP(OpcoesLivroCFOP opcoes);

    // The rows of the period by CFOP and then rate, ascending.
    static QList<LinhaCFOP> Resumo(const OpcoesLivroCFOP &o);

protected:
    void Prepara() override;
    void Cabecalho() override;
    void Corpo() override;

private:
    OpcoesLivroCFOP m_o;
    EmpresaLivro m_empresa;
    QList<LinhaCFOP> m_linhas;
};

} // namespace kv::fiscal
