#pragma once
// The choice of the base invoice of a complement: the company's invoices a
// complement may refer to (of the kind's nature, own-issued only when asked,
// with the caller's extra filter line), newest first, with the items of the
// current one. Enter or a double click chooses, Esc gives up; a click on a
// column's title searches it.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TDBGrid;
class TGroupBox;

class TFormComplICMSListaNF : public TForm
{
    Q_OBJECT
public:
    explicit TFormComplICMSListaNF(QWidget *parent = nullptr);
    ~TFormComplICMSListaNF() override;

    // Set by the caller before showing: 0 entry, 1 exit.
    int Natureza = 1;
    bool SomenteEmissaoPropria = false;
    QString FiltroAdicional;

    TGroupBox *GBNF;
    TDBGrid *DBGridNF;
    TGroupBox *GBItens;
    TDBGrid *DBGridItens;
    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryItens;
    TDataSource DsItens;

    void FormShow(TObject *Sender);
    // Enter: chooses unless the list is empty.
    void Escolhe();
};
