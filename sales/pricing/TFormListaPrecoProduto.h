#pragma once
// The products of the company's default price book with stock, prices and
// prices with IPI. Typing in the grid narrows the list on the column under
// the cursor; a click on a column title sorts and searches by it (the core's
// title search works on this screen's query while the screen exists).

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TColumn;
class TDBGrid;
class TEdit;
class TRadioGroup;

class TFormListaPrecoProduto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormListaPrecoProduto(QWidget *parent = nullptr);
    ~TFormListaPrecoProduto() override;

    TEdit *EditParametro;
    TRadioGroup *rgEstoque;
    TDBGrid *DBGrid1;
    TQuery QueryListaPreco;
    TDataSource DataSourceListaPreco;

    // The text typed in the grid so far.
    QString TextoDigitado() const { return m_texto; }

    // Lists the book's products for the parameter box and the stock choice.
    void Listar();
    void EditParametroKeyPress(TObject *Sender, QChar &Key);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGrid1TitleClick(TColumn *Column);

private:
    QString m_texto;
    bool m_colunaTexto = true;
};

extern TFormListaPrecoProduto *FormListaPrecoProduto;
