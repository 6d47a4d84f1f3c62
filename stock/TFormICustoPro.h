#pragma once
// "Manutenção de Ítens de Custo": the register of the cost items a product
// composition names (table icp). A cost item that a composition names is
// not deleted.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Forms.h"

class TDBEdit;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {

// The refusal of a cost item that a composition names.
extern const char *const ItemCustoEmUso;

} // namespace kv

class TFormICustoPro : public TForm
{
    Q_OBJECT
public:
    explicit TFormICustoPro(QWidget *parent = nullptr);
    ~TFormICustoPro() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbListagem, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TDBEdit *DBEdit1;

    TQuery QueryICP;
    TUpdateSQL UsICP;
    TDataSource DsICP;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void DsICPStateChange(TDataSource *Sender);
    void QueryICPNewRecord(TDataSet *DataSet);
    void QueryICPBeforePost(TDataSet *DataSet);
    void QueryICPAfterPost(TDataSet *DataSet);
    void QueryICPAfterScroll(TDataSet *DataSet);
    void QueryICPAfterDelete(TDataSet *DataSet);
};

extern TFormICustoPro *FormICustoPro;
