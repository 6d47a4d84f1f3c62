#pragma once
// Switches a data grid between editable and read-only: its data source's
// automatic edit, and each column's read-only flag and colour (the tooltip
// background while read-only). Columns read-only from the start stay so.

#include "platform/ui/Graphics.h"

#include <vector>

class TDBGrid;

class TInfoColuna
{
public:
    int Indice = 0;
    bool SomenteLeitura = false;
    TColor Cor = clWindow;
};

class TDBGridAutoEdit
{
public:
    // Records every column as it is now.
    explicit TDBGridAutoEdit(TDBGrid *grade);

    void SetAutoEdit(bool editando);

private:
    TDBGrid *m_grade;
    std::vector<TInfoColuna> m_colunas;
};
