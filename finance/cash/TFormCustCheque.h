#pragma once
// "Custodia de Cheque": the company's open customer cheques, listed by the
// filters; the marked ones go into custody at the chosen register in one
// transaction (GravaCustodia), each credited on its own or all in one
// movement.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSet;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormCustCheque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCustCheque(QWidget *parent = nullptr);
    ~TFormCustCheque() override;

    QString Modo = QStringLiteral("RECEBER");
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbAjuda, *tbSair;
    TEdit *EditCxCod, *EditCxDes, *EditDoc, *EditNF, *EditTCCod, *EditDev, *EditGrupo;
    TEdit *EditTCDes, *EditDevDes, *EditGrupoDes;
    TBitBtn *bbCx, *bbTC, *bbDev, *bbGrupo;
    TCheckBox *CheckAgrupLanc, *CheckOutrasCob, *CheckQData;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TComboBox *ComboData;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusLanc, *StatusBar1;

    void FormShow(TObject *Sender);
    void ToolButton3Click();
    void MarcarLinha();
    void MarcarTodos();
    void tbGravarClick();

private:
    void mostraTotais();
    // What a marked row gets (the payment date today, the number from the
    // invoice when empty) and an unmarked one loses.
    void completaMarca(TDataSet &linha, bool marcada);
};

extern TFormCustCheque *FormCustCheque;
