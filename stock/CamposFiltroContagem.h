#pragma once
// The filter fields the stock-count screens share, in one group box: the
// supplier, the four classification levels (chained), brand and family, each
// code field with its lookup, "Somente os disponíveis para venda." and
// "Condição do estoque"; and the column search of their grids.

#include "stock/FiltrosContagem.h"

#include <QString>

#include <memory>

class QWidget;
class TBitBtn;
class TCheckBox;
class TCriadorLookUpDepartamentalizacao;
class TDBGrid;
class TEdit;
class TRadioGroup;

namespace kv {

// The fields' columns and rows in the group (the screens place their own
// fields in the free places: column 2 and 3 of the third row).
constexpr int ColunasFiltro[] = {8, 356, 704};
constexpr int LinhasFiltro[] = {18, 62, 106};

struct CamposFiltroContagem {
    TEdit *EditFpeCod, *EditFpeDes;
    TBitBtn *bbFpe;
    TEdit *EditDep, *EditSec, *EditCat, *EditSubCat, *EditMarcasCod, *EditFam;
    TCheckBox *CheckDispVen;
    TRadioGroup *rgSitEstoque;
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> Departamentos;

    explicit CamposFiltroContagem(QWidget *grupo);
    ~CamposFiltroContagem();

    // The filters the fields hold (the others of `filtros` stay).
    void Le(FiltrosContagem &filtros) const;
};

// A title click on a data column asks, in a dialog of that caption, for the
// column's value ("Informe (o/a) <title>.") and moves to the first row that
// holds it; `naoEncontrado` when none does.
void BuscaPorTitulo(TDBGrid *grade, const QString &titulo, const QString &naoEncontrado);

} // namespace kv
