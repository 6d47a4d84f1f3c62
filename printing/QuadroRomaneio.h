#pragma once
// What every delivery list shares: the page of a fixed number of counted
// lines, the page header with the company, page number, print date, time and
// login, the page break (form feed on a printer, page and loading headers
// again), the centred locality title and the boxed loading totals.

#include <QDateTime>
#include <QString>

#include "printing/TextoImpressao.h"

class TDataSet;

namespace kv {

class Decimal;
class SaidaImpressao;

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

    // Writes the line and adds `conta` to the page's line count.
    void linha(const QString &texto, int conta = 0);
    // The line writer: one counted line, on a new page when the page is
    // full; an empty line that meets a full page is left out instead.
    void contada(const QString &texto);
    // Lines with figures: the overflow mark of one without room written,
    // then the print refused.
    void linha(const LinhaTexto &texto, int conta = 0);
    void contada(const LinhaTexto &texto);
    // A new page when `n` more counted lines do not fit.
    void verificaEspaco(int n);
    void quebraPagina();
    // Sets the count to 4 and the page number one up.
    void cabecalhoPagina();
    // The text between SO and DC4 (on a printer) centred in the width,
    // the control characters counting; under a rule of 137 "-" when asked,
    // and over a line holding one blank. Checks room for 2 and counts 2.
    void cabecalhoLocalidade(const QString &texto, int largura, bool regua);
    // The three contact lines of a customer (not counted).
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
    void avancaPagina();

    int m_contador = 0;
    int m_pagina = 0;

private:
    SaidaImpressao &m_saida;
    const bool m_impressora;
    const int m_linhasPagina;
    const QString m_titulo;
    const QDate m_data;
    const QTime m_hora;
};

} // namespace kv
