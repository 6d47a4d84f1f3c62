#pragma once
// "Cadastro de Contrato de Verba": a supplier's allowance contract and the
// invoices that relate to it, saved together.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

class TBitBtn;
class TCriadorLookup;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormContratoVerba : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormContratoVerba(QWidget *parent = nullptr);
    ~TFormContratoVerba() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *tsCadastro, *tsNotas;
    TPanel *PanelCodigo, *PanelNF;
    TDBEdit *EditDistr, *EditForn, *DBEditRepDes, *DBEditRepCnpj, *DBEditValor;
    TEdit *EditDistrDes, *EditFornDes;
    TBitBtn *bbDistr, *bbForn, *bbNF, *bbIncluir;
    TDBComboBox *cbTipo, *cbFinalidade;
    TDateTimePicker *Dti, *Dtf, *DtPag;
    TDBCheckBox *cbMargem, *cbStatus;
    TMemo *MemoObs;
    TEdit *EditNFNum, *Editnfserie, *Editnfparcod, *EditParDes, *EditNFCod;
    TDBGrid *DBGridNotas;

    // The supplier's lookup, narrowed to the contract's distribution.
    TCriadorLookup *LookupForn = nullptr;

    TQuery QContrato, QNotas;
    TUpdateSQL USContrato, USNotas;
    TDataSource DsContrato, DsNotas;

    bool Editando() const;
    // Shows the contract (0: none).
    void MostraContrato(int codigo);
    // The invoice of the typed number among the supplier's live invoices of
    // the company; false when there is none.
    bool BuscaNota();
    void bbIncluirClick(TObject *Sender);
    // A double-click on the invoice grid while editing.
    void RetiraNota();
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    // False when the save was refused or failed (the rows stay to be saved
    // again).
    bool tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

private:
    void aoRolar();
    void aoMudarEstado();
    void limpaNota();
    QString filtroDistribuicao() const;

    bool m_incluir = false, m_alterar = false, m_excluir = false;
    kv::LookupsCodigo m_lookups;
};

extern TFormContratoVerba *FormContratoVerba;
