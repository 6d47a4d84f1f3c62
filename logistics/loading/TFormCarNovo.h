#pragma once
// "Filtro": the orders a new loading may take, restricted to one or several
// companies, sales representatives, customer groups and fiscal operations.
// Shown modally before a new loading; "&Selecionar" closes it with OK and the
// caller reads the four boxes.

#include "platform/ui/Forms.h"

class TButton;
class TCriadorLookup;
class TEdit;
class TGroupBox;

class TFormCarNovo : public TForm
{
    Q_OBJECT
public:
    explicit TFormCarNovo(QWidget *parent = nullptr);
    ~TFormCarNovo() override;

    TGroupBox *GroupBox1;
    TEdit *EditEmp;
    TButton *bbEmp;
    TEdit *EditEmpDes;
    TEdit *EditRCA;
    TButton *bbRCA;
    TEdit *EditRCADes;
    TEdit *EditGrupoCliCod;
    TButton *bbGrupoCli;
    TEdit *EditGrupoCliDes;
    TEdit *EditOPNF;
    TButton *bbOPNF;
    TEdit *EditOPNFDes;
    TButton *bbSelecionar;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
};
