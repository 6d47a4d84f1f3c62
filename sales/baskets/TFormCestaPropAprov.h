#pragma once
// "Aprovação de Proposta Cesta Básica": the user's pending proposals, marked
// and given a number of baskets to produce, approved in one action through
// the window-less batch approval.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TToolBar;
class TToolButton;

class TFormCestaPropAprov : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaPropAprov(QWidget *parent = nullptr);
    ~TFormCestaPropAprov() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAplicar, *tbSair;
    TDBGrid *DBGridNF, *DBGridItens;
    // The marks and the quantities live in the list's cache only.
    TQuery QueryCBProp, QueryCBPropI;
    TDataSource DsCBProp, DsCBPropI;

    static QString SQLPropostas();
    void SelecionarPropostas();
    // Marks or unmarks the current row (double click).
    void AlternaMarca();
    // The mark column's title: all marked, or all unmarked when they were.
    void MarcaTodas();
    // The quantity to produce of the current row, asked.
    void PerguntaQuantidade();
    void ToolButton3Click(TObject *Sender);
};

extern TFormCestaPropAprov *FormCestaPropAprov;
