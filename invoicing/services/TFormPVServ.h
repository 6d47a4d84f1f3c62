#pragma once
// "Notas de Serviço": the entry of a service invoice (customer, operation,
// services, instalments, observation and the goods invoices it refers to),
// its save through kv::GravaNotaServico, its invoicing on the server, the
// NF-e screen, the draft print, the municipal transmitter, the search and
// the deletion dialog.

#include "core/TFormBase.h"
#include "invoicing/services/GravacaoNotaServico.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>
#include <QPair>

#include <memory>

class ParcelasServico;
class TBitBtn;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormPVServ : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVServ(QWidget *parent = nullptr);
    ~TFormPVServ() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbFaturar;
    TToolButton *tbEnviar;
    TToolButton *ToolButton5;
    TToolButton *tbNFse40;
    TToolButton *tbSair;
    TPageControl *PageControl1;

    TEdit *DBEditCliCod;
    TBitBtn *bbCli;
    TSpeedButton *sbCli; // "+": the customer register
    TBitBtn *bbOPNF;
    TBitBtn *bbTransp;
    TEdit *EditTranspDes;
    TBitBtn *bbCentroCusto;
    TEdit *EditCentroCustoDes;
    TBitBtn *bbConta;
    TEdit *EditContaDes;
    TBitBtn *bbProServ;
    TEdit *EditProServDes;
    TEdit *EditCliDes;
    TEdit *EditFantDes;
    TEdit *EditCNPJCPFDes;
    TEdit *EditLimDes;
    TEdit *EditLimDispDes;
    TEdit *DBEditOPNFCod;
    TEdit *EditOPNFDes;
    TEdit *EditOPNFSta;
    TEdit *DBEditTCCod;
    TBitBtn *bbTC;
    TEdit *EditTCDes;
    TEdit *DBEditPlPgCod;
    TBitBtn *bbPlPg;
    TEdit *EditPlPgDes;
    TEdit *DBEditTranspCod;
    TEdit *DBEditVeiCod;
    TBitBtn *bbVei;
    TEdit *EditVeiDes;
    TComboBox *DBRadioGroup1;
    TEdit *DBEdit7;
    TEdit *DBEdit8;
    TEdit *EditCentroCustoCod;
    TEdit *EditContaCod;
    TEdit *EditStatus;
    TEdit *DBEdit2;
    TEdit *DBEdit5;
    TDateTimePicker *DBEditDtEmi;
    TDateTimePicker *DBEditDtLanc;
    TEdit *DBEditValor;
    TPageControl *PageControl2;
    TTabSheet *TabObservacao;
    TMemo *MemoObsServ;

    // Items.
    TGroupBox *GroupBox1;
    TEdit *EditProServCod;
    TEdit *EditVlVenda;
    TEdit *EditVlVendaUnit;
    TEdit *EditQtde;
    TEdit *EditServIObs;
    TEdit *EditPrestCod;
    TBitBtn *bbPrest;
    TEdit *EditPrestDes;
    TEdit *EditArea;
    TDateTimePicker *EditDtPrest;
    // Shown only for companies of the Federal District.
    TEdit *EditCNAECod;
    TBitBtn *bbCNAE;
    TEdit *EditCNAEDes;
    TEdit *EditLCCod;
    TBitBtn *bbLC;
    TEdit *EditLCDes;
    TEdit *EditTribMunCod;
    TBitBtn *bbTribMun;
    TEdit *EditTribMunDes;
    TDBGrid *DBGrid2;

    // Instalments.
    TGroupBox *gbPlanoNegociado;
    TEdit *EditPlpgNumParc;
    TEdit *EditCobCod;
    TEdit *EditIntervalo;
    TMaskEdit *EditDtVenc;
    TDBGrid *DBGridServPlpg;
    TLabel *lbTotal;
    TLabel *lbDiferenca;

    // Referenced goods invoices.
    TDBGrid *DBGridNotas;
    TBitBtn *bbIncluirNotas;

    TQuery QServ;
    TDataSource DsServ;
    TQuery QServI;
    TDataSource DsServI;
    TQuery QServPlpg;
    TDataSource DsServPlpg;
    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QNFeServ;

    // Typed changes are saved, dropped or kept open, as the user answers.
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbFaturarClick(TObject *Sender);
    void tbEnviarClick(TObject *Sender);
    void ToolButton5Click(TObject *Sender);
    void tbNFse40Click(TObject *Sender);
    void bbIncluirNotasClick(TObject *Sender);
    void DBGridNotasDblClick(TObject *Sender);
    void DBEditCliCodExit(TObject *Sender);
    // Esc closes (asking to save what is typed); the common keys otherwise.
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    // The common keys, except in the quantity and the first due date,
    // whose Enter adds the item or generates the instalments.
    void FormKeyPress(TObject *Sender, QChar &Key);
    // A value filter; Enter while typing checks customer and operation.
    void DBEditValorKeyPress(TObject *Sender, QChar &Key);
    void sbCliClick(TObject *Sender);
    // Payment type and plan: the customer first; a bank slip tells its
    // minimum value.
    void bbTCClick(TObject *Sender);
    void bbPlPgClick(TObject *Sender);
    // The customer search, blocked customers in red.
    void bbCliClick(TObject *Sender);
    void bbOPNFClick(TObject *Sender);
    void DBEditOPNFCodExit(TObject *Sender);
    // Leaving the service code: its price, and what to do with an item of
    // the same service already entered.
    void EditProServCodExit(TObject *Sender);
    // The item under the cursor back into the edits, to be altered or
    // deleted.
    void DBGrid2DblClick();
    // Enter in the quantity.
    void AdicionaItem();
    // A click on the delete column of an instalment.
    void DBGridServPlpgCellClick(TColumn *Column);
    // Enter in the first due date.
    void EditDtVencEnter();

    // The service invoice shown (0 for none) and whether it is being typed.
    int Codigo() const { return m_nota.codigo; }
    bool Editando() const { return m_editando; }
    const ParcelasServico &Parcelas() const { return *m_parcelas; }

    // Shows the stored service invoice; none when deleted or unknown.
    void CarregaNota(int codigo);

private:
    bool CarregaCliente(int cliente);
    void LimpaCliente();
    void HabilitaCliente(bool habilita);
    void AtualizaEstado();
    void AbreDetalhes(int codigo);
    void AtualizaTotal();
    // The invoice as typed: header, services, instalments, goods invoices.
    NotaServico DaTela();
    void MostraTotais();
    void CarregaValorServico(int servico);
    void VerificaServicoLancado(int servico);
    void LimpaItem();
    void ConfereMinimoBoleto();
    bool ClienteInformado(TEdit *codigo, TEdit *descricao);
    void MostraObservacao();

    NotaServico m_nota;
    QString m_observacaoCarregada;
    QString m_natureza;
    bool m_editando = false;
    std::unique_ptr<ParcelasServico> m_parcelas;
    // The read-only edits of "Dados Sefaz" and their nfeserv columns.
    QList<QPair<TEdit *, QString>> m_sefaz;
    TCriadorLookup *m_lookupCliente = nullptr;
    TCriadorLookup *m_lookupOperacao = nullptr;
    TCriadorLookup *m_lookupServico = nullptr;
    TCriadorLookup *m_lookupPrestador = nullptr;
    TCriadorLookup *m_lookupCobranca = nullptr;
    TCriadorLookup *m_lookupPlano = nullptr;
};

extern TFormPVServ *FormPVServ;
