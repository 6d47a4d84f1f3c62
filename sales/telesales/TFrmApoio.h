#pragma once
// "Apoio - Tavrin Gestão": the telesales attendance. In one window the
// attendant finds or registers the customer of the call (partner, customer
// and its references), sees the customer's statement, purchase history,
// visits and comments, lists the visits and prospect returns to be worked
// and starts one of them. The customer's rules live in CadastroApoio, the
// statement's in ExtratoApoio, the visit lists' in VisitasApoio and the
// lookups' in BuscasApoio.
//
// The form keeps a sales channel ('TL' unless the opener passes another)
// and an order status level (the setting "frmapoio_nivel_status", 'OR'
// while none is written) that choose the order situations it offers.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Forms.h"
#include "sales/orders/ItemPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"

#include <QList>

#include <memory>

class CadastroApoio;
class QMenu;
class QAction;
class TBitBtn;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

// A code field of the form with its list button, description controls and
// data source (null for the list filters, which are always editable).
struct CampoCodigoApoio {
    QWidget *codigo;
    TBitBtn *botao;
    QList<QWidget *> alvos;
    TDataSource *fonte;
    bool lista;  // whether the button opens the list
};

class TFrmApoio : public TForm
{
    Q_OBJECT
public:
    explicit TFrmApoio(QWidget *parent = nullptr);
    ~TFrmApoio() override;

    // The opener's mode: the sales channel text.
    void DefineModo(const QVariant &modo);

    // --- toolbar and status bar
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbRejeitar, *tbBuscar, *tbImprimir, *tbAjuda, *tbSair;
    TStatusBar *StatusBar1;
    TGroupBox *GroupBoxAtendimento;
    TPageControl *PageControlPV;
    TTabSheet *TabCliente, *TabPedido, *TabVisitas, *TabProspect;

    // --- customer side
    TToolBar *ToolBarCli;
    TToolButton *tbclinovo, *tbclialterar, *tbclibuscar;
    TPageControl *PageControlCLI;
    TTabSheet *TabCadastro, *TabEnderecos, *TabReferencias, *TabExtrato, *TabGerencial, *TabVisitasCli;
    TPanel *PanelCodigoCli;
    TDBEdit *DBEditParCNPJCPF, *DBEdit8, *DBEdit24, *DBEdit32, *DBEdit36, *DBEdit2;
    TEdit *EditMunDes, *EditMunUf, *EditMunDesEnt, *EditMunUFEnt, *EditMunDesCob, *EditMunUfCob, *EditLocDes,
        *EditRADes, *EditAVDes, *EditGrupoDes;
    TBitBtn *bbCidade, *bbMunEnt, *bbMunCob, *bbLoc, *bbRA, *sbCopia, *sbCopiaEnd;
    TLabel *LabelCabecasGado;
    TComboBox *ComboAtend, *ComboBen, *ComboStatus, *Combosatis, *ComboCA;
    TEdit *EditDiasSemCompra;
    TPageControl *PageControlCliObs;
    TMemo *MemoObsVisita, *MemoCliObs, *MemoComentario, *MemoResposta, *Mclirefcob, *Mclirefent;
    TDBGrid *DBGrid3, *DBGrid4, *DBGridCliTC, *DBGridCliRCA, *DBGridCliPCred;

    // --- statement
    TPageControl *PageControlExtrato;
    TDBGrid *DBGrid8, *DBGridNFI, *DBGrid13, *DBGridHistPVI, *DBGridRota, *DBGrid11, *DBGridiPVI;
    TEdit *EditValorVendido, *EditLimDisp, *EditMaiorCompra, *EditMaiorAtraso, *EditVencido;
    TMemo *Mclibloqobs;

    // --- visit history of the customer
    TDBGrid *DBGrid2;
    TMemo *memoclivisitaobs, *MemoComentarios, *MemoRespostas;
    TLabel *LabelcDes, *LabelrDes, *LabelcDe, *LabelrDe;

