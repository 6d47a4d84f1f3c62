#pragma once
// The visits of the telesales attendance: the visit list of the tab
// "Visitas" (the current user's pending or carried-out visits), the prospect
// returns, the visit history's comment labels, when the lists' pop-up menu
// may open, and the situations an order may take at the form's status level.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

struct FiltroVisitasApoio {
    bool Pendentes = true;
    QDate Inicio, Fim;
    int Vendedor = 0;  // the current user's employee code
    int Area = 0, Grupo = 0, Cidade = 0;  // 0: not filtered
};

struct FiltroProspectsApoio {
    bool Pendentes = true;
    int Vendedor = 0;  // 0: every representative
    int Data = 0;      // 0 entry, 1 scheduling, 2 realisation date
    QDate Inicio, Fim;
    int Cidade = 0;
};

// The statement and its parameters, in the order they appear.
struct ConsultaApoio {
    QString Sql;
    QVariantList Params;
};

ConsultaApoio SQLVisitasApoio(const FiltroVisitasApoio &filtro);
ConsultaApoio SQLProspectsApoio(const FiltroProspectsApoio &filtro);

// "Total de visitas: " and the count as "#,##0".
QString TotalVisitas(int linhas);

// "De: " + the name padded or cut to 13 + the date right-aligned in 11;
// empty without an author (code below 1).
QString RotuloComentario(int autor, const QDateTime &data);

// The last visit that recorded an order: its code (0 when none), note and
// attendance type. Order numbers are drawn per company and a visit carries
// no company, so the visit is found by the order's number and its customer.
struct VisitaPedidoApoio {
    int Codigo = 0;
    QString Obs;
    QString Atendimento;
};
VisitaPedidoApoio UltimaVisitaPedidoApoio(int pedido, int cliente);

// The items of the order-situation list at the status level ('OR', 'AC',
// 'AP'); none for any other.
QStringList SituacoesPedido(const QString &nivel);

} // namespace kv
