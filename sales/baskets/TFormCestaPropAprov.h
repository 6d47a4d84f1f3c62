#pragma once
// "Aprovação de Proposta Cesta Básica": the user's pending proposals, marked
// and given a number of baskets to produce, approved in one action through
// the window-less batch approval.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TColumn;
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
    TToolButton *tbSelecionar, *tbAplicar, *tbAjuda, *tbSair;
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
    // The mark column's title marks (MarcaTodas); any other column's title
    // asks for a text and moves to the first row whose column starts with it.
    void DBGridNFTitleClick(TColumn *Column);
    // The quantity to produce of the current row, asked.
    void PerguntaQuantidade();
    void ToolButton3Click(TObject *Sender);
};

extern TFormCestaPropAprov *FormCestaPropAprov;
