#pragma once
// What the invoice choosers of the return screens share: a list of invoices
// over the items of the current one, the search as the user types in the
// list, Esc to give up and Enter (or a double click) to choose once the
// chooser's own checks pass. Each chooser builds its own statement, line by
// line, with one search condition "... like :0" and one ORDER BY line; the
// search rewrites only those two lines.

#include "platform/db/ConsultaPaginada.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

#include <QStringList>

class TColumn;
class TDBGrid;
class TGroupBox;
class TStatusBar;

namespace kv {

class TFormEscolhaNota : public TForm
{
    Q_OBJECT
public:
    explicit TFormEscolhaNota(QWidget *parent = nullptr);
    ~TFormEscolhaNota() override;

    TGroupBox *GBNF;
    TDBGrid *DBGridNF;
    TGroupBox *GBItens;
    TDBGrid *DBGridItens;
    TStatusBar *StatusBar1;

    // Read a page at a time in the list's order: a search that matches a
    // tenth of a hundred thousand invoices shows its first rows at once, and
    // the grid reads on as it is scrolled.
    ConsultaPaginada QueryNF;
    TDataSource DsNF;
    TQuery QueryNFItens;
    TDataSource DsNFItens;

    // The typed search text (second panel of the status bar).
    QString TextoBusca() const;

    // The list statement as the chooser builds it, before any search.
    virtual QStringList LinhasSQL() const = 0;
    // Checks Enter runs before choosing; false keeps the chooser open.
    virtual bool ConfereEscolha() = 0;

    // Rebuilds the list from the chooser's statement, every number listed.
    void CarregarNotas();
    // Searches the selected column of the list for the text, as typing it
    // would (the text is matched literally).
    void Busca(const QString &texto);
    // The column the list is searched by (-1 before any search by column).
    int ColunaBusca() const { return m_colunaBusca; }

    void QueryNFAfterScroll(TDataSet *DataSet);
    void DBGridNFColEnter(TObject *Sender);
    void DBGridNFKeyPress(TObject *Sender, QChar &Key);
    void DBGridNFTitleClick(TColumn *Column);
    virtual void DBGridNFDblClick(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);

protected:
    // Chooses the current invoice when the chooser's checks pass.
    void Escolhe();

private:
    QStringList m_linhas;
    int m_colunaBusca = -1;
    bool m_colunaTexto = false;
};

} // namespace kv
