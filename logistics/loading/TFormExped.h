#pragma once
// "Expedição de Carregamentos": a loading that was invoiced and mapped and
// not yet dispatched is dispatched ('AT', "aguardando trânsito"), shown
// through the sales data module's shared loading viewer.

#include "core/TFormBase.h"

class TPanel;
class TToolBar;
class TToolButton;

class TFormExped : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormExped(QWidget *parent = nullptr);
    ~TFormExped() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbExpedir;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbBuscarClick(TObject *Sender);
    void tbExpedirClick(TObject *Sender);
};

extern TFormExped *FormExped;
