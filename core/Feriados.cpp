/*
 * Computes the movable holidays, stores them in feriados and answers working-day questions against
 * that table. Pascoa finds Easter arithmetically and FeriadosGerados offsets four dates from it.
 * GeraFeriadosAno writes those dates for one year as rows with fer_fixo 'N', and RenovaFeriados
 * keeps a window of years around the given one. Feriado ignores the generated rows, but
 * DiasUteisDoMes subtracts every row of the month that has no year or the given year, so Carnival
 * counts there and not in DiaUtil.
 */
#include "core/Feriados.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

// Month and day come packed in n as month × 31 + day − 1. For 2024 the steps give a = 10, h = 4, l
// = 5 and m = 0, so n = 123, which is month 3, day 31: 31 March.
QDate Pascoa(int ano)
{
    const int a = ano % 19;
    const int b = ano / 100;
    const int c = ano % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    return QDate(ano, n / 31, n % 31 + 1);
}

std::vector<FeriadoGerado> FeriadosGerados(int ano)
{
    const QDate pascoa = Pascoa(ano);
    // For Easter on 31 March 2024 this gives 13 February, 29 March, 31 March and 30 May.
    return {
        {QStringLiteral("CARNAVAL"), pascoa.addDays(-47)},
        {QStringLiteral("SEXTA-FEIRA SANTA"), pascoa.addDays(-2)},
        {QStringLiteral("PASCOA"), pascoa},
        {QStringLiteral("CORPUS CRISTI"), pascoa.addDays(60)},
    };
}

void RenovaFeriados(int ano)
{
    // Deleting the year two back leaves generated rows only for the previous, current and next
    // year; it also drops any fixed row that carries that year.
    ExcluiFeriadosAno(ano - 2);
    GeraFeriadosAno(ano);
    GeraFeriadosAno(ano - 1);
    GeraFeriadosAno(ano + 1);
}

} // namespace kv

void GeraFeriadosAno(int ano)
{
    const QString textoAno = QString::number(ano);
    const QString existe = QStringLiteral("select fer_id from feriados where fer_fixo ='N' and fer_ano =:0 limit 1");
    // This first check runs outside any transaction and saves taking the lock when the year is
    // already done; it is repeated under the lock.
    if (ExisteRegistro(existe, textoAno))
        return;
    // All four or none: a year left with some of them would never be
    // completed, since one generated row marks the year as done.
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Two workstations may start at once: the year's lock makes the
        // second wait for the first and then find the rows already there.
        ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('feriados'), :0)"), ano);
        if (!ExisteRegistro(existe, textoAno)) {
            for (const kv::FeriadoGerado &f : kv::FeriadosGerados(ano)) {
                const QVariant chave = RetornaValor(QStringLiteral(" select nextval ('seq_feriados') "));
                // The columns are positional: key, description, 'N', then day and month as
                // unpadded text and the year as text, the forms Feriado and DiasUteisDoMes compare
                // against.
                ExecutaSQL(QStringLiteral("insert into feriados values (:0,:1,:2,:3,:4,:5)"),
                           QVariantList{chave, f.descricao, QStringLiteral("N"),
                                        QString::number(f.data.day()), QString::number(f.data.month()),
                                        textoAno});
            }
        }
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    TControleTransacao::ConfirmarTransacao(&dono);
}

void ExcluiFeriadosAno(int ano)
{
    ExecutaSQL(QStringLiteral("delete from feriados where fer_ano = :0"), QString::number(ano));
}

bool DiaUtil(const QDate &data, bool consideraFeriados)
{
    // Qt numbers Monday 1, so 6 and 7 are Saturday and Sunday, whatever the company's Saturday
    // setting.
    if (data.dayOfWeek() > 5)
        return false;
    return !consideraFeriados || !Feriado(data);
}

QDate ProximoDiaUtil(const QDate &data, bool consideraFeriados)
{
    QDate d = data;
    while (!DiaUtil(d, consideraFeriados))
        d = d.addDays(1);
    return d;
}

