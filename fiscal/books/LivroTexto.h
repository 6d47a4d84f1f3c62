#pragma once
// The text fiscal book writer: one run writes a whole book to a printer port
// (with the printer's set-up bytes and form feeds) or to a file on the
// desktop (opened afterwards in the desktop's text editor). A book derives
// from LivroTexto and gives its data, its page heading and its body; the
// writer keeps the page model (counted lines, the uncounted page-end rule,
// page numbers, room for closing blocks).

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace kv {
class SaidaImpressao;
}

namespace kv::fiscal {

// What tells one book's pages apart from another's.
struct ModeloPagina {
    QString arquivo;         // file name on the desktop, e.g. "LFListaCFOP01-03-2024ate31-03-2024.txt"
    int capacidade = 80;     // counted lines on a page
    QString margem;          // written before every line
    int regraFim = 135;      // hyphens of the page-end rule
};

class LivroTexto
{
public:
    explicit LivroTexto(ModeloPagina modelo);
    virtual ~LivroTexto();
    LivroTexto(const LivroTexto &) = delete;
    LivroTexto &operator=(const LivroTexto &) = delete;

    // Writes the whole book once to the port, or to the desktop file for
    // kv::DestinoArquivo, pages numbered from `paginaInicial`. On a failure
    // the output is closed (the desktop file still opened on what was
    // written) and the error goes on to the caller.
    void Escreve(const QString &destino, int paginaInicial);

    // The desktop folder plus the book's file name.
    QString CaminhoArquivo() const;
    const ModeloPagina &Modelo() const { return m_modelo; }

protected:
    // Reads what the book prints (company, rows); runs after the output is
    // open and the printer set up.
    virtual void Prepara() {}
    // Writes the page heading: starts with IniciaPagina().
    virtual void Cabecalho() = 0;
    // Writes the rows and the closing blocks.
    virtual void Corpo() = 0;

    // A counted line; a full page is ended first.
    void Linha(const QString &texto);
    // The uncounted page-end rule, a form feed on a printer, the next
    // page's heading.
    void FimPagina();
    // Ends the page first when a closing block of `linhas` lines would not
    // fit before line 81.
    void ReservaEspaco(int linhas);
    // Sets the line count to 0; the first thing of every page heading.
    void IniciaPagina() { m_linhas = 0; }
    int Pagina() const { return m_pagina; }
    int LinhasNaPagina() const { return m_linhas; }

private:
    ModeloPagina m_modelo;
    kv::SaidaImpressao *m_saida = nullptr;
    bool m_impressora = false;
    int m_pagina = 1;
    int m_linhas = 0;
};

// The company of a book's heading.
struct EmpresaLivro {
    QString nome, inscricao, cnpj;
};
EmpresaLivro LeEmpresaLivro(int empresa);

// Rows 1 to 6 of the heading of the books with a period: rule, centred
// title, company, registration and CNPJ, page and period, rule.
QStringList CabecalhoPeriodo(const QString &titulo, const EmpresaLivro &empresa, int pagina, const QDate &inicio,
                             const QDate &fim);

// The period from the start day at 00:00:00 to the end day at 23:59:59.
QString InicioPeriodo(const QDate &d);
QString FimPeriodo(const QDate &d);
// "dd-mm-yyyy" + "ate" + "dd-mm-yyyy", the period part of the file names.
QString PeriodoArquivo(const QDate &inicio, const QDate &fim);

// An amount as the books print it: "#,##0.00" with the comma for decimals
// and the point for thousands, then the `sufixo` (a trailing blank where
// the book's format has one).
QString Valor(const kv::Decimal &v, const QString &sufixo = QStringLiteral(" "));
// An amount as Valor prints it: to the cent, halves to the even neighbour.
// A book's totals add its rows as printed, so a total equals the sum of the
// rows above it.
kv::Decimal Centavos(const kv::Decimal &v);

// The first page of "Página Inicial": the typed integer, 1 when it is empty
// or no integer.
int PaginaInicial(const QString &texto);

// The run of a book form's "Gerar": to the desktop file under the wait
// dialog's "Processando Dados", or through the printer choice to its port,
// once per copy under "Imprimindo Relatório". Nothing happens when the
// choice is cancelled or asks for no copies; the wait dialog is closed also
// when a copy fails, and the failure goes on to the caller.
void GeraLivro(bool paraArquivo, const std::function<void(const QString &destino)> &escreveUmaVez);

} // namespace kv::fiscal
