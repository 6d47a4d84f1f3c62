/*
 * Builds two modal dialogs in code, with no form file: TForm4 offers a list of options and TForm5
 * takes one typed field. Each static Pergunta creates the dialog on the stack, fills it and runs
 * ShowModal. It then maps the modal result of the three shared buttons onto the caller's
 * out-parameters. Retry sets voltarMenu, and OK hands back the answer. Cancel and Retry leave the
 * selected item or the typed answer as the caller passed it.
 */
#include "counter/cash_desk/DialogosTEF.h"

#include "core/Mensagem.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QListWidget>

namespace {

// A 40-pixel panel docked at the top, whose caption Pergunta sets as the dialog's title.
TPanel *painelTitulo(TForm *form)
{
    auto *p = new TPanel(form, QString());
    p->SetName(QStringLiteral("PanelTitulo"));
    p->SetAlign(alTop);
    p->SetHeight(40);
    return p;
}

// "&OK", the cancel button and "&Reiniciar" along the bottom.
void botoes(TForm *form, int y, TBitBtn *&ok, TBitBtn *&cancelar, TBitBtn *&reiniciar)
{
    // Each button's modal result closes the modal form when it is clicked. The buttons are 100
    // wide at x 10, 120 and 230, so there is a 10-pixel gap between them.
    const auto botao = [&](const char *nome, const QString &texto, int x, int resultado) {
        auto *b = new TBitBtn(form, texto);
        b->SetName(QString::fromLatin1(nome));
        b->SetBounds(x, y, 100, 30);
        b->SetModalResult(resultado);
        return b;
    };
    ok = botao("bbOk", QStringLiteral("&OK"), 10, mrOk);
    cancelar = botao("bbCancelar", QStringLiteral("&Cancelar"), 120, mrCancel);
    reiniciar = botao("bbReiniciar", QStringLiteral("&Reiniciar"), 230, mrRetry);
}

// Set on the form so that child widgets without their own font take the 19-pixel size.
void fonte19(TForm *form)
{
    QFont f = form->font();
    f.setPixelSize(19);
    form->setFont(f);
}

} // namespace

TForm4::TForm4(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("Form4"));
    SetCaption(QStringLiteral("OnExibeMenu"));
    fonte19(this);
    setFixedSize(420, 330);
    PanelTitulo = painelTitulo(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(10, 46, 400, 230);
    QFont negrito = ListBox1->font();
    negrito.setBold(true);
    ListBox1->setFont(negrito);
    botoes(this, 288, bbOk, bbCancelar, bbReiniciar);
    // Selecting row 0 on show makes OK without a click return the first option. With no options
    // the current row stays -1, so OK then returns -1.
    OnShow = [this](TObject *) {
        ListBox1->setFocus();
        if (ListBox1->count() > 0)
            ListBox1->setCurrentRow(0);
    };
}

void TForm4::Pergunta(QWidget *dono, const QString &titulo, const QStringList &opcoes, int &itemSelecionado,
                      bool &voltarMenu)
{
    // Built per call and destroyed on return; the caller reads nothing from it afterwards.
    TForm4 f(dono);
    f.PanelTitulo->SetCaption(titulo);
    f.ListBox1->addItems(opcoes);
    const int resultado = f.ShowModal();
    voltarMenu = resultado == mrRetry;
    if (resultado == mrOk)
        itemSelecionado = f.ListBox1->currentRow();
}

TForm5::TForm5(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("Form5"));
    SetCaption(QStringLiteral("OnObtemCampo"));
    fonte19(this);
    setFixedSize(420, 140);
    PanelTitulo = painelTitulo(this);
    Edit1 = new TEdit(this);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetBounds(10, 52, 400, 28);
    botoes(this, 96, bbOk, bbCancelar, bbReiniciar);
    // FormShow reads Operacao, which Pergunta sets before ShowModal.
    OnShow = [this](TObject *s) { FormShow(s); };
    Edit1->OnKeyPress = [this](TObject *s, QChar &k) { Edit1KeyPress(s, k); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
}

void TForm5::FormShow(TObject *)
{
    // A number field opens with a zero amount using the comma decimal separator.
    if (Operacao == tcDouble)
        Edit1->SetText(QStringLiteral("0,00"));
    Edit1->SetFocus();
}

void TForm5::Edit1KeyPress(TObject *, QChar &Key)
{
    // Backspace and Enter always pass, so a full or numeric field can still be erased and
    // confirmed.
    if (Key == QChar(8) || Key == QChar(13))
        return;
    // Setting the key to zero drops it. The length limit is also checked for digits in a number
    // field, since the first branch only catches the rejected characters. Example: with
    // TamanhoMaximo 4 and text "1234", the key '5' is dropped. With TamanhoMaximo 0 there is no
    // limit.
    if ((Operacao == tcDouble || Operacao == tcCMC7) && !Key.isDigit() && Key != QLatin1Char(','))
        Key = QChar(0);
    else if (TamanhoMaximo > 0 && Edit1->Text().size() >= TamanhoMaximo)
        Key = QChar(0);
}

void TForm5::FormCloseQuery(TObject *, bool &CanClose)
{
    // Only OK is held back. Cancel and Reiniciar close whatever the length. Example: with
    // TamanhoMinimo 8, OK on "1234" shows the message and keeps the dialog open.
    if (ModalResult() == mrOk && TamanhoMinimo > 0 && Edit1->Text().size() < TamanhoMinimo) {
        Mensagem(QStringLiteral("O Tamanho Mínimo para este campo e: ") + QString::number(TamanhoMinimo), 4);
        Edit1->SetFocus();
        CanClose = false;
    }
}

void TForm5::Pergunta(QWidget *dono, const QString &titulo, int tamanhoMinimo, int tamanhoMaximo, int tipoCampo,
                      TRURoTEFDCliSiTefOperacaoCampo operacao, QString &resposta, bool &digitado, bool &voltarMenu)
{
    TForm5 f(dono);
    f.PanelTitulo->SetCaption(titulo);
    f.TamanhoMinimo = tamanhoMinimo;
    f.TamanhoMaximo = tamanhoMaximo;
    f.TipoCampo = tipoCampo;
    f.Operacao = operacao;
    // All four settings must be in place before this call, because FormShow and the key and close
    // handlers read them while the dialog runs.
    const int resultado = f.ShowModal();
    digitado = resultado == mrOk;
    voltarMenu = resultado == mrRetry;
    if (resultado == mrOk)
        resposta = f.Edit1->Text();
}