    // --- order tab
    TComboBox *ComboSit;
    TPanel *Panel10;
    TDBEdit *DBEdit46, *DBEdit53, *DBEdit43, *DBEdit44, *DBEdit48, *DBEditDProg;
    TEdit *EditRCADes, *EditRCAExtDes, *EditCPDes, *EditTCDes, *EditOPNFDes;
    TBitBtn *bbRCA, *bbRCAExt, *bbPP, *bbTC, *bbOPNF;
    TDBGrid *DBGrid7;
    TPageControl *PageControlPVObs;
    TMemo *MemoObs, *MemoObsPv, *MemoObsMap, *MemoCob;
    TEdit *Edit2, *Edit1;  // "Valor de Tabela", "%Desconto"
    TDBEdit *DBEdit54;     // "(-)Desconto"
    // The entry line "Itens do Pedido".
    TGroupBox *GroupBox19;
    TEdit *Editcodpro, *EditProDes, *EditEmb, *EditEstoque, *EditVUn, *EditValor, *EditPromocao, *Editdesc, *Editaum,
        *EditVunvend, *EditDesconto, *EditQtde, *Edit11, *Edit10;
    QList<TLabel *> RotulosItem;
    TBitBtn *bbPro, *bbseta, *bbJustificar;
    // "Simular Movimentação de Estoque".
    TBitBtn *bbSimular;

    // --- visits to attend
    TComboBox *ComboSitV;
    TDateTimePicker *Dti, *Dtf;
    TEdit *EditFAVCod, *EditFAVDes, *EditFCGCod, *EditFCGDes, *Edit15, *EditCidDes, *EditUFDes;
    TBitBtn *bbFAV, *bbFCG, *bbCid, *bbSelecionarVisitas;
    TDBGrid *DBGridVisitas;
    TStatusBar *stVisita;

    // --- prospect returns
    TComboBox *ComboVendedor, *ComboSitV2, *ComboData;
    TDateTimePicker *DateTimePicker1, *DateTimePicker2;
    TEdit *Edit12, *EditCidadeDes, *EditUF;
    TBitBtn *bbCid2, *bbSelecionarProspects;
    TDBGrid *DBGrid9;
    TStatusBar *stProspect;

    QMenu *popmenuagenda;
    QAction *RealizarVisita1;

    // --- datasets
    std::unique_ptr<CadastroApoio> Cadastro;
    TQuery QueryExt, QDados, QueryNF, QueryNFI, QiPV, QiPVI, QHistPV, QHistPVI;
    TDataSource DSExt, DsDados, DsNF, DsNFI, DsiPV, DsiPVI, DsHistPV, DsHistPVI;
    TQuery QueryVisita, QComentarios, QComentario, QVisitas, QProspect;
    TDataSource dsVisita, DsComentarios, DsComentario, DSVisitas, DSProspect;
    TQuery QueryPV, QueryPVI;
    TUpdateSQL UsPV;
    TDataSource DsPV, DsPVI;
    // The cuts report of the last save, over the item grid while it has lines.
    TMemo *MemoCortes;

    // --- working state
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    bool UsuarioRCA = false;
    int RCACvaId = 0;
    kv::Decimal DescontoRCAUsuario, DescontoRCAPedido;
    int LivroCliente = 0;
    QString FiltroProdutosRCA;
    int LayoutBuscaProduto = 0;
    int VisitaAtendida = 0;
    kv::Decimal ValorVendido;
    QString StatusOperacao;
    QString TipoOperacao;
    // --- order state
    QString StatusPedidoAnterior, StatusOperacaoAnterior;
    int CodigoPedidoAtual = 0;
    int ColunaPlano = 0;
    bool PostandoDaGravacao = false;
    TListaReserva ListaReserva;
    TListaItensPedido ListaItensPedido;
    TListaDisponivel ListaDisponivel;
    QString ObsPedidoLida[4];
    QString Canal = QStringLiteral("TL");
    QString NivelStatus;
    // The product of the entry line.
    kv::EstadoItemPV EstadoItem;
    // The text of a discount field when it was entered.
    QString DescontoLembrado;

