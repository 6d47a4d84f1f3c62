#pragma once
// The one design behind the retail order screen (TFormPVvarejo, channel
// "BL") and the telemarketing approval screen (TFormPVAprov, channel "TL"):
// the same components and handlers, the differences taken from the screen's
// VariantePV. The order lives in QueryPV and its items in QueryPVI, both
// with cached updates until the save.
//
// An order being changed carries the in-use mark of its code, taken by one
// conditional statement that refuses any holder; the retail screen frees it
// on cancel, the approval screen keeps it until the save or the close, and
// closing either screen frees the mark of the order it shows.
//
// The item entry and the order discount live in TelaPedidoVarejoItens.cpp,
// the search, the deletion, the checks before saving and the processing
// after the post in TelaPedidoVarejoGravacao.cpp, the retail settlement tab
// and the print in TelaPedidoVarejoEfetivacao.cpp, all over the window-less
// rules of sales/orders.

#include "core/RotinasDominio.h"
#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/DescontoPedidoVarejo.h"
#include "sales/orders/GravacaoPedidoVarejo.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/ItemPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"
#include "sales/orders/EfetivacaoPedidoVarejo.h"
#include "sales/orders/ImpressaoPedidoVarejo.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QResizeEvent;
class TBitBtn;
class TButton;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TColumn;
class TStatusBar;
class TToolBar;
class TToolButton;

namespace kv {

class TelaPedidoVarejo : public TFormBase, public ICestaPedido
{
    Q_OBJECT
public:
    TelaPedidoVarejo(TelaPV tela, QWidget *parent = nullptr);
    ~TelaPedidoVarejo() override;

    const VariantePV &Variacao;

    // --- toolbar
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr, *tbBuscar = nullptr,
                *tbImprimir = nullptr, *tbAjuda = nullptr, *tbSair = nullptr;
    // Retail: readings Z and X, the CAT-52 file.
    TToolButton *ToolButton2 = nullptr, *ToolButton6 = nullptr, *tbCat52 = nullptr;
    // Approval: the customer analysis.
    TToolButton *tbExtrato = nullptr;
    // Fiscal coupon: readings Z and X (ToolButton2 reads the fiscal memory).
    TToolButton *tbRedZ = nullptr, *tbLeitX = nullptr;
    // The status code of the fiscal printer library's last call.
    int UltimoRetornoECF = 0;
    // The basket the item check accepts; no operation of these screens
    // launches one, the basket dialog may.
    int CestaEmTrabalho = 0;

    TPanel *PanelTitulo = nullptr;
    TPanel *PanelCodigo = nullptr;
    TPageControl *PageControl1 = nullptr;
    // "Cabeçalho" (retail) or "Pedido" (approval), and the items.
    TTabSheet *TabCabecalho = nullptr, *TabItens = nullptr;
    // Retail: "Efetivação" and "Retorno da impressora ECF".
    TTabSheet *TabEfetivacao = nullptr, *TabECF = nullptr;
    // Approval: "Débito/Crédito", "Extrato Financeiro do Cliente", "Hisórico
    // de compras do cliente" (nothing fills them) and "Retorno do Palm".
    TTabSheet *TabDebCred = nullptr, *TabExtrato = nullptr, *TabHistorico = nullptr, *TabPalm = nullptr;

    // --- header code fields, their list buttons and descriptions
    TLabel *LabelRCA = nullptr;
    TDBEdit *DBEdit1 = nullptr; // representative
    TBitBtn *bbRCA = nullptr;
    TEdit *EditRCADes = nullptr;
    TDBEdit *DBEdit4 = nullptr; // customer
    TBitBtn *bbCli = nullptr;
    TEdit *EditCliDes = nullptr;
    TEdit *EditCNPJCPFDes = nullptr;
    TDBEdit *DBEdit6 = nullptr; // collection type
    TBitBtn *bbTC = nullptr;
    TEdit *EditTCDes = nullptr;
    TDBEdit *DBEdit7 = nullptr; // payment plan
    TBitBtn *bbPP = nullptr;
    TEdit *EditCPDes = nullptr;
    TDBEdit *DBEdit8 = nullptr; // operation
    TBitBtn *bbOPNF = nullptr;
    TEdit *EditOPNFDes = nullptr;
    TDBEdit *DBEditProgramado = nullptr;
    TRadioGroup *RGSituacao = nullptr;
    TMemo *MemoObs = nullptr;
    TMemo *MemoCortes = nullptr;

