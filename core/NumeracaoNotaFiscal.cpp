#include "core/NumeracaoNotaFiscal.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

NumeroSerieNF LeRespostaNumeracao(const QString &resposta)
{
    const qsizetype separador = resposta.indexOf(QLatin1Char(';'));
    if (separador < 0)
        throw Exception(QStringLiteral("Resposta da numeração da nota fiscal sem série: \"") + resposta
                        + QStringLiteral("\""));
    return {StrToInt(resposta.left(separador)), resposta.mid(separador + 1)};
}

NumeroSerieNF NumeraNotaFiscal(int empresa, int operacao, TravaNumeracao trava)
{
    if (trava == TravaNumeracao::Tabela)
        ExecutaSQL(QStringLiteral("LOCK TABLE el IN ACCESS EXCLUSIVE MODE; "));
    // Opened directly, so that a refusal reaches the user as the server's
    // message (which names the company and operation), not as a failed
    // opening quoting the statement.
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(QStringLiteral("select f_elseqserie(:0,:1)"));
    q.Params[0].SetAsInteger(empresa);
    q.Params[1].SetAsInteger(operacao);
    q.Open();
    return LeRespostaNumeracao(q.Fields()[0]->AsString());
}

} // namespace kv
