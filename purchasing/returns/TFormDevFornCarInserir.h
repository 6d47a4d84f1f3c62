#pragma once
// "Inserir Produtos Manualmente": the modal dialog in which the products and
// quantities to return to one supplier are typed when there is no loading
// map. The caller hands it the supplier, shows it modally and, on OK, takes
// its list.

#include "platform/db/Decimal.h"
#include "platform/ui/Forms.h"
#include "purchasing/returns/DevolucaoFornecedor.h"

#include <optional>

class TBitBtn;
class TEdit;
class TGroupBox;
class TPanel;
class TStringGrid;

namespace kv {

// What the dialog shows of one product of the supplier.
struct ProdutoDevolucaoManual {
    int produto = 0;
    QString descricao, referencia, codFornecedor, embalagem;
    Decimal disponivel;       // "Qtde. Disp.", in the sale packaging
    Decimal disponivelDevol;  // "Qtde. Disp. Devol.", in the entry lines' quantity the return takes
};

// The supplier's saleable product of the company by its supplier code.
std::optional<ProdutoDevolucaoManual> ProdutoFornecedorPorCodigo(const QString &codFornecedor, int fornecedor,
                                                                 int empresa);
// The figures of a product of the supplier in the company.
ProdutoDevolucaoManual DadosProdutoDevolucao(int produto, int fornecedor, int empresa);
// The checks of a typed quantity, in order; empty when it is accepted.
QString RecusaQtdeDevolucaoManual(int produto, const std::optional<Decimal> &qtde, const ProdutoDevolucaoManual &p);

} // namespace kv

class TFormDevFornCarInserir : public TForm
{
    Q_OBJECT
public:
    explicit TFormDevFornCarInserir(QWidget *parent = nullptr);
    ~TFormDevFornCarInserir() override;

    // Set by the caller before showing the dialog.
    int Fornecedor = 0;

    TPanel *PanelTitulo;
    TGroupBox *GroupProdutos;
    TStringGrid *GridProd;
    TEdit *EditProduto, *EditProdutoDes, *EditReferencia, *EditCodForn, *EditEmbalagem, *EditQtdeDisp,
        *EditQtdeDispDevol, *EditQtdeEntr;
    TBitBtn *bbProduto, *bbOK, *bbLimpar, *bbCancelar;

    void EditProdutoExit();
    void bbProdutoClick();
    // Enter in "Qtde. Entr.".
    void Adiciona();
    void bbLimparClick();
    void GridProdDblClick();
    // What the caller takes when the dialog ended with OK.
    QList<kv::ItemCarregamento> Itens() const;

private:
    void carregaProduto(int produto);
    void limpaGrupo();
    void mostraLista();

    QString m_lembrado;
    kv::ProdutoDevolucaoManual m_atual;
    QList<std::pair<kv::ProdutoDevolucaoManual, kv::Decimal>> m_lista;
};
