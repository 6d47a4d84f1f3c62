#pragma once
// "Atualizar Custo Real": every product of the current company with its real
// cost, typed in the grid and saved together in one transaction. A save the
// database refuses shows its message and keeps the typed costs for another
// try.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TColumn;
class TDBGrid;
class TToolBar;
class TToolButton;

class TFormAtuCReal : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuCReal(QWidget *parent = nullptr);
    ~TFormAtuCReal() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBGrid *DBGrid1;
    TQuery Query1;
    TUpdateSQL UpdateSQL1;
    TDataSource DataSource1;

    bool Alterando() const { return m_alterando; }

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void tbSelecionarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    // True when the costs were written; a refusal was shown to the user.
    bool Grava();
    void DBGrid1TitleClick(TColumn *Column);

private:
    void consulta();

    bool m_alterando = false;
};

extern TFormAtuCReal *FormAtuCReal;
