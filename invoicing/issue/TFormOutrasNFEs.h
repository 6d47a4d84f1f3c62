#pragma once
// "Saída de Outras NFs": an outgoing invoice that does not come from an
// order. The user picks a partner and a fiscal operation, types the items
// with the taxes the screen suggests and saves: the save numbers the invoice
// from the operation's layout and stores it, its items, its NF-e row (left
// for the NF-e transmitter) and, when the operation moves stock, the stock
// and batch movements. While it is typed the invoice is kept as the
// database's one draft, which only its user may recover or discard. A
// stored invoice can be found again, edited or duplicated, and its
// separation map printed.
//
// The rules live in the window-less classes of this folder
// (ItensOutrasNFs, ImpostosOutrasNFs, RascunhoOutrasNFs,
// GravacaoOutrasNFs); the screen copies the item panel to and from them.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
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
class ItensOutrasNFs;
struct PainelOutrasNFs;
enum class CampoOutrasNFs;
}

class TFormOutrasNFEs : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormOutrasNFEs(QWidget *parent = nullptr);
    ~TFormOutrasNFEs() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbEditar, *tbSelecionar, *tbDuplicar, *tbGravar, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabNotaFiscal;

    // --- header
    TPanel *PanelCabecalho;
    TDBEdit *DBEditNFNum, *DBEditNFSerie, *DBEditDtEmi, *DBEditDtSai, *DBEditNFVol;
    TDBEdit *DBEditParCod, *DBEditOpnfCod, *DBEditTranspCod, *DBEditVeiCod;
    TBitBtn *bbPar, *bbOpNF, *bbTransp, *bbVei, *bbCentroCusto, *bbConta, *bbUF, *bbMun;
    TEdit *EditParDes, *EditParFan, *EditOpNFDes, *EditTranspDes, *EditVeiDes, *EditVeiPlaca;
    TEdit *EditCentroCustoCod, *EditCentroCustoDes, *EditContaCod, *EditContaDes;
    TComboBox *cbModelo, *cbTipoFrete;
    TMemo *MemoObs;
    TGroupBox *GroupLocalSaida;
    TLabel *LabelUF, *LabelMun;
    TEdit *EditUF, *EditUFDes, *EditMun, *EditMunDes;

    // --- items
    TDBGrid *DBGrid2;
    TPanel *PanelProduto;
    TSpeedButton *bbPro, *bbseta;
    TEdit *Edit10, *EditProDes, *EditUveCod, *EditUveDes, *EditQtdeDisp, *EditUN, *EditMult, *EditValor, *EditQtde,
        *EditCFOP;
    TGroupBox *GroupICMS, *GroupST, *GroupIPI, *GroupIBSCBS;
    TEdit *EditCST, *EditAliqICMS, *EditPautaICMS, *EditBCICMS, *EditVLICMS, *EditCSOSN, *EditAliqCredSN,
        *EditVlCredSN, *EditAliqFCP, *EditVlFCP;
    TEdit *EditAliqICMSST, *EditPautaICMSST, *EditBCST, *EditVLICMSST, *EditAliqFCPST, *EditVlFCPST;
    TEdit *EditCSTIPI, *EditAliqIPI, *EditPautaIPI, *EditVLIPI;
    TEdit *EditClassTribCod;
    TEdit *EditAliqIBSMun, *EditRedIBSMun, *EditBCIBSMun, *EditVlIBSMun;
    TEdit *EditAliqIBSUF, *EditRedIBSUF, *EditBCIBSUF, *EditVlIBSUF;
    TEdit *EditAliqCBS, *EditRedCBS, *EditBCCBS, *EditVlCBS;
    TEdit *EditInfAdc;
    TBitBtn *bbCFOP, *bbCST, *bbCSOSN, *bbCSTIPI, *bbClassTrib;

    // --- datasets
    TQuery QueryNF;
    TUpdateSQL UsNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TUpdateSQL UsNFI;
    TDataSource DsNFI;
    TQuery QueryNFE;
    TUpdateSQL USNFE;
    TDataSource DsNFE;
    TQuery QueryNFILote;
    TUpdateSQL UsNFILote;
    TDataSource DsNFILote;

    // The rules of the items (and the operation record of the invoice).
    kv::ItensOutrasNFs &Itens() const { return *m_itens; }
    // A duplication lets the operation and the partner change while items
    // exist, from then on.
    bool PodeAlterarComItens() const { return m_alteraComItens; }
    // This screen holds the database's draft slot.
    bool VagaRascunho() const { return m_vagaRascunho; }

    // --- handlers
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbNovoClick(TObject *Sender);
    void tbEditarClick(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbDuplicarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void bbOpNFClick(TObject *Sender);
    void bbParClick(TObject *Sender);
    void bbParExit(TObject *Sender);
    void DsNFStateChange(TDataSource *Sender);
    void QueryNFNewRecord(TDataSet *DataSet);
    void QueryNFAfterInsert(TDataSet *DataSet);
    void QueryNFBeforePost(TDataSet *DataSet);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void QueryNFAfterCancel(TDataSet *DataSet);

    // --- item panel
    void Edit10Exit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    void EditQtdeExit(TObject *Sender);
    void EditInfAdcKeyPress(TObject *Sender, QChar &Key);
    void PanelProdutoExit(TObject *Sender);
    void DBGrid2DblClick(TObject *Sender);
    // Enter in the additional information: the item added (or the one of
    // the same product and packaging replaced) and the draft written.
    void AdicionaItem();
    // After each item: the draft of the invoice written.
    void GravaRascunho();
    // The status bar's count of items and total cost.
    void AtualizaStatus();

private:
    void montaDatasets();
    void montaCabecalho(QWidget *pai);
    void montaItens(QWidget *pai);
    void montaLookups();
    void ligaItens();
    bool editando() const;
    void carregaOperacao();
    // The partner's and the operation's names of the stored invoice of that
    // code.
    void mostraDescricoes(int codigo);
    void painelDosEdits();
    void editsDoPainel();
    void focaItem(kv::CampoOutrasNFs campo);
    // Runs a step of the item rules between the panel and its edits; a
    // refusal is shown as a warning and its field focused.
    void itens(const std::function<void()> &passo);
    void painelHabilitado(bool habilitado);
    // The NF-e row, items and batches of the invoice of that code; none
    // without a code.
    void abreDetalhes(std::optional<int> codigo, bool comNFe);
    void grava();
    // The NF-e row into edit (a new one when the invoice has none).
    void editaNFe();
    void duplica();

    std::unique_ptr<kv::ItensOutrasNFs> m_itens;
    std::vector<std::pair<TEdit **, QString kv::PainelOutrasNFs::*>> m_painel;
    // The code fields and their statements, for the check of a code typed
    // into the focused one before a save.
    std::vector<std::pair<QWidget *, TProvedorSQL>> m_lookups;
    TCriadorLookup *m_lookupPar = nullptr;
    TCriadorLookup *m_lookupOpNF = nullptr;
    bool m_podeIncluir = false, m_podeAlterar = false, m_podeExcluir = false;
    bool m_alteraComItens = false;
    bool m_vagaRascunho = false;
    // The invoice shown was stored with a number when it was loaded.
    bool m_notaGravada = false;
    // The code the last draft was written under.
    int m_codigoRascunho = 0;
    // The partner and operation last accepted, put back when a change is
    // refused.
    QVariant m_parceiroAceito, m_operacaoAceita;
    QString m_ufParceiro;
    QString m_produtoEntrada;
};

extern TFormOutrasNFEs *FormOutrasNFEs;
