#pragma once
// The CRUD screen with its standard toolbar. Only help and leave are bound
// here; each screen binds new, alter and save to its controller and the
// other buttons to its own search, listing, copy and deletion.

#include "core/TFormCRUDDataSet.h"

class TToolBar;
class TToolButton;

class TFormCRUD : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormCRUD(QWidget *parent = nullptr);
    ~TFormCRUD() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbImprimir;
    TToolButton *tbListagem;
    TToolButton *tbCopiar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
};