bool Feriado(const QDate &data)
{
    const QString dia = QString::number(data.day());
    const QString mes = QString::number(data.month());
    // Day and month are compared as unpadded text, so 5 March matches '5' and '3'.
    if (ExisteRegistro(QStringLiteral("select fer_id from feriados where (fer_fixo='S') and (fer_dia ='")
                       + dia + QStringLiteral("') and (fer_mes='") + mes + QStringLiteral("')")))
        return true;

    const QString iso = data.toString(QStringLiteral("yyyy-MM-dd"));
    if (ExisteRegistro(QStringLiteral("select fermv_id from feriadosmv where fermv_data between '") + iso
                       + QStringLiteral(" 00:00:00' and '") + iso + QStringLiteral(" 23:59:59'")))
        return true;

    const auto segundoDomingo = AbreConsulta(
        QStringLiteral("select fer_mes from feriados where (fer_fixo='S') and (fer_dia='2D')"));
    // The second Sunday is the 15th minus the weekday of the 1st: a month starting on Sunday (7)
    // gives the 8th, one starting on Monday (1) gives the 14th.
    const int domingo = 15 - QDate(data.year(), data.month(), 1).dayOfWeek();
    for (; !segundoDomingo->Eof(); segundoDomingo->Next())
        if (segundoDomingo->Fields()[0]->AsString() == mes && data.day() == domingo)
            return true;
    return false;
}

QList<int> DiasUteisDoMes(int ano, int mes)
{
    // Only the value 'S' means Saturdays are worked; any other or missing value leaves them out.
    const bool trabalhaSabado =
        RetornaValor(QStringLiteral("select conf_trab_sabado from conf where confempparcod =:0"),
                     CodigoEmpresa)
            .toString()
        == u"S";
    const QDate inicio(ano, mes, 1);
    const QDate fim(ano, mes, inicio.daysInMonth());

    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.BeginUpdate();
    q.SQL.Add(QStringLiteral("select generate_series "));
    q.SQL.Add(QStringLiteral("from generate_series(1,(date(:fim_do_mes)-date(:inicio_do_mes))+1) "));
    q.SQL.Add(QStringLiteral("except "));
    q.SQL.Add(QStringLiteral("(select generate_series "));
    q.SQL.Add(QStringLiteral("from ( "));
    // In PostgreSQL dow is 0 for Sunday and 6 for Saturday; year and month are written into the
    // date text and the day comes from the series.
    q.SQL.Add(QStringLiteral("\tselect extract( dow from (cast('%1-%2-'||generate_series as date))) as dia,generate_series ")
                  .arg(ano)
                  .arg(mes));
    q.SQL.Add(QStringLiteral("\tfrom generate_series(1,(date(:fim_do_mes)-date(:inicio_do_mes))+1) "));
    q.SQL.Add(QStringLiteral(") as t "));
    q.SQL.Add(trabalhaSabado ? QStringLiteral("where dia in (0) ") : QStringLiteral("where dia in (0,6) "));
    q.SQL.Add(QStringLiteral("union "));
    q.SQL.Add(QStringLiteral("select cast(fer_dia as int) "));
    q.SQL.Add(QStringLiteral("from feriados "));
    q.SQL.Add(QStringLiteral("where (fer_ano is null or cast(fer_ano as int) = :ano) and "));
    q.SQL.Add(QStringLiteral("(not fer_dia is null) and "));
    // A second-Sunday row ("2D") has no day number; its day is a Sunday and
    // out of the list anyway.
    q.SQL.Add(QStringLiteral("(fer_dia <> '2D') and "));
    q.SQL.Add(QStringLiteral("(cast(fer_mes as int) =:mes) "));
    q.SQL.Add(QStringLiteral("group by fer_mes,fer_dia)"));
    q.SQL.Add(QStringLiteral("order by generate_series "));
    q.SQL.EndUpdate();

    // Each occurrence of a name is a parameter of its own.
    for (int i = 0; i < q.Params.Count(); ++i) {
        TParam &p = q.Params[i];
        const QString nome = p.Name().toLower();
        if (nome == u"ano")
            p.SetAsInteger(ano);
        else if (nome == u"mes")
            p.SetAsInteger(mes);
        else if (nome == u"inicio_do_mes")
            p.SetAsDateTime(QDateTime(inicio, QTime(0, 0)));
        else if (nome == u"fim_do_mes")
            p.SetAsDateTime(QDateTime(fim, QTime(0, 0)));
    }
    q.Open();
    QList<int> dias;
    TField *campo = q.FieldByName(QStringLiteral("generate_series"));
    // Each row is one day number, and except removes duplicates, so a holiday that falls on a
    // Sunday is dropped once.
    for (; !q.Eof(); q.Next())
        dias << campo->AsInteger();
    return dias;
}
