/*
 * Shows one product's picture in a small tool window that Esc closes. MostraImagemProduto looks up
 * the product's picture file, hands it to the frame and shows the form modally; a product without
 * a row or without a file name ends in a warning instead, and the form is closed.
 */
#include "sales/counter_order/TFormPVImgPro.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "registers/TFrameImgPro.h"

#include <QVBoxLayout>

TFormPVImgPro::TFormPVImgPro(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormPVImgPro"));
    SetCaption(QStringLiteral("Produto"));
    setWindowFlag(Qt::Tool);
    // Key preview lets the form's own key handler see Esc.
    SetKeyPreview(true);
    resize(420, 340);
    FrameImgPro1 = new TFrameImgPro(this);
    FrameImgPro1->setObjectName(QStringLiteral("FrameImgPro1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FrameImgPro1);
    OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(27))
            Close();
    };
}

TFormPVImgPro::~TFormPVImgPro() = default;

void TFormPVImgPro::MostraImagemProduto(int codigo)
{
    try {
        const QVariantList linha =
            RetornaValor(QStringLiteral("select procod,proarqfoto from pro where procod = :0"), codigo).toList();
        // A missing product yields an empty list, whose first value reads as 0, so it takes the
        // same path as a code not above 0.
        if (linha.value(0).toInt() <= 0)
            throw Exception(QStringLiteral("Não foi possível encontrar informações sobre o produto código:")
                            + QString::number(codigo));
        const QString arquivo = linha.value(1).toString().trimmed();
        if (arquivo.isEmpty())
            throw Exception(QStringLiteral("O produto ") + QString::number(codigo)
                            + QStringLiteral(" não arquivo de imagem cadastrado"));
        FrameImgPro1->CarregarImagem(arquivo);
        ShowModal();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        Close();
    }
}
