#pragma once
// The register of services that service invoices bill, with a page listing
// the company's products.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TTabSheet;

class TFormProServ : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormProServ(QWidget *parent = nullptr);
    ~TFormProServ() override;

    TDBEdit *DBEditDes;
    TDBEdit *DBEditUn;
    TDBEdit *DBEditRef;
    TDBEdit *DBEditNCM;
    TBitBtn *bbNcm;
    TEdit *EditNcmDes;
    TDBEdit *DBEditVl;
    TMemo *MemoObs;
    TEdit *EditUsuCad;
    TEdit *EditUsuAlt;

    // The relation of the company's products.
    TTabSheet *TabSheetRelacao;
    TBitBtn *bbSelVend;
    TBitBtn *BitBtn2;  // Imprimir
    TBitBtn *BitBtn1;  // Exportar
    TPanel *PanelTotal;
    TDBGrid *DBGridRelacao;
    TQuery QueryRelacao;
    TDataSource DsRelacao;

    void FormCreate(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void bbSelVendClick(TObject *Sender);
    void BitBtn2Click(TObject *Sender);
    void BitBtn1Click(TObject *Sender);

    // The relation's statement.
    static QString SqlRelacao(int empresa);

private:
    // A price not above zero: the warning, the price focused, a silent stop.
    void RecusaValorZero();
    void AntesDeGravar(TDataSet *DataSet);
    void DepoisDeGravar(TDataSet *DataSet);
    void AposRolagem(TDataSet *DataSet);

    // The notes as last read or saved.
    QString m_obs;
};

// The one instance, null while none is open.
extern TFormProServ *FormProServ;
