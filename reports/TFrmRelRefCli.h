#pragma once
// The customer references listing: customers chosen by representative,
// locality, route, collection type, activity branch, sales area, state and
// municipality, each with at most five commercial or personal references
// and two bank references; a master-detail export and the report file
// "RelCliRef.RAV".

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "reports/TelasRelatorioRave.h"

class TBitBtn;
class TButton;
class TComboBox;
class TDBGrid;
class TEdit;
class TGroupBox;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFrmRelRefCli : public TForm
{
    Q_OBJECT
public:
    explicit TFrmRelRefCli(QWidget *parent = nullptr);
    ~TFrmRelRefCli() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TEdit *EditVen2, *EditAVDes2;
    TEdit *EditLocCod, *EditLocDes2;
    TEdit *EditRotaCod, *EditRotaDes;
    TEdit *EditTcCod, *EditTcDes;
    TEdit *EditRaCod, *EditRaDes2;
    TEdit *EditRelAv, *EditRelAvDes;
    TEdit *EditFMunCod, *EditFMunDes;
    TEdit *EditFUF;
    TComboBox *ComboEnd;
    TButton *bbSelecionar;
    TDBGrid *DBGrid1, *DBGrid2, *DBGrid3;
    TStatusBar *StatusBar1;
    TQuery QCli, QRef, QRefBanc;
    TDataSource dsCli, dsRef, dsRefBanc;

    kv::ConsultaMontada MontaSelecao() const;
    // The statements of the municipality filter, narrowed to the state typed.
    SQLLookup SQLMunicipio() const;

    void bbSelecionarClick(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
};

extern TFrmRelRefCli *FrmRelRefCli;
