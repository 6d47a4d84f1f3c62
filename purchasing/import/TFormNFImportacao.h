#pragma once
// "Entrada de Importação": the entry invoice the company issues itself for
// goods it imports, keyed with its header, its items with their import
// declaration data, its instalments and the expense invoices that belong to
// it. The datasets are TDMImportacao's; the save, the numbering and the
// deletion are TServicoNFImportacao's; the rules that need no window live
// in RegrasNFImportacao and ItensImportacao. An invoice is numbered when it
// is saved; only the one left unnumbered (pending) can be altered.

#include "core/TFormCRUDDataSet.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/import/ItensDeclaracaoImportacao.h"
#include "purchasing/import/ItensImportacao.h"
#include "purchasing/import/RegrasNFImportacao.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMImportacao;
namespace kv {
class ParcelasEntrada;
} // namespace kv
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TServicoNFImportacao;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormNFImportacao : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormNFImportacao(QWidget *parent = nullptr);
    ~TFormNFImportacao() override;

    static QString TituloRotina();

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr, *tbBuscar = nullptr,
                *tbImportar = nullptr, *tbSair = nullptr;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet3, *tbsItens;

    // --- header
    TDBEdit *DBEditOpnfCod;
    TEdit *EditOpNFDes;
    TBitBtn *bbOpNF;
    TEdit *EditCentroCustoCod, *EditCentroCustoDes;
    TBitBtn *bbCentroCusto;
    TEdit *EditContaCod, *EditContaDes;
    TBitBtn *bbConta;
    TDBEdit *DBEdit1;
    TEdit *EditForDes, *EditForFan;
    TBitBtn *bbForn, *sbaddfor;
    TDBEdit *DBEditTranspCod;
    TEdit *EditTranspDes;
    TBitBtn *bbTransp;
    TPanel *PanelTf;
    TDBRadioGroup *DBRadioGroupTf;
    TLabel *LabelPed;
    TDBEdit *DBEditPed;
    TEdit *EditNFNum, *EditNFSerie;
    TDBEdit *DBEdit8, *DBEdit6, *DBEdit7;
    TComboBox *cbModelo;
    // "Valor Produtos" ... "Outras Desp." and "Valor da Nota".
    TDBEdit *DBEdit5, *DBEdit10, *DBEdit11, *DBEdit14, *DBEdit16, *DBEdit17, *DBEdit18, *DBEdit19, *DBEdit2;
    TDBEdit *DBEdit3, *DBEdit4;
    TDBEdit *DBEdit20, *DBEdit21, *DBEdit22;
    TMemo *Mnfobs;

    // --- instalments (on the first tab)
    TEdit *Edit1, *EditTCCod, *EditTCDes, *Edit2;
    TMaskEdit *MkVenc;
    TBitBtn *bbTC;
    TDBGrid *DBGridParcelas;
    TLabel *LabelTotalParcelas, *LabelDiferenca;

    // --- expense invoices
    TEdit *EditOPNFCod2, *EditOpNFDes2, *EditForCod2, *EditForDes2, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9,
        *EditTCODCod, *EditTCODDes, *EditNFODObs;
    TMaskEdit *MKDEmi, *MKDSaid, *MKVencDesp;
    TBitBtn *bbOpNF2, *bbForn2, *bbTCOD;
    TDBGrid *DBGridDespesas;
    TLabel *LabelTotalDespesas;

    // --- items
    TEdit *Edit10;
    TSpeedButton *bbPro;
    TBitBtn *bbseta;
    TEdit *EditUveCod, *EditProRef;
    TBitBtn *bbCFOP;
    TBitBtn *bbCST;  // the lists of the three CSTs of the item
    TBitBtn *bbCSTIPI;
    TBitBtn *bbCSTPISCOFINS;
    // The panel's edits, each with the field of the panel it holds.
    std::vector<std::pair<kv::EditBase *, QString kv::PainelItemImportacao::*>> EditsItem;
    // The panel's edit of that name.
    kv::EditBase *editItem(const QString &nome) const;
    TComboBox *cbDIUF;
    TDBGrid *DBGrid2;
    TGroupBox *GroupBox1;
    TLabel *lbTotalBCICMS, *lbTotalVLICMS, *lbTotalFrete, *lbTotalDesconto, *lbTotalIsento, *lbTotalIPI,
        *lbTotalVlProdutos, *lbTotalDespNaoRateadas;

    TDMImportacao *DM() const { return m_dm; }
    TServicoNFImportacao *Servico() const { return m_servico.get(); }
    // The pending invoice found on creation and reopened on show; 0 when none.
    int NotaReabrir = 0;
    // The customs data of the last item, offered again for the next one.
    struct Declaracao {
        QString numero, dataRegistro, exportador, uf, local, dataDesembaraco;
    };
    static Declaracao UltimaDeclaracao;

    // Set once the items were read from a declaration file: the panel's
    // tax rules then leave the values alone. Cleared by a new invoice.
    bool DaDeclaracao = false;
    // The invoice's add-item dialog for an item read from a declaration,
    // over this screen's invoice: preset with the customs data last used,
    // it fills the rest and tells whether it was confirmed. The real dialog
    // unless a test puts its own; emptied, the screen says so.
    static std::function<bool(TFormNFImportacao &, kv::ItemDialogoImportacao &)> DialogoItem;

    TDataSource *CriarDataSource() override;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbOpNFClick(TObject *Sender);
    void bbCFOPClick(TObject *Sender);
    void bbFornClick(TObject *Sender);
    void DBEdit1Exit(TObject *Sender);
    void DBEdit6Exit(TObject *Sender);
    void DBEdit7Exit(TObject *Sender);
    void DBEdit5Exit(TObject *Sender);
    void DBRadioGroupTfChange();
    void CarregarContaCentroCusto();
    void AplicarOperacao();
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet);

    // --- items
    // Entering the product code remembers it with its texts; typing another
    // code clears the description and the packaging.
    void Edit10Entra();
    void Edit10Change();
    void Edit10Exit(TObject *Sender);
    void bbsetaClick(TObject *Sender);
    // The typed product resolved by the mode: the code, description and
    // packaging filled; false when none was found or chosen.
    bool ValidarProduto();
    // The list of the supplier's products; true when one was taken.
    bool ListarProdutos();
    void VerificarItemExistente();
    void PreencherEmbalagem();
    void EditValorExit(TObject *Sender);
    // Enter in an amount or rate of the panel: the declaration number and
    // the operation are wanted first; the Siscomex value stores the item.
    void Edit2KeyPress(TObject *Sender, QChar &Key);
    // Checks and stores the panel's item.
    void AdicionarItem();
    void DBGrid2DblClick(TObject *Sender);
    // "Importar XML": a declaration file's goods as the invoice's items.
    void tbImportarClick(TObject *Sender);
    // The item read from the declaration completed through the dialog.
    void ItemDaDeclaracao();
    void ExcluirItem();
    void LimparItem();
    void MostrarTotais();

    // --- expense invoices
    void Edit6Exit(TObject *Sender);
    void MKVencDespKeyPress(TObject *Sender, QChar &Key);
    void DBGrid1DblClick(TObject *Sender);
    void LimparDespesa();

    // --- instalments
    void Edit1Exit(TObject *Sender);
    void IncluirParcela();
    void LimparParcela();
    void MostrarTotaisParcelas();

