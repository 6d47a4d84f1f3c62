#pragma once
// The classic product register: one product with all its packagings, its
// supplier rows and its row for the current company, its disaggregation and
// conversion items, edited in cached datasets of the screen's own and
// written in one transaction by Gravar; beside them the product's tax rules,
// basket items, batches and the consultation of products, stock movements
// and batch movements.
//
// The packagings and the supplier rows are typed into entry panels of plain
// edits and stored into their lists one row at a time; the lists reach the
// database only with the product.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"
#include "platform/ui/Graphics.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class TBitBtn;
class TButton;
class TComboBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDateTimePicker;
class TEdit;
class TFrameFormProConsultaExtratoMovimentacao;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPainelGRID;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPro(QWidget *parent = nullptr);
    ~TFormPro() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbAtualizar, *tbListagem, *tbCopiar,
        *tbAjuda, *tbSair;

    // Above the pages.
    TLabel *LabelProcod;
    TDBEdit *DBEditProcod;
    TBitBtn *bbProcod;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDes, *DBEditRef, *DBEditDesReduzida, *DBEditEspecificacao;
    TEdit *EditBuscaRapida;
    TComboBox *cbOpcaoBusca;

    TPageControl *PageControl1;
    TTabSheet *TabProduto, *TabFornecedor, *TabEstoque, *TabTributacao, *TabCesta, *TabLotes, *TabDesagregacao,
        *TabConversao, *TabConsulta;

    // "Produto": classification, picture and packagings.
    TDBEdit *DBEditDeppCod, *DBEditSecpCod, *DBEditCatCod, *DBEditScatCod;
    TEdit *EditDepPDes, *EditSecPDes, *EditCatDes, *EditSCatDes;
    TBitBtn *bbDepp, *bbSecp, *bbCat, *bbSCat;
    TSpeedButton *sbDepp, *sbSecp, *sbCat, *sbSCat;
    TDBEdit *DBEditMarca, *DBEditFamilia, *DBEditAppCod, *DBEditCECod;
    TEdit *EditMarcaDes, *EditFamDes, *EditAppDes, *EditCEDes;
    TBitBtn *bbMarca, *bbFam, *bbApp, *bbCE;
    TSpeedButton *SBMarca, *sbFam;
    QLabel *ImgFotoProduto;
    TEdit *EditImagem;
    TSpeedButton *sbSelecionarImagem, *sbLimparImagem;
    TGroupBox *GBEmbalagens;
    TDBGrid *DBGridUVES;
    TPanel *PanelSai;
    TEdit *EditUVEVDes;
    TComboBox *cbTipoUVE;
    TEdit *EditUVEVUn;
    TBitBtn *bbUnidade;
    TSpeedButton *sbUnidade;
    TEdit *EditUVEVCodBar, *EditUVEVMult, *EditUVEVDiv, *EditUVEVPesoLiq, *EditUVEVPesoBruto, *EditUVEVAltura,
        *EditUVEVLargura, *EditUVEVProfundidade, *EditUVEVVolume, *EditUVEVLitros, *EditUVEVPercDifPreco;
    TEdit *EditUVEUsaQtdeFrac, *EditUVEDispEtiq, *EditUVEEntr, *EditUVEVDispVen, *EditUVEVDispFV;

    // "Fornecedor": the supplier entry panel and list.
    TGroupBox *GBFPE;
    TEdit *EditFpeCod, *EditFPEDes;
    TBitBtn *bbFPE;
    TSpeedButton *sbForn;
    TEdit *EditFPEcodproforn;
    TComboBox *cbFPETipo;
    TEdit *EditFPEMult, *EditFPEqtMaster;
    TMemo *MemoFornProDes;
    TEdit *EditFPEFrete, *EditFPEIPI, *EditFPEST, *EditFPEOutrasDesp, *EditFPEOutrasDespForn;
    TComboBox *cbFPEFreteTipo, *cbFPEIPITipo, *cbFPESTTipo, *cbFPEOutrasDespTipo, *cbFPEOutrasDespFornTipo;
    TDBGrid *DBGridFPE;

    // "Estoque".
    TGroupBox *GBCustos, *GBUltimaEntrada, *GBUltimaCompra;
    TDBEdit *DBEditPercCredICMSUltEntr, *DBEditVlCredICMSUltEntr;
    TDBEdit *DBEditQtdeMin, *DBEditQtdePontoPed, *DBEditQtDiaVenc;
    TDBCheckBox *DBCheckForaLinha, *DBCheckDispFV, *DBCheckDispVen, *DBCheckControleLote, *DBCheckBalanca,
        *DBCheckCalcDebCred;
    TDBRadioGroup *DBRadioGroupTipo, *DBRadioGroupUveNF;
    TEdit *EditCadUsuDes, *EditAltUsuDes;

    // "Tributação".
    TDBGrid *DBGridTrib;
    TDBEdit *DBEditNCM, *DBEditNCMEx, *DBEditCestCod, *DBEditPisCofins_cst, *DBEditIPI_CST, *DBEditGenero;
    TEdit *EditNcmDes, *EditCestDes, *EditPisCofinsCstDes, *EditIPICSTDes, *EditGeneroDes;
    TBitBtn *bbNcm, *bbCest, *bbcstpiscofins, *bbCST_IPI, *bbGenero;
    TDBEdit *DBEditVlPautaPis, *DBEditVlPautaCofins, *DBEditNatReceita, *DBEditVlPautaICMS, *DBEditVlPautaST,
        *DBEditVlPautaICMSNContr, *DBEditAliqIPI, *DBEditVlPautaIPI, *DBEditRenasem, *DBEditClassifFiscal;
    TDBCheckBox *DBCheckAprovCredICMS, *DBCheckAprovCredIPI;

    // "Itens da Cesta Básica", "Lotes", "Desagregação", "Conversão de Estoque".
    TDBGrid *DBGridItens, *DBGridLote, *DBGridEstLoteMv;
    TDBGrid *DBGridDesagregacao;
    TEdit *EditProCorteItemCod, *EditProCorteItemDes, *EditProCortePerc;
    TBitBtn *bbProCorteItem;
    TDBGrid *DBGridProConversao;
    TEdit *EditProConvertCod, *EditProConvertDes, *EditProConvertMult;
    TBitBtn *bbProConvert;
    std::unique_ptr<TPainelGRID> PainelDesagregacao, PainelConversao;

    // "Consulta": relation, movement extract and batch extract.
    TPageControl *PageControl3, *PageControl4;
    TTabSheet *TabRelacao, *TabExtrato, *TabExtratoLote, *TabFiltros, *TabResultados;
    TEdit *EditRelCeCod, *EditRelCeDes, *EditRelAppCod, *EditRelAppDes, *EditRelFamCod, *EditRelFamDes;
    TBitBtn *bbRelCe, *bbRelApp, *bbRelFam;
    TEdit *EditRelDepCod, *EditRelSecpCod, *EditRelCatCod, *EditRelScatCod;
    TEdit *EditRelDepDes, *EditRelSecpDes, *EditRelCatDes, *EditRelScatDes;
    TBitBtn *bbRelDepP, *bbRelSec, *bbRelCat, *bbRelSCat;
    TEdit *EditForCod, *EditForDes;
    TBitBtn *bbForn;
    TComboBox *cbDispVenda, *cbTipoForn;
    TBitBtn *bbSelVend, *BitBtn2, *BitBtn1;
    TPanel *Panel20;
    TDBGrid *GridAbaPro;
    TFrameFormProConsultaExtratoMovimentacao *FrameFormProConsultaExtratoMovimentacao1;
    TDateTimePicker *DTPExtLoteIni, *DTPExtLoteFim;
    TBitBtn *bbSelExtLote, *bbImprExtLote;
    TDBGrid *DBGrid1;

    // The datasets, all cached; only Gravar writes.
    TQuery QueryPro, QueryEst, QueryFPE, QUVE, QueryCB, QueryItens, QProCorte, QProConversao, QLote,
        QueryEstLoteMv, QTribE, QRelPro, QueryExtLote;
    TUpdateSQL UsPro, USEst, UsFPE, UsUVE, UsCB, UsProCorte, UsProConversao;
    TDataSource DsPro, DsEst, DsFPE, DsUVE, DsCB, DsItens, DsProCorte, DsProConversao, DsLote, DsEstLoteMv, DsTribE,
        DsRelPro, DsExtLote;

    // The routine's rights, read at creation.
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbAtualizarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    // Esc: closes while browsing; otherwise asks, and cancels on Yes.
    void Desistir();
    void EditBuscaRapidaKeyPress(TObject *Sender, QChar &Key);
    void bbNcmClick(TObject *Sender);

    // The save of Gravar: checks, then one transaction. Raises; the silent
    // abort of a refused required field has shown its own warning.
    void Gravar();
    // Loads the product (the search's choice).
    void CarregaProduto(int procod);

    // Packaging panel: the existing packaging of the typed description, the
    // kind offered, and the store of Enter in the sales-force flag.
    void VerificaEmbalagemExistente();
    void OfereceTipoEmbalagem();
    void GravaEmbalagem();
    void LimpaPainelEmbalagem();
    // Supplier panel, likewise.
    void VerificaFornecedorExistente();
    void OfereceTipoFornecedor();
    void GravaFornecedor();
    void LimpaPainelFornecedor();

    // Opens the batch of the batch list's current row for maintenance.
    void AbreLote();


    // The two statements of a code edit of the screen (kind 1 by code, 2 the
    // search).
    void SqlLookupProduto(QObject *Sender, quint8 tipo, QString &sql) const;
    // The letter a value-kind list stores: "P" for "Percentual", "V" else.
    static QString TipoValor(const TComboBox *combo);

    // The after-scroll refresh of the product.
    void QueryProAfterScroll(TDataSet *DataSet);
    void QueryProNewRecord(TDataSet *DataSet);
    void QueryProAfterEdit(TDataSet *DataSet);
    void QueryProBeforePost(TDataSet *DataSet);
    void QueryProBeforeDelete(TDataSet *DataSet);
    void QueryProAfterDelete(TDataSet *DataSet);
    void QueryEstNewRecord(TDataSet *DataSet);
    void QueryEstBeforePost(TDataSet *DataSet);
    void QueryEstCalcFields(TDataSet *DataSet);

    // The colour of a batch movement row: green for entries, red otherwise.
    TColor CorMovimentoLote(int recNo) const;

