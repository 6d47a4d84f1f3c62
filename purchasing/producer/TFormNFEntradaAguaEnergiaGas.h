#pragma once
// "Entrada de Água/Energia Elétrica/Gás": the energy, gas and water bills
// (and other utility bills) the company receives, with the fiscal fields of
// their models, their service items with ICMS, ICMS ST, PIS and COFINS, and
// one payable due on the chosen date. A bill is saved once and only shown,
// searched and deleted afterwards. The rules, the data module and the save
// and deletion are ContaConsumo's.

#include "core/TFormCRUDDataSet.h"
#include "purchasing/producer/ContaConsumo.h"

#include <QString>

#include <memory>
#include <vector>

class TBitBtn;
class TCriadorLookup;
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
class TComboBox;
class TDMServ;
class TServicoServ;

class TFormNFEntradaAguaEnergiaGas : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormNFEntradaAguaEnergiaGas(QWidget *parent = nullptr);
    ~TFormNFEntradaAguaEnergiaGas() override;

    static QString TituloRotina();

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr, *tbBuscar = nullptr, *tbSair = nullptr;
    TPageControl *PageControl1;
    TTabSheet *TabCabecalho, *TabItens;

    TDBEdit *DBEditForn, *DBEditOpNF, *DBEditTC, *DBEditNum, *DBEditSerie, *DBEditSubSerie, *DBEditEmi,
        *DBEditEnt, *DBEditTotal;
    TEdit *EditFornDes, *EditFornFan, *EditOpNFDes, *EditTCDes;
    TBitBtn *bbForn, *bbAddForn, *bbOpNF, *bbTC;
    TComboBox *cbServModelo, *cbCodConsumo, *cbTipoLigacao, *cbGrupoTensao;
    TDateTimePicker *dtpVencimento;
    TMemo *MemoObs;

    // The item panel's edits with the field of the panel each holds.
    std::vector<std::pair<TEdit *, QString kv::PainelItemServ::*>> EditsItem;
    TEdit *EditServico, *EditVlTotal, *EditCFOP, *EditCST, *EditCSTPisCofins, *EditObs;
    TBitBtn *bbServico, *bbCFOP, *bbCST, *bbCSTPisCofins;
    TPanel *PanelItem;
    TDBGrid *DBGridItens;

    TDMServ *DM() const { return m_dm; }
    TServicoServ *Servico() const { return m_servico.get(); }

    TDataSource *CriarDataSource() override;
    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbAddFornClick(TObject *Sender);
    void cbServModeloChange(TObject *Sender);
    void AjustaCamposModelo();
    void CarregaCodigosConsumo();
    void CalculaImpostos();
    void VerificaItemExistente();
    void IncluiItem();
    void LimpaItem();
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *DataSet);
    // The search SQL of a lookup (1 by code, 2 search).
    QString SQLConsulta(const QString &campo, quint8 tipo) const;
    // 'E' for a supplier of the company's state; 'F' for one without a state
    // or abroad ("EX"); 'I' otherwise.
    QChar OrigemCFOP() const;

private:
    void montaCabecalho(QWidget *pagina);
    void montaItens(QWidget *pagina);
    kv::PainelItemServ painel() const;
    void mostraPainel(const kv::PainelItemServ &p);
    bool inserindo() const;

    TDMServ *m_dm = nullptr;
    std::unique_ptr<TServicoServ> m_servico;
    TCriadorLookup *m_lookupFornecedor = nullptr, *m_lookupOperacao = nullptr, *m_lookupCobranca = nullptr;
};

extern TFormNFEntradaAguaEnergiaGas *FormNFEntradaAguaEnergiaGas;
