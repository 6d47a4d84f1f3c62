#pragma once
// The invoice forms that continue an invoice on further forms (layouts 13,
// 15, 16, 25, 26, 18 and 19): each page repeats the whole head; a page that
// fills up ends with a continuation line and a struck-out footer, and the
// last page with the totals and the commercial block.
//
// The page total is counted: each invoice is laid out once writing nothing,
// then printed, so that "FOLHA 02/03" is the second of the three pages the
// print takes. A capacity that leaves no line for the items (below 3 where a
// page keeps two lines free, below 2 where it keeps one, an operation
// without a layout row among them) prints the invoice on one page numbered
// "01/01".

#include "printing/QuadroNotaFiscal.h"

#include <QString>

#include <memory>

namespace kv {

// The continuation paging of these forms, parameterised by each layout's
// counts and lines.
class FolhaContinuadaNF : public PaginaNotaFiscal
{
public:
    struct Continuacao {
        int linha;      // the line of the continuation text
        int antes;      // asterisks before " Continua "
        int depois;     // and after it
        int reserva;    // a page holds items while its line count stays within capacity − reserva
        int corpo;      // the line of a page's first item
    };

    // Lays the invoice out in a counting pass, then prints it.
    void ImprimeNota(TrabalhoNotaFiscal &trabalho) final;

protected:
    explicit FolhaContinuadaNF(Continuacao continuacao) : m_continuacao(continuacao) {}

    // The invoice's pages, head to footer (run twice: counting, printing).
    virtual void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) = 0;
    // The page total: the pages the counting pass took (1 while counting).
    void CalculaPaginas();
    // Before each item (with the lines it writes under it), grouping or
    // observation line: when its `linhas` no longer fit the page, the
    // continuation line, the continued page's footer, a form feed on a port
    // and the next page's head.
    void CabeNaPagina(int linhas = 1);
    // A fresh page: no line written, one counted for the items.
    void IniciaPagina();
    // "01/03": this page and the page total.
    QString Folha() const;
    // The capacity of the layout row, held to the item lines of the page.
    int CapacidadeDaFolha(int configurada) const;
    int LinhaCorpo() const { return m_continuacao.corpo; }

    virtual void Cabecalho() = 0;
    virtual void RodapeContinuacao() = 0;
    // What ends a continued page: a form feed on a port.
    virtual void AvancaPaginaContinuada() { t->AvancaPagina(); }

    TrabalhoNotaFiscal *t = nullptr;
    int m_capacidade = 0;     // item capacity of the operation's layout row, held to the page
    int m_totalLinhas = 0;    // the layout's line total of the invoice
    int m_pagina = 1;
    int m_paginas = 1;
    int m_linhasPagina = 1;   // item lines on the page, 1 on a fresh page
    int m_paginasContadas = 0;  // the counting pass's pages, 0 while it runs

private:
    bool semQuebra() const { return m_capacidade - m_continuacao.reserva < 1; }

    Continuacao m_continuacao;
};

std::unique_ptr<PaginaNotaFiscal> PaginaLayout13();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout15();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout16();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout25();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout26();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout18();
std::unique_ptr<PaginaNotaFiscal> PaginaLayout19();

} // namespace kv
