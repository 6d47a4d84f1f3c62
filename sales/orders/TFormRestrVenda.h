#pragma once
// The sales restrictions of the current company: how much of a product, in
// one packaging, a customer may order within a number of days. The list is
// edited in memory and saved as a whole: the company's restrictions are
// replaced by the list in one transaction.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormRestrVenda : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRestrVenda(QWidget *parent = nullptr);
    ~TFormRestrVenda() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *gbPro;
    TEdit *EditProcod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditUVEDes;
    TEdit *EditUn;
    TEdit *EditMult;
    TEdit *EditUVECod;
    TEdit *EditQtde;
    TEdit *EditDias;
    TDBGrid *DBGrid1;
    TQuery QRestrVenda;
    TDataSource DsRestrVenda;

    bool Editando() const { return m_editando; }

    void FormShow(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void EditProcodExit(TObject *Sender);
    void EditDiasKeyPress(TObject *Sender, QChar &Key);
    void DBGrid1DblClick(TObject *Sender);
    // Adds the restriction typed in the group, or replaces the listed one of
    // the same product and packaging; false after a refusal.
    bool AdicionaRestricao();
    // Replaces the company's restrictions by the list, in one transaction.
    void GravaRestricoes();
    void LimpaGrupo();

private:
    void AbreLista();
    void MudaModo(bool editando);

    bool m_editando = false;
    QString m_produtoNaEntrada;
};

extern TFormRestrVenda *FormRestrVenda;
