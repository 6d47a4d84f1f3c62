#pragma once
// The sections of the company departments (sece), kept on the central data
// module's dataset: a new section is numbered within its department, and a
// section never moves to another department. While the form exists it is
// the dataset's serving form there.

#include "registers/FormCadastroPlano.h"

#include "core/TCriadorSQL.h"

class TBitBtn;
class TEdit;

class TFormSecE : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormSecE(QWidget *parent = nullptr);
    ~TFormSecE() override;

    TPanel *PanelTitulo;
    // The department: code, its list and its name.
    TDBEdit *DBEdit2;
    TBitBtn *bbDepE;
    TEdit *EditDepEDes;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);

private:
    TProvedorSQL m_departamento;
};

extern TFormSecE *FormSecE;
