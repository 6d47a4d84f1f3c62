#pragma once
// The divergent quantity of every product of the current company, edited
// in a grid and written as each row is posted.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Forms.h"

class TDBGrid;
class TToolBar;
class TToolButton;

class TFormMnQtdeDiverg : public TForm
{
    Q_OBJECT
public:
    explicit TFormMnQtdeDiverg(QWidget *parent = nullptr);
    ~TFormMnQtdeDiverg() override;

    TToolBar *ToolBar1;
    TToolButton *tbSair;
    TDBGrid *DBGrid;
    TQuery QQtdeDiverg;
    TUpdateSQL USQdteDiverg;
    TDataSource dsQtdeDiverg;
};

// The one instance, null while none is open.
extern TFormMnQtdeDiverg *FormMnQtdeDiverg;
