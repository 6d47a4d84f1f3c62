#pragma once
// "Manutenção de Notas de Saída": an outgoing invoice of the company is
// corrected after invoicing (dates, freight, carrier, model, total,
// volumes, observation, the items' taxes; number, series and access key of
// an invoice issued by the partner). Header, items, NF-e record and
// observation are saved in one transaction.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class QProgressBar;
class TButton;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormManNFSai : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManNFSai(QWidget *parent = nullptr);
    ~TFormManNFSai() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    QProgressBar *pBImportar;
    TDBEdit *DBEditOperacao;
    TEdit *EditOpNFDes;
    TDBEdit *DBEdit3;
    TDBEdit *DBEdit4;
    TDBEdit *DBEditEmissao;
    TDBEdit *DBEdit7;
    TDBEdit *DBEditLancamento;
    TDBEdit *DBEditHoraSaida;
    TEdit *EditForDes;
    TEdit *EditCNPJ;
    TComboBox *cbModelo;
    TDBEdit *DBEdit28;
    TDBEdit *EditT;
    TButton *bbT;
    TEdit *EditTDes;
    TDBRadioGroup *DBRadioGroup1;
    TMemo *Mnfobs;
    TDBGrid *DBGridNFI;
    // The tax box: the items' sums.
    TEdit *EditBCICMS;
    TEdit *EditICMS;
    TEdit *EditBCST;
    TEdit *EditST;
    TEdit *EditSeguro;
    TEdit *EditOutrasDesp;
    TEdit *EditIPI;
    TEdit *EditDesconto;
    TEdit *EditIsento;
    TEdit *EditOutros;
    TDBEdit *DBEditVlPro;
    TDBEdit *DBEdit2;
    TDBEdit *DBEditVolumes;
    TDBEdit *DBEdit10;

    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TDataSource DsNFI;
    TQuery QueryNFe;
    TDataSource DsNFe;
    TQuery QueryNFOD;
    TDataSource DsNFOD;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void DsNFStateChange(TDataSource *Sender);
    void DBEdit7Exit(TObject *Sender);
    void DBEdit10Exit(TObject *Sender);
    void DBGridNFIKeyPress(TObject *Sender, QChar &Key);
    void DBGridNFIColExit(TObject *Sender);

    static QString SQLBusca(int empresa);
    // The statement of a grid column's lookup: by code (1) or search (2);
    // empty for a column without one.
    QString SQLColuna(int coluna, int tipo) const;

private:
    bool editando() const;
    void abre(TQuery &consulta, const QVariantList &parametros);
    void carrega();
    bool gravaNFe();

    QString m_observacao;
    QString m_tipoOperacao;
    bool m_incluir = false;
    bool m_alterar = false;
    bool m_excluir = false;
};

extern TFormManNFSai *FormManNFSai;
