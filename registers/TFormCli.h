#pragma once
// The customer register: a partner row (par) with its customer row (cli),
// edited together and saved in one transaction with the customer's
// dependent rows, its further addresses and its long texts. A customer
// being altered is marked in use so that a second workstation cannot alter
// or delete it at the same time; the mark is freed on save, cancel and
// close. A new customer is born blocked for credit analysis.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"
#include "registers/ConsultasCadastroCliente.h"
#include "registers/DadosGerenciaisCliente.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TDBCheckBox;
class TGroupBox;
class TLabel;
class TBuscadorEndereco;
class TCriadorLookup;
class TMaskEdit;
class TDBRadioGroup;
class TStatusBar;
class TDBGrid;
class TPainelGRID;
class TDBEdit;
class TEdit;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
class AbaConsultaCliente;
class PainelListaCliente;
} // namespace kv

class TFormCli : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCli(QWidget *parent = nullptr);
    ~TFormCli() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbFicha;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    // "Cliente", "Endereços", "Outros Endereços", "Dados da Carteira",
    // "Dados Gerenciais", "Sócios", "Referências", "Consulta": a field's tag
    // is the index of its tab.
    TTabSheet *Abas[8];

    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParIERG;
    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParFan;
    TDBEdit *DBEditParRua;
    TDBEdit *DBEditParBai;
    TDBEdit *DBEditParMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditParCep;
    TDBEdit *DBEditCliCepEnt;
    TDBEdit *DBEditCliCepCob;
    TBitBtn *bbConsultar;
    TDBEdit *DBEditCliParCodM;
    TEdit *EditMatrizDes;
    TRadioGroup *DBRGStatus;   // "Matriz", "Filial"
    TRadioGroup *CliRGSituacao; // "Ativo", "Inativo"
    // "Não Repetir", "Entrega", "Cobrança", "Entrega e Cobrança"
    TRadioGroup *RGRepetirEndereco;
    TEdit *EditMunDesEnt;
    TEdit *EditMunUFEnt;
    TEdit *EditMunDesCob;
    TEdit *EditMunUFCob;
    // The long texts, edited apart from the dataset and written by their own
    // statements when changed.
    TEdit *EditRefEnt;
    TEdit *EditRefCob;
    TEdit *EditObs;
    TEdit *EditBloqObs;

    // Code fields with their descriptions, looked up by code on leaving the
    // field or searched by the button beside it.
    TDBEdit *DBEditParPaisCod;
    TEdit *EditPaisDes;
    TDBEdit *DBEditCliRaCod;
    TEdit *EditRaDes;
    TDBEdit *DBEditCliMunCodEnt;
    TDBEdit *DBEditCliMunCodCob;
    TDBEdit *DBEditCliLocCod;
    TEdit *EditLocDes;
    TDBEdit *DBEditCliAvCodigo;
    TEdit *EditAvDes;
    TDBEdit *DBEditCliPromParCod;
    TEdit *EditPromDes;
    TDBEdit *DBEditCliCgCodigo;
    TEdit *EditCgDes;
    TDBEdit *DBEditCliRcaParCod;
    TEdit *EditRcaDes;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWww;
    TLabel *LabelCodCliImpor;
    TDBEdit *DBEditCliCodCliImpor;
    TLabel *LabelCabecasGado;
    TDBEdit *DBEditCliCabecasGado;

    // Who stocks the customer's shelves: "Cliente", "Entregador",
    // "Funcionário"; only an employee is named.
    TGroupBox *GBRespAbas;
    TRadioGroup *RGRespAbas;
    TLabel *LabelRespAbas;
    TDBEdit *DBEditRespAbas;
    TEdit *EditRespAbasDes;
    TButton *bbRespAbas;

    // "Visita Clientes": the days, "Todos", and the frequency ("Semanal",
    // "Quinzenal Ímpar", "Quinzenal Par").
    TDBCheckBox *DBCBVisita[7];
    TCheckBox *CBVisitaTodos;
    TRadioGroup *RGTipoVisita;

    // Further addresses: the grid shows them, the panel's edits enter them.
    TDBGrid *DBGridCliEnd;
    TEdit *EditEndSeq;
    TEdit *EditEndTipo;
    TEdit *EditEndRua;
    TEdit *EditEndNro;
    TEdit *EditEndBai;
    TEdit *EditEndInstituicao;
    TEdit *EditEndLocCod;
    TEdit *EditEndLocDes;
    TEdit *EditEndMunCod;
    TEdit *EditEndMunDes;
    TEdit *EditEndMunUF;
    TEdit *EditEndCep;
    TEdit *EditEndFone;
    TEdit *EditEndInvestidor;
    std::unique_ptr<TPainelGRID> PainelEnderecos;

    // Panel 2 shows the size of the customer list of "Consulta".
    TStatusBar *StatusBar1;

    // "Dados da Carteira": the alternative representatives, stored as soon
    // as one is chosen.
    TDBGrid *DBGridCliRCA;
    TEdit *EditRCAAltCod;
    TEdit *EditRCAAltDes;
    TButton *bbRCAAlt;

    // "Dados Gerenciais". The management data proper may be changed only
    // with the special right; the controls it guards are kept here.
    TDBEdit *DBEditCliPvDesc;
    TDBEdit *DBEditCliPvJuros;
    TDBEdit *DBEditCliPercBonTroca;
    TDBEdit *DBEditCliPz;
    TDBEdit *DBEditCliLim;
    TDBEdit *DBEditCliPlanoPagamento;
    TEdit *EditPlanoPagamentoDes;
    TDBEdit *DBEditCliBenefCod;
    TEdit *EditBenefDes;
    TDBEdit *DBEditCliCliCartCod;
    TEdit *EditCliCartDes;
    TDBEdit *DBEditCliOpnfCod;
    TEdit *EditOpnfDes;
    TButton *bbOpnf;
    TDBCheckBox *DBCBCliBloq;
    TDBCheckBox *DBCBCliBloqAuto;
    TDBCheckBox *DBCBCliNegociacao;
    TDBRadioGroup *DBRGTipoPercFin;  // "Nota", "Produtos"
    // "Valor Disponível": the credit still available.
    TEdit *EditLimDisp;
    std::vector<QWidget *> ControlesGerenciais;

    // The child lists, each a grid with its entry panel.
    TDBGrid *DBGridCliTC;
    TEdit *EditTCCod, *EditTCDes, *EditTCSeq;
    TDBGrid *DBGridCliPlPg;
    TEdit *EditPlPgCod, *EditPlPgDes;
    TButton *bbPlPgConfirma;
    TDBGrid *DBGridCliSoc;
    TEdit *EditSocCPF, *EditSocDes;
    TMaskEdit *EditSocDNasc;
    TDBGrid *DBGridCliR;
    TEdit *EditRefNum;
    TRadioGroup *RGRefTipo;  // "Comercial", "Pessoal"
    TEdit *EditRefLocal, *EditRefFone, *EditRefContato, *EditRefCel, *EditRefMaiorCompra, *EditRefFormaPag,
        *EditRefLimite, *EditRefMediaAtraso, *EditRefEmail, *EditRefObs;
    TMaskEdit *EditRefCliDesde, *EditRefUltCompra;
    TDBGrid *DBGridCliBan;
    TEdit *EditBanCod, *EditBanDes, *EditBanAg, *EditBanCC, *EditBanFone, *EditBanContato, *EditBanObs;
    TDBGrid *DBGridCliPCred;
    TEdit *EditPCredCod, *EditPCredDes, *EditPCredObs;
    std::unique_ptr<kv::PainelListaCliente> PainelBan, PainelPCred, PainelRef, PainelSoc, PainelTC, PainelPlPg;

    // The special payment plans (the other lists live in the sales data
    // module).
    TQuery QueryCliPlPg;
    TUpdateSQL UsCliPlPg;
    TDataSource DsCliPlPg;

    // "Livro por Empresa": one row per company, only "Cód.Livro" typed.
    TDBGrid *DBGridLivros;
    TQuery QueryCliLp;
    TDataSource DsCliLp;

    // "Consulta".
    std::unique_ptr<kv::AbaConsultaCliente> Consulta;

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryCli;
    TUpdateSQL UsCli;
    TDataSource DsCli;
    TQuery QueryCliEnd;
    TUpdateSQL UsCliEnd;
    TDataSource DsCliEnd;

    // Rights of the routine and the special right over management data.
    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;
    bool AlteraDadoGerencial = false;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbFichaClick(TObject *Sender);
    // Cancels a pending insert or edit (as Esc does after its question).
    void Cancelar();
    // Loads the customer of that code (as the search does).
    void CarregaCliente(int codigo);
    // Copies the commercial address into the addresses the choice names.
    void RepetirEndereco();
    // The address of the CEP left in the commercial (0), delivery (1) or
    // billing (2) address, while its street is still empty.
    void ConsultaCEP(int endereco);
    // "Consultar": the company's public data by its CNPJ, imported on the
    // dialog's confirmation.
    void bbConsultarClick(TObject *Sender);
    // Where several customers may share a CNPJ/CPF, warns on leaving the
    // document or a data control when another one has the same number and
    // state registration.
    void ConfereDocumentoInscricao(TObject *Sender);
    // Leaving the further address's CEP with its street empty looks it up on
    // a worker thread; the answer fills the panel only while it still
    // belongs to what the panel shows.
    void EditEndCepExit(TObject *Sender);
    void RetornoEnderecoAdicional(TBuscadorEndereco &buscador, QWidget *edit);

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void QueryCliNewRecord(TDataSet *DataSet);
    void QueryCliBeforePost(TDataSet *DataSet);
    void QueryCliAfterScroll(TDataSet *DataSet);
    void DsCliStateChange(TDataSource *Sender);
    void RGRespAbasClick(TObject *Sender);
    void CBVisitaTodosClick(TObject *Sender);
    // The lookup statements of a code field (empty when it has none).
    TProvedorSQL ProvedorDe(QWidget *codigo) const;
    // Enter in the alternative representative's code, or a choice in its
    // search: a new one is added, one already listed may be taken out.
    void GravaRCAAlternativo();
    // Leaving "Cód.Livro" of the price books per company after changing it.
    void DBGridLivrosColExit(TObject *Sender);

private:
    void montaDadosGerenciais();
    void montaListas();
    void montaReferencias();
    void abreListas(int codigo);
    // The tail of the price book statements of the current company row.
    kv::ContextoLookupCliente contextoLivros(int municipio) const;
    // True when the customer was stored.
    bool grava(bool inserindo);
    void liberaMarca();
    bool clienteCarregado() const;
    int codigoCliente() const;

    // The long texts as read, to tell which ones changed.
    QString m_lidos[4];
    // The customer marked in use by this form (0 when none).
    int m_marcado = 0;
    // Code fields and their lookup statements.
    std::vector<std::pair<QWidget *, TProvedorSQL>> m_lookups;
    // The search and "+" buttons, enabled only while editing.
    std::vector<TButton *> m_botoesEdicao;
    // Those of the management data, with the special right as well.
    std::vector<TButton *> m_botoesGerenciais;
    // The logged management data as loaded.
    kv::FotoDadosGerenciais m_fotoGerencial;
    // The price book for which the stock list was last saved.
    int m_livroEstCli = 0;
    // "Cód.Livro" on entering the column.
    QString m_livroAntes;
    TCriadorLookup *m_lookupRCAAlt = nullptr;
};

extern TFormCli *FormCli;
