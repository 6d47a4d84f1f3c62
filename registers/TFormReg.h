#pragma once
// The register of regionals, kept on the sales data module's dataset. A
// regional has no name of its own: it is "REGIONAL " and the name of the
// supervisor who heads it, an employee of function 'SP' who heads no other.

#include "registers/FormCadastroPlano.h"

class TBitBtn;
class TEdit;

class TFormReg : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormReg(QWidget *parent = nullptr);

    TEdit *EditSupDes;
    TEdit *EditRegDes;
    TBitBtn *bbSup;

    void DBEdit1Enter(TObject *Sender);
    void DBEdit1Exit(TObject *Sender);
    void DBEdit1Change(TObject *Sender);
    void DBEdit1KeyPress(TObject *Sender, QChar &Key);
    void bbSupClick(TObject *Sender);

protected:
    QString DescricaoExcluida() const override;

private:
    void nomeiaRegional();
};

extern TFormReg *FormReg;
