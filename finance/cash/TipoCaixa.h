#pragma once
// The kind of a cash register, stored as text in cx.cxtipo.

#include <QString>

enum class TTipoCaixa { tcCaixa, tcTemporario, tcBanco };

// "CAIXA", "TEMPORARIO" or "BANCO", in any case; any other text (the empty
// one, and the stored "TRANSITORIO" too) is a plain cash box.
TTipoCaixa TipoCaixaDeTexto(const QString &texto);
