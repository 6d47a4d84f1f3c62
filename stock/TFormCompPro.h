#pragma once
// "Composição de Produto": the raw materials, cost items and finished
// quantity of one run of a product, with the run's costs and weight. The
// composition is kept by TDMComposicaoPro; this screen chooses the product,
// fills and reads its fields and calls the module. Saving a basket or a kit
// also gives it the price rows it lacks.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMComposicaoPro;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCompPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCompPro(QWidget *parent = nullptr);
    ~TFormCompPro() override;

    enum Estado { Consultando, Inserindo, Alterando };

    TDMComposicaoPro *DM;
    TQuery QueryPro;
    TDataSource DsPro;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbBuscar, *ToolButton1, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *gbPro;
    TEdit *EditPro, *EditProDes, *EditEmbDes, *EditProRef, *EditProTipo;
    TBitBtn *bbPro;
    TDBEdit *DBEdit8;
    TGroupBox *gbMP;
    TEdit *editMpCod;
    TBitBtn *bbMp;
    TEdit *EditMpDes, *EditMpEmbDes, *EditMPRef, *EditMPUvePeso, *EditCusto, *Editqtde;
    TDBGrid *DBGridProMP;
    TLabel *LabelTotalCusto, *LabelItens, *LabelTotalPeso;
    TGroupBox *gbICP;
    TEdit *EditICP;
    TBitBtn *bbICP;
    TEdit *EditICPDes, *EditValor;
    TDBGrid *DBGridProICP;
    TLabel *LabelTotal;

    Estado EstadoTela() const { return m_estado; }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    // tbNovo, tbBuscar and the hidden bbPro: the product search.
    void bbProClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void QueryProAfterScroll(TDataSet *DataSet);
    void bbMpClick(TObject *Sender);
    void EditqtdeKeyPress(TObject *Sender, QChar &Key);
    void DBGridProMPDblClick(TObject *Sender);
    void bbICPClick(TObject *Sender);
    void EditValorKeyPress(TObject *Sender, QChar &Key);
    void DBGridProICPDblClick(TObject *Sender);

    // The totals of the run shown in their labels.
    void MostraTotais();
    void DefineEstado(Estado estado);

private:
    void lancaMateriaPrima();
    void lancaItemCusto();
    void limpaItemCusto();
    void limpaMateriaPrima();

    Estado m_estado = Consultando;
    TCriadorLookup *m_lookupMp = nullptr;
    TCriadorLookup *m_lookupIcp = nullptr;
};

extern TFormCompPro *FormCompPro;
