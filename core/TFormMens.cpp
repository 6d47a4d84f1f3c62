/*
 * Builds the message dialog by hand: a read-only memo tinted like the window, six hidden icons on
 * one spot, and four hidden buttons on one bottom row. Each button ends the dialog with its own
 * result code. Because everything starts hidden, the code that fills a message shows the icon and
 * buttons it needs. It may also move buttons with MoveParaLugar and set BotaoFoco. On show, the
 * memo gets a scroll bar from eight wrapped lines on, the dialog centres on its screen and
 * BotaoFoco takes the focus. An event filter turns Esc into result 2 and Enter into a button
 * click.
 */
#include "core/TFormMens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

TFormMens *FormMens = nullptr;

namespace formmens {

// Design geometry: icon on the left, the memo beside it, the four buttons in
// one row at the bottom.
constexpr int kLargura = 420;
constexpr int kAltura = 190;
constexpr int kLarguraBotao = 84;
constexpr int kAlturaBotao = 27;
constexpr int kTopoBotoes = 150;
constexpr int kPasso = 90;
// With four steps of 90 in a width of 420, place 1 starts at x 60, so places 1 to 4 sit at 60,
// 150, 240 and 330.
constexpr int kLugar1 = kLargura - 4 * kPasso;
constexpr int kLinhasSemBarra = 8;  // from this many lines on, the memo scrolls

QLabel *imagem(QWidget *parent, const char *nome, QStyle::StandardPixmap figura)
{
    auto *img = new QLabel(parent);
    img->setObjectName(QLatin1String(nome));
    // All six icons share this 32 by 32 spot to the left of the memo, so they overlap.
    img->setPixmap(parent->style()->standardIcon(figura).pixmap(32, 32));
    img->setGeometry(12, 14, 32, 32);
    img->hide();
    return img;
}

QPushButton *botao(QDialog *parent, const char *nome, const QString &legenda, int lugar, int resultado)
{
    auto *b = new QPushButton(legenda, parent);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(kLugar1 + (lugar - 1) * kPasso, kTopoBotoes, kLarguraBotao, kAlturaBotao);
    b->hide();
    // The button's code goes to done, so exec returns 6 for Sim, 7 for Não, 2 for Cancelar and 1
    // for OK.
    QObject::connect(b, &QPushButton::clicked, parent, [parent, resultado] { parent->done(resultado); });
    return b;
}

} // namespace formmens

TFormMens::TFormMens(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    using namespace formmens;
    setObjectName(QStringLiteral("FormMens"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kLargura, kAltura);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    // Starts right of the icon at x 56 and keeps 10 pixels from the right edge and from the
    // buttons: 354 by 130, ending at y 140.
    Memo1->setGeometry(56, 10, kLargura - 56 - 10, kTopoBotoes - 20);
    // Both bars start off; showEvent turns the vertical one on only for long texts.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette cores = Memo1->palette();
    // The memo's base takes the dialog's window colour, so the text looks written on the form
    // itself.
    cores.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(cores);

    ImgExc = imagem(this, "ImgExc", QStyle::SP_TrashIcon);
    ImgGrav = imagem(this, "ImgGrav", QStyle::SP_DialogSaveButton);
    ImgAdv = imagem(this, "ImgAdv", QStyle::SP_MessageBoxWarning);
    ImgInfo = imagem(this, "ImgInfo", QStyle::SP_MessageBoxInformation);
    ImgConf = imagem(this, "ImgConf", QStyle::SP_MessageBoxQuestion);
    ImgResAEC = imagem(this, "ImgResAEC", QStyle::SP_FileDialogDetailedView);

    bbSim = botao(this, "bbSim", QStringLiteral("&Sim"), 1, 6);
    bbNao = botao(this, "bbNao", QStringLiteral("&Não"), 2, 7);
    bbCancel = botao(this, "bbCancel", QStringLiteral("&Cancelar"), 3, 2);
    bbOk = botao(this, "bbOk", QStringLiteral("&OK"), 4, 1);
    bbSim->setDefault(true);

    // The form sees every key before the control that has the focus.
    for (QWidget *w : {static_cast<QWidget *>(Memo1), static_cast<QWidget *>(bbSim),
                       static_cast<QWidget *>(bbNao), static_cast<QWidget *>(bbCancel),
                       static_cast<QWidget *>(bbOk)})
        w->installEventFilter(this);
    // The dialog filters its own events too, so keys it gets directly are handled the same way.
    installEventFilter(this);

    // Flashes title bar and taskbar button so an unattended message gets noticed.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The timer runs all the time but alerts only while the dialog is visible.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (isVisible())
            QApplication::alert(this, 500);
    });
    Timer1->start();
}

TFormMens::~TFormMens() = default;

QPushButton *TFormMens::botaoDoLugar(int lugar) const
{
    switch (lugar) {
    case 1: return bbSim;
    case 2: return bbNao;
    case 3: return bbCancel;
    // Any place other than 1, 2 or 3 maps to OK.
    default: return bbOk;
    }
}

void TFormMens::MoveParaLugar(QPushButton *botao, int lugar)
{
    // Only x changes. It is the current x of the place's button, so if bbSim was moved first,
    // place 1 follows it.
    botao->move(botaoDoLugar(lugar)->x(), botao->y());
}

int TFormMens::LinhasMemo() const
{
    const QTextDocument *doc = Memo1->document();
    // The width left for text is the memo width less both frame sides and both document margins.
    const qreal largura = Memo1->width() - 2 * Memo1->frameWidth() - 2 * doc->documentMargin();
    QTextOption opcao;
    // Breaks at words, or inside a word longer than a line.
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int linhas = 0;
    for (QTextBlock bloco = doc->begin(); bloco.isValid(); bloco = bloco.next()) {
        QTextLayout layout(bloco.text(), Memo1->font());
        layout.setTextOption(opcao);
        layout.beginLayout();
        int n = 0;
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            linha.setLineWidth(largura);
            ++n;
        }
        layout.endLayout();
        // An empty paragraph still counts as one line: "a", an empty line and "b" give 3.
        linhas += qMax(n, 1);
    }
    return linhas;
}

void TFormMens::reject()
{
    // Esc and the window's close button both answer "cancel".
    done(2);
}

void TFormMens::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Seven lines fit without a bar; eight or more turn it on.
    Memo1->setVerticalScrollBarPolicy(LinhasMemo() >= formmens::kLinhasSemBarra ? Qt::ScrollBarAlwaysOn
                                                                              : Qt::ScrollBarAlwaysOff);
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    if (BotaoFoco)
        BotaoFoco->setFocus(Qt::OtherFocusReason);
}

bool TFormMens::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent *>(event)->key();
    if (tecla == Qt::Key_Escape) {
        done(2);
        return true;
    }
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Enter in the memo clicks Sim when it is visible, else OK when visible, else nothing; the key
    // is consumed in every case.
    if (watched == Memo1) {
        if (bbSim->isVisibleTo(this))
            bbSim->click();
        else if (bbOk->isVisibleTo(this))
            bbOk->click();
        return true;
    }
    // Enter on a button clicks that button, not the default one.
    if (auto *b = qobject_cast<QPushButton *>(watched)) {
        b->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
