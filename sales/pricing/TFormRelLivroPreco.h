#pragma once
// The price-table print: collects the filters and hands them to the print
// manager under the operation "LIVRO_PRECO".

#include "core/TFormBase.h"
#include "sales/pricing/FiltrosPreco.h"

class TBitBtn;
class TCheckBox;
class TPanel;
class TRadioGroup;

class TFormRelLivroPreco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelLivroPreco(QWidget *parent = nullptr);
    ~TFormRelLivroPreco() override;

    TPanel *PanelTitulo;
    kv::FiltroCodigo Livro, Fornecedor, Departamento, Secao, Categoria, Subcategoria, Familia, Aplicacao, Marca;
    TRadioGroup *RGPromocao;
    TCheckBox *CheckSemEstoque;
    TRadioGroup *RGCodRef;
    TRadioGroup *RGAgrupamento;
    TBitBtn *bbImprimir;

    // Opened from the pricing screen with its book, or with "VÁRIOS" and the
    // comma-separated codes of several books.
    void DefineLivros(const QString &codigo, const QString &descricao);
    // The parameter text the print manager receives.
    QString ParametrosImpressao() const;
    void bbImprimirClick(TObject *Sender);
};

extern TFormRelLivroPreco *FormRelLivroPreco;
