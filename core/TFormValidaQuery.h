#pragma once
// "Valida Query": runs a statement typed by support staff on the application
// database and shows its rows, which can be exported like any listing.
// Opened by the routine key "formvalidaquery"; the routine's rights decide
// who sees it. The statement is opened, not executed: one without a result
// set (an update) still runs, then fails with the engine's error.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TDBGrid;
class TMemo;

class TFormValidaQuery : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormValidaQuery(QWidget *parent = nullptr);
    ~TFormValidaQuery() override;

    TMemo *Memo1;
    TQuery QExecutaQuery;
    TDataSource DsExecutaQuery;
    TDBGrid *DBGrid1;
    TBitBtn *bbSelecionar;
    TBitBtn *BitBtn1;

    void bbSelecionarClick(TObject *Sender);
    void BitBtn1Click(TObject *Sender);
};

// The single instance while it is open.
extern TFormValidaQuery *FormValidaQuery;
