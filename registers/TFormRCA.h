#pragma once
// The register of the sales representatives: a partner row (par) with its
// representative row (rca), edited together and saved in one transaction;
// a representative typed with the document of an existing partner takes
// that partner and adds only its rca row. The management tab carries the
// debit/credit panel, the server's figures of the representative's orders,
// invoices, returns, bonuses, exchanges and movements. Six further tabs show
// his statements over the long-lived statements module (TDMRCA).

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"
#include "registers/TDMRCA.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <functional>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormRCA : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRCA(QWidget *parent = nullptr);
    ~TFormRCA() override;

    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbListagem, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    // "RCA", "Dados Gerenciais", then the statements: "Carteira de
    // Clientes", "Títulos em Aberto", "Devoluções", "Trocas", "Cobrança Em
    // Carteira", "Bonificações". A field's tag is the index of its tab.
    TTabSheet *Abas[8];

    // "RCA".
    TDBEdit *DBEditParCNPJCPF, *DBEditParDes, *DBEditParFan, *DBEditParRua, *DBEditParBai, *DBEditParMunCod;
    TEdit *EditMunDes, *EditMunUF;
    TDBEdit *DBEditParCep, *DBEditParEmail, *DBEditParWww, *DBEditParRG;
    TDBEdit *DBEditRcaBanCod;
    TEdit *EditBanDes;
    TDBRadioGroup *DBRGParSit;
    // "Dados Gerenciais".
    TDBEdit *DBEditRcaCrCod, *DBEditRcaSupParCod, *DBEditRcaLpCod, *DBEditRcaFvEmpParCod, *DBEditRcaMargemPedido;
    TEdit *EditCrDes, *EditSupDes, *EditLpDes, *EditEmpDes;
    TDBCheckBox *DBCBRcaAv, *DBCBRcaUsaRoterizacao, *DBCBRcaUsaDebCred, *DBCBRcaUsaBonifTrocaDC;
    TDBRadioGroup *DBRGRcaPlat;
    TDBEdit *DBEditRcaDCLimite, *DBEditRcaDebCred, *DBEditRcaPercBonus;
    TDateTimePicker *DTPDebCred;
    // The debit/credit panel: the 24 figures in the order of ColunasDebCred,
    // the balance among them.
    TEdit *EditDebCred[24];
    TEdit *EditSaldo;
    static const char *const ColunasDebCred[24];

    // "Carteira de Clientes".
    TRadioGroup *RGSituacaoCli, *RGOrdemCli;
    TCheckBox *CBBloqueados, *CBCrescenteCli;
    TEdit *EditLocCod, *EditLocDes;
    TBitBtn *bbSelCli, *bbImpCli, *bbExpCli;
    TDBGrid *DBGridCli;
    TPanel *PanelCli;
    // "Títulos em Aberto": detailed, by customer and by collection type.
    TComboBox *CBStatus;
    TRadioGroup *RGDataTit, *RGOrdemTit;
    TCheckBox *CBQualquerDataTit, *CBCrescenteTit;
    TDateTimePicker *DTPTitIni, *DTPTitFim;
    TEdit *EditParCod, *EditParDes, *EditTCCod, *EditTCDes;
    TPageControl *PageControl2;
    TDBGrid *DBGridTit, *DBGridTitRes, *DBGridTitCob;
    TBitBtn *bbSelTit, *bbImpTit, *bbImpTitRes, *bbImpTitCob, *bbExpTit, *bbExpTitCob;
    TPanel *PanelTit;
    // "Devoluções".
    TComboBox *CBDataDev;
    TCheckBox *CBQualquerDataDev, *CBCrescenteDev;
    TDateTimePicker *DTPDevIni, *DTPDevFim;
    TRadioGroup *RGOrdemDev;
    TDBGrid *DBGridNFDev, *DBGridDevMot;
    TBitBtn *bbSelDev, *bbImpDev, *bbExpDev, *bbExpDevMot;
    TPanel *PanelDev;
    // "Trocas" and "Bonificações".
    struct AbaNotas {
        TComboBox *CBData;
        TCheckBox *CBQualquerData, *CBCrescente;
        TDateTimePicker *DTPIni, *DTPFim;
        TRadioGroup *RGOrdem;
        TEdit *EditPercDesc;
        TBitBtn *bbSel, *bbImp;
        TDBGrid *DBGrid;
        TPanel *Panel;
    };
    AbaNotas Troca{}, Bon{};
    // "Cobrança Em Carteira".
    TRadioGroup *RGSituacaoCart, *RGDataCart, *RGOrdemCart;
    TCheckBox *CBQualquerDataCart, *CBCrescenteCart;
    TDateTimePicker *DTPCartIni, *DTPCartFim;
    TEdit *EditPar2, *EditPar2Des, *EditTC2, *EditTC2Des;
    TBitBtn *bbSelect, *bbImpCart;
    TDBGrid *DBGridCart;
    TPanel *PanelCart;

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryRCA;
    TUpdateSQL UsRCA;
    TDataSource DsRCA;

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
    // Cancels a pending insert or edit (as Esc does after its question).
    void Cancelar();
    // Loads the representative of that code (as the search does).
    void CarregaRCA(int codigo);

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void QueryRCANewRecord(TDataSet *DataSet);
    void QueryRCABeforePost(TDataSet *DataSet);
    void QueryRCAAfterScroll(TDataSet *DataSet);
    void DsRCAStateChange(TDataSource *Sender);
    // The debit/credit panel of the representative on screen.
    void AtualizaDebitoCredito();

    // The statements of the tabs.
    void bbSelCliClick(TObject *Sender);
    void bbSelTitClick(TObject *Sender);
    void bbSelDevClick(TObject *Sender);
    void bbSelTrocaClick(TObject *Sender);
    void bbSelBonClick(TObject *Sender);
    void bbSelectClick(TObject *Sender);
    // The filters the tabs' controls hold now.
    TDMRCA::FiltroClientes FiltroClientes() const;
    TDMRCA::FiltroTitulos FiltroTitulos() const;
    TDMRCA::FiltroDevolucoes FiltroDevolucoes() const;
    TDMRCA::FiltroNotas FiltroNotas(const AbaNotas &aba) const;
    TDMRCA::FiltroCarteira FiltroCarteira() const;
    // The representative on screen, for the listings' heading.
    TDMRCA::Vendedor VendedorNaTela() const;

    // The lookup statements of a code field (empty when it has none).
    TProvedorSQL ProvedorDe(QWidget *codigo) const;

private:
    // True when the representative was stored.
    bool grava(bool inserindo);
    bool rcaCarregado() const;
    int codigoRCA() const;
    // Runs a statement action, showing its error as a warning.
    void executa(const std::function<void()> &acao);
    void montaCadastro();
    void montaGerenciais();
    void montaExtratos();

    // The flags "Usa Força de Vendas" and "Usa Roterização" shown when
    // "Novo" was pressed, which the new representative takes over.
    bool m_avAnterior = false;
    bool m_roteirizacaoAnterior = false;
    // The customer code of the titles' filter when it was last left.
    QString m_clienteSelecionado;
    std::vector<std::pair<QWidget *, TProvedorSQL>> m_lookups;
    // The search buttons of the record's lookups, enabled only while editing.
    std::vector<TButton *> m_botoesEdicao;
};

extern TFormRCA *FormRCA;
