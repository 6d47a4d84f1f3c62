#pragma once
// The closed-day rule as the settlement applies it before posting: a day of
// a cash register closed by its last closing, and every day before it,
// takes no posting. The refusal keeps both dates, for a caller that wants
// them apart from its two-line message.

#include "platform/db/Exceptions.h"

#include <QDateTime>

class TExcecaoCaixaFechado : public Exception
{
public:
    TExcecaoCaixaFechado(const QString &mensagem, const QDateTime &ultimoFechamento, const QDateTime &lancamento);
    // "Data de Lançamento não permitida. Caixa fechado.", the closing date
    // on the next line and the refused posting date on the one after.
    TExcecaoCaixaFechado(const QDateTime &ultimoFechamento, const QDateTime &lancamento);

    QDateTime DataUltimoFechamento() const { return m_ultimoFechamento; }
    QDateTime DataLancamento() const { return m_lancamento; }

private:
    QDateTime m_ultimoFechamento;
    QDateTime m_lancamento;
};

// Returns when the register of the current company may take a posting at
// `lancamento`: only days after the day of its last closing do. A register
// code of 0 or less raises "Informe o Caixa." before anything is read; a
// closed day raises TExcecaoCaixaFechado.
void ValidaCaixaFechado(int caixa, const QDateTime &lancamento);
