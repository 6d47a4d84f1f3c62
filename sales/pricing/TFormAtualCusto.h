#pragma once
// "Atualizar Custo": gives one product of the current company a new cost
// over a period through the server's recalculation, after the user confirms
// with his password, and shows the server's answer.

#include "core/TFormBase.h"
#include "sales/pricing/FiltrosPreco.h"

class TDateTimePicker;
class TEdit;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormAtualCusto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtualCusto(QWidget *parent = nullptr);
    ~TFormAtualCusto() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAtualizar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    kv::FiltroCodigo Produto;  // EditProCod, bbPro, EditProDes
    TEdit *EditCusto;
    TDateTimePicker *Dtinicio;
    TDateTimePicker *Dtfim;
    TMemo *MemoRetorno;

    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbAtualizarClick(TObject *Sender);
};

extern TFormAtualCusto *FormAtualCusto;
