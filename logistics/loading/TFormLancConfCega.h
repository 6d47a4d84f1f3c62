#pragma once
// "Lançamento de Conferência Cega": the checker counts the separated goods of
// one loading or one order by scanning packaging barcodes. The quantities the
// orders ask for are never shown; they only cap the count. Each count is
// written at once, so leaving without saving keeps it; saving adds a zero
// row for every product and packaging never counted.

#include "core/TFormCRUDDataSet.h"
#include "logistics/loading/ConfCega.h"

#include <memory>

class TButton;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMConfCega;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {
// The header fields of a blind check's loading (or order), shared by the
// counting and the analysis screens.
struct CamposCabecalhoConfCega {
    TEdit *carData, *carQtdePv, *carQtdeEntrega, *carValor, *carPeso, *carSta;
    TEdit *cliCod, *cliDes, *pvData, *pvValor, *pvSta;
};
void MostraCabecalhoConfCega(const ModeloConfCega &modelo, const CamposCabecalhoConfCega &c);
} // namespace kv

class TFormLancConfCega : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormLancConfCega(QWidget *parent = nullptr);
    ~TFormLancConfCega() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo;
    TGroupBox *GroupCarregamento;
    TDBEdit *DBEdit1;  // cccarcod
    TButton *bbCar;
    TEdit *EditCarData, *EditCarQtdePv, *EditCarQtdeEntrega, *EditCarValor, *EditCarPeso, *EditCarSta;
    TGroupBox *GroupPedido;
    TDBEdit *DBEdit2;  // ccpvcod
    TButton *bbPedido;
    TEdit *EditCliCod, *EditCliDes, *EditPvData, *EditPvValor, *EditPvSta;
    TLabel *LabelProduto;
    TEdit *Editcodpro;
    TEdit *EditEmb;     // hidden
    TEdit *EditCodBar;  // hidden
    TEdit *EditProDes;
    TEdit *EditUveDes;
    TLabel *LabelQtde;
    TEdit *EditQtde;
    TDBGrid *DBGrid1;
    TCriadorLookup *LookupCar = nullptr;
    TCriadorLookup *LookupPedido = nullptr;

    TDMConfCega *DM() const { return m_dm; }
    kv::ModeloConfCega *Modelo() const { return m_modelo.get(); }
    TDataSource *CriarDataSource() override;

    void FormCreate(TObject *Sender);
    void MostrarCabecalho();
    void habilitaCabecalho(bool habilitar);
    bool LocalizarProduto();
    void VerificarItemExistente();
    // Validates and records one count; false when refused (the warning shown).
    bool LancarItem(int produto, int embalagem, const kv::Decimal &qtde);
    QString SQLPesquisa(QObject *Sender) const;
    void CompletarItens();

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbCarClick(TObject *Sender);
    void bbPedidoClick(TObject *Sender);
    void EditcodproExit(TObject *Sender);
    void EditcodproKeyPress(TObject *Sender, QChar &Key);
    void EditQtdeKeyPress(TObject *Sender, QChar &Key);
    void Panel1Exit(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);

private:
    bool editando() const;
    int alvo() const;
    int cccod() const;
    void escolheAlvo(TCriadorLookup *lookup, TObject *Sender);
    void limpaCabecalho();
    void mudouEstado(TEstadoTela estado);
    bool localizaContado(int produto, int embalagem);

    TDMConfCega *m_dm = nullptr;
    std::unique_ptr<kv::ModeloConfCega> m_modelo;
};

extern TFormLancConfCega *FormLancConfCega;
