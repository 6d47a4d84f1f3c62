#pragma once
// Readers of the fiscal book an outside accounting office delivers for one
// month: the fixed-column print files of entries and exits (*.PRN) and the
// text export of an RTF exit book (*.TXT), where every table cell stands on a
// line of its own. Files are Windows-1252, one byte per character; columns
// are byte positions, sliced before the text is converted.

#include "fiscal/confrontation/ListaNos.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace kv::fiscal {

// The book's month.
struct PeriodoLivro {
    QDate inicio;
    QDate fim;
    bool Valido() const { return inicio.isValid(); }
    void DefineMes(int mes, int ano);
};

// "." removed as thousands separator, read with the decimal comma; blanks
// around ignored; anything that is not a number gives 0.
Decimal ValorLivro(const QString &texto);
// A rate written with a decimal point or comma.
Decimal AliquotaLivro(const QString &texto);
// Leading blanks ignored; any other character that is not a digit (a
// trailing blank included) gives 0.
int InteiroLivro(const QString &texto);
// A document reduced to its digits without leading zeros, then zero-filled
// to 14 digits (CNPJ) when longer than 11, otherwise to 11 (CPF). Raises
// EConvertError when it holds no digit at all.
QString DocumentoLivro(const QString &texto);

// The book's lines as bytes, without their line ends. Refuses a file that
// cannot be read or that is larger than any month's book can be.
std::vector<QByteArray> LinhasLivro(const QString &arquivo);

class LeitorLivro
{
public:
    // Records are added to `lista` with the current company.
    LeitorLivro(ListaNos &lista, int empresa);

    // Progress of the RTF reader: panel 1 the step, panel 2 the number at hand.
    std::function<void(int painel, const QString &texto)> Progresso;

    void LeArquivoEntradas(const QString &arquivo);
    void LeArquivoSaidas(const QString &arquivo);
    // Warns "Periodo Não Encontrado." and reads nothing without a period
    // line; a record of no known shape warns "Caso não tratado!" and is skipped.
    void LeArquivoSaidasRTF(const QString &arquivo);

    PeriodoLivro Periodo;

    // The cells of one RTF record (slot 0 the record's kind, unfilled slots
    // ".#.") and their count.
    struct Celulas {
        QString slot[11];
        int conta = 0;
    };
    // 'A' to 'E', or 0 for no known shape.
    char ClassificaRegistro(const Celulas &c) const;

private:
    void LeDetalhes(const std::vector<QByteArray> &linhas, size_t &i, NoConfronto &no);
    // Partner (and CNPJ for exits) of the invoice the book names, or of a
    // received freight bill for entries; 0 when none of the month.
    int ParceiroEntrada(int numero, const QString &serie, const QString &cnpj) const;
    void ParceiroSaida(int numero, const QString &serie, int &parceiro, QString &cnpj) const;
    void Mostra(int painel, const QString &texto) const;

    ListaNos &m_lista;
    int m_empresa;
};

} // namespace kv::fiscal
