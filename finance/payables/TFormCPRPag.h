#pragma once
// "Contas a Pagar": the screen on which a payable title is entered by hand
// or looked at, with its instalments ("Parcelas") and its apportionment over
// cost centres ("Rateio"). The title and its rules live in TContaPagar; the
// screen builds the controls, reads and fills them and calls it.

#include "core/TFormBase.h"
#include "finance/payables/TContaPagar.h"

#include <QString>

class TBitBtn;
class TButton;
class TDBCheckBox;
class TFrameFormCPRPagResumo;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TEdit;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormCPRPag : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCPRPag(QWidget *parent = nullptr);

    TContaPagar Conta;

    TPanel *PanelTitulo, *PanelCodigo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBaixar, *ToolButton3, *tbImprimir, *tbAjuda,
        *tbAprovacaoContasAPagar, *tbSair;
    TPageControl *PageControl1, *PageControl2;
    TTabSheet *TabCadastro, *TabResumo, *TabParcelas, *TabRateio;
    TFrameFormCPRPagResumo *FrameResumo;
    TDBEdit *DBEditEmpCod, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8, *DBEdit9, *DBEdit10;
    TEdit *EditEmpDes, *EditParCod, *EditParDes, *EditParFan, *EditContaCod, *EditContaDes, *EditCCCod, *EditCCDes;
    TButton *bbSetaPar, *bbSetaConta, *bbSetaCC;
    TBitBtn *bbPar, *bbConta, *bbCC;
    TDBMemo *DBMemoOBS;
    TRadioGroup *DBRGCprSta;
    TDBCheckBox *cbProvisionado;
    TEdit *EditQtdePar;
    // "Parcelas"
    TPanel *Panel1;
    TEdit *EditParcela, *Edit2, *EditTCCod, *EditTCDes;
    TBitBtn *bbTC;
    TMaskEdit *MEditVenc, *MkEditComp;
    TDBGrid *DBGridCP;
    // "Rateio"
    TPanel *Panel3, *Panel2;
    TEdit *EditRatCCCod, *EditRatCCDes, *EditRatVl;
    TBitBtn *bbRatCC;
    TMemo *MemoRcObs;
    TButton *Button1;
    TDBGrid *DBGrid1;
    TLabel *LblRateio, *LblValor;

    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBaixarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void tbAprovacaoContasAPagarClick(TObject *Sender);
    void DBRGCprStaClick(TObject *Sender);
    void DsCPRStateChange();
    // Enter in "Dt.Competência": the instalment line.
    void ConfirmaLinhaParcela();
    // Leaving "Parcela" with the number of an existing instalment.
    void EditParcelaExit();
    // Enter in "Qt.Parcelas" of a new title: the split dialog, then the
    // instalments.
    void GeraParcelasDialogo();
    // Enter in the remark (or Button1): the apportionment line.
    void ConfirmaLinhaRateio();
    void MostraTotaisRateio();
    // Title shown: codes and descriptions of the title's partner, account
    // and cost centre, the instalment count and the status choice.
    void MostraTitulo();
    // Esc: cancels the apportionment row or the title being edited (after
    // asking), otherwise closes the screen.
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    // Leaving the apportionment's cost centre with one that has a row.
    void EditRatCCCodExit();

private:
    void LimpaLinhas();
    void Recusa(const ERecusaLinha &e);
    // A code edit's value into the title's column (empty: null).
    void CodigoParaCampo(TEdit *edit, const char *coluna);
    // Partner, account and cost centre: the code as typed ("Codigo",
    // "Sist.") or translated from the tax number / accounting code.
    bool m_parPorCnpj = false, m_contaContabil = false, m_ccContabil = false;
    bool m_mostrando = false;
    // Text of a date or number field of the title when entered.
    QString m_textoEntrada;
    QString m_colunaRateio;
};

extern TFormCPRPag *FormCPRPag;
