#pragma once
// The search form of the lookup dialogs ("Pesquisar"): the rows of a search
// statement in a read-only grid, narrowed by typing into the grid. The typed
// text shows in the status bar and is searched in the selected column once
// the typing pauses (text columns from two characters on, or at once on
// Enter). Clicking a title searches and sorts by that column. Double click
// or Enter chooses the current row and leaves the query open; Esc closes it.

#include "core/FormBusca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TFormL : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormL(QWidget *parent = nullptr);
    ~TFormL() override;

    TQuery QueryLoc;
    TDataSource DsLoc;

    // The first-column set-up on show runs only while this is set.
    bool ConfiguraAoMostrar = true;

    TQuery &Consulta() override { return QueryLoc; }
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBColEnter(TObject *Sender) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;
    // The typing pause is over: searches the typed text.
    void Timer1Timer(TObject *Sender) override;

    // Rebuilds the query's statement to search and order by `campo` (a
    // column name or expression), descending; the query is closed.
    void ReconstroiPara(const QString &campo);

    // The search column is a text column (the key filter's choice).
    static bool ColunaTexto;

private:
    void busca(bool forcada);

    int m_colunaReconstruida = -1;
    int m_colunaUltimaBusca = -1;
    QString m_textoUltimaBusca;
};
