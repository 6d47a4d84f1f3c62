#pragma once
// The register of bank-slip configurations, with the return occurrences of
// the configuration's bank, which every configuration of that bank shares.
// The remittance, web-service and e-mail settings are only kept here.

#include "core/TFormBaseCadastro.h"
#include "finance/receivables/RegrasBoleto.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TSpeedButton;
class TTabSheet;

class TFormBoleto : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormBoleto(QWidget *parent = nullptr);
    ~TFormBoleto() override;

    TTabSheet *TabSacado;
    TTabSheet *TabObservacoes;
    TTabSheet *TabRemessa;
    TTabSheet *TabRetorno;
    TTabSheet *TabEmail;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditBanco;
    TDBEdit *DBEditLogo;
    TSpeedButton *bbLogo;
    TDBEdit *DBEditCedMun;
    TBitBtn *bbCedMun;
    TEdit *EditCedMunDes;
    TEdit *EditCedMunUF;
    TDBEdit *DBEditSacMun;
    TBitBtn *bbSacMun;
    TEdit *EditSacMunDes;
    TEdit *EditSacMunUF;
    // The web-service files: remittance, certificate, private key, PIX key.
    TDBEdit *DBEditDir, *DBEditCertificado, *DBEditChavePrivada, *DBEditChavePix;
    TSpeedButton *bbDir, *bbCertificado, *bbChavePrivada, *bbChavePix;
    TDBRadioGroup *rgIndicadorPix, *rgAmbiente, *rgUsaWS;
    TDBMemo *DBMemoEmail;

    // The entry of one occurrence (not columns of the configuration).
    TGroupBox *GroupOcorrencia;
    TEdit *EditOcorrencia;
    TEdit *EditOcorDescricao;
    TEdit *EditLancaCaixa;
    TEdit *EditBaixaDoc;
    TEdit *EditSta;
    TEdit *EditCarteira;
    TEdit *EditCarteiraSistema;
    TBitBtn *bbCarteiraSistema;
    TEdit *EditCarteiraSistemaDes;
    TDBGrid *DBGridOcor;

    TQuery QueryBolOcor;
    TUpdateSQL UsBolOcor;
    TDataSource DsBolOcor;

    void FormCreate(TObject *Sender);
    void QueryBoletoAfterScroll(TDataSet *DataSet);
    void QueryBoletoAfterPost(TDataSet *DataSet);
    void bbLogoClick(TObject *Sender);
    // The four "..." buttons of the web-service files.
    void EscolheArquivo(TDBEdit *edit);
    void DBGridOcorDblClick(TObject *Sender);
    void EditCarteiraExit(TObject *Sender);
    // Enter in "Lanca Caixa?": checks and stores the typed occurrence.
    void EditLancaCaixaKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void LimpaOcorrencia();

    // The occurrences are saved with the bank slip.
    std::vector<TDataSet *> DatasetsDaGravacao() override { return {&QueryCadastro, &QueryBolOcor}; }

private:
    void habilitaEdicao();
    // A municipality's code with its label, search button, name and state,
    // and its lookup; `papel` names the controls ("Ced": "DBEditCedMun").
    void cidade(QWidget *pai, const char *papel, const char *coluna, int x, int y, TDBEdit *&codigo,
                TBitBtn *&botao, TEdit *&descricao, TEdit *&uf);
    void saiDoGrupo();
    TEdit *editDe(kv::CampoOcorrencia campo) const;
};

extern TFormBoleto *FormBoleto;
