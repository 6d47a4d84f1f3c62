#pragma once
// The operations of transfers between the companies of the group: for each
// active company as origin and every other company as destination, the main
// invoice operation and two alternatives. The grid is always writable and
// every posted row is written at once.

#include "core/TFormBase.h"
#include "fiscal/taxrules/EditorRegras.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class QRect;
class TColumn;
class TCriadorLookupGrid;
class TDBGrid;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormTribEmpTransf : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTribEmpTransf(QWidget *parent = nullptr);
    ~TFormTribEmpTransf() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbSair;
    TGroupBox *GroupBoxEmp;
    TDBGrid *DBGridEmp;
    TGroupBox *GroupBoxTransf;
    TDBGrid *DBGridEmpTransf;

    TQuery QEmp;
    TDataSource DsEmp;
    TQuery QTribTransf;
    TDataSource DsTribTransf;

    std::unique_ptr<kv::EditorRegras> Editor;
    std::unique_ptr<TCriadorLookupGrid> LookupsGrade;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    // F7 (every destination) or F8 (only those without a valid main
    // operation) on an operation column: that column's operation repeated.
    void DBGridEmpTransfKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void Repete(bool sobrescreve);

    // The operation statements of the origin company current in the list
    // (1 by code, 2 search): its active outgoing transfer operations.
    QString SqlOperacao(quint8 tipo) const;
};

// The one instance, null while none is open.
extern TFormTribEmpTransf *FormTribEmpTransf;
