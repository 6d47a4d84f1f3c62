#pragma once
// "Utilitário ECF": the fiscal-printer tools of the counter. Fiscal coupons
// printed afterwards for invoices of series 'ECF' and the cancellation of
// the last coupon with its invoice; the X reading, the Z reduction, the
// partial totalisers and the CAT-52 dialog; the SPED and Sintegra imports
// of the printer's records; the memory download; the printer's tax rates
// and payment forms. The form drives its own printer component, set up
// from the workstation's printer settings by ConfiguraECF.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class TBitBtn;
class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TRURoECF;
class TRURoECFVirtual;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWebBrowser;

class TFormECFUtil : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormECFUtil(QWidget *parent = nullptr);
    ~TFormECFUtil() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TGroupBox *GroupBoxConfig;
    TEdit *EditPorta;
    TComboBox *cbTipo;
    TEdit *EditBaud;
    TPageControl *PageControl1;
    TTabSheet *TabCupom, *TabCancelamento, *TabRelatorios, *TabSPED, *TabSintegra, *TabMFD, *TabAliquotas,
        *TabCobrancas;

    // Tab "Impressão de Cupom".
    TComboBox *ComboData;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TComboBox *ComboFlagV;
    TEdit *Edit1, *Edit3;
    TLabel *LabelE;
    TEdit *Editnfnum, *EditSerie, *Editpar, *EditparDes;
    TBitBtn *bbpar, *bbSelecionar, *bbImprimir;
    TPageControl *PageControl2;
    TTabSheet *TabNotas, *TabSaida;
    TDBGrid *DBGrid2;
    TMemo *MemoSaidaECF;
    TWebBrowser *wbBobina;
    TQuery QueryNF;
    TDataSource DsNF;

    // Tab "Cancelamento de Cupom".
    TEdit *EditCancNFCod, *EditCancNFNum, *EditCancNFSerie, *EditCancNFParcod, *EditCancNFParDes, *EditCancNFvl;
    TEdit *EditCancECFNum, *EditCancECFSerie;
    TButton *Button6;

    // Tab "Relatórios Fiscais".
    TButton *Button1;
    TBitBtn *bbReducaoZ, *bbLeituraX, *bbCat52;
    TMemo *Memo1;

    // Tabs "SPED" and "Sintegra".
    TComboBox *ComboMesSPED, *cbMFDSPED, *ComboMesSintegra, *cbMFDSintegra;
    TEdit *EditAnoSPED, *EditArqSPED, *EditAnoSintegra, *EditArqSintegra;
    TBitBtn *bbImportarSPED, *bbImportarSintegra;

    // Tab "Download MFD".
    TButton *Button4;
    TDateTimePicker *dtiMFD, *dtfMFD;

    // Tabs "Alíquotas" and "Cobranças".
    TEdit *EditAliq, *EditAliqTipo, *EditCob;
    TButton *Button3, *Button5;
    TMemo *MemoAliq, *MemoCob;

    std::unique_ptr<TRURoECF> RURoECF1;
    // The software fiscal printer of the printer type "ECF Virtual",
    // destroyed before the component it is linked to.
    std::unique_ptr<TRURoECFVirtual> RURoECFVirtual1;

    void FormCreate(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void ConfiguraECF();
    void PageControl1Change(TObject *Sender);

    void Button1Click(TObject *Sender);
    void bbLeituraXClick(TObject *Sender);
    void bbReducaoZClick(TObject *Sender);
    void bbCat52Click(TObject *Sender);
    void cbMFDSPEDChange(TObject *Sender);
    void cbMFDSintegraChange(TObject *Sender);
    void bbImportarSPEDClick(TObject *Sender);
    void bbImportarSintegraClick(TObject *Sender);
    void Button4Click(TObject *Sender);
    void Button3Click(TObject *Sender);
    void Button5Click(TObject *Sender);

    void bbSelecionarClick(TObject *Sender);
    void DBGrid2DblClick(TObject *Sender);
    void DBGrid2TitleClick(TColumn *Column);
    void bbImprimirClick(TObject *Sender);
    void CarregaUltimoCupom();
    void Button6Click(TObject *Sender);

    void RURoECF1BobinaAdicionaLinhas(const QString &Linhas, const QString &Operacao);
    void CarregaBobina();
    void RolaBobina();

private:
    void carregaAliquotas();
    void carregaCobrancas();
    void limpaCancelamento();
    // Finishes the coupon cancellations left under way on the printer;
    // shows what stays pending.
    void concluiCancelamentos();
    // The SPED or Sintegra import of its tab's controls.
    void importa(bool sped);
};

extern TFormECFUtil *FormECFUtil;
