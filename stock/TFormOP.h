#pragma once
// "Manutenção de Ordens de Produção": the production orders of the current
// company. The first tab includes a product with its stock figures, its raw
// materials (with what the runs need and what is available) and the planned
// runs; the second lists the order's items and the raw materials of the
// item chosen. The order itself, its rules and its writing are
// kv::OrdemProducao; this screen fills and reads its controls.

#include "core/TFormBase.h"
#include "stock/OrdemProducao.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormOP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormOP(QWidget *parent = nullptr);
    ~TFormOP() override;

    kv::OrdemProducao Ordem;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbSair;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TDBEdit *DBEdit1;
    TEdit *EditPardes;
    TDBEdit *DBEditData;
    TGroupBox *GroupBoxObs;
    TMemo *MemoObs;
    TPageControl *PageControl2;
    TTabSheet *TabSheet1, *TabSheet2;
    TEdit *Editcodpro;
    TBitBtn *bbPro, *bbseta;
    TEdit *EditProDes, *EditEmb, *EditEmbDes, *EditProRef;
    TEdit *EditEstoque, *Editqtderes, *EditqtdeBloq, *EditqtdeDisp, *EditQtdeProAcab;
    TEdit *EditQtde, *EditQtdeAte;
    TBitBtn *bbMPReprocesso;
    TDBGrid *DBGridProMP;
    TDBGrid *DBGrid2;
    TDBGrid *DBGridOpiMp;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    void bbProClick(TObject *Sender);
    void EditcodproEnter(TObject *Sender);
    void EditcodproChange(TObject *Sender);
    void EditcodproExit(TObject *Sender);
    void EditcodproKeyPress(TObject *Sender, QChar &Key);
    void EditQtdeKeyPress(TObject *Sender, QChar &Key);
    void EditQtdeKeyUp(TObject *Sender);
    void DsOPStateChange(TDataSource *Sender);
    void QueryOPIAfterScroll(TDataSet *DataSet);
    void DBGrid2DblClick(TObject *Sender);
    void DBGridProMPDblClick(TObject *Sender);
    void bbMPReprocessoClick(TObject *Sender);

    // The order shown: number, creator, observation.
    void MostraOrdem();
    // Steps after a product was taken: an existing item asks what to do,
    // then the product's figures and raw materials are loaded.
    void TomaProduto();
    // Includes the item typed (Enter in the quantity).
    void IncluiItem();
    void LimpaInclusao();

private:
    void abreReprocesso(int codigo, const kv::Decimal &quantidade);
    void carregaProduto();
    bool editando() const { return Ordem.Editando(); }
};

extern TFormOP *FormOP;
