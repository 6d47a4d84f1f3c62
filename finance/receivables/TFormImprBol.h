#pragma once
// "Imprimir Boletos": the bank slips of a selection (usually one loading's)
// marked and printed bank by bank on pre-printed forms, or listed.

#include "core/TFormBase.h"
#include "finance/receivables/ImpressaoBoletos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TColumn;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormImprBol : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprBol(QWidget *parent = nullptr);
    ~TFormImprBol() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbImprimir, *tbListagem, *tbAjuda, *tbSair;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TRadioGroup *RGEfetivada;  // "Não", "Sim"
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RGTipoData;  // "D.Lanc", "D.Venc"
    TEdit *EditNF;
    TEdit *EditTC, *EditTCDes;
    TBitBtn *bbTC;
    TEdit *EditCli, *EditCliDes;
    TBitBtn *bbCli;
    TEdit *EditValor;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QTC, QBol;
    TDataSource DsBol;

    void Selecionar();
    void tbImprimirClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);

private:
    kv::FiltroBoletos filtro() const;
};

extern TFormImprBol *FormImprBol;
