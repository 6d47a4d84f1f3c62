#pragma once
// The register of states: country and region chosen by lookup, and a free
// message per state kept outside the dataset and written with the row.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TDMUF;
class TEdit;
class TMemo;

class TFormUF : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormUF(QWidget *parent = nullptr);
    ~TFormUF() override;

    TDBEdit *DBEditSigla;
    TDBEdit *DBEditCodIBGE;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditIE;
    TDBEdit *DBEditConv;
    TDBEdit *DBEditPais;
    TBitBtn *bbPais;
    TEdit *EditPaisDes;
    TDBEdit *DBEditTUFReg;
    TBitBtn *bbTUFReg;
    TEdit *EditTUFRegDes;
    TMemo *Mufmen;
    TDMUF *DMUF = nullptr;

    // The row and, when it changed, the message, in one transaction.
    void tbGravarClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;

private:
    // The message as last read or written, to know whether it changed.
    QString m_mensagemLida;
};

extern TFormUF *FormUF;
