#pragma once
// The proposal as the form's two datasets hold it (header row of cbprop,
// item rows of the item statement), for the window-less save.

#include "sales/baskets/PropostaCesta.h"

class TDataSet;

namespace kv {

PropostaCesta LePropostaCesta(const TDataSet &cabecalho, TDataSet &itens);

} // namespace kv
