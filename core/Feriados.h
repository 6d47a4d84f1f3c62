#pragma once
// Holidays and working days. Fixed holidays come from the holiday register
// (table feriados, fer_fixo "S"); Carnival, Good Friday, Easter and Corpus
// Christi are generated here for the years around the current one
// (fer_fixo "N"); feriadosmv holds movable dates entered elsewhere.

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace kv {

// Easter Sunday of the Gregorian year.
QDate Pascoa(int ano);

struct FeriadoGerado {
    QString descricao;
    QDate data;
};
// CARNAVAL (Easter - 47), SEXTA-FEIRA SANTA (- 2), PASCOA and CORPUS CRISTI
// (+ 60), in that order.
std::vector<FeriadoGerado> FeriadosGerados(int ano);

// What the main form does at every start with the server's year: drops the
// rows of two years back and generates the previous, current and next year.
void RenovaFeriados(int ano);

} // namespace kv

// Inserts the generated holidays of the year unless it already has one.
void GeraFeriadosAno(int ano);
// Deletes every holiday row of the year, generated or not.
void ExcluiFeriadosAno(int ano);
// Monday to Friday; with consideraFeriados also no holiday (Feriado).
bool DiaUtil(const QDate &data, bool consideraFeriados);
// The date itself when it is a working day, else the first later one.
QDate ProximoDiaUtil(const QDate &data, bool consideraFeriados);
// A fixed holiday (also "2D", the second Sunday of its month) or a movable
// date of feriadosmv. Generated rows do not count here.
bool Feriado(const QDate &data);
// The working days of the month, ascending: no Sundays, no Saturdays unless
// the company works on them, no holiday of the month that repeats every year
// or belongs to that year (fixed or generated).
QList<int> DiasUteisDoMes(int ano, int mes);
