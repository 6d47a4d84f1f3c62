#pragma once
// "Entrada de Produção": what the factory produced for an open production
// order, item by item (the runs made now and the accumulated loss), with the
// batches of the items under batch control; the save posts it. The screen
// also reverses a produced order and prints the entry. The order, its rules
// and its writing are kv::EntradaProducao; this screen fills and reads its
// controls.

#include "core/TFormBase.h"
#include "stock/EntradaProducao.h"

class QRect;
class TBitBtn;
class TColumn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

class TFormNFEP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFEP(QWidget *parent = nullptr);
    ~TFormNFEP() override;

    kv::EntradaProducao Entrada;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbSair;
    TPanel *PanelTitulo;
    TDBEdit *DBEdit1, *DBEdit2, *DBEdit3;
    TEdit *EditFunParDes;
    TGroupBox *GroupBoxObs;
    TMemo *Mobs;
    TGroupBox *GroupBoxProdutos;
    TDBGrid *DBGrid3;
    TGroupBox *GroupBoxLotes;
    TDBGrid *DBGridNFILote;
    TPanel *PanelLote;
    TEdit *EditLoteCod;
    TBitBtn *bbLote;
    TEdit *EditLoteDes, *EditQtde;
    TSpeedButton *sbLote;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbNovoClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void QueryOPIAfterScroll(TDataSet *DataSet);
    void DBGrid3ColExit(TObject *Sender);
    void DBGrid3KeyPress(TObject *Sender, QChar &Key);
    void DBGrid3DrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, int State);
    void EditQtdeKeyPress(TObject *Sender, QChar &Key);
    void sbLoteClick(TObject *Sender);

    // The order shown: number, creator, observation, item count.
    void MostraOrdem();
    // The entering state (after choosing an order) or the browsing one.
    void DefineEstado(bool entrando);
    // Enter in the batch quantity: the batch typed into the current item.
    void LancaLote();
    // Space in "Qtde Já Prod.": the calculator, whose result becomes the
    // runs produced now of the current item.
    void AbreCalculadora();

private:
    // After a batch code was taken: a batch already listed asks what to do.
    void loteEscolhido();
    void limpaLote();
    TCriadorLookup *m_lookupLote = nullptr;
};

extern TFormNFEP *FormNFEP;
