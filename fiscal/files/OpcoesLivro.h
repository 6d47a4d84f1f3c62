#pragma once
// What the two pipe-book runs (the electronic fiscal book and the book of
// the accounting environment) and their forms share: the remembered
// choices of the current user, the nature filter of the invoice queries,
// the check of CFOPs a book does not know, the typed amounts and the
// software house of record 0125.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kv::fiscal {

// The seven values both forms read and write under the user's key; a value
// never written is empty, the form decides its default.
struct ConfiguracoesLivro {
    std::optional<QDate> inicio, fim;
    std::optional<QString> especie;
    std::optional<int> finalidade;
    std::optional<QString> modeloNF, modeloNFDev, pasta;

    static ConfiguracoesLivro Le();
    // Writes the values that are set.
    void Grava() const;
};

// The condition appended to the invoice-operation conditions: index 0
// "Todas", 1 "Entradas", 2 "Saídas".
QString FiltroNatureza(int natureza);

// "A data inicial deve ser anterior ou igual a data final." when the
// period is reversed, otherwise empty.
QString VerificaPeriodo(const QDate &inicio, const QDate &fim);

// The CFOPs used by the company's invoices registered in the period that
// are not in `lista` (a parenthesised list, as follows "not in"): code and
// description (cut to 50 characters plus "..."), by code. Neither the
// invoice status nor any filter counts.
QList<QPair<int, QString>> CFOPsForaDaLista(int empresa, const QDate &inicio, const QDate &fim,
                                            const QString &lista);
// The confirmation asked when there are such CFOPs; `titulo` names the
// book ("CFOPs não cadastrados para ...:").
QString PerguntaCFOPs(const QString &titulo, const QList<QPair<int, QString>> &cfops);

// A typed amount ("150", "150,50"); an empty field is 0. The run reads the
// fields only after VerificaValoresApuracao accepted them.
kv::Decimal ValorDigitado(const QString &texto);
// The two amounts typed for the apuration (other credits, the previous
// period's credit balance): empty, or a number not below zero. A text that
// is no number would enter the book as 0 without a word, so it is refused
// naming its field; the empty text when both are sound.
QString VerificaValoresApuracao(const QString &outrosCreditos, const QString &saldoCredor);

// The identification of the software house in record 0125: installation
// settings ("softwarehouse.ini" in the program's folder), neutral
// placeholders while none is written.
struct SoftwareHouse {
    QString nome, cnpj, cpf, fone, email;
};
SoftwareHouse LeSoftwareHouse();

} // namespace kv::fiscal
