#pragma once
// "Pedido de Venda": the telesales order entry screen, one order at a time.
// The header (company, representative, customer, delivery address,
// collection type, plan, operation and the rest) is written to the database
// as soon as Novo makes the order and again whenever the items page is
// entered, so an interrupted order stays stored in situation "DIGITANDO" and
// is offered back to its creator. Alterar takes the order for this user
// (the in-use mark); Esc abandons; Excluir goes through the deletion-reason
// dialog. The information tabs show the representative's flexible balance,
// the customer's open titles and his purchase history.
//
// The items page enters one item at a time through its entry row; each
// applied item writes the order and its items at once. The bottom strip
// takes a discount on the whole order, freight and insurance. Its rules
// live in the window-less item classes; the screen copies its edits to and
// from them around each step.
//
// The save ("&Gravar") checks the whole order and writes it in one
// transaction (GravacaoPedido.h); the status group, the supervisor's
// authorisation (F12) and the block details act on the order's discount
// requests; page 2 holds the instalments of a negotiated plan; the order
// print and the separation map go to the print manager, and three commands
// open the loading and invoicing screens.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QRect>
#include <QVariant>

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TPoliticaCalculoEditValorDesc;
class TColumn;
namespace kv {
struct ClientePedido;
struct CreditoFlexPedido;
struct GravacaoPedido;
struct PedidoPV;
class TotaisPV;
class TelaItensPV;
class EntradaItemPV;
class ImportacaoPropostaPV;
enum class CampoPedidoPV;
}

