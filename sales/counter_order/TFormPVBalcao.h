#pragma once
// "Pedido de Venda Balcão": the counter order. Novo stores the order at
// once (channel "BL", situation "DIGITANDO"), with the company's counter
// defaults, so that an order left in typing is offered back to its creator
// the next time he opens the screen; Esc abandons a new order for good. The
// header names company, representative, customer (or the final consumer
// with his name and document), operation, plan and collection type, with
// the customer's checks when he is taken from the list. The items page
// enters one product at a time: code, reference or barcode by the mode of
// the search button (kept per user), its price row with stock and tax
// presence, and the line's final value with its ST.
//
// The window-less rules are the order entry screen's where they are the
// same (sales/orders/pv/) and the counter's own in CabecalhoBalcao.h and
// EntradaItemBalcao.h.

#include "core/RotinasDominio.h"
#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/TPVControle.h"

#include <functional>
#include <memory>
#include <vector>

class TBitBtn;
class TCheckBox;
class TColumn;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
namespace kv {
struct CreditoFlexPedido;
enum class CampoBalcao;
enum class CampoPedidoPV;
struct PedidoPV;
class TotaisPV;
class TelaItensPV;
class EntradaItemBalcao;
}

class TFormPVBalcao : public TFormBase, public IPedido
{
    Q_OBJECT
public:
    explicit TFormPVBalcao(QWidget *parent = nullptr);
    ~TFormPVBalcao() override;

    // The menus' mode: the channel text ("BL").
    void DefineModo(const QVariant &modo);

    // --- toolbar and top strip
    TPanel *PanelTitulo;
    TToolBar *blo;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprPedido, *tbMapearPedido,
        *tbAutorizacao, *tbCaixaBalcao, *tbSair;
    TDBEdit *DBEditTopoCli, *DBEditDataPedido;
    TEdit *EditTopoCliDes, *EditTopoFantasia, *Editlpdes;

    TPageControl *PageControl1;
    TTabSheet *Paginas[5];

    // --- page 0
    TLabel *LabelRCA;
    TDBEdit *DBEditEmpCod, *DBEditRcaCod, *DBEditCliCod, *DBEditOpnfCod, *DBEditPPCod, *DBEditTCCod;
    TBitBtn *bbEmp, *bbRCA, *bbCli, *sbCli, *bbOPNF, *bbPP, *bbTC;
    TEdit *EditEmpDes, *EditRCADes, *EditCliDes, *EditFantDes, *EditCNPJCPF, *EditLimite, *EditLimiteDisp,
        *EditOPNFDes, *EditPPDes, *EditPPPzMedio, *EditTCDes;
    TDBEdit *DBEditNomeCliente, *DBEditECFCPF, *DBEditProgramado, *DBEditPedCli;
    TDBRadioGroup *DBRadioGroupSta, *DBRGTipoFrete;
    TGroupBox *GroupBoxBloqueio;
    TDBCheckBox *DBCBBloq;
    TBitBtn *bbDetalheBloqueio;
    TPageControl *PageControlObs;
    TMemo *MemoObsNF, *MemoObsPed, *MemoObsMap, *MemoObsCX;

    // --- page 1: the entry row and the items
    TGroupBox *GroupBox1;
    TSpeedButton *bbPro;
    TBitBtn *bbseta, *sbCesta, *bbOrigemPreco, *bbDescQtde;
    TEdit *EditProCod, *EditProDes, *EditEmbDes, *EditUn, *EditMaster, *EditUVECod, *EditEstoqueGerencial,
        *EditEstoqueContabil, *EditEstoqueReservado, *EditVlProduto, *EditPromocao, *EditDescQtdeCod,
        *EditPercDesc, *EditPercAum, *EditVlUnit, *EditPercDescAplicado, *EditVlVenda, *EditQtde,
        *EditPviVlFinal;
    TDBGrid *DBGrid2;
    // --- pages 2 to 4
    TDBGrid *DBGridExt, *DBGridNF, *DBGridNFI;
    // Page 2: the representative's debit and credit.
    TEdit *EditLimiteRCA;
    TDateTimePicker *DTPrca_d_debcred;
    TColumn *ColunaDebCred = nullptr;
    TCheckBox *CheckUsaDebCred;
    // Pedido, Faturado, Devolvido: Vlr Tab., Vlr Ven., R$ Déb/Créd, % Déb/Créd.
    TEdit *EditDebCred[3][4];
    TEdit *EditDebCredPedido, *EditDebCredFaturado, *EditDebCredDevolvido, *EditSaldo;

