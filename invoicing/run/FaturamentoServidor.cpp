/*
 * Helpers that the invoicing screens call with plain values rather than controls: date checks,
 * parsing of typed codes, integer-array literals for the server, the server's lock and refusal
 * queries, invoicing one order, making an index order and starting the NF-e transmitter. The only
 * shared state they read is session data: CodigoUsuario when no user is given, and
 * DataHoraServidor as the invoicing time. FaturaPedidoServidor sends one statement that both
 * invoices the order and recounts its products' reservations, and reads the server's answer as a
 * positional list.
 */
#include "invoicing/run/FaturamentoServidor.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/AbrirRotina.h"
#include "shell/ExecutaPrograma.h"

#include <QVariantList>

namespace kv {

void ValidaDatasFaturamento(const QDate &emissao, const QDate &saida, const QDate &hoje)
{
    // The checks run in this order and the first one that fails raises. With hoje on the 10th, an
    // issue date on the 9th and a departure on the 10th pass, but an issue date on the 8th is
    // refused.
    if (saida < hoje)
        throw Exception(QStringLiteral("A data de saída não pode ser anterior à data atual."));
    if (emissao < hoje.addDays(-1))
        throw Exception(QStringLiteral("A data de emissão não pode ser anterior à data de ontem."));
    if (saida < emissao)
        throw Exception(QStringLiteral("A data de Saída não pode ser anterior à data de Emissão."));
    // daysTo counts whole days, so exactly five days passes: issue on the 10th with departure on
    // the 15th is accepted, and departure on the 16th is refused.
    if (emissao.daysTo(saida) > 5)
        throw Exception(QStringLiteral("A data de Saída não pode ser cinco dias a mais do que data de Emissão."));
}

QDateTime SaidaFaturamento(const QDate &dia, const QTime &hora)
{
    return QDateTime(dia, hora);
}

int CodigoDigitado(const QString &texto)
{
    bool ok = false;
    // Surrounding spaces are dropped first, so " 12 " gives 12. Text such as "12a", or a number
    // too large for int, leaves ok false and gives 0.
    const int codigo = texto.trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

QString ArranjoCodigos(const QList<int> &codigos)
{
    QStringList textos;
    for (const int c : codigos)
        textos << QString::number(c);
    // Codes 3 and 7 become "{3,7}", and an empty list becomes "{}".
    return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
}

void TravaPedidosFaturamento(int empresa, const QList<int> &pedidos)
{
    // An empty list sends nothing to the server.
    if (!pedidos.isEmpty())
        ExecutaSQL(QStringLiteral("select f_trava_faturamento(:0, cast(:1 as integer[]))"),
                   QVariantList{empresa, ArranjoCodigos(pedidos)});
}

QStringList RecusasFaturamento(const QString &sql, const QVariantList &parametros)
{
    QStringList recusas;
    // Each row the statement returns adds its mensagem column to the list, so no rows means no
    // refusals.
    for (auto q = AbreConsulta(sql, parametros); !q->Eof(); q->Next())
        recusas << q->FieldByName(QStringLiteral("mensagem"))->AsString();
    return recusas;
}

QString FaturaPedidoServidor(int pedido, int empresa, const DadosFaturamento &dados, NotaServidor *nota)
{
    // The invoicing, then the reservations of the order's products counted
    // again under the stock rows it holds (the rest of the company's are no
    // business of this order), in one exchange with the server: the
    // invoice numbering it locks waits for nothing more from this
    // workstation than the commit. The server's answer is read whole before
    // the recount runs (a function's rows are complete before the first is
    // read).
    const QVariantList resposta =
        GravaRetornando(QStringLiteral("o faturamento do pedido"), QStringLiteral("with f as (select * from f_realizar_faturamento(:0,:1,:2,:3,:4,:5,:6,:7,:8) "
                                    "limit 1) select f.*, f_tratar_reserva(:9, array(select distinct pviprocod from "
                                    "pvi where pvipvempparcod = :10 and pvipvcod = :11 and pviprocod is not null "
                                    "order by 1)) from f"),
                     QVariantList{dados.usuario > 0 ? dados.usuario : CodigoUsuario, empresa, pedido, dados.boleto,
                                  DataHoraServidor(), dados.saida, dados.transportadora, dados.veiculo,
                                  dados.motorista, empresa, empresa, pedido})
            .toList();
    // The answer is positional: column 0 is the invoice key, column 1 its number and column 3 the
    // server's text. Only a key above zero counts as success, and an empty answer reads as 0 and
    // raises.
    if (resposta.value(0).toInt() > 0) {
        if (nota) {
            nota->nfcod = resposta.value(0).toInt();
            nota->nfnum = resposta.value(1).toInt();
        }
        return QStringLiteral("Nota Fiscal: ") + QString::number(resposta.value(1).toInt()) + QStringLiteral(" - ")
               + resposta.value(3).toString();
    }
    throw Exception(QStringLiteral("Erro no Faturamento do Pedido: ") + QString::number(pedido) + QStringLiteral(" - ")
                    + resposta.value(3).toString());
}

int PedidoIndice(int pedido)
{
    return GravaRetornando(QStringLiteral("o índice do pedido"), QStringLiteral("select f_gerar_pedido_indice(:0)"),
                           pedido)
        .toInt();
}

bool IniciaTransmissorNFe()
{
    // The result is whatever ExecutaProgramaUnico reports for the program that ProgramaDaRotina
    // resolves for the routine.
    return ExecutaProgramaUnico(ProgramaDaRotina(QStringLiteral("nfe40")));
}

} // namespace kv