private:
    void montaCabecalho(QWidget *pagina);
    void montaParcelas(QWidget *pai);
    void montaDespesas(QWidget *pagina);
    void montaItens(QWidget *pagina);
    void ligaLookups();
    bool editando() const;
    bool inserindo() const;
    bool possuiItens() const;
    int inteiro(const char *campo) const;
    QString texto(const char *campo) const;
    void fornecedorEscolhido();
    void carregaObservacao();
    kv::PainelItemImportacao painel() const;
    void mostraPainel(const kv::PainelItemImportacao &p);
    void confereDuplicidade();
    bool confereDeclaracaoOperacao();
    void habilitaImportar();
    bool carregaProduto(kv::ChaveProdutoImportacao chave, const QString &codigo, int embalagem);

    // The product code as it was on entering Edit10 (leading zeros aside)
    // and the description and packaging code it had then: leaving the code
    // unchanged puts them back without a lookup.
    QString m_codigoLembrado;
    QString m_desLembrada, m_uveLembrada;
    // An item of the list being opened into the panel: its code is not a
    // typed one, and leaving Edit10 meanwhile asks nothing.
    bool m_abrindoItem = false;
    TDMImportacao *m_dm = nullptr;
    std::unique_ptr<TServicoNFImportacao> m_servico;
    std::unique_ptr<kv::ParcelasEntrada> m_parcelas;
    std::unique_ptr<kv::DespesasEntrada> m_despesas;
    kv::LigacoesPainelDespesa m_painelDespesa;
    void despesas(const std::function<void()> &passo);
    QString m_parcelaEntrada;
    TCriadorLookup *m_lookupOperacao = nullptr;
    TCriadorLookup *m_lookupFornecedor = nullptr;
    TCriadorLookup *m_lookupCFOP = nullptr;
    std::vector<std::pair<QWidget *, TCriadorLookup *>> m_lookups;
    QString m_observacao;
    QString m_fornecedorEntrada, m_fornecedorDes, m_fornecedorFan;
    QString m_tipoFreteEntrada;
};

extern TFormNFImportacao *FormNFImportacao;
