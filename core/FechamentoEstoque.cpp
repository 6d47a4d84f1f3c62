/*
 * Writes the current company's daily stock snapshots. The entry point returns at once when a
 * header already has today's date. Otherwise it takes the date of the last header and passes each
 * day after it, up to today, to gravaDia. For each day, gravaDia takes a fresh code from the
 * sequence and, in one transaction, stores the header and a copy of every est row of the company
 * under that code. Each day written gets the stock as it stands at the call.
 */
#include "core/FechamentoEstoque.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include <QDateTime>

namespace fechamentoestoque {

// A header without its items would read as a day with no stock, so each
// day is written as one unit; the days before a failure stay written.
void gravaDia(const QDate &dia)
{
    // The address of this local static is the owner token, so the start, confirm and undo calls
    // must all name the same object.
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        const QVariant codigo = RetornaValor(QStringLiteral("select nextval('estfech_estfechcod_seq')"));
        ExecutaSQL(QStringLiteral("INSERT INTO public.estfech (estfechcadusuparcod, estfechcadhorario, estfechacao, "
                                  "estfechempparcod, estfechdt, estfechsta, estfechcod) VALUES(:0, :1, :2, :3, :4, "
                                  ":5, :6)"),
                   QVariantList{CodigoUsuario, QDateTime(dia, QTime(0, 0)), QStringLiteral("INSERT DIARIO"),
                                CodigoEmpresa, dia, QStringLiteral("AA"), codigo});
        // The insert names no columns, so this select must yield its values in estfechi's column
        // order.
        ExecutaSQL(QStringLiteral("INSERT INTO estfechi (select :0, estprocod, estqtde, estqtdecont, estcustocompra, "
                                  "estcustoreal from est where estempparcod = :1)"),
                   QVariantList{codigo, CodigoEmpresa});
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

} // namespace fechamentoestoque

void GeraFechamentoEstoqueDiario()
{
    kv::GeraFechamentoEstoqueDiario(QDateTime::currentDateTime());
}

namespace kv {

void GeraFechamentoEstoqueDiario(const QDateTime &agora)
{
    const QVariant hoje = RetornaValor(QStringLiteral("select coalesce(estfechcod,0) from estfech where "
                                                      "date(estfechcadhorario) = date(:0) and estfechempparcod = :1"),
                                       QVariantList{agora, CodigoEmpresa});
    if (hoje.toLongLong() != 0)
        return;
    const QDate semData(1500, 1, 1);
    QDate ultimo = RetornaValor(QStringLiteral("select max(estfechcadhorario) from estfech where "
                                               "estfechempparcod = :0"),
                                CodigoEmpresa)
                       .toDateTime()
                       .date();
    // A last date of 1 January 1500 counts as no snapshot: starting from yesterday, only today is
    // written.
    if (ultimo == semData)
        ultimo = agora.date().addDays(-1);
    // A last snapshot on the 3rd with today the 6th writes the 4th, 5th and 6th, each with today's
    // stock.
    for (QDate dia = ultimo.addDays(1); dia <= agora.date(); dia = dia.addDays(1))
        fechamentoestoque::gravaDia(dia);
}

} // namespace kv
