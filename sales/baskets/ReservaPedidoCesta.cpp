/*
 * Builds the text lines of a counter reservation for one order of a company and sends them to a
 * reservation service over TCP. LinhasReservaPedidoCesta reads the order header and its basket
 * rows into a flat list: header fields, one pvdet group per row, then end markers.
 * EnviaReservaPedidoCesta sends these lines and waits for a "fim" line within one time budget.
 * ReservaPedidoCesta chains the two, taking the server name from ServidorReservaBalcao.
 */
#include "sales/baskets/ReservaPedidoCesta.h"

#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "core/Sessao.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace kv {

namespace reservacesta {

// The service's number form: two decimals, no grouping, a point.
QString numeroReserva(const Decimal &v)
{
    // Example: 1234.5 becomes "1234.50"; a comma separator from toString is turned into a point.
    return v.toString(2).replace(u',', u'.');
}

// A reply is a few short lines; anything longer is not the service.
constexpr qint64 kRespostaMaxima = 64 * 1024;

} // namespace reservacesta

using reservacesta::numeroReserva;
using reservacesta::kRespostaMaxima;

QStringList LinhasReservaPedidoCesta(int pedido, int empresa)
{
    TQuery pv;
    pv.SetDatabase(vuzov);
    // The party is left-joined, so an order whose customer has no party row is still found, with
    // an empty document number.
    pv.SQL.SetText(QStringLiteral(R"(select pvrcaparcod, pvcod, pvvltotal, pvcliparcod, parcnpjcpf, pvopnfcod, pvplpgcod,
  pvtccod, pvpedcli, pvcadhorario
from pv left join par on parcod = pvcliparcod
where pvcod = :0 and pvempparcod = :1)"));
    pv.Params[0].SetAsInteger(pedido);
    pv.Params[1].SetAsInteger(empresa);
    pv.Open();
    if (pv.IsEmpty())
        throw Exception(QStringLiteral("Pedido %1 não encontrado.").arg(pedido));
    auto texto = [&pv](const char *campo) { return pv.FieldByName(QString::fromLatin1(campo))->AsString(); };
    const int operacao = pv.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger();
    const int cobranca = pv.FieldByName(QStringLiteral("pvtccod"))->AsInteger();

    QStringList l;
    // The order code is sent twice, and of the sales representative's code only characters 2 to 8
    // are kept.
    l << QStringLiteral("pvcabv2") << QStringLiteral("200") << texto("pvrcaparcod").mid(1, 7) << texto("pvcod")
      << texto("pvcod") << numeroReserva(pv.FieldByName(QStringLiteral("pvvltotal"))->AsDecimal())
      << texto("pvcliparcod") << texto("parcnpjcpf") << QStringLiteral("1")
      << (operacao == 213 ? QStringLiteral("1") : operacao == 223 ? QStringLiteral("5") : QStringLiteral("0"))
      << texto("pvplpgcod") << texto("pvtccod");
    // Only charge types 1 to 3 add a field; any other adds none, so the header's field count
    // varies.
    if (cobranca == 1)
        l << QStringLiteral("DH");
    else if (cobranca == 2)
        l << QStringLiteral("CH");
    else if (cobranca == 3)
        l << QStringLiteral("BK");
    l << texto("pvpedcli") << QStringLiteral("obs1") << texto("pvcliparcod")
      << pv.FieldByName(QStringLiteral("pvcadhorario"))->AsDateTime().toString(QStringLiteral("yyyy-MM-dd"))
      << QStringLiteral("F");

    TQuery cestas;
    cestas.SetDatabase(vuzov);
    // Creation time, product and packaging give the rows a fixed order.
    cestas.SQL.SetText(QStringLiteral(R"(select pviprocod, pviqtdeate, pvivlven from pvicb
where pvipvcod = :0 and pvipvempparcod = :1
order by pvicadhorario, pviprocod, pviuvecod)"));
    cestas.Params[0].SetAsInteger(pedido);
    cestas.Params[1].SetAsInteger(empresa);
    cestas.Open();
    // Each basket row adds five entries: the marker, product, quantity attended, unit sale value
    // and a zero.
    for (cestas.First(); !cestas.Eof(); cestas.Next())
        l << QStringLiteral("pvdet") << cestas.FieldByName(QStringLiteral("pviprocod"))->AsString()
          << cestas.FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal().toString()
          << numeroReserva(cestas.FieldByName(QStringLiteral("pvivlven"))->AsDecimal()) << QStringLiteral("0");
    l << QStringLiteral("pvfim") << QStringLiteral("i!");
    return l;
}

void EnviaReservaPedidoCesta(const QStringList &linhas, const QString &servidor, quint16 porta, int tempoLimiteMs)
{
    const QString onde = servidor + QLatin1Char(':') + QString::number(porta);
    QElapsedTimer relogio;
    relogio.start();
    // One deadline for connect, write and read: with 10000 ms and 3000 spent connecting, 7000
    // remain for the rest.
    auto resta = [&] { return std::max<qint64>(0, tempoLimiteMs - relogio.elapsed()); };

    QTcpSocket socket;
    socket.connectToHost(servidor, porta);
    if (!socket.waitForConnected(static_cast<int>(resta())))
        throw Exception(QStringLiteral("Não foi possível conectar ao serviço de reservas em %1: %2")
                            .arg(onde, socket.errorString()));
    QByteArray pedido;
    // Latin-1 text, each line ended by CRLF.
    for (const QString &linha : linhas)
        pedido += linha.toLatin1() + "\r\n";
    socket.write(pedido);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(resta())))
            throw Exception(QStringLiteral("O serviço de reservas em %1 não recebeu o pedido: %2")
                                .arg(onde, socket.errorString()));

    QByteArray pendente;
    qint64 lidos = 0;
    for (;;) {
        int fim;
        // Lines before "fim" are discarded; trimmed() also drops the '\r' of a CRLF ending.
        while ((fim = pendente.indexOf('\n')) >= 0) {
            const QByteArray linha = pendente.left(fim).trimmed();
            pendente.remove(0, fim + 1);
            if (linha == "fim") {
                socket.disconnectFromHost();
                return;
            }
        }
        // Checked after parsing, so a "fim" already received ends the call even when the cap is
        // passed.
        if (lidos > kRespostaMaxima)
            throw Exception(QStringLiteral("O serviço de reservas em %1 respondeu além do esperado.").arg(onde));
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw Exception(QStringLiteral("O serviço de reservas em %1 encerrou a conexão sem concluir a "
                                               "resposta.")
                                    .arg(onde));
            if (resta() == 0 || !socket.waitForReadyRead(static_cast<int>(resta()))) {
                // A failed wait while still connected, or with no time left, is a timeout;
                // otherwise the peer closed, and looping again reads any leftover bytes or reports
                // the close.
                if (socket.state() == QAbstractSocket::ConnectedState || resta() == 0)
                    throw Exception(QStringLiteral("O serviço de reservas em %1 não respondeu em %2 segundos.")
                                        .arg(onde)
                                        .arg(tempoLimiteMs / 1000));
                continue;
            }
        }
        const QByteArray chegou = socket.read(kRespostaMaxima);
        lidos += chegou.size();
        pendente += chegou;
    }
}

QString ServidorReservaBalcao()
{
    // Read per user via TRegistroWindows and trimmed; an empty value refuses to send.
    const QString servidor = TRegistroWindows().LerTexto(QStringLiteral("ServidorReservaBalcao")).trimmed();
    if (servidor.isEmpty())
        throw Exception(QStringLiteral("O servidor de reservas do balcão não está configurado para este usuário "
                                       "(ServidorReservaBalcao)."));
    return servidor;
}

void ReservaPedidoCesta(int pedido, int empresa)
{
    const QStringList linhas = LinhasReservaPedidoCesta(pedido, empresa);
    // The lines are built before the server is looked up, so a missing order is reported even when
    // no server is configured.
    EnviaReservaPedidoCesta(linhas, ServidorReservaBalcao());
}

} // namespace kv