    // --- frame
    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction &Action);
    void FormKeyDown(quint16 &Key, TShiftState Shift);
    void FormKeyPress(QChar &Key);
    QString SQLBusca(QWidget *controle, int tipo) const;
    // Leaving a code field: an unchanged code gets its descriptions back, a
    // changed one is looked up (the list opens when it is unknown).
    // True when a changed code was found (typed or chosen from the list).
    bool SaiCampoCodigoApoio(const CampoCodigoApoio &c);
    // The bank references' grid: the bank code of the first column is
    // remembered on entry and checked on leaving it; Space opens its list.
    void DBGrid4ColEnter();
    void DBGrid4ColExit();
    void DBGrid4KeyPress(QChar &Key);
    void CarregaBeneficios();
    void CarregaCanaisAtendimento();
    void CarregaVendedores();
    // Shows the duplicate-partner dialog over Qcpf; the chosen code or 0.
    int MostraCadastrosExistentes();
    bool PedidoEmEdicao() const;
    // The stock simulation is on: the toolbar is off, so no order may start.
    bool Simulando() const;

    // --- customer
    void tbclinovoClick();
    void tbclialterarClick();
    void tbclibuscarClick();
    void ClienteCarregado();
    void EstadoCliente();

    // --- statement
    void CarregaExtrato();

    // --- visits
    void QueryVisitaAfterScroll();
    void MostraComentario(TQuery &comentarios, TMemo *comentario, TMemo *resposta, TLabel *de, TLabel *para);
    bool popmenuagendaPopup() const;
    void RealizarVisita1Click();
    void RealizaVisita();
    void SelecionaVisitas();
    void SelecionaProspects();
    // The title search of both lists ("Busca de Cliente").
    void DBGridVisitasTitleClick(TDBGrid *grade, const QString &campo);
    // --- order record
    void QueryPVNewRecord();
    void QueryPVBeforeEdit();
    void QueryPVAfterCancel();
    void DsPVStateChange();
    // The order loader: customer, memos, descriptions, visit, items, weight.
    void QueryPVAfterScroll();
    void tbNovoClick();
    void tbAlterarClick();
    void tbExcluirClick();
    void tbBuscarClick();
    void tbSairClick();
    // --- attendance save and order print
    void tbGravarClick();
    void tbImprimirClick();
    // The leading code of the "Situação" item ("" when none).
    QString StatusSelecionado() const;
    // The leading code of the "Canal Atendimento" item (0 when none).
    int CanalAtendimentoSelecionado() const;
    // The focused code edit of a record being typed must name an existing
    // row; false after the message.
    bool CampoFocadoExiste();
    // --- order header
    // What follows choosing a header code (representative, alternative,
    // plan, collection type).
    void CabecalhoEscolhido(QWidget *codigo);
    void CarregaDescontoRCA();
    void DefineRCAPedido();
    void ValidaRCAAlternativo();
    void ValidaPlanoPagamento();
    void RecalculaPrecosItens();
    // --- item entry line
    kv::TextosItemPV EntradaItem() const;
    void MostraEntradaItem(const kv::TextosItemPV &e);
    kv::ContextoItemPV ContextoItem();
    // The order's customer; on a new order, which takes it only when saved,
    // the customer loaded in the form.
    int ClientePedido() const;
    void EditcodproExit();
    void bbProClick();
    void bbsetaClick();
    void DBGrid7DblClick();
    void EditVunvendExit();
    void EditDescontoExit();
    // Empties the entry line.
    void GroupBox19Exit();
    void VerificaItemExistente();
    void CarregaProduto();
    // Enter in "Desc. Valor de Bon.": the line checked and, while the order
    // is edited, written.
    void InsereItem();
    void RecalculaTotais();
    // --- order discount, simulation, justification
    void Edit1Exit();
    void DBEdit54Exit();
    void bbSimularClick();
    void bbJustificarClick();
};

extern TFrmApoio *FrmApoio;
