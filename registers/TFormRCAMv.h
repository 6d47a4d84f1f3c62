#pragma once
// The register of manual debit and credit entries of a representative in a
// company: value, nature, posting date, status and a free history text. The
// history is written in the same transaction as its movement.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TDateTimePicker;
class TDBCheckBox;
class TDBRadioGroup;
class TDMRCAMv;
class TEdit;
class TMemo;

class TFormRCAMv : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormRCAMv(QWidget *parent = nullptr);
    ~TFormRCAMv() override;

    TDBEdit *DBEditEmp, *DBEditRca, *DBEditValor;
    TEdit *EditEmpDes, *EditRcaDes;
    TBitBtn *bbEmp, *bbRca;
    TDBCheckBox *DBCBAtiva;
    TDBRadioGroup *DBRGNatureza;
    TDateTimePicker *DTPLanc;
    TMemo *MemoHistorico;
    TDMRCAMv *DMRCAMv = nullptr;

    void RetornaSQL(QObject *Sender, quint8 Tipo, QString &SQL);
    void tbNovoClick(TObject *Sender);
    // The posting date from its picker, the row, then its history, all in
    // one transaction; a refusal leaves the movement in edit.
    void tbGravarClick(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;

private:
    void MudouEstado(TEstadoTela estado);
    void MudouRegistro(TDataSet *DataSet);
};

extern TFormRCAMv *FormRCAMv;