    // Approval header.
    TSpeedButton *sbCli = nullptr;
    TEdit *EditFantDes = nullptr, *EditLimDes = nullptr, *EditLimDispDes = nullptr;
    TDBEdit *DBEditUF = nullptr;
    TBitBtn *bbUF = nullptr;
    TBitBtn *bbAval = nullptr; // the guarantor, kept in the hidden DBEdit2
    TEdit *EditAvalDes = nullptr;
    TDBEdit *DBEdit20 = nullptr; // alternative representative
    TBitBtn *bbRCAAlt = nullptr;
    TEdit *EditRCAAltDes = nullptr;
    TDBEdit *DBEdit21 = nullptr; // status, read-only
    TDBEdit *DBEditCod = nullptr; // remote order code
    TLabel *LabelCodRem = nullptr;
    TDBEdit *DBEditPedCli = nullptr;
    TDBEdit *DBEditIndice = nullptr;
    TDBEdit *DBEdit10 = nullptr, *DBEdit11 = nullptr, *DBEdit12 = nullptr; // freight, insurance, total
    TDBCheckBox *DBCheckAcompanhamento = nullptr, *DBCheckIEAcompanhamento = nullptr;
    TPanel *Panel2 = nullptr, *Panel4 = nullptr, *Panel7 = nullptr, *Panel8 = nullptr;
    TPageControl *PageControl2 = nullptr;
    TMemo *MemoObsPv = nullptr, *MemoObsMap = nullptr;
    TDBMemo *MemoRetornoFV = nullptr;

    // Controls whose column differs between the screens. Retail: DBEdit2
    // served total, DBEdit3 nickname, DBEdit9 fiscal-coupon document,
    // DBEdit17 index, DBEdit19 discount value. Approval: DBEdit2 guarantor
    // (hidden), DBEdit3 item count, DBEdit9 order date, DBEdit17 discount
    // value, DBEdit19 served total.
    TDBEdit *DBEdit2 = nullptr, *DBEdit3 = nullptr, *DBEdit9 = nullptr, *DBEdit17 = nullptr, *DBEdit19 = nullptr;
    // Retail bottom panel: freight, insurance, order total.
    TDBEdit *DBEdit5 = nullptr, *DBEdit18 = nullptr, *DBEditValor = nullptr;
    TPanel *Panel5 = nullptr;
    // Discount percentage and subtotal of both bottom panels.
    TEdit *Edit10 = nullptr, *Edit11 = nullptr;

    // Retail effectivation.
    TToolButton *tbGravarEf = nullptr;
    TEdit *EditCxCod = nullptr, *EditCxDes = nullptr;
    TBitBtn *bbCx = nullptr;
    TEdit *Edit_uti_valorAtendido = nullptr, *Edit_uti_valorPago = nullptr, *Edit_uti_troco = nullptr;
    TDBGrid *DBGridCPRPG = nullptr, *DBGridDoc = nullptr;
    TMemo *MemoECF = nullptr;
    // Below the instalments, below the documents, and their differences.
    TStatusBar *StatusBar2 = nullptr, *StatusBar3 = nullptr, *StatusBar4 = nullptr;

    // --- item entry (its behaviour belongs to the item entry)
    TGroupBox *GroupBox1 = nullptr, *GroupBox3 = nullptr;
    TEdit *EditCodPro = nullptr, *EditEmb = nullptr, *EditProDes = nullptr, *EditEstoque = nullptr,
          *EditValor = nullptr, *EditVUn = nullptr, *Edit_Vl_Unidade_div = nullptr, *EditVunvend = nullptr,
          *EditDesconto = nullptr, *EditQtde = nullptr, *EditDesc = nullptr, *Editdesc = nullptr, *Editaum = nullptr,
          *EditPromocao = nullptr, *EditCesta = nullptr;
    TBitBtn *bbPro = nullptr, *bbSeta = nullptr, *bbJustificar = nullptr;
    TSpeedButton *sbCesta = nullptr;
    TLabel *LabelCesta = nullptr;
    TDBGrid *DBGrid2 = nullptr;