private:
    // A cost value of the supplier panel, its kind list and their columns.
    struct CustoFornecedor {
        TEdit *valor;
        TComboBox *tipo;
        const char *coluna, *colunaTipo;
        // The caption the refusal of a typed value names.
        const char *rotulo;
    };
    std::array<CustoFornecedor, 5> CustosFornecedor() const;
    void ValidaReferenciaFornecedor(bool novo);
    void CriaControles();
    void CriaLookups();
    void LigaEventos();
    TCriadorLookup *liga(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao,
                         const TProvedorSQL &provedor);
    void MudouEstado();
    void ExecutarAcao(const std::function<void()> &acao);
    void ReabreDependentes();
    void MostraImagem();
    void ValidaEmbalagem();
    void ValidaFornecedor();
    void ValidaContraOutrosProdutos(bool novo);
    void GravaEmTransacao(bool novo);
    void FocoMudou(QWidget *antes, QWidget *agora);
    int codigoProduto() const;
    bool emEdicao() const;

    bool m_permiteDupliCodBarras = false;
    int m_confRefProd = 0;
    bool m_credPisCofins = false;
    QString m_referenciaAntes;
    bool m_codigoDigitado = false;
    int m_codigoExcluido = 0;
    TTabSheet *m_abaAnterior = nullptr;
    QString m_embalagemAlterada;
    int m_fornecedorAlterado = 0;
    TCriadorLookup *m_lookupNcm = nullptr;
    QHash<QWidget *, TProvedorSQL> m_provedores;
    QList<QWidget *> m_controlesEdicao;
    QList<QWidget *> m_infoEdicao;
};

// The one instance, null while none is open.
extern TFormPro *FormPro;
