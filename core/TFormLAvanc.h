#pragma once
// The multi-selection search form ("Localização"): a check column in front
// of the search statement's columns marks rows (double click or Space in it;
// its title marks or clears every row); Enter keeps the marked rows, or the
// current row when none is marked. The other columns search at every key.
// It lists every row of the statement, read a page at a time as the grid is
// scrolled.

#include "core/FormBusca.h"
#include "platform/db/ConsultaPaginada.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TUpdateSQL.h"

class TFormLAvanc : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormLAvanc(QWidget *parent = nullptr);
    ~TFormLAvanc() override;

    // Cached updates: the marks live only in memory.
    kv::ConsultaPaginada QueryLoc;
    TUpdateSQL UsLoc;
    TDataSource DsLoc;

    TQuery &Consulta() override { return QueryLoc; }
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;

    // Shows only the marked rows (" check = 'X' ") while on.
    void FiltraMarcadas(bool ligado);
    bool AlgumaMarcada();

    static bool ColunaTexto;

private:
    void marca(const QString &valor);
};
