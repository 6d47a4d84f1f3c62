#pragma once
// Pending stock maintenance: the company's products with a pending
// quantity, a quantity typed per product and what becomes of it (released
// for sale, a damage invoice, a customer return invoice, or released and
// converted to an outlet product).

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TCheckBox;
class TComboBox;
class TDBGrid;
class TEdit;
class TToolBar;
class TToolButton;

class TFormManEstPend : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManEstPend(QWidget *parent = nullptr);
    ~TFormManEstPend() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditFpeCod, *EditDep, *EditSec, *EditCat, *EditSubCat, *EditMarcasCod, *EditFam;
    TCheckBox *CheckDispVen;
    TComboBox *cbOrdem, *cbEstFim;
    TDBGrid *DBGrid1;
    TQuery QueryEst;
    TDataSource DsEst;

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void QueryEstBeforePost(TDataSet *DataSet);
    bool Editando() const { return m_editando; }

private:
    void defineEstado(bool editando);
    // False when the release was refused (the user was told why).
    bool libera();

    bool m_editando = false;
};

// The one instance, null while none is open.
extern TFormManEstPend *FormManEstPend;
