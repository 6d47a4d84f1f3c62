#pragma once
// One confrontation run: the month's book read into one list, the same
// month's invoices of the current company into another, the two compared
// record by record, and the differences written as a critique file on the
// user's desktop, which is then opened.

#include "fiscal/confrontation/LivroFiscal.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kv::fiscal {

// The book layouts, in the order of the form's list.
enum class LayoutLivro { PRN = 0, RTFCabecalho = 1, RTFItens = 2 };

// Finished lines of the three critique sections, in comparison order.
struct Criticas {
    QStringList divergencias;
    QStringList faltamNoBanco;    // book records the database lacks
    QStringList faltamNoArquivo;  // database records the book lacks
};

class ConfrontoFiscal
{
public:
    explicit ConfrontoFiscal(int empresa);

    // Status of the RTF runs: panel 1 the step, panel 2 the number at hand.
    std::function<void(int painel, const QString &texto)> Progresso;

    // Each returns the critique file written; empty when the book has no
    // month (the user was told so) and nothing was compared.
    QString ConfrontoEntradas(const QString &arquivo, const QString &rotuloBanco);
    QString ConfrontoSaidas(const QString &arquivo);
    QString ConfrontoSaidasRTF(const QString &arquivo, LayoutLivro layout);

    void LeBancoEntradas(ListaNos &banco, const PeriodoLivro &periodo) const;
    // The exit invoices with their items, items without ICMS of an invoice
    // with ICMS grouped under its highest rate. `rtf` reads cancelled
    // invoices too, with day, state and status.
    void LeBancoSaidas(ListaNos &banco, const PeriodoLivro &periodo, bool rtf) const;

    static Criticas ConfrontaNotas(const ListaNos &arquivo, const ListaNos &banco, const QString &rotuloBanco);
    Criticas ConfrontaNotasRTF(const ListaNos &arquivo, const ListaNos &banco) const;

    // The file's lines (without line ends) and its writing.
    static QStringList TextoCriticas(const Criticas &c, const QString &titulo, const QString &tituloFaltaBanco,
                                     const PeriodoLivro &periodo, bool rtf);
    static QString GravaCriticas(const QString &nomeArquivo, const QStringList &linhas);

private:
    void Mostra(int painel, const QString &texto) const;
    // The entry run and the PRN exit run: read the book, stop when it has no
    // month, read the database side, compare and write the critique file.
    QString ConfrontoPRN(const QString &arquivo, bool entradas, const QString &rotuloBanco);

    int m_empresa;
};

} // namespace kv::fiscal
