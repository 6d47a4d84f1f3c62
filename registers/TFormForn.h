#pragma once
// The supplier register: a partner row (par) with its supplier row (forn),
// its representatives (fornrep), its reverse tax mappings per company
// (cfop_reverso, cst_reverso, cst_ipi_reverso) and the entry tax group of
// each of its products (fpt), all edited in cached datasets and saved in one
// transaction. Deleting removes only the supplier row (and its
// representative links); the partner stays. The "Relação" tab lists the
// suppliers, prints and exports the list.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TComboBox;
class TCriadorLookupGrid;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
class MapeamentoFornecedor;
}

class TFormForn : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormForn(QWidget *parent = nullptr);
    ~TFormForn() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    // "Fornecedor", "Tributação", "Parâmetros de Tributação",
    // "Representantes", "Relação", "Dados Boleto (Duplicata Mercantil)",
    // "Dados Bancários".
    TTabSheet *Abas[7];
    // "CFOP Reverso", "CST PIS/COFINS Reverso", "CST IPI Reverso".
    TPageControl *PageControl2;

    TDBEdit *DBEditParCNPJCPF;
    TBitBtn *bbConsultarCNPJ;
    TDBEdit *DBEditParIERG;
    TDBEdit *DBEditParCep;
    TDBEdit *DBEditParMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditParPaisCod;
    TEdit *EditPaisDes;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWww;
    TDBEdit *DBEditForCpg;
    TDBEdit *DBEditForPze;
    TDBEdit *DBEditForTForCod;
    TEdit *EditTForDes;
    TDBEdit *DBEditForTcCod;
    TEdit *EditTcDes;
    TDBEdit *DBEditForDistriCod;
    TEdit *EditDistriDes;
    TDBEdit *DBEditForZonaCod;
    TEdit *EditZonaDes;
    TDBEdit *DBEditForContaId;
    TEdit *EditContaDes;
    TDBEdit *DBEditForCcId;
    TEdit *EditCcDes;
    TDBEdit *DBEditForBanCod;
    TEdit *EditBanDes;
    // "Mod. de Cobrança": "Palet", "Peso", "Volume", "% Nota Fiscal".
    TComboBox *CBModCobranca;
    TLabel *LabelCodFornImpor;
    TDBEdit *DBEditForCodFornImpor;
    // The negotiation conditions, written by their own statement when changed.
    TMemo *MemoForCn;

    // Tax parameters: the reverse mappings and the products' entry groups.
    TEdit *EditCFOPNota;
    TEdit *EditCFOPNotaDes;
    TEdit *EditCFOPEnt;
    TEdit *EditCFOPEntDes;
    TButton *bbinserirCFOP;
    TEdit *EditCSTNota;
    TEdit *EditCSTNotaDes;
    TEdit *EditCSTEnt;
    TEdit *EditCSTEntDes;
    TButton *bbInserirCST;
    TEdit *EditCSTIPINota;
    TEdit *EditCSTIPINotaDes;
    TEdit *EditCSTIPIEnt;
    TEdit *EditCSTIPIEntDes;
    TButton *Button1;
    TEdit *EditProduto;
    TEdit *EditProdutoDes;
    TEdit *EditGrupoTrib;
    TEdit *EditGrupoTribDes;
    TDBGrid *DBGridCFOP;
    TDBGrid *DBGridCST;
    TDBGrid *DBGridCSTIPI;
    TDBGrid *DBGridFTP;

    // Representatives.
    TDBGrid *DBGrid3;

    // "Relação".
    TEdit *EditTipo;
    TEdit *EditTipoDes;
    TComboBox *ComboSit;   // "Ativo", "Inativo", "Todos"
    TComboBox *CBOrdem;    // "Código", "Descrição"
    TBitBtn *bbSelQui;     // "Selecionar"
    TDBGrid *DBGridRel;
    TPanel *PanelQtde;
    TRadioGroup *RadioGroup1; // "Sintético", "Analítico"
    TBitBtn *bbImprTitCob;    // "Imprimir"
    TBitBtn *BitBtn2;         // "Exportar"

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryForn;
    TUpdateSQL USForn;
    TDataSource DsForn;
    TQuery QFornRep;
    TUpdateSQL USFornRep;
    TDataSource DsFornRep;
    TQuery QueryCFOP_Reverso;
    TUpdateSQL USCFOP_Reverso;
    TDataSource DsCFOP_Reverso;
    TQuery QueryCST_Reverso;
    TUpdateSQL USCST_Reverso;
    TDataSource DsCST_Reverso;
    TQuery QueryCSTIPI_Reverso;
    TUpdateSQL USCSTIPI_Reverso;
    TDataSource DsCSTIPI_Reverso;
    TQuery QueryFTP;
    TUpdateSQL USFTP;
    TDataSource DsFTP;
    TQuery QRelFor;
    TDataSource DsRelFor;

    // The mappings of the tax parameters, in the order CFOP, PIS/COFINS CST,
    // IPI CST, product groups.
    std::unique_ptr<kv::MapeamentoFornecedor> MapeamentoCFOP;
    std::unique_ptr<kv::MapeamentoFornecedor> MapeamentoCST;
    std::unique_ptr<kv::MapeamentoFornecedor> MapeamentoCSTIPI;
    std::unique_ptr<kv::MapeamentoFornecedor> MapeamentoFTP;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void Cancelar();
    // Loads the supplier of that code (0: none).
    void CarregaFornecedor(int codigo);
    // Stores the negotiation memo when it differs from what was last read or
    // stored; part of the save's transaction.
    void GravarCondicaoNegociacao();
    // The public registration of the company by its CNPJ ("Consultar").
    void bbCNPJClick(TObject *Sender);
    // Leaving an identity, address or contact field: descriptions refreshed,
    // and the company lookup opened once for a changed 14-digit document.
    void DBEdit1Exit(TObject *Sender);
    // Leaving the CEP: the address of a new CEP while the street is empty.
    void DBEdit13Exit(TObject *Sender);
    // "Selecionar", "Imprimir" and "Exportar" of the list.
    void bbSelQuiClick(TObject *Sender);
    void bbImprTitCobClick(TObject *Sender);
    void BitBtn2Click(TObject *Sender);
    // The lookup statements of a code field (empty when it has none).
    TProvedorSQL ProvedorDe(QWidget *codigo) const;

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void QueryFornNewRecord(TDataSet *DataSet);
    void QueryFornBeforePost(TDataSet *DataSet);
    void QueryFornAfterScroll(TDataSet *DataSet);
    void DsFornStateChange(TDataSource *Sender);
    void QFornRepBeforePost(TDataSet *DataSet);
    void QFornRepBeforeDelete(TDataSet *DataSet);

private:
    // True when the supplier was stored.
    bool grava(bool inserindo);
    void abreDetalhes(int codigo);
    void preencheDescricoes(int codigo);
    bool fornecedorCarregado() const;
    int codigoFornecedor() const;
    bool editando() const;

    QString m_condicaoLida;
    // The document's digits when the row was shown or the field entered.
    QString m_documentoLido;
    std::vector<std::pair<QWidget *, TProvedorSQL>> m_lookups;
    // The lookup buttons and the other controls enabled only while editing.
    std::vector<QWidget *> m_controlesEdicao;
    std::unique_ptr<TCriadorLookupGrid> m_lookupRepresentantes;
};

extern TFormForn *FormForn;
