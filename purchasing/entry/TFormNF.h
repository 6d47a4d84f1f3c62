#pragma once
// "Entrada de Mercadoria": the screen on which an incoming invoice of the
// current company is keyed (a supplier's purchase, a customer's return, a
// transfer, an adjustment) with its header, items with their taxes, other
// expenses and payment conditions. A new entry is inserted and saved once;
// a stored entry is only shown, never edited here.
//
// The fiscal operation chosen in the header steers the screen (partner
// label, return group, purchase order, payment conditions, number and
// series); the rules live in the window-less classes of this folder
// (RegrasOperacaoEntrada, CabecalhoEntrada, ItensEntrada,
// TributacaoItemEntrada), which the screen calls from its handlers.

#include "core/RotinasDominio.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QProgressBar;
class TBitBtn;
class TCriadorLookup;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPainelGRID;
class TPageControl;
class TPanel;
class TRichEdit;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
class DespesasEntrada;
class EditBase;
class ImportacaoXMLEntrada;
class ItensEntrada;
class ParcelasEntrada;
struct PainelItemEntrada;
struct PainelDespesaEntrada;
enum class CampoItemEntrada;
enum class CampoDespesaEntrada;
enum class CampoParcelaEntrada;
}

class TFormNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNF(QWidget *parent = nullptr);
    ~TFormNF() override;

    // The routine text of the screen, also given with every stock movement
    // the entry writes.
    static QString TituloRotina();
    // The help topic of the screen.
    static constexpr int ContextoAjuda = 53;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbAtualizarNF, *tbAjuda,
        *tbFreteEntrada, *tbSair;
    QProgressBar *ProgressBar1;
    TPageControl *PageControl1;
    TTabSheet *TabNotas, *TabDespesas, *TabItens, *TabXML, *TabValidar;

    // --- tab 0: header
    TLabel *LabelOperacao;
    TDBEdit *DBEditOperacao;
    TBitBtn *bbOperacao;
    TEdit *EditOperacaoDes;
    TEdit *EditCentroCusto, *EditCentroCustoDes;
    TBitBtn *bbCentroCusto;
    TEdit *EditConta, *EditContaDes;
    TBitBtn *bbConta;
    TLabel *LabelParceiro;
    TEdit *EditCNPJ, *EditParceiroDes, *EditParceiroFan;
    TBitBtn *bbParceiro, *bbParceiroMais;
    TDBRadioGroup *DBRGTipoFrete;
    TLabel *LabelPedido;
    TDBEdit *DBEditPedido;
    TBitBtn *bbPedido;
    TLabel *LabelNumero, *LabelSerie;
    TDBEdit *DBEditNumero, *DBEditSerie, *DBEditLancamento, *DBEditEmissao, *DBEditSaida;
    TComboBox *ComboModelo;
    TDBEdit *DBEditVolumes, *DBEditPesoBruto;
    // "Valor Produtos" ... "IPI", in the order of the header's value fields.
    TDBEdit *DBEditValores[11];
    TDBEdit *DBEditVlNota;
    TMemo *MemoObs;
    TPageControl *PageControl2;
    TTabSheet *TabPagamento;
    TLabel *LabelParcela, *LabelTC, *LabelParcValor, *LabelParcVenc;
    TEdit *EditParcela, *EditTC, *EditTCDes, *EditParcValor;
    TBitBtn *bbTC;
    TMaskEdit *EditParcVenc;
    TDBGrid *DBGridParcelas;
    TLabel *LabelTotalParcelas, *LabelDiferenca;
    TGroupBox *GroupDevolucao;
    TDBEdit *DBEditDevolNum, *DBEditDevolSerie, *DBEditMotivo, *DBEditRCA;
    TBitBtn *bbMotivo, *bbRCA;
    TEdit *EditMotivoDes, *EditPenalidade, *EditRCADes;

    // --- tab 1: other expenses
    TGroupBox *GroupDespesa;
    TEdit *EditDespOpe, *EditDespOpeDes, *EditDespFor, *EditDespForDes, *EditDespNota, *EditDespSerie;
    TMaskEdit *EditDespEmissao, *EditDespSaida, *EditDespVenc;
    TEdit *EditDespBase, *EditDespICMS, *EditDespObs, *EditDespTC, *EditDespTCDes, *EditDespValor;
    TBitBtn *bbDespOpe, *bbDespFor, *bbDespTC;
    TDBGrid *DBGridDespesas;
    TLabel *LabelTotalDespesas;

    // --- tab 2: items
    TGroupBox *GroupItem;
    TEdit *EditProCod;
    TSpeedButton *bbPro;            // what the code field holds: "Pro.", "Ref.", "C.B."
    TBitBtn *bbBuscaPro, *bbProMais;
    TEdit *EditProDes, *EditUVECod, *EditUVEDes, *EditUVEUn;
    TLabel *LabelQtdePend;
    TEdit *EditQtde, *EditQtdePend, *EditMult, *EditVlTotal, *EditDesc, *EditCFOP;
    TBitBtn *bbCFOP;
    TGroupBox *GroupICMS, *GroupST, *GroupIPI, *GroupPisCofins;
    TEdit *EditCST, *EditAliqICMS, *EditPauta, *EditBC, *EditVlICMS, *EditRedBase, *EditCSOSN, *EditPercCred,
        *EditVlCred, *EditAliqFCP, *EditBCFCP, *EditVlFCP;
    TBitBtn *bbCST, *bbCSOSN;
    TEdit *EditAliqST, *EditPautaST, *EditBCST, *EditVlST, *EditRedBaseST, *EditAliqFCPST, *EditBCFCPST,
        *EditVlFCPST;
    TEdit *EditCSTIPI, *EditAliqIPI, *EditPautaIPI, *EditVlIPI;
    TBitBtn *bbCSTIPI, *bbCSTPisCofins;
    TEdit *EditCSTPisCofins, *EditAliqPIS, *EditPautaPIS, *EditVlPIS, *EditAliqCOFINS, *EditPautaCOFINS,
        *EditVlCOFINS;
    TEdit *EditVlIsento, *EditVlOutros, *EditVlDespForn, *EditDespNRat;
    TDBGrid *DBGridItens;
    TGroupBox *GroupTotais;
    // "BC ICMS:" ... "Despesas Não Rateadas", in the order of the totals.
    TLabel *LabelTotais[11];

    // --- tab 3: supplier XML
    TBitBtn *bbCapturarXML;
    // The report of the last import (read-only).
    TRichEdit *RichXML;
    QProgressBar *pBImportar;
    TDBEdit *DBEditChave;
    TDBEdit *DBEditProtocolo[7];

    // --- tab 4: the comparison with the purchase order
    TRichEdit *RichValidacao;
    TBitBtn *bbValidar;

    // --- datasets
    TQuery QueryNF;
    TUpdateSQL UsNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TDataSource DsNFI;
    TQuery QueryNFOD;
    TDataSource DsNFOD;
    TQuery QueryNFE;
    TDataSource DsNFE;
    TQuery QueryCPR;
    TDataSource DsCPR;
    TQuery QueryCPRPG;
    TDataSource DsCPRPG;
    TQuery QueryDoc, QueryCDE, QueryDocs;
    TQuery QueryParcelasNF;

    // --- screen state
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    // The company credits PIS/COFINS on its costs (empaprovcredpiscofins).
    bool AproveitaCreditoPisCofins = false;
    // The operation of the entry moves no stock: the save posts none of its
    // lines (OperacaoPostaEstoque).
    bool NaoMovimentaEstoque = false;
    // The observation as last loaded.
    QString ObservacaoCarregada;
    // The value a field had when it was entered.
    QString ValorEntrada;
    // The freight type when its group was entered.
    QString TipoFreteEntrada;
    // The supplier XML loaded into the entry (none yet).
    QString XMLCarregado;
    // The print kind last chosen: "MATRICIAL" or "JATO".
    QString TipoImpressao;

    // The rules of the items tab (and the operation record of the entry).
    kv::ItensEntrada &Itens() const { return *m_itens; }
    // The rules of the expenses tab and of the payment conditions.
    kv::DespesasEntrada &Despesas() const { return *m_despesas; }
    kv::ParcelasEntrada &Parcelas() const { return *m_parcelas; }
    // The supplier XML import: its report lines and the note it loaded.
    kv::ImportacaoXMLEntrada &ImportacaoXML() const { return *m_importacao; }
    const DadosOperacao &Operacao() const;

    // --- handlers
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbFreteEntradaClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbAtualizarNFClick(TObject *Sender);
    // The stored entry shown, with the account and cost centre of its
    // payables.
    void MostraEntrada(int nfcod);
    void DsNFStateChange(TDataSource *Sender);
    void QueryNFNewRecord(TDataSet *DataSet);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void QueryNFAfterCancel(TDataSet *DataSet);

    // --- header rules
    void AplicaRegrasOperacao();
    void bbOperacaoClick(TObject *Sender);
    void EditCNPJExit(TObject *Sender);
    void bbParceiroClick(TObject *Sender);
    void bbPedidoClick(TObject *Sender);
    void ConfereDuplicidade();
    void DBEditEmissaoExit(TObject *Sender);
    void DBEditSaidaExit(TObject *Sender);
    void DBEditLancamentoExit(TObject *Sender);
    void CalculaValorNota();
    void DBRGTipoFreteClick();
    void DBEditDevolucaoExit(TObject *Sender);
    void DBEditMotivoChange(TObject *Sender);

    // --- items tab
    void EditProCodKeyPress(TObject *Sender, QChar &Key);
    void EditProCodExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void bbBuscaProClick(TObject *Sender);
    void EditVlTotalExit(TObject *Sender);
    void AdicionaItem();
    void GroupItemExit(TObject *Sender);
    void DBGridItensDblClick(TObject *Sender);
    void bbValidarClick(TObject *Sender);

    // --- supplier XML
    void bbCapturarXMLClick(TObject *Sender);
    void ImportarXML();

    // --- expenses tab
    void DespesaExit(TObject *Sender);
    void EditDespVencKeyPress(TObject *Sender, QChar &Key);
    void DBGridDespesasDblClick(TObject *Sender);
    void LimpaPainelDespesa();

    // --- payment conditions
    // Validates and stores the instalment of the entry fields.
    void IncluiCondicoes();
    void LimpaCondicoes();
    // Every field of the panel emptied (the multiplier of an adjustment kept).
    void LimpaPainel();

    bool Inserindo() const;
    bool PossuiItens() const;
    int Parceiro() const;

