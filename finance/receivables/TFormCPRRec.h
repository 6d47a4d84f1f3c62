#pragma once
// "Contas a Receber": a receivable title ('CRO') launched by hand with its
// instalments (generated through "Dividir Parcelas" or launched one by one
// in the panel) and its shares over cost centres, saved with one document
// per instalment; its deletion; the hand-over to renegotiation and
// write-off; the search, the print and the page "Resumo de Títulos".
// The rules are TLancamentoReceber's; the form reads and fills controls.

#include "core/TFormBase.h"
#include "finance/receivables/LancamentoReceber.h"
#include "finance/receivables/TFrameTituloReceber.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class QChartView;
class TBitBtn;
class TButton;
class TComboBox;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMaskEdit;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormCPRRec : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCPRRec(QWidget *parent = nullptr);
    ~TFormCPRRec() override;

    TLancamentoReceber *Lancamento;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBaixar, *tbBuscar, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro, *TabResumo;
    TFrameTituloReceber *Cadastro;

    // "Resumo de Títulos".
    TEdit *EditResPar, *EditResParDes, *EditResParFan, *EditResTC, *EditResTCDes;
    TDateTimePicker *DTPRes1, *DTPRes2;
    TComboBox *ComboAgrupar;
    TButton *btSelecionar, *btExportar;
    TDBGrid *DBGridResumo;
    TLabel *LabelTotais;
    QChartView *Grafico;
    TQuery QResGrafico;
    TDataSource DsResGrafico;
    // The summary grid's rows when the report data module is not there.
    TQuery QResLocal;
    TDataSource DsResLocal;

    void FormShow(TObject *Sender);
    void Novo();
    void Gravar();
    void Excluir();
    void Alterar();
    void Baixar();
    void Buscar();
    void Imprimir();
    // "&Selecionar" of the summary page.
    void SelecionarResumo();
    void ExportarResumo();
    // The summary's dataset: the report data module's when it exists.
    TQuery *Resumo();
    void FormCloseQuery(TObject *Sender, bool &CanClose);

private:
    void estado();
    void teclaForm(quint16 &tecla);
};

extern TFormCPRRec *FormCPRRec;
