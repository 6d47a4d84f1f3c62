/*
 * Builds the bottom panel and the read-only log of a transmission screen. Subclasses add their
 * buttons with AdicionaBotao and run actions through ExecutarAcao. Informar writes one line
 * through EscreveLinhaLog, stamped with Relogio's time, and processes events so the line shows at
 * once. A std::exception from an action becomes a kind-1 line. It carries a BaseException's
 * message when the exception is one, and what() otherwise.
 */
#include "core/TFormTransmissao.h"

#include "core/LogTransmissao.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

TFormTransmissao::TFormTransmissao(QWidget *parent)
    : TFormBase(parent)
    , Relogio([] { return QDateTime::currentDateTime(); })
{
    SetKeyPreview(true);
    Panel1 = new TPanel(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(44);
    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName(QStringLiteral("RichEdit1"));
    RichEdit1->SetAlign(alClient);
    RichEdit1->SetReadOnly(true);
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormTransmissao::~TFormTransmissao() = default;

TBitBtn *TFormTransmissao::AdicionaBotao(const char *nome, const char *titulo, std::function<void()> acao)
{
    auto *b = new TBitBtn(Panel1, QString::fromUtf8(titulo));
    b->SetName(QString::fromLatin1(nome));
    // Buttons sit 100 pixels apart from x 6, so the third starts at 206 and is 94 wide.
    b->SetBounds(6 + int(m_botoes.size()) * 100, 8, 94, 28);
    b->OnClick = [acao = std::move(acao)](TObject *) { acao(); };
    if (!m_botoes.isEmpty())
        QWidget::setTabOrder(m_botoes.last(), b);
    m_botoes << b;
    return b;
}

void TFormTransmissao::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Key is zeroed so no later handler acts on the same Esc.
        Key = 0;
        Close();
    }
}

void TFormTransmissao::Informar(const QString &Texto, int Tipo)
{
    EscreveLinhaLog(*RichEdit1, Relogio(), Texto, Tipo);
    repaint();
    RichEdit1->repaint();
    Application().ProcessMessages();
}

QString TFormTransmissao::TextoFalha(const std::exception &e)
{
    const auto *k = dynamic_cast<const kv::BaseException *>(&e);
    return k ? k->message() : QString::fromUtf8(e.what());
}

void TFormTransmissao::HabilitarBotoes(bool Habilitar)
{
    for (TBitBtn *b : std::as_const(m_botoes))
        b->SetEnabled(Habilitar);
}

void TFormTransmissao::ExecutarAcao(const std::function<void()> &Acao)
{
    HabilitarBotoes(false);
    try {
        Acao();
    } catch (const std::exception &e) {
        Informar(TextoFalha(e), 1);
    }
    // Reached after success and after a caught std::exception alike.
    HabilitarBotoes(true);
}

void TFormTransmissao::GravarLog()
{
    // Uses Relogio's date, so the file follows the same clock as the lines; an empty result means
    // it was written.
    const QString falha = GravaLogDoDia(*RichEdit1, Relogio().date());
    if (!falha.isEmpty())
        Informar(QStringLiteral("Não foi possível gravar o log: ") + falha, 1);
}