class TFormPV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPV(QWidget *parent = nullptr);
    ~TFormPV() override;

    // The menus' mode: QVariantList{channel, administrator}.
    void DefineModo(const QVariant &modo);

    // --- toolbar and top strip
    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbImportProp, *tbBuscar, *tbImprPed, *tbMapear,
        *tbAutorizacao, *tbMontarCarregamentoRota, *tbMontarCarregamentoPedido, *tbFaturarPedido, *tbSair;
    TDBEdit *DBEditTopoCli;
    TEdit *EditTopoCliDes, *Editlpdes, *EditTopoFantasia, *EditProposta;
    TDBEdit *DBEditDataPedido;
    TPanel *PanelCodigo;

    TPageControl *PageControl1;
    TTabSheet *Paginas[7];

    // --- page 0, upper panel
    TLabel *LabelRCA;
    TDBEdit *DBEditRCA;
    TBitBtn *bbRCA;
    TEdit *EditRCADes;
    TDBEdit *DBEditCli;
    TBitBtn *bbCli, *bbCliNovo;
    TEdit *EditCliDes, *EditFantasia, *EditCNPJCPF, *EditLimite, *EditLimiteDisp, *EditBairro, *EditLocalidade;
    TDBEdit *DBEditEmp;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;
    TDBRadioGroup *DBRGStatus;
    TDBCheckBox *DBCBBloq;
    TBitBtn *bbDetalhesBloq;
    // --- page 0, lower panel
    TDBEdit *DBEditTC;
    TBitBtn *bbTC;
    TEdit *EditTCDes;
    TDBEdit *DBEditPP;
    TBitBtn *bbPP;
    TEdit *EditPPDes, *EditPPPzMedio;
    TDBEdit *DBEditOPNF;
    TBitBtn *bbOPNF;
    TEdit *EditOPNFDes;
    TLabel *LabelDtProg, *LabelPedCli;
    TDBEdit *DBEditDtProg, *DBEditPedCli;
    TDBRadioGroup *DBRGTipoFrete;
    TDBEdit *DBEditRefNF;
    TBitBtn *bbRefNF;
    TEdit *EditRefNFDes;
    TGroupBox *GBEndEntrega;
    TDBEdit *DBEditCliEnd;
    TBitBtn *bbCliEnd;
    // Street, district, institution, locality code and name, municipality
    // code and name, UF, CEP, phone.
    TEdit *EditsEndereco[10];
    TPanel *PanelConsumidor;
    TDBEdit *DBEditNomeCliente, *DBEditECFCPF;
    TPageControl *PageControl2;
    TPanel *PanelObs;
    TMemo *MemoObsNF, *MemoObsPed, *MemoObsMapa;
    TTabSheet *TabObsNF, *TabObsPed, *TabObsMapa;

    // --- totals strip
    TEdit *EditTotalPercDesc, *EditValorTabela, *EditSubTotal, *EditQtdeItens, *EditVlST, *EditVlIPI, *EditVlTotal;
    TDBEdit *DBEdit17, *DBEditVlSeguro, *DBEditIndice, *DBEditVlFrete;

    // --- page 1: the item entry box and the item grid
    TGroupBox *GroupBox1;
    TSpeedButton *bbPro;
    TEdit *EditProCod, *EditProDes, *EditEmbDes, *EditUn, *EditMaster, *EditUVECod, *EditPviSeq, *EditInfoAdicional,
        *EditEstoqueGerencial, *EditEstoqueContabil, *EditEstoqueReservado, *EditVlProduto, *EditPromocao,
        *EditDescQtdeCod, *EditPercDesc, *EditPercAum, *EditVlUnit, *Edit1, *EditVlVenda, *EditQtde,
        *EditPercDescAplicado, *EditPviVlST, *EditPviVlIPI, *EditPviVlFinalUnit, *EditPviVlFinal;
    TBitBtn *bbseta, *sbCesta, *bbOrigemPreco, *bbDescQtde;
    TDBGrid *DBGrid2;
    // The proposal chosen by the import.
    TEdit *EditPropCod;
    // --- page 2: the negotiated plan
    TGroupBox *gbPlanoNegociado;
    TEdit *EditPlpgNumParc, *EditPlpgTC, *EditPlpgIntervalo, *EditPlpgTCDes;
    TMaskEdit *EditDtVenc;
    TBitBtn *bbPlpgTC;
    TDBGrid *DBGridPvPlpg;
    TLabel *LabelTotalLancado, *LabelDiferenca;
    // --- page 3: the representative's flexible balance
    TEdit *EditPrevisto, *EditAcumulado, *EditPedidoFlex;
    TDBEdit *DBEdit20;
    TEdit *EditFlexSaldo, *EditFlexDisponivel;
    // --- page 4: the customer's statement
    TDBEdit *EditExtCodigo, *EditExtCliente, *EditExtPrimCompra, *EditExtUltCompra, *EditExtMaiorCompra,
        *EditExtMaiorAtraso, *EditExtVencido, *EditExtBloq, *EditExtObsBloq;
    TDBGrid *DBGridRota;
    // Shown instead of the titles while the server cannot compute interest.
    TLabel *LabelExtratoIndisponivel;
    // --- page 5: the purchase history
    TDBGrid *DBGridNF, *DBGridNFI;
    TEdit *EditHCNFnum, *EditHCPvCod, *EditHCPedCli, *EditHCProCod, *EditHCProDes, *EditHCUveDes;
    TBitBtn *bbHCPro, *bbSelAb;
    // --- page 6
    TMemo *MemoMensagemGravacao;

    // --- datasets
    TQuery QueryPV;
    TUpdateSQL UsPV;
    TDataSource DsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    TDataSource DsPVI;
    TQuery QPvPlpg;
    TUpdateSQL UsPvPlpg;
    TDataSource DsPVPlpg;
    TQuery QueryExt;
    TDataSource DsExt;
    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TDataSource DsNFI;
    TQuery QDescQtde;
    TQuery ExecutarSQL;

    // --- screen state
    QString Canal;
    bool ModoAdministrador = false;
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    bool PermiteAlterarPlano = false;
    bool UsaAutorizacaoDesconto = false;
    bool TravaProdutoSemEstoque = false, TravaProdutoSemEstoqueCont = false, UsaCortes = false;
    bool BloqueiaGrupoCliente = false;
    bool PermiteUVERepetida = false;
    // The rights to alter mapped and assembled orders, to keep item prices
    // when the plan changes, and the maximum order discount.
    bool AlteraPedidoMapeado = false, AlteraPedidoMontado = false, NaoRecalcularPrecoTrocaPlano = false,
         PermiteDescontoPVMax = false;
    // The user's rights to the route loading, order loading and invoicing
    // screens, read once: their buttons follow every change of state.
    bool DireitoCarregamentoRota = false, DireitoCarregamentoPedido = false, DireitoFaturamento = false;
    int PedidoRecuperado = 0;
    int EmpresaPedidoRecuperado = 0;
    bool PedidoEmDigitacao = false;
    QString StatusCarregado;
    QString ObservacoesCarregadas[3];
    kv::Decimal SaldoFlex;
    bool RCAUsaFlex = false;
    bool ClienteCalculaFlex = false;
    QString FiltroOperacaoCPF;
    QString FiltroProdutosRCA;
    int LocalidadeCliente = 0;
    int PracaCliente = 0;
    int LivroPreco = 0;
    // The display format of item quantities and prices ("#,##0." and the
    // company's price decimals).
    QString FormatoPreco;

    // Opens the customer analysis of a customer with pendencies; the
    // program's start sets it, tests record the call.
    static std::function<void(int cliente)> AbrirAnaliseCliente;
    // The workstation's clock (the first due date of generated instalments);
    // the current time when empty.
    static std::function<QDateTime()> RelogioEstacao;

    // The negotiated plan's page.
    bool PlanoValorEditado = false, GerandoParcelas = false, RedistribuindoParcelas = false;
    // The customer discount grant the shown order was saved with: it stays
    // usable by this order once used.
    int DescontoGravado = 0;

    // --- handlers
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void PageControl1Change(TObject *Sender);
    void DsPVStateChange(TDataSource *Sender);
    void QueryPVAfterScroll(TDataSet *DataSet);
    void QueryPVNewRecord(TDataSet *DataSet);
    void QueryPVBeforePost(TDataSet *DataSet);
    void QueryPVAfterCancel(TDataSet *DataSet);
    void GroupBox1Exit(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    // Esc while the header is being inserted or edited.
    void Desistir();

    // --- save
    // The status the save aims at: the group's choice, else pvsta.
    QString StatusAlvoGravacao() const;
    // An order never saved: being inserted, or a typed one recovered.
    bool PedidoNovo() const;
    void ValidaStatusGravacao(const QString &alvo);
    void ValidaCreditoEFlex(const QString &alvo);
    void ValidaDocumentoConsumidor();

    // --- status, block and authorisation
    void DBRadioGroupStaClick(TObject *Sender);
    void bbDetalheBloqueioClick(TObject *Sender);
    void tbAutorizacaoClick(TObject *Sender);

    // --- negotiated plan
    void EditPlpgNumParcExit(TObject *Sender);
    void EditPlpgNumParcKeyPress(TObject *Sender, QChar &Key);
    void EditDtVencKeyPress(TObject *Sender, QChar &Key);
    void gbPlanoNegociadoExit(TObject *Sender);
    void QPvPlpgNewRecord(TDataSet *DataSet);
    void QPvPlpgAfterEdit(TDataSet *DataSet);
    void QPvPlpgBeforePost(TDataSet *DataSet);
    void QPvPlpgAfterPost(TDataSet *DataSet);
    void QPvPlpgBeforeDelete(TDataSet *DataSet);
    void QPvPlpgAfterDelete(TDataSet *DataSet);
    void DBGridPvPlpgCellClick(TColumn *Column);
    void GeraParcelasPlano();
    void RedistribuiParcelas(int parcela);
    void ValidaPlanoNegociado();
    void ValidaParcelasNegociadas();

    // --- commands
    void tbImprPedClick(TObject *Sender);
    void tbMapearClick(TObject *Sender);
    void tbMontarCarregamentoRotaClick(TObject *Sender);
    void tbMontarCarregamentoPedidoClick(TObject *Sender);
    void tbFaturarPedidoClick(TObject *Sender);

    void RecuperaPedidoEmDigitacao();
    void GravaCabecalho();
    void GravaCabecalhoEItens();
    void HabilitaCabecalho(bool habilita);
    // Opens the header on the order (no order: 0, 0), as the search does.
    void AbrePedido(int pedido, int empresa);

    // --- header lookups and their follow-ups
    void bbRCAClick(TObject *Sender);
    void bbCliClick(TObject *Sender);
    void bbPPClick(TObject *Sender);
    void bbTCClick(TObject *Sender);
    void bbOPNFClick(TObject *Sender);
    void bbCliEndClick(TObject *Sender);
    void CarregaCliente();
    void LimpaCliente();
    void AplicaPlanoPagamento();
    void RecalculaPrecosPlano();
    void AtualizaPromocoesEspeciais();
    void CarregaLivroPreco();
    void ValidaCabecalho();
    // The statements of a header lookup: kind 1 by code, 2 the list.
    QString MontaSQLBusca(QWidget *controle, quint8 tipo) const;

    // --- items page
    void EditProCodExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void sbCestaClick(TObject *Sender);
    void DBGrid2DblClick(TObject *Sender);
    void DBGrid2DrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, int State);
    void EditQtdeKeyUp(TObject *Sender, quint16 &Key);
    void EditVlVendaExit(TObject *Sender);
    void EditPercDescAplicadoKeyUp(TObject *Sender);
    void EditPercDescAplicadoKeyPress(TObject *Sender, QChar &Key);
    void bbOrigemPrecoClick(TObject *Sender);
    void bbDescQtdeClick(TObject *Sender);
    // Validates and writes the item in entry, then the order.
    void AplicaItem();
    // --- totals strip
    void EditTotalPercDescEnter(TObject *Sender);
    void EditTotalPercDescExit(TObject *Sender);
    void DBEdit17Enter(TObject *Sender);
    void DBEdit17Exit(TObject *Sender);
    void DBEdit17KeyPress(TObject *Sender, QChar &Key);
    void DBEditVlFreteKeyUp(TObject *Sender);
    void tbImportPropClick(TObject *Sender);
    // The rules behind the items page and the totals.
    kv::PedidoPV &PedidoItens() const { return *m_pedidoPV; }
    kv::EntradaItemPV &EntradaItens() const { return *m_entradaPV; }
    kv::TotaisPV &TotaisItens() const { return *m_totaisPV; }

    // --- information tabs
    void CarregaSaldoFlex();
    void CarregaExtrato();
    void CarregaHistoricoCompras();

    int CodigoPedido() const;
    int EmpresaPedido() const;
    int Cliente() const;
    bool PossuiItens() const;
    // Editing means inserting or editing the header.
    bool Editando() const;

