#pragma once
// The filter statements of the loading screens, built piece by piece: each
// "?" of a piece becomes the next positional parameter, typed codes are
// read as their digits, and the value ranges ("Maior ou igual a :",
// "Inferior a   :", "Entre :") are written from the numbers typed.

#include "sales/orders/ConsultaPedido.h"

#include <QDate>

namespace kv {

struct MontagemSql : SqlComParametros {
    // The piece, its "?" numbered as the next parameter, with its value.
    void com(const QString &trecho, const QVariant &valor);
    // The piece with the typed code's digits as its parameter; nothing when
    // the code has no digit.
    void codigo(const QString &trecho, const QString &digitado);
    // " and (Cast(<coluna> as date) between <de> 00:00:00 and <ate>
    // 23:59:59) ", both bound.
    void periodo(const QString &coluna, const QDate &de, const QDate &ate);
    // " and <the column, NULL as 0> >= v" (tipo 0), "< v" (1) or "between v1
    // and v2" (2); nothing unless the first value, or for "Entre :" the
    // second, is given. A value that is not a number counts as 0. With
    // `vincula` the values go as parameters, else into the text.
    void faixaValor(const QString &coluna, int tipo, const QString &valor1, const QString &valor2,
                    bool vincula = false);
};

} // namespace kv
