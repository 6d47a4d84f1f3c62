#pragma once
// "Devolução de Cheques": the company's written-off, advanced or custody
// customer cheques; the marked ones, each with its reason and return date,
// are returned in one transaction to the register on screen
// (DevolveCheques).

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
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
    TEdit *EditCxCod, *EditCxDes, *EditCli, *EditCliDes, *EditNumCheque, *EditNF;
    TEdit *EditBanCod, *EditAgencia, *EditContaCorrente;
    TBitBtn *bbCx, *bbCli;
    TDateTimePicker *DTPConc, *DTPVencDe, *DTPVencAte, *DtiSit, *DtfSit;
    TCheckBox *cbQualquerdataDtVenc, *cbQualquerDataSit;
    TComboBox *cbSituacao, *cbOrdem;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;

    void FormShow(TObject *Sender);
    void tbSelecionarClick();
    void MarcarLinha();
    // A double-click: on the reason column it first checks that the reason
    // allows the cheque to be presented again.
    void DBGrid1DblClick();
    void tbGravarClick();

private:
    void mostraTotal();
    // A new reason undoes the row's re-presentation mark.
    void limpaReapresentacao();
};

extern TFormDevDoc *FormDevDoc;
