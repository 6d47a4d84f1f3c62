#pragma once
// What every delivery list shares: the page of a fixed number of lines, the
// page header with the company, page number, print date, time and login, the
// page break (form feed on a printer, page and loading headers again), the
// centred locality title and the boxed loading totals.
//
// Every line written counts on its page, and a block asks for room for all
// the lines it writes: a page between two form feeds never holds more lines
// than the page of the layout.

#include <QDateTime>
#include <QString>

#include "printing/TextoImpressao.h"

class TDataSet;

namespace kv {

class Decimal;
class SaidaImpressao;

// When the loading was invoiced: its latest 'FT' history row (a loading
// invoiced again after a reversal has several); no date without one.
QDateTime DataFaturamentoCarregamento(int carregamento, int empresa);

class QuadroRomaneio
{
public:
    QuadroRomaneio(SaidaImpressao &saida, int linhasPagina, QString titulo, QDate data, QTime hora);
    virtual ~QuadroRomaneio() = default;
    QuadroRomaneio(const QuadroRomaneio &) = delete;
    QuadroRomaneio &operator=(const QuadroRomaneio &) = delete;

    // The title of a list run from the daily invoicing report screen while
    // it exists, and of the delivery list otherwise.
    static QString TituloRomaneio();

protected:
    // The loading's own header, printed under the page header of every page.
    virtual void cabecalhoCarregamento() = 0;

    // Writes the line where the page stands (the caller made room for it).
    void linha(const QString &texto);
    // The line writer: the line on a new page when the page is full; an
    // empty line that meets a full page is left out instead.
    void contada(const QString &texto);
    // Lines with figures: the overflow mark of one without room written,
    // then the print refused.
    void linha(const LinhaTexto &texto);
    void contada(const LinhaTexto &texto);
    // A new page when `n` more lines do not fit.
    void verificaEspaco(int n);
    // Room for one more line.
    bool cabe(int n = 1) const;
    void quebraPagina();
    // The four lines of the page header; the page number one up.
    void cabecalhoPagina();
    // The text between SO and DC4 (on a printer) centred in the width,
    // the control characters counting; under a rule of 137 "-" when asked,
    // and over a line holding one blank.
    void cabecalhoLocalidade(const QString &texto, int largura, bool regua);
    // The three contact lines of a customer; the caller made room for them.
    void contatos(const QString &compras, const QString &recebimento, const QString &cobranca,
                  const QString &rotuloCobranca);
    // The empty line and the column titles over a customer's invoices, each
    // through the line writer (the lists of one line per invoice).
    void titulosNotas();
    // "=" rule, "TOTAL GERAL :" with the value, a line holding one blank;
    // each line through the line writer.
    void totalGeral(const Decimal &valor);
    // The boxed totals of a loading: one line per collection type of the
    // query (columns tcdes and cprpgv), the localities, the deliveries and
    // the gross weight; each line through the line writer.
    void caixaTotais(TDataSet &cobrancas, int localidades, int entregas, const Decimal &peso);

    QString so() const;
    QString dc4() const;
    // The end of a page: a form feed on a printer; the next line is the
    // first of a page, in a file too.
    void avancaPagina();
    // A new run of pages (a part or pass of the list).
    void iniciaPaginas();

    int m_pagina = 0;

private:
    SaidaImpressao &m_saida;
    const bool m_impressora;
    const int m_linhasPagina;
    int m_contador = 0;  // lines written on the page
    const QString m_titulo;
    const QDate m_data;
    const QTime m_hora;
};

} // namespace kv
