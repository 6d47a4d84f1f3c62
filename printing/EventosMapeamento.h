#pragma once
// The picking map ("Mapa para separacao de produtos"), layout 1: one line per
// product with the quantities of every order of the filter summed, grouped by
// storage address, to a dot-matrix printer or the text file "Mapa.txt".

#include <QString>

// With a loading filter (" and P_CARCOD = 5 and P_EMP = 1 ") the map of the
// loading; with an empty one the map of the orders of the order filter
// (" and P_PVCOD in (7,9)").
void MapaSeparacaoLay01(const QString &filtroCarga, const QString &filtroPedido);