    // --- datasets
    TQuery QueryPV;
    TUpdateSQL UsPV;
    TDataSource DsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    TDataSource DsPVI;

    // --- working state of the screen
    QString Canal;
    // The approval screen's mode, "TELEMARKETING" once shown.
    QString ModoTexto;
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    ConfPedidoVarejo Conf; // retail
    int LayoutProdutos = 0;
    int LivroPreco = 0, LivroPrecoAnterior = 0;
    int ColunaPlano = 0;
    Decimal DescontoColuna, DescontoPlanoCliente;
    Decimal DescontoCategoriaRCAPedido, DescontoCategoriaRCAUsuario;
    bool ClienteUsaDescontoPedido = false;
    Decimal DescontoPedidoCliente;
    QString FiltroCPF;
    DadosOperacao Operacao;
    bool OperacaoExigeUF = false;
    // From the start of a change.
    QString StatusAnterior, TipoOperacaoAnterior;
    Decimal ValorAtendidoAnterior;
    TListaItensPedido ListaItens;
    TListaReserva ListaReserva;
    TListaDisponivel ListaDisponivel;
    // The observation as loaded, so the save can tell a change.
    QString ObservacaoCarregada;
    // Retail: the instalments and documents of the settlement, and the order
    // just invoiced, which the settlement and the picking map read once the
    // order has left the screen.
    std::unique_ptr<EfetivacaoPedidoPV> Efetivacao;
    int UltimoPedidoFaturado = 0;
    // The print of both screens and the kind of printer last chosen.
    std::unique_ptr<ImpressaoPedidoPV> Impressao;
    QString TipoImpressora;

    // --- lifecycle
    void SetCanal(const QString &canal);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormDestroy(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);
    void PageControl1Change(TObject *Sender);
    void DsPVStateChange(TDataSource *Sender);
    void QueryPVNewRecord(TDataSet *DataSet);
    void QueryPVAfterCancel(TDataSet *DataSet);
    void QueryPVBeforeEdit(TDataSet *DataSet);
    void QueryPVCalcFields(TDataSet *DataSet);
    void QueryPVAfterScroll(TDataSet *DataSet);

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    void ToolButton2Click(TObject *Sender);
    void ToolButton6Click(TObject *Sender);
    // Fiscal coupon: the fiscal memory reading of the fixed period.
    void LeituraMemoriaFiscalClick(TObject *Sender);
    // Fiscal coupon: a new sale.
    void NovoPedidoECF();
    void tbCat52Click(TObject *Sender);
    void tbExtratoClick(TObject *Sender);
    void sbCliClick(TObject *Sender);
    void bbSetaClick(TObject *Sender);
    void bbJustificarClick(TObject *Sender);
    // The parts of the lifecycle that their own routines fill.
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

    // Shows the order of that code and company (the search and the save
    // come back here); 0 shows none.
    void MostraPedido(int codigo, int empresa);
    int CodigoPedido() const;
    bool Editando() const;

    // --- header fields
    // Kind 1: the description of the code typed in the control; kind 2: its
    // lookup list. "" for a control without lookups.
    QString MontaSQLBusca(QWidget *controle, quint8 tipo);
    // The code edit of a lookup field (null when the screen has none).
    QWidget *EditDoCampo(CampoPV campo) const;
    void CampoEnter(CampoPV campo);
    void CampoChange(CampoPV campo);
    void CampoExit(CampoPV campo);
    void CampoKeyPress(CampoPV campo, QChar &Key);
    // The list button of the field.
    void BotaoClick(CampoPV campo);
    bool ExigeUFOperacao();
    bool ValidaCabecalho();
    void CarregaDescontoCategoriaRCA();
    void DBEditPedCliKeyPress(TObject *Sender, QChar &Key);

