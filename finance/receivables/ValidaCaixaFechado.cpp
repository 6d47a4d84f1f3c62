/*
 * Builds the closed-register refusal and applies the rule that a posting must fall on a day after
 * the register's last closing.
 */
#include "finance/receivables/ValidaCaixaFechado.h"

#include "core/ValidaCaixa.h"

TExcecaoCaixaFechado::TExcecaoCaixaFechado(const QString &mensagem, const QDateTime &ultimoFechamento,
                                           const QDateTime &lancamento)
    : Exception(mensagem), m_ultimoFechamento(ultimoFechamento), m_lancamento(lancamento)
{
}

// Delegates to the first constructor with the fixed two-line message, both dates written as
// dd/MM/yyyy.
TExcecaoCaixaFechado::TExcecaoCaixaFechado(const QDateTime &ultimoFechamento, const QDateTime &lancamento)
    : TExcecaoCaixaFechado(QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo Fechamento:")
                               + ultimoFechamento.toString(QStringLiteral("dd/MM/yyyy"))
                               + QStringLiteral("\r\nData Lançamento  :")
                               + lancamento.toString(QStringLiteral("dd/MM/yyyy")),
                           ultimoFechamento, lancamento)
{
}

void ValidaCaixaFechado(int caixa, const QDateTime &lancamento)
{
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    // Days only: a closing covers its whole day, whatever the hour of the
    // posting.
    const QDate fechamento = UltimoFechamentoCaixa(caixa);
    // Example: a last closing on 12/02 refuses a posting on 12/02 at any hour and accepts one on
    // 13/02; the refusal carries the closing as midnight of its day.
    if (fechamento >= lancamento.date())
        throw TExcecaoCaixaFechado(fechamento.startOfDay(), lancamento);
}
