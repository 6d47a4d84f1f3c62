#pragma once
// The retail product register: one product with its principal packaging,
// its principal supplier and its row for the current company, edited on one
// screen, with a filtered product listing, the product's stock movements and
// the movements of its batches in invoices.

#include "core/TCriadorSQL.h"
#include "core/TFormCRUD.h"
#include "registers/ConsultaProduto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QHash>

#include <functional>
#include <tuple>
#include <memory>

class TBitBtn;
class TButton;
class TComboBox;
class TCriadorLookUpDepartamentalizacao;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDMProduto;
class TDateTimePicker;
class TEdit;
class TFrameFormProConsultaExtratoMovimentacao;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TServicoCRUDProduto;
class TSpeedButton;
class TTabSheet;
class TToolButton;

class TFormProduto : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormProduto(QWidget *parent = nullptr);
    ~TFormProduto() override;

    TToolButton *tbAtualizar;

    // Above the tabs.
    TLabel *LabelProcod;
    TDBEdit *DBEditProcod;
    TBitBtn *bbProcod;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditRef;
    TDBEdit *DBEditDesReduzida;
    TDBEdit *DBEditEspecificacao;
    TEdit *EditBuscaRapida;
    TComboBox *cbOpcaoBusca;

    TPageControl *PageControl1;
    TTabSheet *TabProduto, *TabEstoque, *TabTributacao, *TabConsulta;

    // "Produto": classification, brand, family, application, commission
    // category, picture, principal packaging and principal supplier.
    TDBEdit *DBEditMarca;
    TEdit *EditMarcaDes;
    TBitBtn *bbMarca;
    TSpeedButton *SBMarca;
    TDBEdit *DBEditFamilia;
    TEdit *EditFamDes;
    TBitBtn *bbFam;
    TSpeedButton *sbFam;
    TDBEdit *DBEditAppCod;
    TEdit *EditAppDes;
    TBitBtn *bbApp;
    TDBEdit *DBEditCECod;
    TEdit *EditCEDes;
    TBitBtn *bbCE;
    TDBEdit *DBEditDeppCod, *DBEditSecpCod, *DBEditCatCod, *DBEditScatCod;
    TEdit *EditDepPDes, *EditSecPDes, *EditCatDes, *EditSCatDes;
    TBitBtn *bbDepp, *bbSecp, *bbCat, *bbSCat;
    TSpeedButton *sbDepp, *sbSecp, *sbCat, *sbSCat;
    TLabel *LabelImagem;
    TDBEdit *DBTextProArqFoto;
    TDBEdit *DBEditUVEDes, *DBEditUVEUN, *DBEditUVECodBar, *DBEditUVEMult;
    TDBEdit *DBEditUVEAltura, *DBEditUVELargura, *DBEditUVEProfundidade;
    TBitBtn *bbUVE;
    TSpeedButton *sbUnidade;
    TDBEdit *DBEditFPEForCod;
    TEdit *EditFPEDes;
    TBitBtn *bbFPE;
    TSpeedButton *sbForn;
    TDBEdit *DBEditFPECodProForn, *DBEditFPEQtMaster, *DBEditFPEMult;
    TDBEdit *DBEditFPEFrete, *DBEditFPEIPI, *DBEditFPEST, *DBEditFPEOutrasDesp, *DBEditFPEOutrasDespForn;
    TComboBox *cbFPEFreteTipo, *cbFPEIPITipo, *cbFPESTTipo, *cbFPEOutrasDespTipo, *cbFPEOutrasDespFornTipo;
    TDBCheckBox *DBCheckForaLinha, *DBCheckDispFV, *DBCheckDispVen, *DBCheckControleLote, *DBCheckBalanca,
        *DBCheckCalcDebCred;
    // The product's kind and the packaging the DANFE prints, each a choice
    // among stored letters.
    TRadioGroup *DBRadioGroup2, *DBRadioGroup1;
    TDBCheckBox *DBCheckUVEVendaFrac, *DBCheckUVEDispEtiq, *DBCheckUVEDispEntr, *DBCheckUVEDispVen, *DBCheckUVEDispFV;

    // "Estoque".
    TDBEdit *DBEditQtde, *DBEditQtdeRes, *DBEditQtdeBloq, *DBEditCustoReal;
    TDBEdit *DBEditPercCredICMSUltEntr, *DBEditVlCredICMSUltEntr;
    TDBCheckBox *DBCheckAprovCredICMS;
    TEdit *EditCadUsuDes, *EditAltUsuDes;

    // "Tributação".
    TDBEdit *DBEditNCM;
    TEdit *EditNcmDes;
    TBitBtn *bbNcm;
    TDBEdit *DBEditCestCod;
    TEdit *EditCestDes;
    TBitBtn *bbCest;
    TDBEdit *DBEditIPI_CST;
    TEdit *EditIPICSTDes;
    TBitBtn *bbCST_IPI;
    TDBEdit *DBEditPisCofins_cst;
    TEdit *EditPisCofinsCstDes;
    TBitBtn *bbcstpiscofins;
    TDBEdit *DBEditGenero;
    TEdit *EditGeneroDes;
    TBitBtn *bbGenero;
    TQuery QTribE;
    TDataSource DsTribE;
    TDBGrid *DBGrid2;

    // "Consulta": the listing, the stock-movement extract and the batch
    // extract.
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
    TQuery QRelPro;
    TDataSource DsRelPro;
    TDBGrid *GridAbaPro;
    TFrameFormProConsultaExtratoMovimentacao *FrameFormProConsultaExtratoMovimentacao1;
    TDateTimePicker *DTPExtLoteIni, *DTPExtLoteFim;
    TBitBtn *bbSelExtLote, *bbImprExtLote;
    TQuery QueryExtLote;
    TDataSource DsExtLote;
    TDBGrid *DBGrid1;

    TDMProduto *DM() const { return m_dm; }

    TDataSource *CriarDataSource() override;
    void Desistir() override;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void tbAtualizarClick(TObject *Sender);
    void EditBuscaRapidaKeyPress(TObject *Sender, QChar &Key);
    void DBTextProArqFotoClick(TObject *Sender);
    void bbNcmClick(TObject *Sender);

    // The listing's statement for the filters as the screen shows them, and
    // its values in parameter order (the company first).
    QString SqlRelPro(QVariantList &valores) const;
    kv::FiltrosRelacaoProduto FiltrosRelacao() const;
    // The product of a package's barcode (:0).
    static QString SqlBuscaRapida();
    // The batch movements; parameters: first and last issue date, company,
    // product.
    static QString SqlExtLote();
    // The letter of a value-kind combo box and the other way round.
    static QString TipoValor(const TComboBox *combo);
    static int IndiceTipoValor(const QString &tipo);

    // The statements of the screen's code fields, found by the field.
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;

private:
    TCriadorLookup *liga(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao,
                         const TProvedorSQL &provedor);
    // Each radio group with its field and the value of each item.
    QList<std::tuple<TRadioGroup *, const char *, QStringList>> GruposValores() const;
    void MudouEstado(TEstadoTela estado);
    void MudouRegistro(TDataSet *DataSet);
    void AbrirTributacao();
    void CriarLookups();
    void ExecutarAcao(const std::function<void()> &acao);

    TDMProduto *m_dm = nullptr;
    std::unique_ptr<TServicoCRUDProduto> m_servico;
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> m_departamentos;
    TCriadorLookup *m_lookupNcm = nullptr;
    QList<QWidget *> m_controlesEdicao;
    TTabSheet *m_abaAnterior = nullptr;
    QHash<QWidget *, TProvedorSQL> m_provedores;
};

// The one instance, null while none is open.
extern TFormProduto *FormProduto;
