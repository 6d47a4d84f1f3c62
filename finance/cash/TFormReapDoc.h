#pragma once
// "Reapresentação de Cheques": the company's cheques returned as
// presentable ('DR'); the marked ones go back into collection ('RE', due
// today) after the confirmation (ReapresentaCheques).

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormReapDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormReapDoc(QWidget *parent = nullptr);
    ~TFormReapDoc() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;

    void FormShow(TObject *Sender);
    void tbSelecionarClick();
    void MarcarLinha();
    void tbGravarClick();

private:
    void mostraTotal();
};

extern TFormReapDoc *FormReapDoc;
