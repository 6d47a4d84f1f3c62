#pragma once
// "Consultar Nota Fiscal": the read-only invoice query. The filters of the
// tab "Filtros" build one statement; "Selecionar" lists the matching
// invoices with their totals and NF-e situation in colour, and, for the
// invoice under the cursor, its items (with their batches), history,
// observation, instalments and documents and correction letters. The list
// can be exported, printed as a summary or detailed report through the
// report runner, and the current invoice reused as a new order.

#include "core/TFormBase.h"
#include "invoicing/screens/ConsultaNotaFiscal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>
#include <vector>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormConsultaNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaNF(QWidget *parent = nullptr);
    ~TFormConsultaNF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *ToolButton5, *ToolButton3, *bbImprimirNF, *bbImprimirNFItens, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros, *TabResultado;

    TRadioGroup *RGEx, *rdNatureza;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TComboBox *ComboData;
    TEdit *Editnfnum, *EditSerie, *EditNFEspecie, *EditPedido;
    TEdit *EditEmp, *EditEmpDes, *Editpar, *EditparDes, *EditOpnfCod, *EditOPNFDes, *EditTipoOpnfCod,
        *EditTipoOpnfDes, *EditRcaCod, *EditRcaDes, *EditRcaAltCod, *EditRcaAltDes, *EditProCod, *EditProDes,
        *EditUveCod, *EditUveDes, *EditTCCod, *EditTCDes, *EditPPCod, *EditPPDes, *EditGrupoCliCod,
        *EditGrupoCliDes, *EditAVCod, *EditAVDes, *EditFornCod, *EditFornDes, *EditCFOPCod, *EditCFOPDes,
        *EditLoteCod, *EditLoteDes, *EditCarCod, *EditCarDes, *EditTranspCod, *EditTranspDes;
    TBitBtn *bbEmp, *bbpar, *bbOPNF, *bbTipoOpnf, *bbRca, *bbRcaAlt, *bbPro, *bbUve, *bbTC, *bbPP, *bbGrupoCli,
        *bbAV, *bbForn, *bbCFOP, *bbLote, *bbCar, *bbTransp;
    TComboBox *cbTipoForn, *ComboSta, *ComboUF, *CBSitReceita, *ComboNfDevol, *ComboNotas, *ComboFlagV,
        *ComboBox1, *cbInstituicao, *cbInvestidor;
    TEdit *EditUF, *EditNfDevNum, *EditNfDevSerie, *Edit4, *Edit5, *Edit1, *Edit3;
    TLabel *LabelNotasE, *LabelValorE;
    TCheckBox *CheckBox1;

    TPageControl *PageControlResultado, *PageControlDetalhes, *PageControlCCe;
    TTabSheet *TabNotas, *TabFinanceiro, *TabItens, *TabLotes, *TabHistorico, *TabObservacao, *TabCartas,
        *TabTextoSugerido;
    TDBGrid *DBGrid2, *DBGrid3, *DBGridNFILotes, *DBGrid6, *DBGrid1, *DBGrid4, *DBGridParcHistorico, *DBGrid5;
    TMemo *Memo1, *MemonfcceTextoSugerido;

    TQuery QueryNF, QueryNFI, QueryNFS, QnEf, QEf, QueryDoc, QNFcce, QueryNFILote;
    TDataSource DsNF, DsNFI, DsNFS, DsnEf, DsEf, DsDoc, DsNFcce, DsNFILote;

    // The filter as the controls stand.
    kv::FiltroConsultaNF Filtro() const;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void ToolButton5Click(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void bbImprimirNFClick(TObject *Sender);
    void bbImprimirNFItensClick(TObject *Sender);
    void CBSitReceitaChange(TObject *Sender);
    void ComboFlagVChange(TObject *Sender);
    void ComboNotasChange(TObject *Sender);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void QueryNFIAfterScroll(TDataSet *DataSet);
    void QNFcceAfterScroll(TDataSet *DataSet);
    void FormClose(TObject *Sender, TCloseAction &Action);

    // The colour a row of the invoice list is drawn in.
    TColor CorLinhaNota(int registro) const;

private:
    void Imprime(const QString &relatorio);
    void PintaGrade(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado);

    TCriadorLookup *m_lookupTipoOpnf = nullptr;
    std::vector<std::unique_ptr<TGridCustomizado>> m_grades;
};

extern TFormConsultaNF *FormConsultaNF;
