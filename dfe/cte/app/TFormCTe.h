#pragma once
// The company's own outgoing CT-e: customer, operation (which brings the tax
// data), insurer, value, the invoices whose freight it covers and, when the
// operation creates receivables, the instalments. "CT-e" sends the one on
// screen through the transmission screen.

#include "core/RotinasDominio.h"
#include "core/TFormCRUDDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>

#include <memory>

class TBitBtn;
class TButton;
class TComboBox;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMCTe;
class TEdit;
class TMaskEdit;
class TMemo;
class TPainelGRID;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormCTe : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormCTe(QWidget *parent = nullptr);
    ~TFormCTe() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbCTE;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro;
    TTabSheet *TabPagamento;
    TTabSheet *TabInformacoes;
    TDBEdit *DBEditOpNF;
    TEdit *EditOpNFDes;
    TEdit *EditOpNFSta;
    TButton *bbOpNF;
    TDBEdit *DBEditCli;
    TEdit *EditCliDes;
    TButton *bbCli;
    TDBEdit *DBEditSeg;
    TEdit *EditSegDes;
    TButton *bbSeg;
    TDBEdit *DBEditTC;
    TEdit *EditTCDes;
    TButton *bbTC;
    TDBEdit *DBEditPlpg;
    TEdit *EditPlpgDes;
    TButton *bbPlpg;
    TDBEdit *DBEdit5; // the value of the service
    TComboBox *cbRespSeguro;
    TMemo *MemoObs;
    TEdit *EditHoraSaida;
    TBitBtn *bbIncluirNotas;
    TDBGrid *DBGridNotas;
    TDBGrid *DBGridCP;
    // The instalment entry panel: Enter in the due date stores the row.
    TEdit *EditCTePlpgCod;
    TEdit *EditTCCod;
    TEdit *EditTCDesParc;
    TButton *bbTCParc;
    TEdit *EditCTePlpgV;
    TMaskEdit *EditCTePlpgDVenc;

    // The invoices linked to the CT-e; written only by the save.
    TQuery QueryNF;
    TDataSource DsNF;

    TDMCTe *DM() const { return m_dm; }
    const DadosOperacao &Operacao() const { return m_operacao; }
    QList<int> NotasListadas() const;

    TDataSource *CriarDataSource() override;
    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbCTEClick(TObject *Sender);
    void bbOpNFClick(TObject *Sender);
    void bbPlpgClick(TObject *Sender);
    void bbIncluirNotasClick(TObject *Sender);
    void DBGridNotasDblClick(TObject *Sender);
    void DBGridCPDblClick(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    TPainelGRID *Painel() const { return m_painel.get(); }
    void DBEdit5Exit(TObject *Sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet);

    // The picker's marked rows joined to the list, each invoice once.
    void IncluirNotas(TQuery &marcadas);
    // Applies the operation's tax group; a refusal is shown and clears it.
    bool CarregarTributacao();
    void CalcularICMS();
    void GerarParcelas();

private:
    void AbrirNotas(int cte);
    void RecarregarOperacao();
    bool Editando() const;
    QString Gravar();

    TDMCTe *m_dm = nullptr;
    TCriadorLookup *m_lookupOp = nullptr;
    TCriadorLookup *m_lookupPlpg = nullptr;
    std::unique_ptr<TPainelGRID> m_painel;
    DadosOperacao m_operacao;
};

// The open instance for the menu; null when closed.
extern TFormCTe *FormCTe;
