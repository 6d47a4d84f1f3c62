#pragma once
// What the invoicing screens of loadings and of selected orders share: the
// checks of their dates, the questions they ask the database before a run,
// the invoicing of one order by the server and the start of the NF-e
// transmitter. Nothing here needs a window; the screens read their controls
// and call these in their run's transaction.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace kv {

// The four date checks against the server's day `hoje` (times of day play
// no part): the departure not before today, the issue not before
// yesterday, the departure not before the issue and at most five days
// after it. Raises the first refusal's message.
void ValidaDatasFaturamento(const QDate &emissao, const QDate &saida, const QDate &hoje);

// The departure of the invoices: the day of the date picker at the time of
// the time picker.
QDateTime SaidaFaturamento(const QDate &dia, const QTime &hora);

// The transport and collection data every order of a run is invoiced with;
// codes typed as text count 0 when they are not whole numbers.
struct DadosFaturamento {
    int boleto = 0;
    QDateTime saida;
    int transportadora = 0;
    int veiculo = 0;
    int motorista = 0;
    // The server's first argument: 0 gives the session's user code; the
    // counter receipt passes the user's employee code.
    int usuario = 0;
};

// The invoice the server made of an order.
struct NotaServidor {
    int nfcod = 0;
    int nfnum = 0;
};

// A code typed in an edit as the screens pass it: 0 when empty or not a
// whole number.
int CodigoDigitado(const QString &texto);

// The rows the run of these orders will change, locked in the order every
// invoicing takes them, before anything is read or written: a second
// workstation invoicing the same orders waits here until this run ends.
void TravaPedidosFaturamento(int empresa, const QList<int> &pedidos);

// The server's refusals of the orders the statement selects (a statement of
// f_validar_faturamento as a column named mensagem), in their order.
QStringList RecusasFaturamento(const QString &sql, const QVariantList &parametros);

// The order invoiced by the server with the run's data, and the reserved
// stock of its products counted again. The log line "Nota Fiscal: <number>
// - <text>" on success; a refusal raises "Erro no Faturamento do Pedido:
// <order> - <text>". With `nota`, the invoice's key and number are given
// back.
QString FaturaPedidoServidor(int pedido, int empresa, const DadosFaturamento &dados, NotaServidor *nota = nullptr);

// The code of the index order the server makes of an order with an index.
int PedidoIndice(int pedido);

// The NF-e transmitter, the sibling program the dispatcher names for the
// routine "nfe40", started with the standard command line unless a process
// of that name runs. True when it was started.
bool IniciaTransmissorNFe();

// A list of codes as the server reads an integer array ("{1,2}").
QString ArranjoCodigos(const QList<int> &codigos);

} // namespace kv
