/*
 * Builds the dialog that explains an item's price entirely in code. Four titled panels are stacked
 * in one column, each with a style icon and a read-only memo, and an OK button sits at the bottom
 * right. The helper creates each panel, stores it through the reference parameter and returns its
 * memo, so every Panel/Memo pair is set in a single call. An extra INFO memo goes into the column
 * panel. OK and Escape both close the dialog, and showing it sets the scroll bars of three of the
 * memos.
 */
#include "sales/pricing/TFormDuvida.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A titled panel with its picture and its read-only memo below the title.
TMemo *PainelComMemo(QWidget *pai, QVBoxLayout *coluna, TPanel *&painel, const char *nome, const QString &titulo,
                     const char *nomeMemo, QStyle::StandardPixmap figura)
{
    painel = new TPanel(pai);
    painel->SetName(QString::fromLatin1(nome));
    auto *layout = new QVBoxLayout(painel);
    auto *cabeca = new QHBoxLayout;
    auto *imagem = new QLabel(painel);
    // The icon comes from the running application's style at 24×24, so its look follows the
    // platform style rather than a bundled image.
    imagem->setPixmap(QApplication::style()->standardIcon(figura).pixmap(24, 24));
    cabeca->addWidget(imagem);
    cabeca->addWidget(new QLabel(titulo, painel), 1);
    layout->addLayout(cabeca);
    auto *memo = new TMemo(painel);
    memo->SetName(QString::fromLatin1(nomeMemo));
    memo->SetReadOnly(true);
    layout->addWidget(memo);
    coluna->addWidget(painel);
    return memo;
}

} // namespace

TFormDuvida::TFormDuvida(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormDuvida"));
    SetCaption(QStringLiteral("Informações sobre o Preço do Produto."));
    // Its own taskbar button: a window of its own, not a child of the order.
    setWindowFlag(Qt::Window);
    resize(520, 620);
    SetKeyPreview(true);

    auto *coluna = new QVBoxLayout(this);
    MemoLivro = PainelComMemo(this, coluna, PanelLivro, "PanelLivro", QStringLiteral("Livro de Preços"), "MemoLivro",
                              QStyle::SP_FileDialogDetailedView);
    MemoPromo = PainelComMemo(this, coluna, PanelPromo, "PanelPromo", QStringLiteral("Promoção"), "MemoPromo",
                              QStyle::SP_DialogApplyButton);
    MemoCol = PainelComMemo(this, coluna, PanelCol, "PanelCol", QStringLiteral("Coluna"), "MemoCol",
                            QStyle::SP_FileDialogListView);
    MemoINFO = new TMemo(PanelCol);
    MemoINFO->SetName(QStringLiteral("MemoINFO"));
    MemoINFO->SetReadOnly(true);
    MemoINFO->setStyleSheet(QStringLiteral("border: 1px solid yellow;"));
    MemoINFO->setMaximumHeight(48);
    // The cast relies on PanelCol's layout being the QVBoxLayout that PainelComMemo made. Index 0
    // of that layout holds the heading row, so inserting at 1 puts INFO between the title and the
    // column memo, which moves to index 2.
    static_cast<QVBoxLayout *>(PanelCol->layout())->insertWidget(1, MemoINFO);
    MemoPreco = PainelComMemo(this, coluna, PanelPreco, "PanelPreco", QStringLiteral("Preço Final"), "MemoPreco",
                              QStyle::SP_DialogYesButton);
    bbOK = new TBitBtn(this);
    bbOK->SetName(QStringLiteral("bbOK"));
    bbOK->SetCaption(QStringLiteral("&OK"));
    coluna->addWidget(bbOK, 0, Qt::AlignRight);

    bbOK->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormDuvida::~TFormDuvida() = default;

void TFormDuvida::FormShow(TObject *)
{
    // The promotion memo is not in this list, so its scroll bar keeps its default policy. Eight
    // lines is the threshold: a memo with 7 lines gets no bar and one with 8 always shows one.
    for (TMemo *memo : {MemoLivro, MemoCol, MemoPreco})
        memo->setVerticalScrollBarPolicy(memo->Lines().size() >= 8 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TFormDuvida::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE)
        Close();
}
