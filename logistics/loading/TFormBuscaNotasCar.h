#pragma once
// "Busca de Documentos": outgoing invoices found by date, customer, number,
// value or loading (also invoices of other loadings), marked and included
// into the list of the loading-from-invoices screen.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TButton;
class TCheckBox;
class TColumn;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TFormCarNf;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormBuscaNotasCar : public TForm
{
    Q_OBJECT
public:
    explicit TFormBuscaNotasCar(QWidget *parent = nullptr);
    ~TFormBuscaNotasCar() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TRadioGroup *RadioData;  // "D.Lanc", "D.Venc"
    TCheckBox *CheckQualquerData;
    TDateTimePicker *DtIni;
    TDateTimePicker *DtFim;
    TEdit *EditParCodAb;
    TButton *bbParAb;
    TEdit *EditParDesAb;
    TEdit *EditTCCod;
    TButton *bbTc;
    TEdit *EditTCDes;
    TEdit *EditCarCod;
    TButton *bbCar;
    TEdit *EditCarDes;
    TEdit *EditNum;
    TEdit *EditValor;
    TButton *bbSelAb;  // "&Incluir"
    TDBGrid *DBGridNotas;
    TStatusBar *StatusBar1;

    TQuery QBusca;
    TDataSource DsBusca;

    // The loading screen whose list the invoices join.
    TFormCarNf *FormDestino = nullptr;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbSelecionarClick(TObject *Sender);
    void bbSelAbClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void DBGridNotasTitleClick(TColumn *Column);
    void DBGridNotasDblClick(TObject *Sender);

private:
    bool m_buscou = false;
};
