#pragma once
// Transfers of goods between two companies of the group: the tab
// "Transferência" enters and saves one transfer document (the origin's
// outgoing invoice and the destination's entry invoice), the tab "Consulta"
// totals the transfers of a pair of companies per product. The rules are
// those of kv::TTransferenciaEstoque; the form fills and reads its controls.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "stock/TransferenciaEstoque.h"

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TSpeedButton;
class TMemo;
class TPageControl;
class TPanel;
class TStatusBar;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormTransfEstoque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransfEstoque(QWidget *parent = nullptr);
    ~TFormTransfEstoque() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabTransferencia, *TabConsulta;
    // Header.
    TEdit *EditEmpOrigCod, *EditEmpOrigDes, *EditEmpOrigFan;
    TBitBtn *bbEmpOrig;
    TEdit *DBEditEmpDestCod, *EditEmpDestDes, *EditEmpDestFan;
    TBitBtn *bbEmpDest;
    TEdit *DBEdit9, *EditOpNFDes;
    TBitBtn *bbOpNF;
    TComboBox *cbModelo, *cbTipoFrete;
    TEdit *DBEditTranspCod, *EditTranspDes;
    TBitBtn *bbTransp;
    TEdit *DBEditVeiCod, *EditVeiDes, *EditVeiPlaca;
    TBitBtn *bbVei;
    TMemo *MemoObs;
    // Item panel and list.
    TPanel *PanelProduto;
    TBitBtn *bbPro, *bbseta;
    TEdit *Edit10, *EditProDes, *EditUveCod, *EditUveDes, *EditQtdeDisp, *EditUN, *EditMult, *EditValor, *EditQtde;
    // "Cód.Pro", "Ref.", "Produto", "Embalagem", "Un", "Mult", "Custo Total", "Qtde"
    TStringGrid *DBGrid2;
    // Consultation.
    TGroupBox *GroupBox1;
    TSpeedButton *Image3;  // shows or hides the filter group; ImagemFiltro: 0 shown, 1 hidden
    int ImagemFiltro = 0;
    TDateTimePicker *DTP1, *DTP2;
    TEdit *EditOrigCod, *EditOrigDes, *EditDestCod, *EditDestDes;
    TBitBtn *bbOrig, *bbDest, *bbSelAb, *bbImprExtPro;
    TQuery QueryTransf;
    TDataSource DsTransf;
    TDBGrid *DBGrid1;
    TStatusBar *StatusLanc;

    kv::TTransferenciaEstoque Documento;

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void bbEmpOrigClick(TObject *Sender);
    void bbEmpDestClick(TObject *Sender);
    void bbOpNFClick(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    void bbProClick(TObject *Sender);
    void Edit10Enter(TObject *Sender);
    void Edit10Change(TObject *Sender);
    void Edit10Exit(TObject *Sender);
    void PanelProdutoExit(TObject *Sender);
    void EditQtdeKeyPress(TObject *Sender, QChar &Key);
    void DBGrid2DblClick(TObject *Sender);
    void Image3Click(TObject *Sender);
    void bbSelAbClick(TObject *Sender);
    void bbImprExtProClick(TObject *Sender);

    // The SQL of the lookups of the form's code fields.
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;
    // Loads the operation record and enables the model combo for status "G".
    void CarregaOperacaoTransferencia(int codigo);
    // Finds the typed product and its packaging; false when none.
    bool LocalizaProduto();
    void CarregaEmbalagem();
    void VerificaItemExistente();
    // The item checks and the line; false when refused (the message shown).
    bool LancaItem();
    void MostraTotais();
    bool Editando() const { return m_editando; }

private:
    void HabilitaPainel(bool editando);
    bool confereEmpresasConsulta();
    void escolheEmpresa(TCriadorLookup *lookup, TBitBtn *botao);
    void limpaPainel();
    void mostraItens();
    void focaCampo(const QString &campo);
    void carregaCabecalho();
    bool confereCodigoAtivo();
    QString codigoProduto() const;
    void restauraPainel();

    bool m_editando = false;
    bool m_podeIncluir = false;
    bool m_saindoProduto = false;
    TCriadorLookup *m_lookupOrig = nullptr, *m_lookupDest = nullptr, *m_lookupOp = nullptr;
    TCriadorLookup *m_lookupConsOrig = nullptr, *m_lookupConsDest = nullptr;
    TProvedorSQL m_provedorVeiculo;
    // The item panel as the product field was entered.
    struct TextosPainel {
        QString codigo, descricao, embalagem, embalagemDes, disponivel, unidade, valor;
    } m_lembrado;
};

// The one instance, null while none is open.
extern TFormTransfEstoque *FormTransfEstoque;
