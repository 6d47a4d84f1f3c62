#pragma once
// The counter price checker: a barcode, product code, reference or part of
// the description read into one box, and the short description, packaging
// and unit price of the first product found in its company's default book.

#include "core/TFormBase.h"
#include "platform/db/TQuery.h"

class TEdit;
class TLabel;

class TFormConsultaPrecoProduto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaPrecoProduto(QWidget *parent = nullptr);
    ~TFormConsultaPrecoProduto() override;

    TEdit *EditPesquisa;
    TLabel *LabelDescricao;
    TLabel *LabelEmbalagem;
    TLabel *LabelPreco;
    TQuery QueryPreco;

    // Looks the typed text up, shows the first row found and clears the box.
    void Pesquisar();
    void EditPesquisaKeyPress(TObject *Sender, QChar &Key);
};

extern TFormConsultaPrecoProduto *FormConsultaPrecoProduto;
