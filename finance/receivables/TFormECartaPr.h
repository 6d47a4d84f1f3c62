#pragma once
// "Impressão de Cartas de Prorrogações de Vencimentos": the entry invoices
// whose payment dates were extended in a period, optionally only some
// numbers, and the printing of one letter per invoice on a text printer.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormECartaPr : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormECartaPr(QWidget *parent = nullptr);
    ~TFormECartaPr() override;

    TToolBar *ToolBar1;
    TToolButton *TBImprimir, *tbAjuda, *tbSair;
    TPanel *Panel5;
    TDateTimePicker *Dinicio, *Dfim;
    TRadioGroup *RGImpr;
    TEdit *Edit1;
    TDBGrid *DBcb;
    TQuery QueryProrr;
    TDataSource DsProrr;

    // Reads the list again; false (list closed, printing off) when a check
    // failed.
    bool Recarrega();
    void TBImprimirClick(TObject *Sender);
    void RGImprClick(TObject *Sender);
    void Edit1KeyPress(TObject *Sender, QChar &Key);

    // The server's moment of the last reading, the letters' date.
    QDateTime DataCarta() const { return m_dataCarta; }

private:
    void fechaLista();
    QDateTime m_dataCarta;
    int m_ultimaEscolha = 0;
};

extern TFormECartaPr *FormECartaPr;