    // --- totals strip
    TLabel *LabelIndice;
    TEdit *EditTotalPercDesc, *EditValorTabela, *EditSubTotal, *EditQtdeItens, *EditVlST, *EditVlTotal;
    TEdit *EditQtdeItensAte, *EditPesoTotal;
    TDBEdit *DBEditVlDesc, *DBEditIndice, *DBEditVlFrete, *DBEdit18;
    // "Total.Atendido": a served total typed here becomes the order discount.
    TDBEdit *DBEdit19;

    // --- datasets
    TQuery QueryPV;
    TUpdateSQL UsPV;
    TDataSource DsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    TDataSource DsPVI;
    TQuery QueryExt;
    TDataSource DsExt;
    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TDataSource DsNFI;
    TQuery QDescQtde;
    TDataSource DsDescQtde;
    TQuery ExecutarSQL;

    // --- form state
    QString Canal = QStringLiteral("BL");
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    QString StatusAnterior;
    bool PedidoNovo = false;
    bool RCAPadrao = false;
    // The order found in typing when the screen was created and kept.
    int PedidoEmDigitacao = 0, EmpresaPedidoEmDigitacao = 0;
    DadosOperacao Operacao;
    bool AlteraPlano = false, AlteraRCA = false, AlteraPedidoMapeado = false, PodeCadastrarCliente = false;
    bool UsaCortes = false, UsaAutorizacaoDesconto = false, TravaProdutoSemEstoque = false,
         TravaProdutoSemEstoqueCont = false, BloqueiaGrupoCliente = false, AutorizaDescontoEspecial = false;
    int LivroPrecoCliente = 0;
    int LocalidadeCliente = 0, AreaCliente = 0, PracaCliente = 0;
    bool CalculaDebitoCreditoCliente = false;
    QString FiltroVendaCPF;
    bool RCAUsaDebitoCredito = false;
    kv::Decimal SaldoRCA;
    QString FiltroProdutosRCA;
    std::unique_ptr<TPVControle> Controle;
    // The observations as the order was displayed (order, map, invoice,
    // cash desk), for the save to write only what changed.
    QString ObservacoesCarregadas[4];
    // The information of VerificaDescontosPendentes, shown after the save.
    QString MensagemDescontosPendentes;

    // Opens the customer analysis of a customer with financial pendencies;
    // the program's start sets it, tests record the call.
    static std::function<void(int cliente)> AbrirAnaliseCliente;

    // --- IPedido
    void AtualizarValorDesconto(const kv::Decimal &valor) override;

