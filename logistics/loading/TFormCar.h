#pragma once
// "Montagem de Carregamento": the orders ready for loading, as a tree of
// route, locality, customer and order, are marked into a loading with its
// vehicle, driver, checker and carrier, against the vehicle's capacity; the
// save writes the loading and moves its orders into it. From here the
// loading's map is printed, the loading invoiced or deleted.

#include "core/TFormBase.h"
#include "logistics/loading/ArvoreCarregamento.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <vector>

class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class TButton;
class TCriadorLookup;
class TDBEdit;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCar(QWidget *parent = nullptr);
    ~TFormCar() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbImprimir;
    TToolButton *tbFaturarCarregamento;
    TToolButton *tbSair;

    TGroupBox *GroupBox1;  // "Carregamento"
    TPanel *PanelCodigo;
    TDBEdit *DBEditNumero;
    TDBEdit *DBEditData;
    TEdit *EditQtde;
    TEdit *EditEntregas;
    TEdit *EditValor;
    TEdit *EditPesoB;
    TEdit *EditVolumeCar;
    TDBEdit *DBEditSta;
    TDBEdit *DBEditVei;
    TButton *bbVei;
    TEdit *EditVeiDes;
    TDBEdit *DBEdit10;  // driver
    TButton *bbMot;
    TEdit *EditMotDes;
    TDBEdit *DBEditConf;
    TButton *bbConf;
    TEdit *EditConfDes;
    TDBEdit *DBEditTransp;
    TButton *bbTransp;
    TEdit *EditTranspDes;
    TLabel *LabelCapacidade;
    TEdit *EditCapacidade;
    TLabel *LabelVolumeTotal;
    TEdit *EditVolume;
    TDBEdit *DBEditObs;

    TGroupBox *GroupBoxInfo;  // "Informações do pedido"
    TLabel *LabelTipoNo;
    TLabel *LabelCodigoNo;
    TLabel *LabelTituloQtdeNo;
    TLabel *LabelQtdeNo;
    TLabel *LabelEntregasNo;
    TLabel *LabelValorNo;
    TLabel *LabelPesoNo;
    TLabel *LabelVolumeNo;
    TGroupBox *GroupBoxTotalGeral;  // "Total Geral"
    TLabel *LabelDQtdeCli;

    QTreeWidget *TreeView1;

    TGroupBox *GroupBox3;  // "Totalização de Pedidos Livres"
    TLabel *LabelQtde;
    TLabel *LabelValor;
    TLabel *LabelPeso;
    TLabel *LabelVolume;
    TLabel *LabelEntregas;
    QProgressBar *Prgss;

    TQuery QueryCar;
    TUpdateSQL UpdateCar;
    TDataSource DsCar;
    TQuery QueryPV;

    TCriadorLookup *LookupVei = nullptr;
    TCriadorLookup *LookupMot = nullptr;
    TCriadorLookup *LookupConf = nullptr;
    TCriadorLookup *LookupTransp = nullptr;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    // What the sales data module's loading handlers call on the open screen.
    void MontaArvore(const QString &carregamento);
    // The checks before saving; true refuses.
    bool ValidaCarregamento();
    void HabilitaCapacidade(bool habilitar, TColor cor);
    void MostraInformacoes(bool visivel);
    void MostraTotaisLivres(bool visivel);

    // What "Novo" does once the filter dialog closed with OK.
    void NovoCarregamento(const kv::FiltroCarregamento &filtro);
    // Space or double-click on a node.
    void AlternaNo(QTreeWidgetItem *item);
    // The tree's item of a node and back.
    QTreeWidgetItem *ItemDoNo(int no) const;
    int NoDoItem(const QTreeWidgetItem *item) const;
    // The driver check after the driver lookup took a row; false clears him.
    bool ValidaMotorista();

    const kv::ArvoreCarregamento &Arvore() const { return m_arvore; }
    const kv::TotaisCarregamento &TotaisCarga() const { return m_totaisCarga; }
    const kv::FiltroCarregamento &Filtro() const { return m_filtro; }
    QString ClausulaConfCega() const { return m_confCega; }
    bool Editando() const;
    int CarregamentoAtual() const;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbFaturarCarregamentoClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void TreeView1Change(QTreeWidgetItem *item);
    void EditCapacidadeChange(TObject *Sender);
    void DBEdit10Exit(TObject *Sender);
    void bbMotClick(TObject *Sender);
    void QueryPVAfterOpen(TDataSet *DataSet);
    void QueryPVAfterClose(TDataSet *DataSet);
    void QueryCarAfterEdit(TDataSet *DataSet);
    void QueryCarAfterScroll(TDataSet *DataSet);
    void QueryCarAfterCancel(TDataSet *DataSet);
    void QueryCarBeforePost(TDataSet *DataSet);
    void QueryCarBeforeDelete(TDataSet *DataSet);
    void QueryCarNewRecord(TDataSet *DataSet);
    void DsCarStateChange(TDataSource *Sender);

private:
    void montaItens();
    void atualizaImagens();
    void mostraTotaisCarga();
    void mostraTotaisLivresValores();
    void redesenhaOcupacao();
    void atualizaCapacidade();
    void recusaPedidos(const std::vector<kv::ChavePedido> &pedidos);
    std::vector<kv::SituacaoPedido> situacaoPedidos() const;
    std::vector<kv::ChavePedido> pedidosMarcados() const;

    kv::ArvoreCarregamento m_arvore;
    std::vector<QTreeWidgetItem *> m_itens;
    kv::TotaisCarregamento m_totaisCarga;
    kv::FiltroCarregamento m_filtro;
    QString m_confCega = QStringLiteral(" ");
};

// The one instance, null while none is open.
extern TFormCar *FormCar;
