#pragma once
// "Caixa Balcão" of the card-payment cash desk: the counter orders waiting
// at the cash desk, with the operation cell, and the receipt of the order
// double-clicked. The list and the operation cell's rules are the cash
// desk's (CaixaBalcao); one instance at most.

#include "core/TFormBase.h"

#include <QVariant>

#include <functional>
#include <memory>

class TColumn;
class TDBGrid;
class TGroupBox;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {
class CaixaBalcao;
}

class TFormCaixaBalcaoTEF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcaoTEF(QWidget *parent = nullptr);
    ~TFormCaixaBalcaoTEF() override;

    std::unique_ptr<kv::CaixaBalcao> Caixa;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TDBGrid *DBGridB;

    // The receipt of the current order, shown modally; the list is rebuilt
    // after it, however it ends. Empty: TFormCaixaBalcaoRecebTEF; tests set
    // a stand-in.
    static std::function<void(TFormCaixaBalcaoTEF *)> AbreRecebimento;

    void FormShow(TObject *Sender);
    void SelecionaPedidos();
    void DBGridBDblClick(TObject *Sender);
    void DBGridBColEnter(TObject *Sender);
    void DBGridBColExit(TObject *Sender);
    void DBGridBKeyPress(TObject *Sender, QChar &Key);

private:
    void desenhaPedido(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column, int State);
    QVariant m_operacaoGuardada;
};

extern TFormCaixaBalcaoTEF *FormCaixaBalcaoTEF;
