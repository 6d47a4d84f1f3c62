#pragma once
// The modal chooser of the delivery screen: a future-delivery sale to
// deliver against (mode 'N', with the total/partial choice) or an existing
// delivery to show (mode 'L'), newest first, optionally of one loading; the
// chosen row stays current in QueryNF.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TColumn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TStatusBar;

class TFormLNFVF : public TForm
{
    Q_OBJECT
public:
    explicit TFormLNFVF(QWidget *parent = nullptr);
    ~TFormLNFVF() override;

    QChar Modo = QLatin1Char('N');
    bool SoEmissaoPropria = false;
    QString FiltroAdicional;
    QString JuncaoAdicional;

    TPanel *PanelCar;
    TGroupBox *GBCar;
    TEdit *EditCarCod;
    TEdit *EditCarData;
    TEdit *EditMotorista;
    TBitBtn *bbCar;
    TRadioGroup *RGDev;
    TDBGrid *DBGridNF;
    TDBGrid *DBGridItens;
    TStatusBar *StatusBar1;

    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryNFItens;
    TDataSource DsNFItens;

    void FormShow(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void DBGridNFTitleClick(TColumn *Column);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void CarregarNotas();
    // Enter or a double click on a grid: the choice, when the mode's
    // question is answered and the list holds a row.
    void Escolhe();
};
