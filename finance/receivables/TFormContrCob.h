#pragma once
// "Consultar Nota Fiscal": invoices searched by a set of filters, some
// marked, and a collection contract code written into the marked ones.

#include "core/TFormBase.h"
#include "finance/receivables/ContratoCobranca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TColumn;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TLabel;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormContrCob : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormContrCob(QWidget *parent = nullptr);
    ~TFormContrCob() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbGravar, *tbAjuda, *tbSair;
    TRadioGroup *RGNatureza;
    TComboBox *cbEspecie;
    TEdit *EditNumero, *EditSerie;
    TEdit *EditParceiro, *EditParceiroDes;
    TBitBtn *bbParceiro;
    TRadioGroup *RGMostrar;
    TRadioGroup *RGData;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TEdit *EditOpnf, *EditOpnfDes;
    TBitBtn *bbOpnf;
    TComboBox *cbValor;
    TEdit *EditValor1, *EditValor2;
    TLabel *LabelE;
    TRadioGroup *RGSituacao;
    TRadioGroup *RGOrdenar;
    TCheckBox *CheckCrescente;
    TEdit *EditContrato;  // "Código do Contrato:"
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QueryNF;
    TDataSource DsNF;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);

    // The filters as the controls hold them.
    kv::FiltroContratoCobranca Filtro() const;

private:
    void mostraTotais();
};

extern TFormContrCob *FormContrCob;
