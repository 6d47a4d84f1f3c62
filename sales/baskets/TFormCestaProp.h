#pragma once
// "Proposta de Cesta Básica": a basket offered to one customer, its terms,
// its items priced by the price book, the discount and sale value with
// their scenarios, and three read-only panels (reservations, accumulated
// sales, the customer's purchases). Saves and deletions go through the
// window-less proposal rules.

#include "core/TFormBaseCadastro.h"
#include "sales/baskets/PropostaCesta.h"

#include <QString>

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TRadioGroup;
class TTabSheet;

class TFormCestaProp : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCestaProp(QWidget *parent = nullptr);
    ~TFormCestaProp() override;

    TQuery &QueryProp = QueryCadastro;
    TDataSource &DsProp = DsCadastro;

    TToolButton *tbSalvarComo;
    TToolButton *tbImprProp, *tbImprPropVl, *tbAprovar, *tbDesaprovar, *tbProduzir, *tbEtiquetas, *tbImprProd;

    TDBEdit *DBEditDes;
    TDBEdit *DBEditDtProg;
    TPageControl *PageControlProp;
    TTabSheet *TabProposta, *TabItens, *TabObs, *TabReserva;
    TTabSheet *TabVendas, *TabHistorico;

    TDBEdit *DBEditLP, *DBEditTC, *DBEditPlpg, *DBEditCli;
    TBitBtn *bbLP, *bbTC, *bbPlpg, *bbCli;
    TEdit *EditLPDes, *EditTCDes, *EditPlpgDes, *EditCliDes;
    TDBEdit *DBEditCliNome, *DBEditCliCnpj, *DBEditCliEmail, *DBEditCliUF, *DBEditCliMun, *DBEditCliFone,
        *DBEditCliContato;
    TBitBtn *bbUF, *bbMun;
    TEdit *EditUFDes, *EditMunDes;
    TDBCheckBox *DBCheckCadCli;
    // "Cliente" holds "Cliente carteira" and "Dados básicos para cliente não
    // cadastrado".
    TGroupBox *GroupBoxCliente, *GroupBoxCarteira, *GroupBoxNaoCadastrado;

    TGroupBox *GroupBoxItens;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes, *EditQtde, *EditVlVen, *EditEstDisp;
    TDBGrid *DBGridItens;
    TDBEdit *DBEditCesta;
    TBitBtn *bbCesta;
    TEdit *EditCestaDes;
    TDBRadioGroup *DBRadioCadPro;

    TMemo *MemoObsNF, *MemoObs, *MemoObsSep;

    TEdit *EditNumItens;
    TDBEdit *DBEditPercDesc, *DBEditTotal;
    TEdit *EditCenVl[7], *EditCenPerc[7], *EditCenCom[7];
    TDBRadioGroup *DBRadioSta;

    // "Consulta Reserva"
    TEdit *EditResPro, *EditResProDes;
    TBitBtn *bbResPro, *bbConsultar;
    TDBGrid *DBGridReserva;
    TEdit *EditEstFisico, *EditEstBloq, *EditEstRes, *EditEstDiverg, *EditEstPend, *EditEstDisp2;
    // "Vendas Acumuladas"
    TEdit *EditEmpVen, *EditEmpVenDes;
    TBitBtn *bbEmpVen, *bbSelecionarVen;
    TDateTimePicker *DataIniVen, *DataFimVen;
    TComboBox *ComboApresentacao;
    TRadioGroup *RadioClassificacao;
    TDBGrid *DBGridVendas;
    // "Histórico de Compras do Cliente"
    TEdit *EditEmpHist, *EditEmpHistDes;
    TBitBtn *bbEmpHist, *bbSelecionarHist;
    TDateTimePicker *DataIniHist, *DataFimHist;
    TDBGrid *DBGridNotas, *DBGridItensNota;

    TQuery QueryItens;
    TDataSource DsItens;
    TQuery QueryReserva, QueryVendas, QueryNotas, QueryItensNota;
    TDataSource DsReserva, DsVendas, DsNotas, DsItensNota;

    void CarregarObservacoes();
    void CalcularTotais();
    void BuscarProduto();
    void TratarItemNoPedido();
    bool ValidarItem();
    void IncluirItem();
    void CarregarItensCesta();
    void tbGravarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbSalvarComoClick(TObject *Sender);
    void bbConsultarClick(TObject *Sender);
    void bbSelecionarVenClick(TObject *Sender);
    void bbSelecionarHistClick(TObject *Sender);
    void tbAprovarClick(TObject *Sender);
    void tbDesaprovarClick(TObject *Sender);
    void tbProduzirClick(TObject *Sender);
    void tbEtiquetasClick(TObject *Sender);
    // "&Impr.Prop" (0), "Impr.Prop.$" (1) and "Impr.Prod" (2).
    void Imprime(int qual);
    // The quantity the production dialog proposes: the last one typed in
    // this run of the program.
    static QString UltimaQtdeProducao;
    void QueryPropNewRecord(TDataSet *DataSet);
    void QueryPropAfterScroll(TDataSet *DataSet);

    // The terms of the open proposal, for its product search.
    static TFormCestaProp *Aberta;

private:
    bool editando() const;
    int campoInteiro(const char *campo) const;
    void abreProposta(int cod);
    void limpaEntrada();
    void habilitaControles();
    bool termosInformados();
    void saiPercDesc();
    void saiTotal();
    QString m_obs, m_obssep, m_obsnf;
    // The items as the proposal was loaded, which its save must find stored.
    QList<kv::ItemProposta> m_itensLidos;
};

extern TFormCestaProp *FormCestaProp;
