#pragma once
// "Configurações do Sistema": edits the current company's configuration row
// and the lists kept with it through the configuration data module. It never
// creates or deletes a configuration row. Controls that no field carries
// (the two memos, the map order, the reception interval, the descriptions of
// the coded fields) are filled by the data module's PreencheTela while the
// screen exists, and written by the save.

#include "core/TFormBase.h"

#include <QString>

#include <memory>

class QFileDialog;
class QListWidget;
class TButton;
class TComboBox;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TMemoCRUD;
class TPageControl;
class TPainelGRID;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormConf : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConf(QWidget *parent = nullptr);
    ~TFormConf() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    // The pages' captions, one per line: choosing one shows its page.
    QListWidget *ListaAbas;

    TDBEdit *DBEditDirInst;
    TSpeedButton *SbDir;
    TDBEdit *DBEditDirLogo;
    TSpeedButton *SbDir1;
    TMemo *MemoMensNF;
    TMemo *MemoObsRomaneio;
    TComboBox *ComboOrdemMap;
    TComboBox *cbInterINIHora;
    TComboBox *cbInterINIMin;
    TComboBox *cbInterINISegundo;
    TComboBox *cbInterFIMHora;
    TComboBox *cbInterFIMMin;
    TComboBox *cbInterFIMSegundo;

    // Descriptions beside the coded fields.
    TEdit *EditCliDes;
    TEdit *EditRcaDes;
    TEdit *EditOpnfDes;
    TEdit *EditTcDes;
    TEdit *EditCxDes;
    TEdit *EditCxEfetDes;
    TEdit *EditPlPgDes;
    TEdit *EditUsuGerenteDes;
    TEdit *EditlpDes;
    TEdit *EditCLPDes;
    TEdit *EditCliPadraoPlpgDes;
    TEdit *EditCliPadraoLPDes;
    TEdit *EditOPNFNFceDes;
    TEdit *EditOPNFPVDes;
    TEdit *EditContaTransCredDes;
    TEdit *EditContaTransDebDes;

    // Tab "Cliente Padrão".
    TMemo *MemoCliPadraoBloqObs;
    TDBGrid *DBGridCliPadraoTC;
    TEdit *EditCliPadraoTCCod;
    TEdit *EditCliPadraoTCDes;
    TEdit *EditCliPadraoTCSeq;

    // Tab "Impressoras".
    TDBGrid *DBGridImpr;
    TDBGrid *DBGridEsi;

    // Tab "Regua de cobrança".
    TDBGrid *DBGridRegua;
    TGroupBox *GroupRegra;
    TEdit *EditDias;
    TMemo *MemoMens;
    TEdit *EditSMS;
    TButton *bbTestar;

    // Tab "PDV".
    TDBComboBox *ComboSSLCryptLib;
    TDBComboBox *ComboSSLHttpLib;
    TDBComboBox *ComboSSLLib;
    TDBComboBox *ComboSSLXmlSignLib;
    TDBComboBox *ComboSSLType;
    TDBGrid *DBGridPDV;
    TEdit *EditPDVDes;
    TEdit *EditPDVNum;
    TEdit *EditPDVCx;
    TEdit *EditPDVCliP;
    TEdit *EditPDVIP;
    TEdit *EditPDVDB;
    TEdit *EditPDVPorta;
    TEdit *EditPDVUsu;
    TEdit *EditPDVPass;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbAlterarClick(TObject *Sender);
    // "Gravar"; false when nothing was saved (the reason was shown).
    bool Grava();
    // Drops the edit: the row and every list are reloaded.
    void Desiste();
    // Fills the controls no field carries, after the row was loaded.
    void PreencheTela();
    void SbDirClick(TObject *Sender);
    void SbDir1Click(TObject *Sender);
    void bbTestarClick(TObject *Sender);
    // Leaving the days of a collection rule that the list already holds.
    void EditDiasExit(TObject *Sender);
    // Enter in the SMS text: the rule goes into the list.
    void GravaRegra();
    void DBGridReguaDblClick(TObject *Sender);
    // Empties the rule's three entry controls.
    void LimpaRegra();

    // Lists and the selected name of the PDV transport options.
    static QStringList OpcoesSSLCryptLib();
    static QStringList OpcoesSSLHttpLib();
    static QStringList OpcoesSSLLib();
    static QStringList OpcoesSSLXmlSignLib();
    static QStringList OpcoesSSLType();

private:
    void mostraEstado();
    void constroiPaineis();
    void criaFiltros();
    void ligaMarcasDependentes();
    void mostraLayoutMapa();

    std::unique_ptr<TMemoCRUD> m_memoBloqueio;
    std::unique_ptr<TPainelGRID> m_painelTC;
    std::unique_ptr<TPainelGRID> m_painelPDV;
};

extern TFormConf *FormConf;
