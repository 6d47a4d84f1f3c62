#pragma once
// The register of fiscal operations: the operation with its nature, type,
// account, cost centre, status and species, the print layout it has in the
// current company, its CFOPs, tax groups, PIS/COFINS and IPI, its
// observation and its behaviour switches. The operation, its layout link and
// its observation are written in one transaction.

#include "core/TCriadorSQL.h"
#include "core/TFormCRUD.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TDMOpnf;
class TEdit;
class TGroupBox;
class TMemo;
class TMemoCRUD;
class TPageControl;
class TPanel;
class TTabSheet;

class TFormOpNF : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormOpNF(QWidget *parent = nullptr);
    ~TFormOpNF() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro, *TabTributacao, *TabObservacao, *TabConfiguracoes;

    // "Cadastro".
    TDBEdit *DBEditCodigo;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditTOpNF;
    TBitBtn *bbTOpNF;
    TEdit *EditTOpNFDes;
    TDBEdit *DBEditConta;
    TBitBtn *bbConta;
    TEdit *EditContaDes;
    TButton *sbConta;
    TDBEdit *DBEditCC;
    TBitBtn *bbCC;
    TEdit *EditCCDes;
    TButton *sbCC;
    TDBRadioGroup *DBRadioGroupNatureza;
    TDBRadioGroup *DBRadioGroupRateio;
    TDBRadioGroup *DBRadioGroupStatus;
    TDBRadioGroup *DBRadioGroupSituacao;
    TDBEdit *DBEditCodContabil;
    TDBEdit *DBEditEspecie;
    TGroupBox *GroupBoxLayout;
    TDBEdit *DBEditLayout;
    TBitBtn *bbLayout;
    TEdit *EditLayoutDes;
    TDBCheckBox *DBCheckBoxVendeCPF;

    // "Tributação".
    TDBCheckBox *DBCheckBoxCFOP;
    TDBEdit *DBEditCFOPE, *DBEditCFOPI, *DBEditCFOPINC;
    TBitBtn *bbCFOPE, *bbCFOPI, *bbCFOPINC;
    TEdit *EditCFOPEDes, *EditCFOPIDes, *EditCFOPINCDes;
    TDBCheckBox *DBCheckBoxGT;
    TDBEdit *DBEditGTE, *DBEditGTI;
    TBitBtn *bbGTE, *bbGTI;
    TEdit *EditGTEDes, *EditGTIDes;
    TDBCheckBox *DBCheckBoxPisCofins;
    TDBEdit *DBEditPis, *DBEditPisPercRed, *DBEditPisPauta, *DBEditPisCST;
    TBitBtn *bbPisCST;
    TEdit *EditPisCSTDes;
    TDBEdit *DBEditCofins, *DBEditCofinsPercRed, *DBEditCofinsPauta, *DBEditCofinsCST;
    TBitBtn *bbCofinsCST;
    TEdit *EditCofinsCSTDes;
    TDBCheckBox *DBCheckBoxIPI;
    TDBEdit *DBEditAliqIPI, *DBEditCSTIPI;
    TBitBtn *bbCSTIPI;
    TEdit *EditCSTIPIDes;

    // "Observação".
    TMemo *memoObs;

    // Null before the form's creation.
    TDMOpnf *DM() const { return m_dm; }
    // The code fields with the statements of their lookups.
    const std::vector<std::pair<QWidget *, TProvedorSQL>> &Lookups() const { return m_lookups; }

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void DBRadioGroupNaturezaClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);

private:
    // The expense split may be chosen only for types 'SE', 'CF' and 'CT';
    // for any other type it shows no choice and, while editing, is emptied.
    void escolhaRateio();
    bool editando() const;
    // The nature the CFOP lookups are limited to: "E" or "S".
    QString natureza() const;

    TDMOpnf *m_dm = nullptr;
    std::unique_ptr<TMemoCRUD> m_memo;
    // Checked on save while focused.
    std::vector<std::pair<QWidget *, TProvedorSQL>> m_lookups;
    // The nature shown before the user chose another.
    QString m_natureza;
};

extern TFormOpNF *FormOpNF;
