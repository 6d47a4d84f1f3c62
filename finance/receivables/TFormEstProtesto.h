#pragma once
// "Estorno de Protestos": receivable documents in a protest state ('EP',
// 'PT', 'NE'), marked and returned to 'LA' in one transaction.

#include "core/TFormBase.h"
#include "finance/receivables/PainelProtesto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormEstProtesto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstProtesto(QWidget *parent = nullptr);
    ~TFormEstProtesto() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    kv::PainelProtesto Filtro;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QueryDoc;
    TDataSource DsDoc;
    // Marking, the marked total and the title clicks over QueryDoc.
    kv::ListaProtesto Lista;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    // The double-click: flips the current row's mark.
    void MarcarLinha();

private:
};

extern TFormEstProtesto *FormEstProtesto;
