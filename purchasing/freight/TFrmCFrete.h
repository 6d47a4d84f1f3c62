#pragma once
// The received freight bills ("Conhecimento de Frete"): a carrier's CT-e or
// CT tied to the invoices whose goods it carried, with its taxes, its
// composition and its instalments. In entry mode (0) the bill becomes a
// payable of the carrier and its value enters the items' costs; in exit
// mode (1) it becomes a receivable. The writes beyond the bill's own rows
// are in GravacaoConhecimentoFrete.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

class TBitBtn;
class TButton;
class TCriadorLookup;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TMaskEdit;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWinControl;

namespace kv {
struct DadosConhecimentoFrete;
}

class TFrmCFrete : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCFrete(QWidget *parent = nullptr);
    ~TFrmCFrete() override;

    // 0 entry, 1 exit; set before the form is shown.
    int Modo() const { return m_modo; }
    void SetModo(int modo);

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbListagem, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro, *TabTributacao, *TabComposicao, *TabNotas, *TabFinanceiro;

    // "Cadastro"
    TPanel *PanelCodigo;
    TDBEdit *DBEditConhecimento, *DBEditSerie, *DBEditSubSerie, *DBEditDEmi, *DBEditDLan, *DBEditChave;
    TComboBox *cbModelo, *cbSituacao;
    TDBEdit *DBEditOperacao;
    TBitBtn *bbOperacao;
    TEdit *EditOperacaoDes;
    TDBRadioGroup *dbrgFrete;
    // One panel per party: code, button, name, CNPJ/CPF, registration,
    // address, city, CEP, UF.
    struct PainelParte {
        TDBEdit *codigo = nullptr;
        TBitBtn *botao = nullptr;
        TEdit *nome = nullptr, *cnpj = nullptr, *inscricao = nullptr, *endereco = nullptr, *cidade = nullptr,
              *cep = nullptr, *uf = nullptr;
    };
    PainelParte Fornecedor, Remetente, Destinatario;

    // "Tributação"
    TDBEdit *DBEditCFOP;
    TBitBtn *bbCFOP;
    TEdit *EditCFOPDes;
    TDBEdit *DBEditTotal, *DBEditBCICMS, *DBEditAliqICMS, *DBEditVICMS, *DBEditCST, *DBEditIsento, *DBEditOutros;
    TBitBtn *bbCST;
    TEdit *EditCSTDes;
    TDBEdit *DBEditCSTPisCofins, *DBEditBCPis, *DBEditAliqPis, *DBEditVPis, *DBEditBCCofins, *DBEditAliqCofins,
        *DBEditVCofins;
    TBitBtn *bbCSTPisCofins;
    TEdit *EditCSTPisCofinsDes;

    // "Notas Fiscais"
    TPanel *PanelNota;
    TEdit *EditNota, *EditSerieNota, *EditParceiroNota, *EditParceiroNotaDes, *EditNFCod;
    TBitBtn *bbNota;
    TButton *bbIncluir;
    TDBGrid *GridNotas;

    // "Financeiro"
    TPanel *PanelParcela;
    TEdit *EditParcela, *EditCobranca, *EditCobrancaDes, *EditValorParcela;
    TMaskEdit *EditVencimento;
    TBitBtn *bbCobranca;
    TDBGrid *GridParcelas;

    TQuery QCFrete;
    TUpdateSQL USCFrete;
    TDataSource DsCFrete;
    TQuery QNotas;
    TDataSource DsNotas;
    TQuery QParcelas;
    TDataSource DsParcelas;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void QCFreteNewRecord(TDataSet *DataSet);
    void QCFreteBeforePost(TDataSet *DataSet);
    void QCFreteAfterPost(TDataSet *DataSet);
    void QCFreteAfterScroll(TDataSet *DataSet);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);

    // The record query on the bill (0: none).
    void AbreConhecimento(int id);
    void AplicaOperacao();
    bool FinanceiroEmAberto() const;
    void CarregaAliquotaCST();
    void VerificaNotaIncluida();
    void IncluiNota();
    void IncluiParcela();
    // The instalment number was left changed.
    void SaiParcela();
    // The mode's CFOP and PIS/COFINS CST conditions.
    QString RetornaSQLLookup(const QString &qual) const;

private:
    // A bill of another company than the session's: refused with its
    // message (it is changed or deleted only in its own company).
    bool recusaOutraEmpresa();
    void montaCadastro();
    void montaTributacao();
    void montaComposicao();
    void montaNotas();
    void montaFinanceiro();
    PainelParte parte(QWidget *pai, const char *prefixo, const char *campo, const char *titulo, int y, bool fornecedor);
    void mostraParte(const PainelParte &p, bool fornecedor);
    void habilitaEdicao();
    void calculaImpostos(TObject *campo);
    // The warning, the tab and the focus, then the silent abort.
    [[noreturn]] void recusa(const QString &mensagem, int aba, TWinControl *foco);
    void confereChave(const QString &cnpjFornecedor);
    kv::DadosConhecimentoFrete dados() const;

    int m_modo = 0;
    // The identity stored when the record was shown.
    int m_numeroAnterior = 0, m_fornecedorAnterior = 0, m_empresaAnterior = 0;
    QString m_serieAnterior;
    QString m_parcelaEntrada;
    TCriadorLookup *m_lookupOperacao = nullptr, *m_lookupCSTPis = nullptr, *m_lookupNota = nullptr;
    kv::LookupsCodigo m_lookups;
};

extern TFrmCFrete *FrmCFrete;
