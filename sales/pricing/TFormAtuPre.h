#pragma once
// The price update: copies each book's sale price into its three channel
// prices wherever they differ.

#include "core/TFormBase.h"

class TEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormAtuPre : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuPre(QWidget *parent = nullptr);
    ~TFormAtuPre() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAtualizar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TLabel *LabelEmpresa;
    TEdit *EditEmpresa;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbAtualizarClick(TObject *Sender);
};

extern TFormAtuPre *FormAtuPre;
