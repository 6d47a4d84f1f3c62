#pragma once
// "Busca Produto": the product search of the order entry screen. One row
// per product and saleable packaging of the company, with the price of the
// customer's book, the stock of both stores and the promotion and gift
// campaign marks. The user types into the grid: the text, shown in the
// status bar, narrows the current column. Double click or Enter takes the
// row, which the caller reads from the long-lived module's query.

#include "core/FormBusca.h"

#include <QString>

#include <initializer_list>
#include <utility>

class TCheckBox;
class TPanel;
class TQuery;

namespace kv {

// What the order screen's header gives the search: the price of the
// customer's book is asked for this representative, customer, plan and
// collection type, and the representative's product restriction (a join,
// empty when he has none) keeps the list to his products.
struct PedidoBuscaProduto {
    int representante = 0;
    int cliente = 0;
    int plano = 0;
    int cobranca = 0;
    QString filtroRCA;
};

// The colour of a search row: no whole package in store 1 maroon, then a
// promotion blue, a gift campaign teal, a gift green, an allowed discount
// the window-text colour, otherwise black.
TColor CorLinhaBuscaProduto(const QVariant &estoque, const QVariant &promocao, const QVariant &campanha,
                            const QVariant &brinde, const QVariant &percentualDesconto);

// One box of a search's colour legend: its control, name, caption and the
// colour of the rows it names.
struct CaixaLegenda {
    TCheckBox **caixa;
    const char *nome, *titulo;
    TColor cor;
};
// The legend boxes side by side along the top panel of a product search, in
// the order given, each caption in its rows' colour.
void MontaLegendaBusca(TPanel *painel, std::initializer_list<CaixaLegenda> caixas);

} // namespace kv

class TFormPVBuscaPro : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormPVBuscaPro(QWidget *parent = nullptr);
    ~TFormPVBuscaPro() override;

    TPanel *PanelOpcoes;
    TCheckBox *cbSemEstoque, *cbPromocao, *cbCampanha, *cbBrinde, *cbDescFlex;

    // Set by the caller before showing: the text to match exactly (none for
    // a free search) in the column named, the company and the order.
    // (`TextoBusca` hides the status bar's typed text of the base; that one
    // is FormBusca::TextoBusca().)
    QString TextoBusca;
    QString ColunaBusca;
    int EmpresaBusca = 0;
    kv::PedidoBuscaProduto Pedido;
    // A row was taken.
    bool Escolhido = false;

    TQuery &Consulta() override;

    // The search statement: the description matches ":1"; a handed text
    // matches ":0" in its column; company and price arguments are bound.
    virtual QString MontaSQLBusca() const;
    // Runs the statement afresh with the pattern.
    void RecarregaBusca(const QString &padrao);
    // Rewrites the statement to search and sort by the column's field.
    void MudaColunaBusca(TColumn *coluna);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;
    void cbSemEstoqueClick(TObject *Sender);

    // The column the statement searches.
    static bool ColunaTexto;

protected:
    // The twin dialog's own title and columns (field, title); the most
    // derived constructor calls DoCreate().
    TFormPVBuscaPro(QWidget *parent, const QString &nome, const QString &titulo,
                    std::initializer_list<std::pair<const char *, const char *>> colunas);
    // The statement of either dialog: with `balcao` the counter's.
    QString MontaSQL(bool balcao) const;
    // Binds the statement's parameters and opens it.
    void abre(const QString &padrao);
    virtual void LigaParametros(TQuery &q, const QString &padrao);
    void focaColuna(int coluna);
    // Binds every occurrence of the positional parameter `nome`.
    static void Liga(TQuery &q, const char *nome, const QVariant &valor);

    int m_ultimaColunaBusca = 10;
    // The field whose LIKE the statement holds now.
    QString m_campoBusca = QStringLiteral("prodes");
    // Bar codes are searched from this many typed characters (0: any).
    int m_minimoCodBarras = 0;
};
