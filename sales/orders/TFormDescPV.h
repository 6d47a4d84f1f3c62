#pragma once
// The register of one-time discount grants: a percentage for a customer, a
// representative and/or a payment plan, each left empty for "any".

#include "core/TCriadorSQL.h"
#include "core/TFormCRUD.h"

#include <QList>
#include <QPair>

class TBitBtn;
class TDBEdit;
class TDMDescPV;
class TEdit;
class TPanel;

class TFormDescPV : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormDescPV(QWidget *parent = nullptr);
    ~TFormDescPV() override;

    TPanel *PanelTitulo;
    TPanel *PanelDados;
    TDBEdit *DBEditCli;
    TBitBtn *bbCli;
    TEdit *EditCliDes;
    TDBEdit *DBEditPlpg;
    TBitBtn *bbPlpg;
    TEdit *EditPlpgDes;
    TDBEdit *DBEditRca;
    TBitBtn *bbRca;
    TEdit *EditRcaDes;
    TDBEdit *DBEditPerc;

    // Null before the form's creation.
    TDMDescPV *DM() const { return m_dm; }

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);

private:
    void MudouRegistro(TDataSet *DataSet);
    void MudouEstado(TEstadoTela estado);
    void ConfereCodigoFocado();

    TDMDescPV *m_dm = nullptr;
    // The code fields checked while they hold the focus.
    QList<QPair<QWidget *, TProvedorSQL>> m_codigos;
};

extern TFormDescPV *FormDescPV;