    // --- customer, credit and plan
    void CarregaCliente();
    void LimpaCliente();
    void ValidaPlanoPagamento();
    void ValidaComissaoCobranca();
    Decimal LimiteCredito();
    void CarregaLimitesAvalista();
    void RecalculaPrecosPlano();

    // --- showing an order
    void CarregaObservacaoPedido();
    // Approval: a remote code another order of the customer already has.
    // Warns; with `abandona` the post stops silently.
    void VerificaCodigoRemoto(bool abandona);

    // --- item entry
    // The product being entered (its packaging, stock, the new-item and
    // altering flags, the approval screen's running weight).
    EstadoItemPV EstadoItem;
    void EditCodProEnter(TObject *Sender);
    void EditCodProChange(TObject *Sender);
    void EditCodProKeyPress(TObject *Sender, QChar &Key);
    void EditCodProExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void DBGrid2DblClick(TObject *Sender);
    void EditQtdeEnter(TObject *Sender);
    void EditQtdeExit(TObject *Sender);
    void EditQtdeKeyPress(TObject *Sender, QChar &Key);
    void EditVunvendKeyPress(TObject *Sender, QChar &Key);
    void EditDescontoKeyPress(TObject *Sender, QChar &Key);
    void EditVunvendExit(TObject *Sender);
    void EditDescontoExit(TObject *Sender);
    void EditVunvendKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);
    void EditDescontoKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);
    // Leaving the value group (and after writing, deleting or cancelling).
    void GroupBox1Exit(TObject *Sender);
    void QueryPVINewRecord(TDataSet *DataSet);
    void QueryPVICalcFields(TDataSet *DataSet);
    void EditCestaKeyPress(TObject *Sender, QChar &Key);
    void sbCestaClick(TObject *Sender);
    ItemExistentePV VerificaItemExistente();
    bool CarregaProduto();
    void CalculaValorUnidade();
    void ConfirmaItem();
    bool ValidaItem();
    void GravaItem();
    void TotalizaPedido();

    // --- ICestaPedido (the basket dialog of the retail and fiscal coupon screens)
    TDataSet &PedidoCesta() override;
    TDataSet &ItensCesta() override;
    Decimal PesoTotal() const override;
    void DefinePesoTotal(const Decimal &peso) override;
    int CestaLancada() const override;
    void DefineCestaLancada(int cesta) override;
    void MostraPesoTotal() override;

    // --- order discount (retail DBEdit19, approval DBEdit17, and Edit10)
    void DescontoValorEnter(TObject *Sender);
    void DescontoValorExit(TObject *Sender);
    void DescontoValorKeyPress(TObject *Sender, QChar &Key);
    void Edit10Enter(TObject *Sender);
    void Edit10Exit(TObject *Sender);
    void Edit10KeyPress(TObject *Sender, QChar &Key);

    // --- save
    // What the checks before the post read and give back (the posting
    // state, a new order's code) for the processing after it.
    EstadoGravacaoPV Gravacao;
    void QueryPVBeforePost(TDataSet *DataSet);
    void QueryPVAfterPost(TDataSet *DataSet);
    void QueryPVAfterEdit(TDataSet *DataSet);

    // --- settlement of a retail order
    void AbreEfetivacaoPedido();
    void tbGravarEfClick(TObject *Sender);
    void DBGridCPRPGDblClick(TObject *Sender);
    void DBGridCPRPGTitleClick(TColumn *Column);
    void DBGridCPRPGKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGridCPRPGKeyPress(TObject *Sender, QChar &Key);
    void DBGridCPRPGColEnter(TObject *Sender);
    void DBGridCPRPGColExit(TObject *Sender);
    void DBGridDocColEnter(TObject *Sender);
    void DBGridDocColExit(TObject *Sender);
    void DBGridDocKeyPress(TObject *Sender, QChar &Key);

