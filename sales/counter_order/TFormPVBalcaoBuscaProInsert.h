#pragma once
// The borderless dialog the counter's product search opens on the chosen
// product: its picture, the price, stock, promotion, quantity-discount and
// tax presence of the product and packaging loaded by the counter order's
// own entry row, the applied discount, sale value and quantity to set, and
// Enter in the quantity hands the line to the counter order, which checks
// and writes it. The dialog closes whatever the counter order did; the
// search stays open behind it.

#include "platform/ui/Forms.h"

#include <memory>

class QLabel;
class TButton;
class TBitBtn;
class TEdit;
class TFormPVBalcao;
class TFrameImgPro;
namespace kv {
class TelaItensPV;
}

class TFormPVBalcaoBuscaProInsert : public TForm
{
    Q_OBJECT
public:
    explicit TFormPVBalcaoBuscaProInsert(QWidget *parent = nullptr);
    ~TFormPVBalcaoBuscaProInsert() override;

    // The counter order whose entry row the dialog works on.
    TFormPVBalcao *FormPedido = nullptr;

    TEdit *EditProCod, *EditProDes, *EditEmbDes, *EditUn, *EditMaster, *EditEstoqueGerencial,
        *EditEstoqueContabil, *EditPromocao, *EditDescQtdeCod, *EditPercDesc, *EditPercAum, *EditVlUnit,
        *EditVlProduto, *EditQtde, *EditPercDescAplicado, *EditVlVenda, *EditPviVlFinal, *EditEstoqueReservado;
    TBitBtn *bbDescQtde, *bbOrigemPreco;
    TButton *Button1;
    TFrameImgPro *ImgFotoProduto;

    // The entry row's product (set by the search) loaded: price, stock,
    // bands and tax presence, the picture.
    void CarregarDadosDoItem();
    // The product's picture; the dialog's own when the file name is empty,
    // the file is missing or it is no readable picture.
    void MostraFotoProduto(const QString &arquivo);
    bool FotoPropria() const { return m_fotoPropria; }
    // The line to the counter order, which checks and writes it; then closes.
    void Button1Click(TObject *Sender);

    void FormShow(TObject *Sender);

private:
    void executa(const std::function<void()> &passo);

    std::unique_ptr<kv::TelaItensPV> m_tela;
    bool m_fotoPropria = true;
};
