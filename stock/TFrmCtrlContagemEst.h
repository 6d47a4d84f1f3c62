#pragma once
// The count control screen: opens a full or rotating stock count of the
// current company, shows its product and batch lists (count 1 and the
// accounting quantity editable while the count is open), finds earlier
// counts, prints the count and its counting sheet and finalizes it. The
// rules live in kv::ControleContagem; the screen fills and reads its
// controls.

#include "core/TFormBase.h"
#include "stock/CamposFiltroContagem.h"
#include "stock/ControleContagem.h"

#include <memory>

class TBitBtn;
class TCheckBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFrmCtrlContagemEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCtrlContagemEst(QWidget *parent = nullptr);
    ~TFrmCtrlContagemEst() override;

    kv::ControleContagem Controle;

    TToolBar *ToolBar1;
    TToolButton *tbAbrir, *tbGravar, *tbBuscar, *tbImpListaProdutos, *tbImprInventario, *tbSair;
    TPanel *Panel5;
    TDBEdit *EditInvId, *EditInvDt, *EditParDes, *EditSituacao, *EditUltCont;
    TCheckBox *cbParcial;
    TRadioGroup *RGZerar;
    TGroupBox *cbFiltros;
    // Supplier, classification, brand, family, saleable only, stock
    // condition; and the screen's own application and products.
    std::unique_ptr<kv::CamposFiltroContagem> Campos;
    TEdit *EditAppCod;
    TEdit *EditProCod, *EditProDes;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGrid1;
    TDBGrid *DBGridLote;

    void FormCreate(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbAbrirClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImpListaProdutosClick(TObject *Sender);
    void tbImprInventarioClick(TObject *Sender);
    void cbParcialClick(TObject *Sender);
    void bbSelecionarClick(TObject *Sender);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGridLoteKeyPress(TObject *Sender, QChar &Key);

    // Idle (no count shown: opening, search and filters) or count mode.
    void HabilitaTela(bool ocioso);
    // The filters as typed.
    kv::FiltrosContagem FiltrosDaTela() const;

private:
    void listasAbertas();
};

// The one instance, null while none is open.
extern TFrmCtrlContagemEst *FrmCtrlContagemEst;
