#pragma once
// Stock conversion: the user picks the final product, types the quantity
// of each of its origins and converts; a result page shows what the final
// product received and what each origin lost.

#include "core/TFormBase.h"
#include "stock/ConversaoEstoque.h"

class TBitBtn;
class TEdit;
class TPageControl;
class TRichEdit;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormProConvert : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormProConvert(QWidget *parent = nullptr);
    ~TFormProConvert() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbAjuda, *tbSair;
    TBitBtn *bbPro;
    TEdit *EditPro, *EditProDes, *EditEmbDes, *EditProRef, *EditEstQtde, *EditEstCusto;
    // The origins: code, reference, description, packaging, stock,
    // conversion multiplier, the quantity typed and the units it gives.
    TStringGrid *DBGridProConvert;
    TPageControl *PageControl1;
    TTabSheet *TabEntrada, *TabResultado;
    TRichEdit *RichEdit1;

    void bbProClick(TObject *Sender);
    // Loads the final product and its origins and enters the edit state.
    void CarregaProduto(int produto);
    void tbGravarClick(TObject *Sender);
    bool Editando() const { return m_editando; }

private:
    void defineEstado(bool editando);
    void mostraOrigens();

    bool m_editando = false;
    kv::ProdutoConvertido m_final;
    QList<kv::OrigemConversao> m_origens;
};

// The one instance, null while none is open.
extern TFormProConvert *FormProConvert;
