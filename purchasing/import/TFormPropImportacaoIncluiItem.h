#pragma once
// The add-item dialog of the import proposal: the proposal's company,
// supplier and items. A proposal has no fiscal operation, so no CFOP or CST
// is suggested.

#include "purchasing/import/IncluiItemImportacao.h"

class TFormPropImportacaoIncluiItem : public TFormIncluiItemImportacao
{
    Q_OBJECT
public:
    TFormPropImportacaoIncluiItem(int empresa, int fornecedor, TDataSet *itens, QWidget *parent = nullptr);
};
