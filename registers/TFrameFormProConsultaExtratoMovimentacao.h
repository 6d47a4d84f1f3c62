#pragma once
// The stock movements of one product in the current company over a period,
// with the balance before and after each, and the period's opening balance,
// entries, exits and closing balance.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

#include <QDate>

class TBitBtn;
class TDBGrid;
class TDateTimePicker;
class TLabel;

class TFrameFormProConsultaExtratoMovimentacao : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameFormProConsultaExtratoMovimentacao(QWidget *parent = nullptr);
    ~TFrameFormProConsultaExtratoMovimentacao() override;

    int CodigoProduto = 0;
    TDateTimePicker *DTPEstIni;
    TDateTimePicker *DTPEstFim;
    TQuery QueryEstMv;
    TDataSource DsEstMv;
    TDBGrid *DBGridDocAb;
    TLabel *lbSaldoInicial;
    TLabel *lbEntrada;
    TLabel *lbSaida;
    TLabel *lbSaldoFinal;
    TBitBtn *bbSelAb;
    TBitBtn *bbImprExtPro;

    // Any error is shown as a warning.
    void bbSelAbClick(TObject *Sender);
    void bbImprExtProClick(TObject *Sender);

    // The movement list; parameters: product, company, first and last
    // instant of the period.
    static QString SQLExtrato();
};