    // --- handlers
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void DsPVStateChange(TDataSource *Sender);
    void QueryPVNewRecord(TDataSet *DataSet);
    void QueryPVBeforePost(TDataSet *DataSet);
    void QueryPVAfterCancel(TDataSet *DataSet);
    void QueryPVAfterScroll(TDataSet *DataSet);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbCaixaBalcaoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void PageControl1Change(TObject *Sender);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void DBEdit19Exit(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void GroupBox1Exit(TObject *Sender);
    void TabSheet1Enter(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    void AbreImagemProduto();

    // --- the order
    // The order row posted and written with its pending items in one
    // transaction, then back in edit.
    void GravaCabecalhoPedido();
    void HabilitaCabecalho();
    void CarregaPadroesBalcao();
    void RecuperaPedidoEmDigitacao();
    // Opens the header on the order (no order: 0, 0).
    void AbrePedido(int pedido, int empresa);
    // Esc while editing.
    void Desistir();

    // --- the save
    // The status the order is saved in: the one chosen in "Situação".
    QString StatusAlvo() const;
    // The checks, the transaction and the steps after the commit; raises the
    // refusal of a check or of the transaction (the order stays in edit).
    void GravaPedidoBalcao();
    // Credit and flexible balance before the transaction. True when the
    // order asked for an authorisation of its value (the limit is then not
    // looked at again inside the transaction).
    bool ValidaCreditoPedido(const QString &alvo);
    void ValidaConsumidorFinal();
    // Enter in the quantity: the line checked, written, and the order saved.
    void IncluiItem();
    // The footer's sub-total and the order's totals from its items.
    void AtualizaTotais();

    // --- display
    void CarregaDebitoCreditoRCA();
    void DTPrca_d_debcredChange(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void DBRadioGroupStaClick(TObject *Sender);
    void tbImprPedidoClick(TObject *Sender);
    void tbMapearPedidoClick(TObject *Sender);
    void tbAutorizacaoClick(TObject *Sender);
    void bbDetalheBloqueioClick(TObject *Sender);

    // --- header (customer, payment and operation)
    QString SQLLookup(QWidget *edit, quint8 tipo) const;
    void bbCliClick(TObject *Sender);
    void bbRCAClick(TObject *Sender);
    void bbPPClick(TObject *Sender);
    void bbTCClick(TObject *Sender);
    void bbOPNFClick(TObject *Sender);
    void sbCliClick(TObject *Sender);
    void CarregaCliente();
    void LimpaCliente();
    void VerificaPendenciasFinanceiras(const QString &negociacao);
    void VerificaGrupoCliente();
    void DefineCobrancaCliente();
    void ValidaUFLivroPreco();
    void ValidaComissaoCobranca();
    void ConfiguraDebitoCreditoRCA();
    void MontaFiltroProdutosRCA();
    // The header data check; raises TExcecaoDataSet on the missing field.
    void ValidaDadosNFe();

    // --- entry row
    void EditProCodExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void sbCestaClick(TObject *Sender);
    void bbOrigemPrecoClick(TObject *Sender);
    void bbDescQtdeClick(TObject *Sender);
    // The line's final value (ST, no IPI) from the entry row.
    void calculaSTIPI();
    // The counter's product search over this order, with the column and
    // text to match (none for a free search); true when a row was taken.
    bool BuscaProduto(const QString &coluna, const QString &texto);
    // A row of the product search into the entry row: code, description,
    // packaging, unit and master, then the question about an item of the
    // same product and packaging.
    void ProdutoDaBusca(TDataSet &linha);
    // The entry row's rules shown in the entry row's edits (after a dialog
    // worked on them).
    void MostraEntradaItem();
    // The quantity, sale value and applied percentage of an entry row (this
    // screen's or the insert dialog's): their key filters and the steps
    // each runs through `executa`; Enter in the quantity runs `incluir`.
    static void LigaValoresItem(TEdit *qtde, TEdit *vlVenda, TEdit *percDesc, kv::EntradaItemBalcao &entrada,
                                const std::function<void(const std::function<void()> &)> &executa,
                                const std::function<void()> &incluir);
    kv::EntradaItemBalcao &EntradaItens() const { return *m_entrada; }
    kv::PedidoPV &PedidoItens() const { return *m_pedido; }

    int CodigoPedido() const;
    int EmpresaPedido() const;
    int Cliente() const;
    bool PossuiItens() const;
    // Editing means inserting or editing the header.
    bool Editando() const;

private:
    // Whether the customer last read (its code) is the generic one ('*').
    int m_clienteLido = 0;
    bool m_clienteGenerico = false;
    void montaCabecalho(QWidget *pagina);
    void montaItens(QWidget *pagina);
    void montaInformacoes();
    void montaTotais(QWidget *faixa);
    void ligaLookups();
    void ligaItens();
    void carregaConfiguracao();
    // Why the stored order refuses a change or an exclusion ("alteração",
    // "exclusão"); empty when it does not.
    QString recusaGravado(int pedido, const QString &acao) const;
    void imprime(const QString &operacao);
    void habilitaEstado();
    void carregaObservacoes();
    TCriadorLookup *lookupDe(QWidget *codigo) const;
    int inteiro(const char *campo) const;
    void defineCampo(const char *campo, const QVariant &valor);
    // The header's lookup state from the order row.
    kv::CampoBalcao campoDe(QWidget *edit, bool *achou) const;

    // The entry row's edits to and from its rules around each step.
    void sincronizaItens();
    void mostraEntrada();
    void mostraTotais();
    void focaItem(kv::CampoPedidoPV campo);
    void ligaTela();
    // The footer's totals from the lines, inside a step of the items page.
    void totalizaRodape();
    // A step after the commit: its failure is a warning naming the step and
    // what is left to do (`pendente`), the save stands. False when it
    // failed.
    bool aposGravacao(const QString &passo, const std::function<void()> &f, const QString &pendente = {});
    kv::CreditoFlexPedido creditoFlexPedido(const QString &alvo) const;
    void itens(const std::function<void()> &passo);
    // ValidaDadosNFe before a product is looked for; a refusal is shown on
    // the header's page and clears the product code.
    bool cabecalhoCompleto();

    std::vector<std::pair<QWidget *, TCriadorLookup *>> m_lookups;
    std::unique_ptr<kv::PedidoPV> m_pedido;
    std::unique_ptr<kv::TotaisPV> m_totais;
    std::unique_ptr<kv::EntradaItemBalcao> m_entrada;
    std::unique_ptr<kv::TelaItensPV> m_tela;
    // The product code when its field was entered.
    QString m_codigoEntrada;
};

extern TFormPVBalcao *FormPVBalcao;
