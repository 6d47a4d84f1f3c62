#pragma once
// The mail merge's rules: the customer statement built from the filters
// (every typed code and day bound, never spliced), and the address labels
// written on a label sheet from a given label position.

#include "core/FolhaEtiquetas.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <vector>

class TDataSet;

namespace kv {

struct FiltrosMalaDireta {
    QString vendedorAlternativo; // through the customer's representatives
    QString dia;                 // of the birth date
    int mes = 0;                 // of the birth date; 0 none
    QString vendedor;
    QString municipio;
    QString uf;
    bool enderecoEntrega = false;
    QString cliente;
    QString areaVenda;
    QString grupo;
    QString localidade;
    QString ramo;
    bool qualquerData = true;
    QDate de, ate; // of the last purchase
    // 0 code, 1 name, 2 last purchase, 3 municipality, 4 state.
    int ordem = 0;
    bool decrescente = false;
};

// The statement of the customers and its values in order. A code that is
// not a whole number is refused with a message naming the field.
QString SqlMalaDireta(const FiltrosMalaDireta &filtros, QVariantList &parametros);

// A label position on the sheet, row and column counted from 0.
struct PosicaoEtiqueta {
    int linha = 0;
    int coluna = 0;
};

// One label per customer of the dataset (its five address lines, each as
// wide as a label line holds), from the position given, which then shows
// the next free label. A new page begins after the sheet's last label when
// another follows; a sheet without rows or columns prints nothing.
std::vector<PaginaRel> EtiquetasMalaDireta(TDataSet &clientes, const FolhaEtiquetas &folha, PosicaoEtiqueta &posicao);

} // namespace kv
