#pragma once
// The cash flow of the current month day by day and of the current year
// month by month. Only reads; the pivots run in the database.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>

class TButton;
class TDBGrid;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormFluxoCaixa : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFluxoCaixa(QWidget *parent = nullptr);
    ~TFormFluxoCaixa() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbExportar;
    TToolButton *tbSair;
    TButton *bbSel;
    TPageControl *PageControl1;
    TTabSheet *TabDiario;
    TTabSheet *TabMensal;
    TDBGrid *DBGridDescricaoDias;
    TDBGrid *DBGridDias;
    TDBGrid *DBGridDescricaoMeses;
    TDBGrid *DBGridMeses;

    TQuery QDiaria;
    TDataSource DsDiaria;
    TQuery QMensal;
    TDataSource DsMensal;

    // The server's day when the form was created.
    QDate Hoje;

    void FormCreate(TObject *Sender);
    void bbSelClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
};

extern TFormFluxoCaixa *FormFluxoCaixa;
