#pragma once
// The visit viewer: one visit with its order, the supervisor's comments and
// the seller's answers; in supervisor mode ('G') the visit can be changed or
// deleted, in seller mode ('V') unread comments are answered.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFrmManVisitasVisu : public TForm
{
    Q_OBJECT
public:
    explicit TFrmManVisitasVisu(QWidget *parent = nullptr);

    QChar Modo = QLatin1Char('G');

    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TStatusBar *StatusBar1;
    TPageControl *PageControl1;
    TTabSheet *TabVisita, *TabCliente, *TabPedido;
    TEdit *EditCodigo, *EditVendLancou, *EditRealizacao, *EditVendRealizou, *EditLancamento;
    TDateTimePicker *DtAgendamento;
    TComboBox *ComboTipo, *ComboAtend, *ComboNat;
    TSpeedButton *tbAlterar, *tbGravar, *tbExcluir;
    TMemo *MemoTexto;
    TMemo *MemoComentario, *MemoResposta;
    TLabel *LabelDeComentario, *LabelDataComentario, *LabelDeResposta, *LabelDataResposta;
    TSpeedButton *sbIncluirComentario, *sbExcluirComentario, *sbGravar;
    TSpeedButton *sbPrimeiro, *sbAnterior, *sbProximo, *sbUltimo;

    TQuery QVisita, QComentario, QueryPVI;
    TDataSource DSVisita, DSComentario, DsPVI;
    TDBGrid *GradePedido;
    TLabel *LabelCodigoPedido;
    TEdit *EditOperacao, *EditVendedorPedido, *EditCobranca, *EditPlano, *EditValorPedido, *EditFretePedido,
        *EditSeguroPedido, *EditProgramado, *EditPedidoCliente;
    TMemo *MemoObsNota, *MemoDadosCobranca;

    // The customer's file: register data, the financial extract and the
    // realised visits.
    TLabel *LabelCodigoCliente;
    TEdit *EditRazao, *EditDocumento, *EditCidade, *EditUF, *EditAcumulado, *EditDisponivel;
    TQuery QueryExt, QueryVisitaCli;
    TDataSource DsExt, DsVisitaCli;
    TDBGrid *GradeTitulos, *GradeVisitas;
    // Says when the open titles cannot be listed in this version.
    TLabel *LabelTitulos;
    TMemo *MemoVisitaCli;
    TPageControl *PageCliente, *PageExtrato;
    TTabSheet *TabCadastro, *TabEnderecos, *TabReferencias, *TabCarteira, *TabGerencial, *TabExtrato, *TabVisitasCli;
    TTabSheet *TabCompras, *TabFinanceiro, *TabHistPedidos, *TabPendentes;
    // "Extrato Financeiro": "Dados das Compras", "Limite de Crédito",
    // "Títulos Abertos" (the open titles' list) and "Bloqueio".
    TGroupBox *GroupBoxCompras, *GroupBoxLimite, *GroupBoxTitulos, *GroupBoxBloqueio;
    // "Benefício Fiscal": a blank item, then one per benefit, code first.
    TComboBox *ComboBeneficio;
    TEdit *EditRuaEnt, *EditBairroEnt, *EditCepEnt, *EditCidadeEnt, *EditUFEnt, *EditFoneEnt, *EditFaxEnt,
        *EditContatoEnt;
    TEdit *EditRuaCob, *EditBairroCob, *EditCepCob, *EditCidadeCob, *EditUFCob, *EditFoneCob, *EditFaxCob,
        *EditContatoCob;
    TMemo *MemoRefEnt, *MemoRefCob, *MemoObsCli, *MemoBloqueio;
    TEdit *EditVencido, *EditMaiorCompra, *EditMaiorAtraso;
    // The register, portfolio, credit and block fields are found by name
    // ("EditIE", "EditLocalidade", "EditLimite", ...).
    // Read-only lists of the customer: references, bank references,
    // collection types, alternative sellers, credit protections, invoices
    // with the current one's items, pending and past orders with the current
    // one's items, and the purchase figures.
    TQuery QueryCliR, QueryCliBan, QueryCliTC, QueryCliRCA, QueryCliPCred, QueryNF, QueryNFI, QiPV, QiPVI, QHistPV,
        QHistPVI, QDados;
    TDataSource DsCliR, DsCliBan, DsCliTC, DsCliRCA, DsCliPCred, DsNF, DsNFI, DsiPV, DsiPVI, DsHistPV, DsHistPVI;
    TDBGrid *GradeCliR, *GradeCliBan, *GradeCliTC, *GradeCliRCA, *GradeCliPCred, *GradeNF, *GradeNFI, *GradeiPV,
        *GradeiPVI, *GradeHistPV, *GradeHistPVI;

    void CarregaBeneficios();

    // Opens the visit and runs the loading chain.
    void Abre(int visita);
    void tbAlterarClick();
    void tbGravarClick();
    void tbExcluirClick();
    void sbIncluirComentarioClick();
    void sbGravarClick();
    void sbExcluirComentarioClick();
    // Esc: a comment being written is dropped; otherwise the viewer closes,
    // or a change of the visit is given up after the question.
    void Esc();

    bool EditandoVisita() const { return m_editandoVisita; }
    // 'I' while a comment is written, 'R' while one is answered, else null.
    QChar EstadoComentario() const { return m_comentario; }

private:
    int m_visita = 0;
    bool m_editandoVisita = false;
    QChar m_comentario;
    bool m_alterar = false, m_excluir = false;
    void mostraVisita();
    void mostraPedido();
    void mostraCliente(int cliente);
    void abreListasCliente(int cliente);
    void abreComentarios(int posicionar);
    void mostraComentario();
    void mostraEstado();
};

namespace kv {

// Creates the viewer for the visit in the mode, shows it modally and frees
// it: what the program's start sets as the viewer hook.
void ExecutaVisualizacaoVisita(int visita, QChar modo);

} // namespace kv
