#pragma once
// The products each representative may sell. The user chooses one or
// several representatives and product filters, marks products in the list
// and saves; one save applies the same changes to every chosen
// representative in one transaction, only for the products whose mark was
// changed. Each representative's rows are rewritten after locking his rca
// row, so two workstations saving one representative at once end with the
// second one's choice.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>
#include <QVariantList>

#include <memory>

class TBitBtn;
class TCriadorLookUpDepartamentalizacao;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TToolBar;
class TToolButton;

class TFormRCAPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRCAPro(QWidget *parent = nullptr);
    ~TFormRCAPro() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    // "RCA": one code, or "VÁRIOS" with the codes in the description.
    TEdit *EditRCA, *EditRCADes;
    TBitBtn *bbRCA;
    // "Filtros".
    TEdit *EditForn, *EditDep, *EditSec, *EditCat, *EditSCat, *EditMarca, *EditFam;
    TDBGrid *DBGrid1;
    TQuery QRcaPro;
    TDataSource DsRcaPro;

    TGridCustomizado *Grade() const { return m_grade.get(); }

    // Browse (true) or marking (false): the buttons, the grid and the
    // filters that each allows.
    void DefineModo(bool consulta);
    void tbSelecionarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    // The chosen representatives.
    QList<int> Representantes() const;
    QString SqlProdutos(QVariantList &valores) const;

private:
    std::unique_ptr<TGridCustomizado> m_grade;
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> m_departamentos;
    bool m_consulta = true;
};

extern TFormRCAPro *FormRCAPro;