private:
    void montaCabecalho(QWidget *pagina);
    void montaItens(QWidget *pagina);
    void ligaItens();
    void montaPlanoNegociado(QWidget *pagina);
    void montaInformacoes();
    void montaTotais(QWidget *faixa);
    void ligaLookups();
    void carregaConfiguracao();
    void mostraCodigo();
    void carregaObservacoes();
    void totalizaItens();
    void mostraFlex();
    void mostraEntrega(int cliente);
    void mostraMensagemForcaVendas();
    void habilitaEstado();
    // The lookup binder of a code field (null before the screen's creation).
    TCriadorLookup *lookupDe(QWidget *codigo) const;
    // Runs a handler's work, showing a refusal as a warning.
    void executa(const std::function<void()> &acao);
    int inteiro(const char *campo) const;
    void defineCampo(const char *campo, const QVariant &valor);

    // The items page's edits to and from its rules around each step.
    void sincronizaItens();
    void sincronizaConfiguracao();
    void ligaTela();
    void mostraEntrada();
    void mostraTotais();
    void focaItem(kv::CampoPedidoPV campo);
    // "Pro.", "Ref.", "C.B." and back: the product search mode.
    void cicloModoBusca();
    // ValidaCabecalho before a product is chosen; a refusal is shown on the
    // header's page and clears the product code.
    bool cabecalhoCompleto();
    // Runs a step of the items page: the edits go in, the step runs (its
    // refusals shown), the texts and the focus come back.
    void itens(const std::function<void()> &passo);
    // The automatic block's pendencies of the customer taken (or approved):
    // refused, unless he is in negotiation and the user goes on; the
    // analysis opens on a refusal.
    void recusaPendenciaCliente(const kv::ClientePedido &c, bool contaAvalizadas);
    // Save, plan and authorisation helpers.
    kv::Decimal valorTotalMostrado() const;
    kv::Decimal totalLancadoPlano(bool semAtual) const;
    void mostraTotaisPlano(bool semAtual);
    void limpaGeracaoPlano();
    // The flexible balance is checked only for a line of the item box priced
    // without a quantity discount and outside promotions.
    bool itemSemDescontoQtdeNemPromocao() const;
    // What the credit and flexible-balance check reads of the screen.
    kv::CreditoFlexPedido creditoFlexPedido(const QString &alvo) const;
    void aplicaGravacao(const kv::GravacaoPedido &g);
    void executaGravacao();

    std::vector<std::pair<QWidget *, TCriadorLookup *>> m_lookups;
    std::unique_ptr<kv::PedidoPV> m_pedidoPV;
    std::unique_ptr<kv::TotaisPV> m_totaisPV;
    std::unique_ptr<kv::EntradaItemPV> m_entradaPV;
    std::unique_ptr<kv::TelaItensPV> m_tela;
    std::unique_ptr<kv::ImportacaoPropostaPV> m_importacao;
    TPoliticaCalculoEditValorDesc *m_politicaDesconto = nullptr;
};

extern TFormPV *FormPV;
