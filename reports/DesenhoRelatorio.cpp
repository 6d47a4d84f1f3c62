/*
 * Draws report texts and double rules on a report canvas, runs a report system into an A4 canvas
 * and hands its pages to a modal preview or to the SaidaDesenho hook, and gives report screens
 * their shared event handlers and tool bar. EscreveRave writes through TextoRave at the drawing's
 * current Y and ReguaDupla advances that Y, so both depend on the order in which a report calls
 * them. SaidaDesenho is a global: while it is set, every run delivers its pages to it instead of
 * to the preview.
 */
#include "reports/DesenhoRelatorio.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/RotinasForm.h"
#include "logistics/maps/DesenhoRave.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "reports/PainelTitulo.h"

void TextoRave(kv::CanvasRave &relatorio, const QString &texto, const QString &, double linha, double coluna,
               double, int, bool negrito, QChar alinhamento, TColor fundo)
{
    TFont *fonte = relatorio.Font();
    fonte->SetStyle(negrito ? TFontStyles(fsBold) : TFontStyles(0));
    relatorio.Brush()->SetColor(fundo);
    // The pen is moved to the anchor point before the text is printed there, whichever alignment
    // follows.
    relatorio.MoveTo(coluna, linha);
    if (alinhamento == u'c')
        relatorio.PrintCenter(coluna, linha, texto);
    else if (alinhamento == u'd')
        relatorio.PrintRight(coluna, linha, texto);
    else if (alinhamento == u'e')
        relatorio.PrintLeft(coluna, linha, texto);
}

namespace kv {

void EscreveRave(DesenhoRave &desenho, double x, const QString &texto, QChar alinhamento, bool negrito, int tamanho,
                 bool avanca)
{
    desenho.TestaPagina();
    // The background is left at its default white; "verdana" and the size reach TextoRave but are
    // not applied there, so the canvas keeps the font the report last set.
    TextoRave(desenho.Canvas(), texto, QStringLiteral("verdana"), desenho.Y, x, 0, tamanho, negrito, alinhamento);
    if (avanca)
        desenho.PulaLinha();
}

void ReguaDupla(DesenhoRave &desenho, double x1, double x2)
{
    desenho.Regua(x1, x2);
    // Starting from Y = 1.0, the rules sit at 1.0 and 1.05, and Y reaches 1.12 before the line
    // advance.
    desenho.Y += 0.05;
    desenho.Regua(x1, x2);
    desenho.Y += 0.07;
    desenho.PulaLinha();
}

std::function<void(std::vector<PaginaRel> &paginas)> SaidaDesenho;

void ExecutaDesenho(const TRvSystem &sistema, bool paisagem, QWidget *pai)
{
    // Mm converts the millimetres; in landscape, transposed swaps them to 297 wide by 210 high.
    const QSizeF a4(Mm(210), Mm(297));
    CanvasRave canvas(sistema.UnitsFactor, paisagem ? a4.transposed() : a4);
    // Executa draws every page into the canvas before any page is read back.
    sistema.Executa(canvas);
    std::vector<PaginaRel> paginas = canvas.Paginas();
    // When the hook is set, the preview is never built.
    if (SaidaDesenho) {
        SaidaDesenho(paginas);
        return;
    }
    InfoDocumento info;
    info.titulo = QStringLiteral("Listagem");
    // The pages are moved into the preview, so `paginas` is not used after this.
    PreviaRelatorio previa(std::move(paginas), info, pai);
    previa.setWindowTitle(QStringLiteral("Listagem"));
    // Blocks until the user closes the preview.
    execModal(previa);
}

void ComportamentoTelaRelatorio(TForm *tela, bool iniciaForm)
{
    // Without iniciaForm, OnShow is left as the form already had it.
    if (iniciaForm)
        tela->OnShow = [tela](TObject *) { IniciaForm(tela, nullptr); };
    tela->OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
    tela->OnClose = [tela](TObject *, TCloseAction &acao) {
        RegistraFormFechado(tela);
        // caFree lets the form free itself once it has been registered as closed; each handler
        // keeps only the raw `tela` pointer.
        acao = caFree;
    };
    tela->OnKeyDown = [tela](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, tela); };
    tela->OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
}

TToolBar *BarraTelaRelatorio(TForm *tela, const QString &titulo,
                             std::initializer_list<std::pair<const char *, const char *>> botoes, TToolButton *&ajuda,
                             TToolButton *&sair)
{
    CriaPainelTitulo(tela, QStringLiteral("Panel5"), titulo);
    auto *barra = new TToolBar(tela);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
    // Each button is created with the bar as its parent: names are read as Latin-1, captions as
    // UTF-8.
    for (const auto &[nome, rotulo] : botoes)
        new TToolButton(barra, QString::fromLatin1(nome), QString::fromUtf8(rotulo));
    ajuda = BotaoPadrao(barra, "tbAjuda");
    ajuda->SetCaption(QStringLiteral("A&juda"));
    sair = BotaoPadrao(barra, "tbSair");
    sair->SetCaption(QStringLiteral("&Sair"));
    // Closing here runs the screen's OnClose, which ComportamentoTelaRelatorio sets to register
    // the form and free it.
    sair->OnClick = [tela](TObject *) { tela->Close(); };
    return barra;
}

} // namespace kv
