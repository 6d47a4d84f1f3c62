#pragma once
// "Devolução de Cheques": the company's written-off, advanced or custody
// customer cheques; the marked ones, each with its reason and return date,
// are returned in one transaction to the register on screen
// (DevolveCheques).

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TCheckBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormDevDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDevDoc(QWidget *parent = nullptr);
    ~TFormDevDoc() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbGravar, *tbSair;
    TEdit *EditCxCod, *EditCxDes, *EditCli, *EditNumCheque, *EditNF;
    TDateTimePicker *DTPConc, *DTPVencDe, *DTPVencAte;
    TCheckBox *cbQualquerdataDtVenc;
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

extern TFormDevDoc *FormDevDoc;
