#pragma once
// "Pedido de Venda Cesta Básica": an order whose merchandise is one basic
// basket, from the basket register or from a produced proposal's production
// order. The header (representative, customer, terms, operation) is checked
// as it is typed; the basket row is priced by the customer's price book, its
// sale value or applied discount adjusted, and the order discount spread over
// its price; the save explodes the basket into ordinary order items. The
// screen builds and fills its controls; its rules and statements live in the
// window-less PedidoCesta and GravacaoPedidoCesta.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/GravacaoPedidoCesta.h"
#include "sales/baskets/PedidoCesta.h"

#include <QString>

#include <functional>
#include <optional>

class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormPVCB : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVCB(QWidget *parent = nullptr);
    ~TFormPVCB() override;

    // The menu's channel text ("BL").
    void DefineModo(const QVariant &modo);
    QString Canal() const { return m_canal; }

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbImportarOP, *tbBuscar, *tbImprimir, *tbMapear,
        *tbReservar, *tbAjuda, *tbSair;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *Paginas[7];

    // "Pedido"
    TLabel *LabelRCA;
    TEdit *DBEdit1, *EditRCADes;
    TBitBtn *bbRCA;
    TEdit *DBEdit4, *EditCliDes, *EditCNPJCPFDes, *EditFantDes, *EditLimDes, *EditLimDispDes;
    TBitBtn *bbCli;
    TSpeedButton *sbCli;
    TEdit *DBEdit7, *EditCPDes;
    TBitBtn *bbPP;
    TEdit *DBEdit6, *EditTCDes;
    TBitBtn *bbTC;
    TEdit *DBEdit8, *EditOPNFDes;
    TBitBtn *bbOPNF;
    TEdit *DBEditProgramado, *DBEditPedCli;
    TRadioGroup *RadioTipoFrete, *RadioTipoPedido;
    TCheckBox *CheckBloqueado;
    TPanel *PanelObs;
    TPageControl *PageControl2;
    TMemo *MemoObsNF, *MemoObsPed, *MemoObsMapa;

    // "Itens do Pedido"
    TGroupBox *GroupBoxEntrada;
    TEdit *EditProCod, *EditProDes, *EditEmbDes, *EditUn, *EditMaster, *EditUVECod, *EditVlProduto, *EditVlVenda,
        *EditPercDescAplicado, *EditVlUnit, *EditEstoque, *EditPercDesc, *EditPercAum, *EditAppSigla, *EditQtde;
    TBitBtn *bbPro, *bbseta, *bbOrigemPreco;
    TSpeedButton *sbCesta;
    TStringGrid *DBGrid2;

    // "Itens da Cesta Básica"
    TStringGrid *DBGridComponentes;
    TEdit *EditNumItens, *EditTotalCesta;

    // "Mensagem de Gravação"
    TMemo *MemoResposta;

    // The information tabs: the seller's debit and credit, the customer's
    // financial statement and purchase history.
    TEdit *EditPrevisto, *EditAcumulado, *EditPedidoDC;
    TDBGrid *DBGridExt, *DBGridNF, *DBGridNFI;
    TQuery QueryExt, QueryNF, QueryNFI;
    TDataSource DsExt, DsNF, DsNFI;

    // Totals panel and strip.
    TEdit *EditVlDesc, *EditDescValor, *EditSubTotal, *EditFrete, *EditSeguro, *EditTotal, *EditTotalAte, *EditIndice;
    TEdit *EditFlexSaldo, *EditFlexDisponivel;
    TEdit *EditClides2, *Editlpcod, *Editlpdes, *EditOP, *EditProposta;

    enum class Estado { Navegando, Inserindo, Editando };
    Estado EstadoPedido() const { return m_estado; }
    bool Editando() const { return m_estado != Estado::Navegando; }
    // Whether the payment plan may be changed now: while editing, and only
    // when the company lets sellers change the plan the customer brings.
    bool planoAlteravel() const { return Editando() && m_alteraPP; }
    const kv::PedidoCestaGravacao &Pedido() const { return m_pedido; }

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImportarOPClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbMapearClick(TObject *Sender);
    void tbReservarClick(TObject *Sender);
    // Fills the information tab (3, 4 or 5) for the order shown.
    void MostraInformacao(int aba);
    // Shows the company's order (0: none).
    void CarregaPedido(int codigo);
    // The product search mode: "Pro.", "Ref." or "C.B.".
    void AvancaModoBusca();
    void ProdutoSaida();
    void BuscaProduto();
    void AdicionaCesta();
    void AplicaDescontoPercentual();
    void AplicaDescontoValor();
    // Cancels the insert or edit (after the common confirmation when asked).
    void Cancela();

    // Opens the customer analysis window; set at start by the program.
    static std::function<void(int cliente)> AbrirAnaliseCliente;

private:
    void montaCabecalho();
    void montaItens();
    void montaTotais();
    void montaInformacoes();
    void importaProducao();
    void habilita();
    void limpaCliente();
    void clienteEscolhido();
    void rcaEscolhido();
    void planoEscolhido();
    void cobrancaEscolhida(bool peloBotao);
    void operacaoEscolhida();
    void carregaOperacao();
    void lePreco();
    void linhaExistente();
    void limpaEntrada();
    void mostraCestas();
    void mostraComponentes();
    void totaliza();
    void mostraDisponivel();
    bool recusaSemRCAOuCliente();
    void leCabecalho();
    void focaCampo(const QString &campo);
    int codigoDe(TEdit *e) const;
    kv::Decimal valorDe(TEdit *e) const;

    QString m_canal = QStringLiteral("BL");
    Estado m_estado = Estado::Navegando;
    kv::PedidoCestaGravacao m_pedido;
    kv::ObservacoesPedidoCesta m_lembradas;
    std::optional<kv::PrecoCestaPedido> m_preco;
    QString m_tipoOperacao;
    QString m_sufixo = QStringLiteral(" and eol_vende_cpf = 'S' ");
    QString m_clausulaRCA;
    int m_livro = 0;
    kv::Decimal m_flex, m_peso;
    QString m_percLembrado, m_valorLembrado;
    bool m_usaCortes = false, m_alteraPP = false, m_qtdeFrac = false, m_travaEstoque = false;
    TCriadorLookup *m_lookupRCA = nullptr, *m_lookupCli = nullptr, *m_lookupPP = nullptr, *m_lookupTC = nullptr,
                   *m_lookupOPNF = nullptr;
};

extern TFormPVCB *FormPVCB;
