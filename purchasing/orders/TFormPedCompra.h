#pragma once
// "Manutenção de Pedidos de Compra": a purchase order of the current company
// with its supplier, operation, payment plan, collection type, freight type,
// programmed delivery, representative and observation (tab "Cabecalho"),
// the supplier's products with their purchase suggestions ("Itens/Busca"),
// the lines entered through the item form ("Itens/Inseridos") and the
// instalments ("Pagamento"); the open orders that hold a product appear on
// the hidden tab "Pedidos a Chegar". Nothing is written before the order is
// saved; the rules live in PedidoCompra, ItemPedidoCompra and
// SugestaoCompra, which the handlers call.

#include "core/RotinasDominio.h"
#include "core/TCriadorSQL.h"
#include "core/TFormCRUD.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TCriadorLookUpDepartamentalizacao;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMPC;
class TEdit;
class TFormPedCompraIncluiPCI;
class TFrameValorMinMax;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPainelResizer;
class TPanel;
class TSpeedButton;
class TTabSheet;

namespace kv {
class PedidoCompra;
struct FiltroSugestao;
}

class TFormPedCompra : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormPedCompra(QWidget *parent = nullptr);
    ~TFormPedCompra() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabCabecalho, *TabBusca, *TabItens, *TabPagamento, *TabPedidosAChegar;
    TDBEdit *DBEditVlTotal, *DBEditPesoTotal;

    // --- "Cabecalho"
    TDBEdit *DBEditDtProg;
    TDBEdit *DBEditFornecedor, *DBEditOperacao, *DBEditPlano, *DBEditCobranca, *DBEditRepresentante;
    TBitBtn *bbFornecedor, *bbOperacao, *bbPlano, *bbCobranca, *bbRepresentante;
    TEdit *EditFornecedorDes, *EditOperacaoDes, *EditPlanoDes, *EditCobrancaDes, *EditRepresentanteDes;
    TEdit *EditRepCel, *EditRepFone, *EditRepEmail;
    TSpeedButton *bbRepresentanteMais;
    TDBEdit *DBEditStatus, *DBEditDtLanc;
    TDBRadioGroup *DBRGTipoFrete;
    TMemo *MemoObs;
    TGroupBox *GroupTotais;
    TDBEdit *DBEditFrete, *DBEditIPI, *DBEditST, *DBEditOutrasDesp, *DBEditICMS, *DBEditPisCofins, *DBEditDesconto,
        *DBEditDespForn;
    TEdit *EditTransportadora, *EditTransportadoraDes;
    TBitBtn *bbTransportadora;
    TDBEdit *DBEditQtdeDias;

    // --- "Itens/Busca"
    TGroupBox *GroupFiltros;
    TEdit *EditDep, *EditDepDes, *EditSec, *EditSecDes, *EditCat, *EditCatDes, *EditSCat, *EditSCatDes;
    TBitBtn *bbDep, *bbSec, *bbCat, *bbSCat;
    TEdit *EditProduto, *EditProdutoDes;
    TBitBtn *bbProduto;
    TComboBox *cbFornecedor, *cbOrdem, *cbCondicao;
    TCheckBox *cbDecrescente;
    TFrameValorMinMax *FrameEstoqueMinimo, *FrameSugestao;
    TGroupBox *GroupBusca;
    TEdit *EditBusca;
    TBitBtn *bbSelPro;
    TDBGrid *DBGrid_ListaProdutos;
    TGroupBox *GroupFicha, *GroupFichaUnidade, *GroupFichaFornecedor;
    TButton *bbSugestaoUnidade, *bbSugestaoFornecedor;
    TLabel *LabelMeses[4];
    TQuery QProd;
    TDataSource DsProd;

    // --- "Itens/Inseridos"
    TGroupBox *GroupItens;
    TDBGrid *DBGridItens;

    // --- "Pagamento"
    TDBGrid *DBGridParcelas;
    TEdit *EditParcela, *EditTC, *EditTCDes, *EditParcValor;
    TBitBtn *bbTC;
    TMaskEdit *EditParcVenc;

    // --- "Pedidos a Chegar"
    TLabel *LabelProdutoAChegar;
    TDBGrid *DBGridPedidosAChegar;
    TBitBtn *bbOKAChegar;
    TQuery QPedidosAChegar;
    TDataSource DsPedidosAChegar;

    // The screen's data module and rules; null before the creation.
    TDMPC *DM() const { return m_dm; }
    kv::PedidoCompra &Pedido() const { return *m_pedido; }
    TFormPedCompraIncluiPCI *FormItem() const { return m_formItem; }
    TPainelResizer *Filtros() const { return m_filtros.get(); }
    const DadosOperacao &Operacao() const { return m_operacao; }
    // The order's products ("0, 12, 15") as the product list marks them.
    QString ProdutosPedido() const { return m_produtos; }

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void PageControl1Change(TObject *Sender);
    void bbFornecedorClick(TObject *Sender);
    void bbRepresentanteClick(TObject *Sender);
    void CarregarPadroesFornecedor();
    // Supplier and operation may change only while editing an order
    // without lines.
    void HabilitarFornecedorOperacao(bool itensVazio);
    void ListarProdutosPedido();
    void GerarParcelas();
    void ConfirmarParcela();
    void EditParcelaExit(TObject *Sender);
    void DBGridParcelasDblClick(TObject *Sender);
    void LimparPainelParcela();

    // The product list and the item form.
    kv::FiltroSugestao FiltroLista() const;
    void bbSelProClick(TObject *Sender);
    void DBGrid_ListaProdutosDblClick(TObject *Sender);
    void AlterarExcluirItem();
    void ItemGravado(int produto);
    void MostrarPedidosAChegar(bool mostrar);

    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    bool Editando() const;

private:
    void montaCabecalho(QWidget *pagina);
    void montaBusca(QWidget *pagina);
    void montaItens(QWidget *pagina);
    void montaPagamento(QWidget *pagina);
    void montaPedidosAChegar(QWidget *pagina);
    void ligaLookups();
    void mudouEstado(TEstadoTela estado);
    void mudouRegistro(TDataSet *DataSet);
    void preencheDescricao(TEdit *descricao, const char *sql, int codigo);
    void marcaPresente(int produto, bool presente);
    void painelParaRegras();
    void regrasParaPainel();
    void focaParcela();
    // A refusal of the header: its tab, the field, the warning.
    void recusaCabecalho(const QString &mensagem, QWidget *campo);

    TDMPC *m_dm = nullptr;
    std::unique_ptr<kv::PedidoCompra> m_pedido;
    TFormPedCompraIncluiPCI *m_formItem = nullptr;
    std::unique_ptr<TPainelResizer> m_filtros;
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> m_departamentos;
    std::vector<std::pair<QWidget *, TProvedorSQL>> m_lookups;
    TCriadorLookup *m_lookupFornecedor = nullptr, *m_lookupRepresentante = nullptr, *m_lookupProduto = nullptr;
    DadosOperacao m_operacao;
    QString m_produtos = QStringLiteral("0");
    QString m_parcelaEntrada;
};

extern TFormPedCompra *FormPedCompra;
