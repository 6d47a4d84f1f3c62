#pragma once
// "Análise de Conferência Cega": a supervisor compares a saved blind check
// with what the orders of its loading (or its order) attend, corrects the
// spread of each counted quantity over the order items, types the volumes and
// releases the loading or order after typing the password again. One opening
// of the screen serves one check.

#include "core/TFormBase.h"
#include "logistics/loading/ConfCega.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormConfCega : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConfCega(QWidget *parent = nullptr);
    ~TFormConfCega() override;

    static inline const QString Banner = QStringLiteral("ANÁLISE DE CONFERÊNCIA CEGA [v15.04.09.02]");

    TToolBar *ToolBar1;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbLiberar = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TGroupBox *GroupCarregamento;
    TEdit *EditCarData, *EditCarQtdePv, *EditCarQtdeEntrega, *EditCarValor, *EditCarPeso, *EditCarSta;
    TGroupBox *GroupPedido;
    TEdit *EditCliCod, *EditCliDes, *EditPvData, *EditPvValor, *EditPvSta;
    TEdit *EditPvVol;
    TGroupBox *GroupConferencia;
    TPanel *PanelCodigo;
    TEdit *EditCCData, *EditCCSta, *EditFunCod, *EditFunDes;
    TDBGrid *DBGridProdutos;
    TDBGrid *DBGridItens;
    TDBGrid *DBGridVolumes;

    TQuery QueryConfCega;
    TQuery QueryCCI;
    TQuery QueryIPV;
    TQuery QPvVolume;
    TDataSource DSConfCega;
    TDataSource DSCCI;
    TDataSource DSIPV;
    TDataSource DsPvVolume;

    kv::ModeloConfCega *Modelo() const { return m_modelo.get(); }

    void MostrarCabecalho();
    void DefinirEstado(int estado);
    void RatearQuantidades();
    bool ValidarVolumes();
    bool ValidarProduto();
    QList<kv::TPedidoVolume> ListaVolumes();

    // Opens the check `cccod` of the current company as the search does.
    void AbrirConferencia(int cccod);

    void tbBuscarClick(TObject *Sender);
    void tbLiberarClick(TObject *Sender);
    void QueryConfCegaAfterScroll(TDataSet *DataSet);
    void QueryCCIAfterScroll(TDataSet *DataSet);
    void QueryIPVBeforePost(TDataSet *DataSet);

private:
    // The product row's items, whatever the filter shows.
    template <class F> void paraCadaItem(int produto, int embalagem, F f);
    kv::ProdutoAnalisado produtoAtual();

    std::unique_ptr<kv::ModeloConfCega> m_modelo;
};

extern TFormConfCega *FormConfCega;