private:
    void montaCabecalho(QWidget *pagina);
    void montaPagamento(QWidget *pai);
    void montaDevolucao(QWidget *pai);
    void montaItens(QWidget *pagina);
    void montaXML(QWidget *pagina);
    void montaDespesas(QWidget *pagina);
    void ligaDespesas();
    void ligaParcelas();
    void montaDatasets();
    void ligaLookups();
    void ligaItens();
    void carregaConfiguracao();
    // The code typed in the focused field must exist before the save.
    void confereCodigoFocado();
    // The save's checks of the header, in order, before it is posted:
    // each refusal raised, a No to a question the silent abort.
    void confereCabecalho();
    void imprimeTexto();
    void imprimeRelatorio();
    // The supplier XML loaded into the entry, kept in its dated folder.
    void guardaXML();
    void habilitaControles();
    void aplicaRegrasTela();
    void mostraTotaisItens();
    void mostraTotalDespesas();
    void mostraValidacao();
    // The import's report into its box, at once.
    void mostraRelatorioXML();
    void abreParcelas(int titulo);
    void mostraTotaisParcelas();
    void parceiroEscolhido(int codigo, const QString &nome, const QString &fantasia);
    void esvaziaParceiro();
    void excluiParcelas();
    // The items tab's edits to and from the panel of its rules.
    void painelDasEdits();
    void editsDoPainel();
    void focaItem(kv::CampoItemEntrada campo);
    // Runs a step of the expenses tab as itens() does for the items.
    void despesas(const std::function<void()> &passo);
    void focaParcela(kv::CampoParcelaEntrada campo);
    // Runs a step of the items tab: the edits go in, the step runs, the
    // texts and the focus come back; a refusal is shown as a warning.
    void itens(const std::function<void()> &passo);
    TCriadorLookup *lookupDe(QWidget *codigo) const;
    QString textoCampo(const char *campo) const;
    int inteiro(const char *campo) const;
    void defineCampo(const char *campo, const QVariant &valor);
    QDateTime dataHora(const char *campo) const;

    std::unique_ptr<kv::ItensEntrada> m_itens;
    std::unique_ptr<kv::DespesasEntrada> m_despesas;
    std::unique_ptr<kv::ParcelasEntrada> m_parcelas;
    std::unique_ptr<kv::ImportacaoXMLEntrada> m_importacao;
    std::unique_ptr<TPainelGRID> m_painelParcelas;
    std::vector<std::pair<kv::EditBase *, QString kv::PainelDespesaEntrada::*>> m_painelDespesa;
    std::vector<std::pair<QWidget *, TCriadorLookup *>> m_lookups;
    QString m_cnpjEntrada;
    QString m_nomeEntrada, m_fantasiaEntrada;
    QString m_produtoEntrada, m_descricaoEntrada;
    QString m_motivoEntrada;
    std::vector<std::pair<TEdit **, QString kv::PainelItemEntrada::*>> m_painel;
};

extern TFormNF *FormNF;