protected:
    // The retail screen's rounded outline.
    void resizeEvent(QResizeEvent *event) override;
    // The order the screen has just finalised and invoiced, after its
    // invoice's print: what a variant does with the sale next.
    virtual void VendaFaturada(int pedido) { Q_UNUSED(pedido); }
    // Runs a reading of the printer (the maker's library call `leitura`)
    // once the workstation's printer has its pending steps settled and no
    // cancellation pending, or raises why not. The fiscal coupon screen
    // asks its own printer.
    virtual void ExecutaLeituraImpressora(const std::function<void()> &leitura);

private:
    // A reading through ExecutaLeituraImpressora; false, with the reason
    // shown, when the printer's steps refused it (an error of the reading
    // itself goes on).
    bool leituraImpressora(const std::function<void()> &leitura);
    // The processing after the post, the settlement tab (retail) and the
    // print.
    void ligaPosGravacao();
    void mostraPaineisEfetivacao();
    struct CampoCodigo {
        CampoPV campo;
        QWidget *edit;
        TButton *botao;
        QList<QWidget *> descricoes;
        TDataSource *rotulos;
    };
    const CampoCodigo *campoCodigo(CampoPV campo) const;
    CampoPV campoDoControle(QWidget *controle, bool *achou) const;
    ContextoBuscaPV contextoBusca() const;
    void aposEscolha(CampoPV campo, bool daLista);
    // A figure of the bottom panel: a column of the order, or (no column)
    // the discount percentage or subtotal edit.
    struct TotalPV {
        const char *titulo, *nome, *coluna;
        TDBEdit **dado = nullptr;
        TEdit **livre = nullptr;
        bool somenteLeitura = false;
    };
    // A code field's row: its edit, list button and description.
    struct CampoLinha {
        const char *nomeCodigo, *coluna;
        TDBEdit **codigo;
        const char *nomeBotao;
        TBitBtn **botao;
        const char *nomeDescricao;
        TEdit **descricao;
    };
    TPanel *constroiRodape(std::initializer_list<TotalPV> totais);
    TLabel *linhaCodigo(QWidget *pai, const char *titulo, int x, int y, int largura, const CampoLinha &c);
    void constroiBarra();
    void constroiCabecalhoVarejo();
    void constroiCabecalhoAprovacao();
    void constroiCabecalhoECF();
    void estadoECF(bool editando, bool inserindo, bool alterando, const QString &status);
    // A saved sale of the retail or coupon screen shown in browse whose
    // finalisation did not go through ("AA", or "FN" left without its
    // invoice): "Gravar" finishes it.
    bool finalizacaoPendente() const;
    // Finalises and invoices the order shown; when it does not go through,
    // the order is shown again as it stands.
    void finalizaPedido();
    void constroiItens();
    void constroiEfetivacao();
    void ligaCamposCodigo();
    void ligaTeclas();
    void leConfiguracao();
    int inteiro(const char *campo) const;
    TField *campo(const char *nome) const;
    void focaCampo(CampoCabecalhoPV campo);
    void liberaMarcas();
    void liberaListas(bool itens);
    void ciclaModoBusca();
    void buscaECF();
    void enterNoCampo(QWidget *controle, QChar &Key, bool validaCabecalho);
    // Item entry and order discount.
    void ligaEntradaItens();
    void ligaDescontoPedido();
    TextosItemPV entradaItem() const;
    void mostraEntradaItem(const TextosItemPV &e);
    ContextoItemPV contextoItem();
    TEdit *editDescontoMaximo() const;
    TDBEdit *editDescontoPedido() const;
    ContextoDescontoPV contextoDesconto() const;
    bool representanteEClienteInformados();
    void mostraNoPainel(int indice, const QString &texto);
    // The text the order discount field (or Edit10) had on entry.
    QString m_descontoLembrado;

    std::vector<CampoCodigo> m_campos;
    // The order whose in-use mark this screen holds (0 when none).
    int m_pedidoMarcado = 0;
    // The last post's save went through.
    bool m_gravado = false;
};

} // namespace kv
