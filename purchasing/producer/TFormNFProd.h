#pragma once
// "Entrada de Nota Fiscal de Produtor": the entry invoice the company issues
// itself when it buys from a rural producer, keyed with its header, its items
// with their taxes typed per item, its instalments and an observation. A new
// invoice is inserted and saved once (numbered at the save); a stored one is
// only shown, printed or deleted. The datasets are TDMNFProd's; the save and
// the deletion TServicoNFProd's; the panels' checks PaineisNFProd's.

#include "core/TFormBase.h"

#include <QString>

#include <memory>

class TBitBtn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMNFProd;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TServicoNFProd;
class TTabSheet;
class TToolBar;
class TToolButton;
class TDataSource;
namespace kv {
struct PainelItemProdutor;
struct PainelParcelaProdutor;
} // namespace kv

class TFormNFProd : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFProd(QWidget *parent = nullptr);
    ~TFormNFProd() override;

    static QString TituloRotina();

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr,
                *tbImprimir = nullptr, *tbBuscar = nullptr, *tbAjuda = nullptr, *tbSair = nullptr;
    TPageControl *PageControl1;
    TTabSheet *TabNotas, *TabParcelas, *TabItens, *TabRateio;

    // --- header
    TDBEdit *DBEditOpNF, *DBEditForn, *DBEditNum, *DBEditSerie, *DBEditDLan, *DBEditHLan, *DBEditDEmi, *DBEditDSai;
    TEdit *EditOpNFDes, *EditFornDes;
    TBitBtn *bbOpNF, *bbForn;
    TDBRadioGroup *DBRadioGroupTf;
    TGroupBox *GroupImposto;
    TMemo *MemoObs;

    // --- instalments
    TEdit *EditParcela, *EditTC, *EditTCDes, *EditValorParc, *EditVenc;
    TBitBtn *bbTC;
    TDBGrid *DBGridParcelas;

    // --- items
    TEdit *EditPro, *EditProDes, *EditUn, *EditEmbalagem, *EditQtde, *EditMult, *EditVT, *EditDesc, *EditAliq,
        *EditBase, *EditIsento, *EditOutros, *EditBaseST, *EditVlST, *EditDespesas, *EditIPI, *EditCFOP, *EditCST;
    TBitBtn *bbPro, *bbSeta, *bbListaPro, *bbCFOP;
    TDBGrid *DBGridItens;

    TDMNFProd *DM() const { return m_dm; }
    TServicoNFProd *Servico() const { return m_servico.get(); }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    // The invoice found by the search, with its observation, names, items
    // and instalments.
    void MostraNota(int nfcod);

    // --- header rules (leaving the fields, or confirming their lists)
    void OperacaoExit(TObject *Sender);
    void FornecedorExit(TObject *Sender);
    void AplicaOperacao();
    void DSaiExit(TObject *Sender);

    // --- items
    void BuscaProduto();
    void VerificaItemExistente();
    void CarregaEmbalagem();
    void EditVTExit(TObject *Sender);
    void EditAliqExit(TObject *Sender);
    // Enter in "C.S.T.": the item checked and written.
    void IncluiItem();
    void LimpaItem();
    void DBGridItensDblClick(TObject *Sender);

    // --- instalments
    void ParcelaExit(TObject *Sender);
    // Enter in "Vencimento".
    void VencimentoEnter();
    void LimpaParcela();

    // The search SQL of a lookup (1 by code, 2 search).
    QString SQLConsulta(const QString &campo, quint8 tipo) const;
    // The product search: with `doFornecedor` only the supplier's products
    // available for purchase; with `daEmbalagem` the packagings of one
    // product (:6). Its values are bound by name (see SQLConsulta).
    static QString SQLProdutos(bool doFornecedor, bool daEmbalagem);
    // 'E' for a supplier of the company's state, else 'I'.
    QChar OrigemCFOP() const;

private:
    void montaCabecalho(QWidget *pagina);
    void montaParcelas(QWidget *pagina);
    void montaItens(QWidget *pagina);
    void ligaLookups();
    void habilitaControles();
    bool inserindo() const;
    int inteiro(const char *campo) const;
    void carregaNomes();
    kv::PainelItemProdutor painelItem() const;
    void mostraPainelItem(const kv::PainelItemProdutor &p);
    bool escolheProduto(const QString &sql, const QVariantList &parametros);

    TDMNFProd *m_dm = nullptr;
    std::unique_ptr<TServicoNFProd> m_servico;
    TCriadorLookup *m_lookupOperacao = nullptr, *m_lookupFornecedor = nullptr, *m_lookupCFOP = nullptr,
                   *m_lookupTC = nullptr;
    QString m_operacaoEntrada, m_fornecedorEntrada, m_produtoEntrada, m_parcelaEntrada;
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
};

extern TFormNFProd *FormNFProd;
